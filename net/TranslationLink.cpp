/*
 * Keeps a link to a local translation helper and matches its replies to the requests made. The
 * settings come first, then install() finds or starts the helper; connect() opens the socket.
 * requestTranslation() lists a request and sends it, and Packet::update(), called again and again,
 * gathers received bytes, cuts out a complete reply and hands its text to the callback of the
 * request with the same id. All of it shares the one xlat state without a lock, so the calls
 * belong on one thread.
 */
#include "net/TranslationLink.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "net/SimpleSock.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A request stays listed until its reply arrives or it grows too old. The prefix isn't sent to the
// helper; it is kept here and handed back with the translation.
struct Request {
    LanguageTranslationServer::Callback callback;
    void* userData = nullptr;
    int32_t value = 0;
    char target[4] = {};
    char source[4] = {};
    std::u16string text;
    std::optional<std::u16string> translated;
    std::optional<std::u16string> prefix;
    int32_t id = 0;
    uint32_t madeAt = 0;
};

// installed and enabled are separate: install() also sets installed when the feature is off, so
// callers test both.
struct LinkState {
    bool installed = false;
    bool enabled = false;
    bool serverStarted = false;
    bool connected = false;
    uint32_t address = 0;
    uint16_t port = 0;
    std::string translator;
    // Set only when this program started the helper itself, which is how uninstall() knows whether
    // there is a process to end.
    std::optional<platform::ProcessId> process;
    char source[4] = {};
    char target[4] = {};
    int32_t nextId = 1;
    std::unique_ptr<CSimpleSock> sock;
    std::vector<uint8_t> sendBuffer;
    // Received bytes not yet taken as a reply. A reply may arrive in pieces, so a partial one
    // waits here between updates.
    std::vector<uint8_t> replyBuffer;
    std::list<Request> requests; // newest first
};

LinkState xlat;

// The longest a reply may be while it is still being received.
constexpr size_t kMaxReplyBytes =
    LanguageTranslationServer::HEADER_SIZE + 2 * (LanguageTranslationServer::MAX_REPLY_UNITS + 1);

// Keeps at most three letters in lower case with zeros behind them: "ENU" becomes 'e', 'n', 'u',
// 0. The unsigned char cast is needed because tolower is undefined for negative values other than
// EOF.
void CopyCode(char (&out)[4], const char* code) {
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < 3 && code[i]; ++i) {
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    }
}

// Compares just the first two letters, ignoring case, so "enu" and "ENG" count as the same
// language.
bool SameLanguage(const char* a, const char* b) {
    return std::tolower(static_cast<unsigned char>(a[0])) == std::tolower(static_cast<unsigned char>(b[0])) &&
           std::tolower(static_cast<unsigned char>(a[1])) == std::tolower(static_cast<unsigned char>(b[1]));
}

// Packs the code's third letter above the 16-bit language number. Were the number 9 and the letter
// 'u' (0x75), the word would be 0x00750009. The mask keeps a negative number from spilling into
// the letter.
uint32_t LanguageWord(const char (&code)[4]) {
    int number = LanguageManager::getLanguageNumber(code);
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) +
           static_cast<uint32_t>(number & 0xFFFF);
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Unanswered requests stay in the list. The gathered bytes go, because half a reply from this link
// would be read as the start of the first reply on the next one.
void Disconnect(const char* why) {
    KVReport::warning("LanguageTranslationServer: %s\n", why);
    if (xlat.sock) {
        xlat.sock->Close();
    }
    xlat.connected = false;
    xlat.replyBuffer.clear();
}

// False when the request did not reach the server (the link is then closed).
bool SendRequest(const Request& r) {
    if (!xlat.connected || !xlat.sock) {
        return false;
    }
    // The message is the id and two language words, four bytes each with the low byte first, then
    // the UTF-16 text and a zero unit. The text "hi" makes 12 + 4 + 2 = 18 bytes.
    xlat.sendBuffer.clear();
    PutLE32(xlat.sendBuffer, static_cast<uint32_t>(r.id));
    PutLE32(xlat.sendBuffer, LanguageWord(r.target));
    PutLE32(xlat.sendBuffer, LanguageWord(r.source));
    for (char16_t c : r.text) {
        xlat.sendBuffer.push_back(static_cast<uint8_t>(c & 0xFF));
        xlat.sendBuffer.push_back(static_cast<uint8_t>(c >> 8));
    }
    xlat.sendBuffer.push_back(0);
    xlat.sendBuffer.push_back(0);
    // A failed send may have put part of the message on the stream, and the next request would be
    // taken for its remainder, so the link is closed.
    if (!xlat.sock->Send(xlat.sendBuffer.data(), xlat.sendBuffer.size())) {
        Disconnect("the request could not be sent; link closed.");
        return false;
    }
    return true;
}

