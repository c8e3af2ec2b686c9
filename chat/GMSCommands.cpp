/*
 * Builds and queues the command lines for the messenger and GM chat link, and acts on the lines
 * that arrive from it. HandleGMSLine decodes the bytes, picks a handler by the letter after the
 * slash and passes on the argument; the handlers update the message store, the chat session or the
 * windows reached through linkHooks. Outgoing text goes through SendGMSCommand, which adds the
 * prefix and line end and refuses lines that are too long. Mail either opens a compose window or
 * is written out and sent as one such command. The session and the hooks are shared by reference
 * with the windows.
 */
#include "chat/GMSCommands.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "chat/GMChatGump.h"
#include "chat/MailFormat.h"
#include "chat/MessageStore.h"
#include "gump/CGumpManager.h"
#include "net/GMSSock.h"
#include "screens/CYesNoGump.h"
#include "screens/LoginFlow.h"
#include "windows/SpeechDisplay.h"
#include "windows/TextManager.h"
#include "world/CPlayerMobile.h"

#include <string>

namespace {

constexpr const char* kRequestText = "A GM is requesting a chat session.";
constexpr const char* kEndedText = "The GM has ended this chat session.";
constexpr int kRequestQuestion = 51;

// The system line of a new message, and the server's notices.
constexpr int kNewMessageHue = 0;
constexpr int kNoticeHue = 43;
constexpr int kSystemFont = 3;
// The description of the recipient of a mail sent without a window.
constexpr const char16_t* kUnseenRecipient = u"dummy";
constexpr const char16_t* kNoShardName = u"Nowhere";

// Filled by HandleChatRequest before the question opens, because AcceptCallback receives neither
// the id nor the name.
GMChatSession session;
MessengerLinkHooks linkHooks;

std::u16string Widen(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

// The decimal number at the start of a text, at most eight digits; false when there is none or
// it is longer.
bool LeadingDecimal(std::u16string_view text, int& value, size_t& end) {
    constexpr size_t kMostDigits = 8;
    value = 0;
    end = 0;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
        // Eight digits give at most 99999999, which fits an int; a ninth digit fails the call.
        // value then holds the first eight digits and must not be used.
        if (end == kMostDigits) {
            return false;
        }
        value = value * 10 + (text[end] - u'0');
        ++end;
    }
    return end > 0;
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The question is deleted before the chat gump is toggled, so it is gone by the time the chat
// appears.
void AcceptCallback(CGump* question) {
    delete question;
    ToggleGMChatGump();
}

// Declining only closes the question; no command is sent and the session keeps its values.
void DeclineCallback(CGump* question) {
    delete question;
}

} // namespace

GMChatSession& CurrentGMChatSession() {
    return session;
}

// The prefix table is in the order of the kGMS kinds, with kind 1 at index 0, so a new kind needs
// its prefix at the matching place. Kind 6 with argument 57 gives "/r 57" and CR LF. Building kind
// 9 is not free of effects, as it changes the store state.
std::u16string BuildGMSCommand(int kind, const std::u16string& argument) {
    static const char16_t* const kPrefixes[] = {u"/g ", u"/b ",    u"/a ", u"/d ", u"/v ",
                                                u"/r ", u"/x\r\n", u"/o ", u"/s ", u"/i ",
                                                u"/e ", u"/m ",    u"/y ", u"/j ", u"/q "};
    std::u16string out = kind >= 1 && kind <= 15 ? kPrefixes[kind - 1] : u"ECHO: ";
    if (kind == kGMSAskMessages) {
        messengerStoreState = kMessengerWaiting;
    }
    if (kind != kGMSAskAddresses && kind != kGMSAskMessages && kind != kGMSMessagesClosed) {
        out += argument;
    }
    out += u"\r\n";
    return out;
}

void SendGMSCommand(int kind, const std::u16string& argument) {
    // Tested before the line is built: building kind 9 puts the store into its waiting state, and
    // without a link no list would come to end the wait.
    if (!pGMSSock) {
        return;
    }
    const std::u16string line = BuildGMSCommand(kind, argument);
    // The added 1 counts the terminator, so the longest line sent has 31999 units. A longer one is
    // dropped whole instead of cut, which would lose its line end. For a mail, prefix and line end
    // take 6 units, leaving 31993 for the text.
    if (line.size() + 1 > kGMSCommandUnits) {
        KVReport::warning("SendGMSCommand: a command line of %zu units is too long.\n", line.size());
        return;
    }
    pGMSSock->QueueMessage(line.c_str());
}

void SendGMSCommandA(int kind, std::string_view argument) {
    SendGMSCommand(kind, Widen(argument));
}

MessengerLinkHooks& GetMessengerLinkHooks() {
    return linkHooks;
}

namespace {

void HandleMessageList(const std::u16string& argument) {
    // The reset makes the arriving list replace the old one instead of adding to it. The state
    // changes before the windows refresh, so they already see the list as received.
    MessengerResetMessages();
    MessengerAddMessageHeaders(argument);
    messengerStoreState = kMessengerListReceived;
    MessengerRefreshWindows();
    const int unread = MessengerCountUnread();
    KVReport::print("HandleGMSLine: a message list of %d messages arrived, %d unread.\n",
                    MessengerMessageCount(), unread);
    if (unread > 0) {
        TextManager::SystemMessage(kNewMessageHue, kSystemFont, kNewMessageText);
    }
}

void HandleBody(const std::u16string& argument) {
    if (!linkHooks.messagesWindowOpen || !linkHooks.messagesWindowOpen()) {
        return;
    }
    // A negative index means there is no message to show, so the waiting window is not told.
    const int index = MessengerSetMessageBody(argument);
    if (index >= 0 && linkHooks.bodyArrived) {
        linkHooks.bodyArrived(index);
    }
}

void HandleChatRequest(const std::u16string& argument) {
    // A request that arrives while a chat window is open is ignored, which keeps the running
    // session's id and name.
    if (GMChatGump::instance) {
        return;
    }
    int id = 0;
    size_t at = 0;
    if (!LeadingDecimal(argument, id, at)) {
        KVReport::warning("HandleGMSLine: a GM chat request without a session number is refused.\n");
        return;
    }
    // The search starts where the digits ended. "42 Helper" gives id 42 and the name Helper, cut
    // to kNameUnits; without a blank the name is empty.
    const size_t blank = argument.find(u' ', at);
    session.id = id;
    session.gmName = blank == std::u16string::npos ? u"" : argument.substr(blank + 1, GMChatGump::kNameUnits);
    OpenYesNoQuestion(kRequestText, AcceptCallback, DeclineCallback, kRequestQuestion);
}

void ShowPage(const std::u16string& page) {
    if (linkHooks.showWebPage) {
        linkHooks.showWebPage(page);
    }
}

} // namespace

void HandleGMSLine(const uint8_t* bytes, size_t length) {
    if (!bytes) {
        return;
    }
    std::u16string text;
    bool ended = false;
    const size_t most = length < kGMSLineBytes ? length : kGMSLineBytes;
    // Units are put together low byte first: 2F 00 48 00 reads as "/H". Testing at + 1 leaves out
    // an odd last byte instead of reading past the end.
    for (size_t at = 0; at + 1 < most; at += 2) {
        const char16_t c = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        if (c == 0) {
            ended = true;
            break;
        }
        text.push_back(c);
    }
    // The link hands over a message without its terminator: a whole message ends at its length.
    if (!ended && length >= kGMSLineBytes) {
        KVReport::warning("HandleGMSLine: a message of %zu bytes has no end and is dropped.\n", length);
        return;
    }
    if (text.size() < 2 || text[0] != u'/') {
        return;
    }
    const char16_t command = Lower(text[1]);
    const std::u16string argument = text.size() > 4 ? text.substr(4) : u"";
    GMChatGump* chat = GMChatGump::instance;
    switch (command) {
    case u'h':
        ShowPage(argument);
        break;
    case u'f':
        ShowPage(kPageFailedText);
        break;
    case u'e':
        if (chat) {
            // The notice is tied to an open chat, so an end line without one shows nothing. chat
            // must not be used after this delete.
            delete chat;
            CGumpManager::OpenMessageGump(kEndedText, nullptr, false, false, false);
        }
        break;
    case u'i':
        HandleChatRequest(argument);
        break;
    case u'm':
        if (chat) {
            // The whole line is handed over, its "/m" included, not just the argument.
            chat->AddLine(text.c_str(), 0, -1, -1, nullptr);
        }
        break;
    case u'p':
        // The request sent here is answered by an "/s" line, whose handler ends the waiting state.
        messengerStoreState = kMessengerWaiting;
        if (pGMSSock) {
            SendGMSCommand(kGMSAskMessages, u"");
        }
        break;
    case u'b':
        MessengerResetAddresses();
        MessengerAddAddresses(argument);
        break;
    case u's':
        HandleMessageList(argument);
        break;
    case u'k': {
        // The notice runs from the fourth character to the end of its first line.
        std::u16string notice = text.size() > 3 ? text.substr(3) : u"";
        // Without a line break find_first_of returns npos, and substr then keeps the whole text.
        notice = notice.substr(0, notice.find_first_of(u"\r\n"));
        ShowUnicodeSystemBark(kNoticeHue, kSystemFont, notice.c_str(), nullptr);
        break;
    }
    case u'r':
        HandleBody(argument);
        break;
    default:
        break;
    }
}

const std::u16string& MessengerDomain() {
    static const std::u16string domain = u"messenger.korvane";
    return domain;
}

// Gives "0" while there is no player object.
std::u16string MessengerPlayerSenderId() {
    return Widen(std::to_string(pPlayerObject ? pPlayerObject->serial : 0u));
}

std::u16string MessengerSenderAddress(std::u16string_view senderId) {
    std::u16string out(senderId);
    out += u'@';
    out += MessengerDomain();
    return out;
}

std::u16string MessengerFromText(bool accountSender) {
    if (accountSender) {
        return Widen(settings.AcctID);
    }
    // The slot is checked against the list because it may be negative or past its end. An empty or
    // unavailable name falls back to the one in the settings, and a missing shard name reads as
    // Nowhere.
    const int slot = LoginFlow.selectedSlot;
    std::string name = slot >= 0 && static_cast<size_t>(slot) < LoginFlow.characterNames.size()
                           ? LoginFlow.characterNames[static_cast<size_t>(slot)]
                           : std::string();
    if (name.empty()) {
        name = settings.PlayerName;
    }
    std::u16string out = Widen(name);
    out += u" of ";
    out +=
        LoginFlow.CurrentShardName.empty() ? std::u16string(kNoShardName) : Widen(LoginFlow.CurrentShardName);
    return out;
}

void SendMessengerMail(const MessengerMailForm& form) {
    // One editing flag is enough to open the window, and this path needs no link yet. Only the
    // direct path below tests pGMSSock.
    if (form.chooseRecipient || form.subjectEditable || form.bodyEditable) {
        if (!linkHooks.openComposeWindow) {
            KVReport::warning("SendMessengerMail: no message window to open; the mail is dropped.\n");
            return;
        }
        linkHooks.openComposeWindow(form);
        return;
    }
    if (!pGMSSock) {
        return;
    }
    MessengerMail mail;
    mail.toAddress = form.recipientAddress;
    mail.toName = form.recipientName;
    mail.toDescription = kUnseenRecipient;
    // A sender id given in the form wins, even an empty one; the player's serial is used only when
    // the optional is unset.
    mail.fromAddress = MessengerSenderAddress(form.senderId ? *form.senderId : MessengerPlayerSenderId());
    mail.fromName = MessengerFromText(form.accountSender);
    mail.subject = form.subject;
    mail.body = form.body;
    SendGMSCommand(kGMSSendMail, WriteMessengerMail(mail));
}

void SendMessengerHelpMail(const std::u16string& title, const std::array<std::u16string, 4>& fields) {
    MessengerMailForm form;
    form.recipientAddress = fields[0];
    form.recipientName = fields[1];
    form.subject = fields[2];
    form.body = fields[3];
    // Either flag alone would lead SendMessengerMail to the compose window, so a help mail is not
    // sent at once.
    form.subjectEditable = true;
    form.bodyEditable = true;
    form.title = title;
    form.senderId = fields[0];
    SendMessengerMail(form);
}
