#pragma once
// The command lines the client sends on the messenger and GM chat link, and the handling of the
// lines that arrive on it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The command kinds the client sends.
inline constexpr int kGMSPageRequest = 1;     // "/g " page address
inline constexpr int kGMSAskAddresses = 2;    // "/b ", no argument
inline constexpr int kGMSChangeAddress = 3;   // "/a " <sender> and an address text
inline constexpr int kGMSDeleteReceived = 4;  // "/d " address text of a card received
inline constexpr int kGMSDeleteGiven = 5;     // "/v " address text of a card given
inline constexpr int kGMSAskBody = 6;         // "/r " message id
inline constexpr int kGMSSendMail = 7;        // "/x" CR LF and the mail text
inline constexpr int kGMSDeleteMessage = 8;   // "/o " message id
inline constexpr int kGMSAskMessages = 9;     // "/s ", no argument; the store waits for the list
inline constexpr int kGMSAcceptChat = 10;     // "/i " session id and GM name
inline constexpr int kGMSEndChat = 11;        // "/e " session id and GM name
inline constexpr int kGMSChatLine = 12;       // "/m " session id, GM name and the typed text
inline constexpr int kGMSMessagesClosed = 13; // "/y ", no argument
inline constexpr int kGMSMarkRead = 14;       // "/j " message id and " 1"
inline constexpr int kGMSQuery = 15;          // "/q " (no window sends it)
// Any other kind is sent as "ECHO: " and the argument.
// A command line longer than this (with its terminator) is not sent.
inline constexpr size_t kGMSCommandUnits = 32000;
// A message without a terminator in this many bytes is ignored.
inline constexpr size_t kGMSLineBytes = 60000;

// The command text of a kind with its argument and CR LF (kinds 2, 9 and 13 take no argument).
// Asking for the message list (kind 9) puts the message store into its waiting state.
std::u16string BuildGMSCommand(int kind, const std::u16string& argument);
// Queues the command line on the link; nothing without a link object or for a line too long.
void SendGMSCommand(int kind, const std::u16string& argument);
// The same for an 8-bit argument, widened first.
void SendGMSCommandA(int kind, std::string_view argument);

// One message from the link: the bytes of its little-endian units (up to its terminator, or
// within length when it has none). The command is its first two characters ("/h", "/s", ...),
// in either case; the argument starts at the fifth character.
void HandleGMSLine(const uint8_t* bytes, size_t length);

// Said when a message list with unread messages has arrived.
inline constexpr const char* kNewMessageText = "You have a new message.";
// Shown in the web window when the link could not load a page.
inline constexpr const char16_t* kPageFailedText = u"Cannot load the requested page.";

// The mail form of SendMessengerMail: with any of the editing flags set, a prefilled send window
// opens; without, the mail goes out at once.
struct MessengerMailForm {
    bool chooseRecipient = false;
    std::u16string recipientAddress;
    std::u16string recipientName;
    // The sender shown is the account name rather than the character's.
    bool accountSender = false;
    bool subjectEditable = false;
    std::u16string subject;
    bool bodyEditable = false;
    std::u16string body;
    std::u16string title;
    // The sender id (before the at-sign); the player's serial when none.
    std::optional<std::u16string> senderId;
};
void SendMessengerMail(const MessengerMailForm& form);
// The server's help e-mail form (recipient address, recipient name, subject, body): the send
// window opens prefilled with the title, the recipient address also as the sender id.
void SendMessengerHelpMail(const std::u16string& title, const std::array<std::u16string, 4>& fields);

// The messenger's sender texts: the domain of sender addresses, the player's own sender id (its
// serial in decimal), id@domain, and the From text (the account name, or the character's name
// " of " the shard's name).
const std::u16string& MessengerDomain();
std::u16string MessengerPlayerSenderId();
std::u16string MessengerSenderAddress(std::u16string_view senderId);
std::u16string MessengerFromText(bool accountSender);

// What the messenger windows do for the link; the windows assign them. Unset: the line is
// logged and dropped (or, for the compose window, the mail form is logged and dropped).
struct MessengerLinkHooks {
    // "/h" and "/f": shows a page in the open web window; false when no web window is open.
    std::function<bool(const std::u16string& page)> showWebPage;
    // "/r": bodies are stored only while the Messages window is open.
    std::function<bool()> messagesWindowOpen;
    // "/r": the body of the message at this index has been stored; the window waiting for it
    // (read, reply or forward) opens.
    std::function<void(int index)> bodyArrived;
    // SendMessengerMail with an editing flag: the prefilled send window ("message window").
    std::function<void(const MessengerMailForm& form)> openComposeWindow;
};
MessengerLinkHooks& GetMessengerLinkHooks();

// The GM chat session the link asked for, or the saved window's.
struct GMChatSession {
    int id = 0;
    std::u16string gmName;
};
GMChatSession& CurrentGMChatSession();