void ExpireRequests() {
    const uint32_t now = platform::GetClock().TickCount();
    // Unsigned subtraction gives the right age even when the tick counter wraps: made at
    // 0xFFFFFFF0 and checked at 0x10, a request is 32 ms old. An expired request is dropped
    // without calling its callback.
    xlat.requests.remove_if(
        [now](const Request& r) { return now - r.madeAt >= LanguageTranslationServer::REQUEST_TIMEOUT_MS; });
}

void Deliver(int32_t id, std::u16string text) {
    for (auto it = xlat.requests.begin(); it != xlat.requests.end(); ++it) {
        if (it->id != id) {
            continue;
        }
        // The request is moved out and erased before its callback runs, so the callback may itself
        // request a translation and change the list.
        Request r = std::move(*it);
        xlat.requests.erase(it); // answered: the request leaves the list
        r.translated = r.prefix ? *r.prefix + text : text;
        if (r.callback) {
            // The callback gets the translation without the prefix, and a null pointer when there
            // was none. The prefix pointer refers to the local request and is good only during the
            // call.
            r.callback(r.userData, r.value, r.prefix ? &*r.prefix : nullptr, text);
        }
        return;
    }
    // A reply that comes after its request has expired also ends up here.
    KVReport::warning("LanguageTranslationServer::Packet::update: reply for unknown id %d ignored.\n", id);
}

// Takes one complete reply from the front of the buffer; false when none is complete. A reply
// that runs past the length cap without its terminator closes the link (the stream cannot be
// resynchronised).
bool TakeOneReply() {
    std::vector<uint8_t>& b = xlat.replyBuffer;
    if (b.size() < LanguageTranslationServer::HEADER_SIZE + 2) {
        return false;
    }
    // Zero can stand for "not found" because the search starts behind the header.
    size_t end = 0;
    // The search moves in whole units. The units 0x0061 and 0x6100 arrive as 61 00 00 61, and the
    // two zeros in the middle must not pass for the terminator.
    for (size_t at = LanguageTranslationServer::HEADER_SIZE; at + 1 < b.size() && at < kMaxReplyBytes;
         at += 2) {
        if (b[at] == 0 && b[at + 1] == 0) {
            end = at;
            break;
        }
    }
    if (end == 0) {
        // Below the cap the rest of the reply may still be on its way, so the bytes are left in
        // place for the next call.
        if (b.size() >= kMaxReplyBytes) {
            KVReport::error(
                "LanguageTranslationServer::Packet::update: a reply is longer than %zu characters; "
                "link closed.\n",
                LanguageTranslationServer::MAX_REPLY_UNITS);
            Disconnect("reply too long.");
        }
        return false;
    }
    // The reader ends before the terminator, so the zero unit doesn't become part of the text.
    ByteReader r(b.data(), end);
    int32_t id = static_cast<int32_t>(r.U32LE());
    r.U32LE(); // target, as in the request
    r.U32LE(); // source
    std::u16string text;
    text.reserve((end - LanguageTranslationServer::HEADER_SIZE) / 2);
    while (r.Remaining() >= 2) {
        text.push_back(static_cast<char16_t>(r.U16LE()));
    }
    // The two extra bytes are the terminator. The reply is removed before delivery because a
    // callback can send a request, and a failed send clears this same buffer.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(end + 2));
    if (r.Ok()) {
        Deliver(id, std::move(text));
    }
    return true;
}

} // namespace

void LanguageTranslationServer::enable() {
    xlat.enabled = true;
}

void LanguageTranslationServer::setIPAddress(uint32_t address) {
    xlat.address = address;
}

void LanguageTranslationServer::setPort(uint16_t port) {
    xlat.port = port;
}

