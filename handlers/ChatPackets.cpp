/*
 * Turns the chat's server packets into calls on the one open chat window, ChatGump::instance. A
 * message packet carries a number, a language code and two strings, and the number decides what
 * the strings mean: text to format, a conference, or a user. Asking for a name and opening the
 * chat are handled first, as they need no window; everything else is dropped when none is open.
 * User names in some messages start with a digit giving the speaker's class, which is split off
 * before the name is used. The text packet adds its string to the window directly.
 */
#include "handlers/ChatPackets.h"

#include "app/KVReport.h"
#include "chat/ChatDialog.h"
#include "chat/ChatGump.h"
#include "chat/ChatStrings.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"

#include <cstring>

namespace {

// Type, length, message id and language code.
constexpr size_t kMessageHeader = 9;
// Type, length, language code and line type.
constexpr size_t kTextHeader = 9;
// Added to a message number to get its chat text: message 3 uses text 23, message 37 uses text 57.
constexpr int kMessageTextOffset = 20;
// Message numbers.
constexpr int kUserLeft = 3;
constexpr int kUserMessageFirst = 37;
constexpr int kUserMessageLast = 39;
// The same number as the last user message: it is shown like 37 and 38 and then also marks a new
// message.
constexpr int kUserMessageMarked = 39;
constexpr int kAddConference = 1000;
constexpr int kRemoveConference = 1001;
constexpr int kAskChatName = 1003;
constexpr int kCloseChat = 1004;
constexpr int kOpenChat = 1005;
constexpr int kUpdateUser = 1006;
constexpr int kRemoveUser = 1007;
constexpr int kClearUsers = 1008;
constexpr int kJoinedConference = 1009;
// Chat texts.
constexpr int kNameCaption = 16;
constexpr int kNameLabel = 17;
constexpr int kNoConferenceTitle = 1;
constexpr int kJoinedLine = 95;

// A big-endian UTF-16 string up to and including its zero unit, or to the end of the packet;
// the units past the buffer are read and dropped.
std::u16string ReadString(PacketReader& r) {
    std::u16string s;
    while (r.Remaining() >= 2) {
        const char16_t c = static_cast<char16_t>(r.Short());
        if (c == 0) {
            break;
        }
        if (s.size() < kChatStringUnits - 1) {
            s.push_back(c);
        }
    }
    return s;
}

// The gap from 37 to 39 belongs to the user messages, which carry a speaker and are formatted by
// UserMessage.
bool IsSystemMessage(int id) {
    return (id >= 1 && id <= 36) || id == 40 || id == 41;
}

// The first unit of who is the speaker's class and the rest is the name: "2Anna" gives class 2 and
// "Anna". A first unit that is no digit gives class 0 and is still cut off. An empty who leaves
// class 0 and an empty name.
void UserMessage(ChatGump* chat, int id, const std::u16string& who, const std::u16string& message,
                 const char* language) {
    int speakerClass = 0;
    std::u16string name;
    if (!who.empty()) {
        speakerClass = who[0] >= u'0' && who[0] <= u'9' ? who[0] - u'0' : 0;
        name = who.substr(1);
    }
    // The player's own lines get the self class whatever digit the server sent. The comparison
    // needs the name without its digit, so it comes after the split.
    if (name == chat->ownName) {
        speakerClass = ChatGump::kSelfClass;
    }
    std::u16string line;
    int start = -1;
    int end = -1;
    // FormatChatString is handed start and end to fill in; the -1 set above is the value the other
    // AddMessage calls here pass for both.
    FormatChatString(id + kMessageTextOffset, line, name, message, &start, &end, kChatLineUnits);
    chat->AddMessage(line.c_str(), speakerClass, start, end, language);
    if (id == kUserMessageMarked) {
        chat->MarkNewMessage();
    }
}

} // namespace

