#include "windows/TextManager.h"

#include "app/CharData.h"
#include "app/KVReport.h"
#include "app/shell/CApp.h"
#include "app/shell/NetSeam.h"
#include "app/shell/SpeechQueue.h"

#include <cstring>

namespace {
std::vector<std::string> journal;
constexpr int FONT_COUNT = 10; // fonts 0-9 of fonts.mul
} // namespace

void TextManager::startup() {
    KVReport::message("TextManager::startup: begin.\n");
    journal.clear();
}

void TextManager::shutdown() {
    journal.clear();
}

int TextManager::SystemMessage(int, int font, const char* text) {
    if (font < 0 || font >= FONT_COUNT || !text) {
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
        bool emote = type == 2;
        netseam::SendPacket(netseam::BuildSpeechPacket(
            line, static_cast<uint8_t>(type),
            static_cast<uint16_t>(emote ? characterHues.emoteHue : characterHues.speechHue),
            static_cast<uint16_t>(emote ? CApp::emoteFont : CApp::speechFont)));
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

void SendUnicodeSpeechLimited(const std::u16string& text, int extra, int type) {
    if (CanSpeak(0)) {
        // There is no builder of the Unicode speech packet yet: the line is not sent and costs
        // nothing.
        KVReport::warning(
            "SendUnicodeSpeechLimited: Unicode speech cannot be sent yet; %zu characters dropped.\n",
            text.size());
    } else {
        ReportSpeechQueued();
        QueueUnicodeSpeech(text, extra, type);
    }
}
