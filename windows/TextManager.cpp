#include "windows/TextManager.h"

#include "app/CharData.h"
#include "app/KVReport.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "render/FontManager.h"
#include "windows/SpeechQueue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
std::vector<std::string> journal;

// Packet 0x03: the speech type, hue and font, then the text and its terminator. A text too long
// for the packet's 16-bit length is cut to fit.
void SendSpeechPacket(const std::string& text, uint8_t type, uint16_t hue, uint16_t font) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    PacketSpan packet(buffer);
    PacketStart(packet, 0x03);
    PacketAddByte(packet, type);
    PacketAddShort(packet, hue);
    PacketAddShort(packet, font);
    size_t room = buffer.size() - PacketGetLength(packet) - 1;
    PacketAddData(packet, text.data(), std::min(text.size(), room));
    PacketAddByte(packet, 0);
    pClientSock->SendPacket(packet);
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
        bool emote = type == 2;
        SendSpeechPacket(line, static_cast<uint8_t>(type),
                         static_cast<uint16_t>(emote ? characterHues.emoteHue : characterHues.speechHue),
                         static_cast<uint16_t>(emote ? emoteFont : speechFont));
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