void HandleChatMessagePacket(PacketSpan packet) {
    if (!LongEnough(packet, kMessageHeader, "HandleChatMessagePacket")) {
        return;
    }
    PacketReader r(packet);
    const int id = r.Short();
    char language[4] = {};
    for (char& c : language) {
        c = static_cast<char>(r.Byte());
    }
    // The field is four bytes wide; overwriting the last one ensures a terminated string of at
    // most three characters.
    language[3] = 0;
    if (!r.Ok()) {
        KVReport::warning("HandleChatMessagePacket: packet of %zu bytes is too short.\n", packet.size());
        return;
    }
    const std::u16string one = ReadString(r);
    const std::u16string two = ReadString(r);

    // This and the open message come before the instance test below, because they must work while
    // no chat window exists.
    if (id == kAskChatName) {
        new ChatDialog(nullptr, -1, GetChatString(kNameCaption), GetChatString(kNameLabel), nullptr);
        return;
    }
    if (id == kOpenChat) {
        ChatGump::Open(one.c_str());
        return;
    }
    ChatGump* chat = ChatGump::instance;
    if (!chat) {
        return;
    }
    std::u16string line;
    // The line is added first and the user removed after. For 3 the first string is therefore both
    // a value for the text and the name taken off the list.
    if (IsSystemMessage(id) || id == kUserLeft) {
        FormatChatString(id + kMessageTextOffset, line, one, two, nullptr, nullptr, kChatLineUnits);
        chat->AddMessage(line.c_str(), ChatGump::kSystemClass, -1, -1, nullptr);
        if (id == kUserLeft) {
            chat->RemoveUser(one.c_str());
        }
        return;
    }
    if (id >= kUserMessageFirst && id <= kUserMessageLast) {
        // A language code that starts with a zero byte is passed as null, meaning none was given.
        UserMessage(chat, id, one, two, language[0] ? language : nullptr);
        return;
    }
    switch (id) {
    case kAddConference:
        // The flag is true only if the second string begins with the character 1; an empty string
        // counts as false.
        chat->AddConference(one.c_str(), !two.empty() && two[0] == u'1');
        break;
    case kRemoveConference:
        chat->RemoveConference(one.c_str());
        break;
    case kCloseChat:
        // The window is gone after this, so nothing may touch chat between here and the end of the
        // function.
        delete chat;
        break;
    case kUpdateUser: {
        const int speakerClass = !one.empty() && one[0] >= u'0' && one[0] <= u'9' ? one[0] - u'0' : 0;
        // Passes over the class digit, as UserMessage does. The empty test matters: one unit past
        // an empty string's start would lie beyond its terminator.
        chat->UpdateUser(one.empty() ? u"" : one.c_str() + 1, speakerClass);
        break;
    }
    case kRemoveUser:
        chat->RemoveUser(one.c_str());
        break;
    case kClearUsers:
        chat->ClearUsers();
        chat->SetConferenceTitle(GetChatString(kNoConferenceTitle));
        break;
    case kJoinedConference:
        chat->SetConferenceTitle(one.c_str());
        // The joined line has its own, smaller limit of 1018 units instead of the 2048 of the
        // other lines.
        FormatChatString(kJoinedLine, line, one, u"", nullptr, nullptr, kChatJoinedLineUnits);
        chat->AddMessage(line.c_str(), ChatGump::kSystemClass, -1, -1, nullptr);
        break;
    default:
        // Reached by numbers that no case or range above takes, such as 42 or 1010, and only while
        // a chat window is open.
        chat->AddMessage(u"Error", 0, -1, -1, nullptr);
        break;
    }
}

void HandleChatTextPacket(PacketSpan packet) {
    if (!LongEnough(packet, kTextHeader, "HandleChatTextPacket")) {
        return;
    }
    PacketReader r(packet);
    // Passes over the four bytes of the language code, which this packet's text does not use.
    r.Skip(4);
    const int lineType = r.Short();
    if (!r.Ok()) {
        KVReport::warning("HandleChatTextPacket: packet of %zu bytes is too short.\n", packet.size());
        return;
    }
    const std::u16string text = ReadString(r);
    if (ChatGump* chat = ChatGump::instance) {
        // The line type from the packet goes in unchanged where the other calls pass a speaker
        // class.
        chat->AddMessage(text.c_str(), lineType, -1, -1, nullptr);
    }
}

void HandleChatPacketB5(PacketSpan packet) {
    // Only the first body byte is looked at, and it changes nothing.
    if (!LongEnough(packet, 2, "HandleChatPacketB5")) {
        return;
    }
}
