#include "windows/TextManager.h"

#include "app/CharData.h"
#include "app/KVReport.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "net/SpeechBuilders.h"
#include "render/FontManager.h"
#include "windows/SpeechQueue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
std::vector<std::string> journal;

// Packets 0x03 and 0xAD with the character's hues and fonts. A text too long for the packet's
// 16-bit length is cut to fit.
SpeechColours CharacterSpeechColours() {
    SpeechColours c;
    c.speechHue = characterHues.speechHue;
    c.speechFont = static_cast<uint16_t>(speechFont);
    c.emoteHue = characterHues.emoteHue;
    c.emoteFont = static_cast<uint16_t>(emoteFont);
    return c;
}

void SendSpeechPacket(const std::string& text, uint8_t type) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    BuildSpeechPacket(buffer, text, type, CharacterSpeechColours());
    pClientSock->SendPacket(buffer);
}

} // namespace

void TextManager::startup() {
    KVReport::message("TextManager::startup: begin.\n");
    journal.clear();
}

void TextManager::shutdown() {
    journal.clear();
}

int TextManager::SystemMessage(int, int font, const char* text) {
    if (font < 0 || font >= FontManager::kFontCount || !text) {
        return 0;
    }
    journal.emplace_back(text);
    return 1;
}

void TextManager::SendSpeech(const char* text, int extra, int type) {
    if (!text) {
        return;
    }
    if (CanSpeak(0)) {
        std::string line = type == 2 ? std::string("*") + text + "*" : std::string(text);
        SendSpeechPacket(line, static_cast<uint8_t>(type));
        AddSpeechCost(static_cast<int>(std::strlen(text)));
    } else {
        ReportSpeechQueued();
        QueueSpeech(text, extra, type);
    }
}

void TextManager::CloseJournalLog() {}

const std::vector<std::string>& TextManager::Journal() {
    return journal;
}

void TextManager::ResetForTests() {
    journal.clear();
}

void SendUnicodeSpeech(std::u16string text, int type) {
    // Trailing blanks go; a line of blanks only becomes empty.
    while (!text.empty() && text.back() == u' ') {
        text.pop_back();
    }
    if (type == kSpeechTypeEmote) {
        text = u"*" + text + u"*";
    }
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    BuildUnicodeSpeechPacket(buffer, text, static_cast<uint8_t>(type), CharacterSpeechColours());
    pClientSock->SendPacket(buffer);
}

void SendUnicodeSpeechLimited(const std::u16string& text, int extra, int type) {
    const int length = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    if (CanSpeak(length)) {
        SendUnicodeSpeech(text, type);
        AddSpeechCost(length);
    } else {
        ReportSpeechQueued();
        QueueUnicodeSpeech(text, extra, type);
    }
}
