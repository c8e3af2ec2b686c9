#include "chat/GMSCommands.h"

#include "app/KVReport.h"
#include "chat/GMChatGump.h"
#include "gump/CGumpManager.h"
#include "net/GMSSock.h"
#include "screens/CYesNoGump.h"

#include <string>

namespace {

constexpr const char* kRequestText = "A GM is requesting a chat session.";
constexpr const char* kEndedText = "The GM has ended this chat session.";
constexpr int kRequestQuestion = 51;

GMChatSession session;

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

void AcceptCallback(CGump* question) {
    delete question;
    ToggleGMChatGump();
}

void DeclineCallback(CGump* question) {
    delete question;
}

} // namespace

GMChatSession& CurrentGMChatSession() {
    return session;
}

std::u16string BuildGMSCommand(int kind, const std::u16string& argument) {
    static const char16_t* const kPrefixes[] = {u"/g ", u"/b ",    u"/a ", u"/d ", u"/v ",
                                                u"/r ", u"/x\r\n", u"/o ", u"/s ", u"/i ",
                                                u"/e ", u"/m ",    u"/y ", u"/j ", u"/q "};
    std::u16string out = kind >= 1 && kind <= 15 ? kPrefixes[kind - 1] : u"ECHO: ";
    if (kind != 2 && kind != 9 && kind != 13) {
        out += argument;
    }
    out += u"\r\n";
    return out;
}

void SendGMSCommand(int kind, const std::u16string& argument) {
    if (!pGMSSock) {
        return;
    }
    const std::u16string line = BuildGMSCommand(kind, argument);
    if (line.size() + 1 > kGMSCommandUnits) {
        KVReport::warning("SendGMSCommand: a command line of %zu units is too long.\n", line.size());
        return;
    }
    pGMSSock->QueueMessage(line.c_str());
}

void HandleGMSLine(const uint8_t* bytes, size_t length) {
    if (!bytes) {
        return;
    }
    std::u16string text;
    bool ended = false;
    const size_t most = length < kGMSLineBytes ? length : kGMSLineBytes;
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
    if (command == u'e') {
        if (chat) {
            delete chat;
            CGumpManager::OpenMessageGump(kEndedText, nullptr, false, false, false);
        }
    } else if (command == u'i') {
        if (chat) {
            return;
        }
        size_t at = 0;
        int id = 0;
        while (at < argument.size() && argument[at] >= u'0' && argument[at] <= u'9') {
            id = id * 10 + (argument[at] - u'0');
            if (id > 99999999) {
                break;
            }
            ++at;
        }
        const size_t blank = argument.find(u' ', at);
        session.id = id;
        session.gmName =
            blank == std::u16string::npos ? u"" : argument.substr(blank + 1, GMChatGump::kNameUnits);
        OpenYesNoQuestion(kRequestText, AcceptCallback, DeclineCallback, kRequestQuestion);
    } else if (command == u'm') {
        if (chat) {
            chat->AddLine(text.c_str(), 0, -1, -1, nullptr);
        }
    }
}