void LanguageTranslationServer::setTranslatorName(const std::string& name) {
    xlat.translator = name;
}

// A second call does nothing while installed is set. A missing helper doesn't fail the install:
// serverStarted stays false, and requestTranslation() then answers -1.
void LanguageTranslationServer::install(const std::string& installFolder) {
    if (xlat.installed) {
        return;
    }
    if (xlat.enabled) {
        // 1. Defaults.
        if (xlat.address == 0 || xlat.port == 0) {
            // Address and port are replaced as a pair: a port set without an address gives way to
            // the default port as well.
            xlat.address = DEFAULT_ADDRESS;
            xlat.port = DEFAULT_PORT;
        }
        if (xlat.translator.empty()) {
            xlat.translator = DEFAULT_TRANSLATOR;
        }
        // 2. Only the local helper.
        if (xlat.address != DEFAULT_ADDRESS) {
            platform::ShowMessageBox(
                "LanguageTranslationServer::install:",
                "currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)");
            // installed is still false here, so install() can run again once the address has been
            // changed.
            return;
        }
        // 3. A running helper is used as it is; else ours is started from beside the executable.
        if (!xlat.serverStarted) {
            if (platform::InstanceLock::IsHeldElsewhere(MUTEX_NAME)) {
                xlat.serverStarted = true;
            } else {
                std::filesystem::path dir = platform::ExecutableDir();
                std::filesystem::path helper = dir / HELPER_NAME;
                // With an error code passed in, the file check doesn't throw; a path that can't be
                // examined counts as no helper.
                std::error_code ec;
                if (dir.empty() || !std::filesystem::is_regular_file(helper, ec)) {
                    KVReport::message("LanguageTranslationServer::install: no %s beside the program; "
                                      "translation is off.\n",
                                      HELPER_NAME);
                } else {
                    // The helper is told the same port that connect() uses, so both ends meet.
                    std::vector<std::string> args = {"-p=" + std::to_string(xlat.port),
                                                     "-d=" + installFolder};
                    xlat.process = platform::Spawn(helper.string(), args);
                    if (!xlat.process) {
                        KVReport::warning("LanguageTranslationServer::install: %s could not be started.\n",
                                          HELPER_NAME);
                    } else {
                        connect();
                        xlat.serverStarted = true;
                    }
                }
            }
        }
    }
    // 4.
    xlat.installed = true;
}

void LanguageTranslationServer::uninstall() {
    if (!xlat.installed) {
        return;
    }
    if (xlat.sock) {
        xlat.sock->Close();
    }
    xlat.connected = false;
    // A helper that was already running when install() looked has no entry here and is left
    // running.
    if (xlat.process) {
        platform::TerminateProcess(*xlat.process);
        xlat.process.reset();
    }
    xlat.translator.clear();
    std::memset(xlat.source, 0, sizeof xlat.source);
    xlat.installed = false;
}

void LanguageTranslationServer::setUserLanguageCode(const char* code) {
    if (!code) {
        platform::ShowMessageBox("LanguageTranslationServer::setUserLanguageCode:",
                                 "! ul. not setting user language code");
        return;
    }
    CopyCode(xlat.source, code);
}

// A refused code leaves the earlier target in place. With source "enu", both "eng" and a
// one-letter code are refused.
bool LanguageTranslationServer::setTargetLanguageCode(const char* code) {
    if (!code || !code[0] || !code[1] || SameLanguage(code, xlat.source)) {
        return false;
    }
    CopyCode(xlat.target, code);
    return true;
}

