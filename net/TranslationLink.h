#pragma once
// The translation-server link: a local helper program ("XlatHost.exe", beside the executable)
// translates speech and chat. The link starts it when it is not running, keeps one TCP
// connection to it on 127.0.0.1, sends each text with its target and source languages and
// hands each reply to the requester's callback.
//
// Messages (integers 32-bit little-endian, no length prefix): request id, target language,
// source language (each (third letter << 16) + the code's language number), then the UTF-16LE
// text and a zero unit. A reply has the same form with the translated text. Replies are
// reassembled from the stream, so a reply may arrive in pieces or several in one read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class LanguageTranslationServer {
public:
    static constexpr uint32_t DEFAULT_ADDRESS = 0x7F000001;
    static constexpr uint16_t DEFAULT_PORT = 28888;
    static constexpr const char* DEFAULT_TRANSLATOR = "Systran";
    static constexpr const char* HELPER_NAME = "XlatHost.exe";
    static constexpr const char* MUTEX_NAME = "Korvane Local Translation Server";
    static constexpr size_t HEADER_SIZE = 12;
    // The longest reply text taken, in UTF-16 units before its terminator.
    static constexpr size_t MAX_REPLY_UNITS = 2048;
    // Connection attempts after the helper starts, and the pause between them.
    static constexpr int CONNECT_ATTEMPTS = 40;
    static constexpr uint32_t CONNECT_PAUSE_MS = 50;
    // An unanswered request is forgotten after this long.
    static constexpr uint32_t REQUEST_TIMEOUT_MS = 60000;

    // (user data, value, prefix or null, the reply's text)
    using Callback = std::function<void(void* userData, int32_t value, const std::u16string* prefix,
                                        const std::u16string& text)>;

    static void enable();
    static void setIPAddress(uint32_t address);
    static void setPort(uint16_t port);
    static void setTranslatorName(const std::string& name);
    // Once at start-up: starts the helper from beside the executable unless one runs already,
    // and connects to the helper it started. installFolder is handed to the helper.
    static void install(const std::string& installFolder);
    static void uninstall();
    static void setUserLanguageCode(const char* code);
    static bool setTargetLanguageCode(const char* code);
    // The request id, or -1 when the link is not installed, not enabled, not connected, when no
    // target is set, when the target equals the source in its first two letters, or without a text.
    static int32_t requestTranslation(const std::u16string* prefix, const char16_t* text, Callback callback,
                                      void* userData, int32_t value);
    static bool connect();

    struct Packet {
        // Polled by the main loop: receives what has arrived and hands at most one reply on.
        static void update();
        static int32_t generateId();
    };

    static bool isInstalled();
    static bool isConnected();
    static size_t pendingRequests();
    // Tests: back to the state before install, closing any connection.
    static void ResetForTests();
    // Tests and fuzzing: a pending request with this id, as if it had been sent.
    static void AddRequestForTests(int32_t id, Callback callback);
    // Tests and fuzzing: takes bytes as if received and handles every complete reply in them.
    static void FeedForTests(const uint8_t* bytes, size_t count);
};