// Returns the request's id, or -1 when nothing was sent, in which case the callback won't be
// called. Otherwise the callback runs later, from within Packet::update().
int32_t LanguageTranslationServer::requestTranslation(const std::u16string* prefix, const char16_t* text,
                                                      Callback callback, void* userData, int32_t value) {
    if (!xlat.installed || !xlat.enabled || !xlat.serverStarted || !xlat.connected || !text ||
        !xlat.target[0] || SameLanguage(xlat.target, xlat.source)) {
        return -1;
    }
    // No timer drops old requests; it happens here, when a new one is made.
    ExpireRequests();
    Request r;
    r.callback = std::move(callback);
    r.userData = userData;
    r.value = value;
    std::memcpy(r.target, xlat.target, sizeof r.target);
    std::memcpy(r.source, xlat.source, sizeof r.source);
    size_t n = 0;
    // Longer text is cut without notice at MAX_REPLY_UNITS units.
    while (text[n] && n < MAX_REPLY_UNITS) {
        ++n;
    }
    r.text.assign(text, n);
    if (prefix) {
        r.prefix = *prefix;
    }
    r.id = Packet::generateId();
    r.madeAt = platform::GetClock().TickCount();
    // The request is listed before it is sent and nothing is inserted in between, so front() is
    // still this one for the send, the removal on failure and the returned id.
    xlat.requests.push_front(std::move(r));
    if (!SendRequest(xlat.requests.front())) {
        // Never sent: no reply will come for it.
        xlat.requests.pop_front();
        return -1;
    }
    return xlat.requests.front().id;
}

// Blocks the caller while it tries, sleeping after each failed attempt, for up to CONNECT_ATTEMPTS
// pauses of CONNECT_PAUSE_MS.
bool LanguageTranslationServer::connect() {
    for (int attempt = 0; !xlat.connected && attempt < CONNECT_ATTEMPTS; ++attempt) {
        // A socket whose connect is still under way stays open and is asked again; one that failed
        // has closed itself and is replaced.
        if (!xlat.sock || !xlat.sock->IsOpen()) {
            xlat.sock = std::make_unique<CSimpleSock>(xlat.address, xlat.port);
        }
        if (xlat.sock->Connect()) {
            xlat.connected = true;
            break;
        }
        platform::GetClock().Sleep(CONNECT_PAUSE_MS);
    }
    if (!xlat.connected) {
        KVReport::warning("LanguageTranslationServer::connect: no connection to the translation server.\n");
    }
    xlat.replyBuffer.clear();
    return xlat.connected;
}

// One call does one receive and takes at most one reply, so it must be called regularly; further
// replies wait in the buffer.
void LanguageTranslationServer::Packet::update() {
    if (!xlat.installed || !xlat.enabled || !xlat.connected || !xlat.sock) {
        return;
    }
    size_t n = xlat.sock->Receive();
    if (n > 0) {
        xlat.replyBuffer.insert(xlat.replyBuffer.end(), xlat.sock->receiveBuffer,
                                xlat.sock->receiveBuffer + n);
    }
    // This comes before the check for a lost link, because Disconnect() empties the buffer and a
    // reply that arrived just before the close would go with it.
    TakeOneReply();
    // The state is tested again because TakeOneReply() may have closed the link or run a callback
    // that did.
    if (xlat.sock && xlat.sock->Lost() && xlat.connected) {
        Disconnect("the translation server closed the link.");
    }
}

// Ids run from 1 to 2147483646, so none can be mistaken for the -1 of a failed request, and the
// increment never overflows.
int32_t LanguageTranslationServer::Packet::generateId() {
    if (xlat.nextId <= 0 || xlat.nextId == INT32_MAX) {
        platform::ShowMessageBox("LanguageTranslationServer::Packet::generateId:",
                                 "Warning. Text Id has wrapped. Restarting at id=1.");
        xlat.nextId = 1;
    }
    return xlat.nextId++;
}

bool LanguageTranslationServer::isInstalled() {
    return xlat.installed;
}

bool LanguageTranslationServer::isConnected() {
    return xlat.connected;
}

size_t LanguageTranslationServer::pendingRequests() {
    return xlat.requests.size();
}

void LanguageTranslationServer::ResetForTests() {
    xlat = LinkState{};
}

// Lists a request without sending it, so a test can feed its reply without a helper or a socket.
void LanguageTranslationServer::AddRequestForTests(int32_t id, Callback callback) {
    Request r;
    r.id = id;
    r.callback = std::move(callback);
    r.madeAt = platform::GetClock().TickCount();
    xlat.requests.push_front(std::move(r));
}

void LanguageTranslationServer::FeedForTests(const uint8_t* bytes, size_t count) {
    xlat.replyBuffer.insert(xlat.replyBuffer.end(), bytes, bytes + count);
    // Unlike update(), this takes every complete reply in the buffer at once.
    while (TakeOneReply()) {
    }
    if (xlat.replyBuffer.size() > kMaxReplyBytes) {
        xlat.replyBuffer.clear();
    }
}
