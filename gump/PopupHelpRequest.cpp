/*
 * Builds the popup help request in a zeroed array and queues it when a client socket exists.
 */
#include "gump/PopupHelpRequest.h"

#include "app/LanguageManager.h"
#include "net/ClientSock.h"

#include <array>
#include <cstring>

void BuildPopupHelpRequest(PacketSpan packet, uint32_t serial, uint8_t flag) {
    PacketStart(packet, kPopupHelpRequestType);
    PacketAddLong(packet, serial);
    PacketAddByte(packet, flag);
    const char* code = LanguageManager::getUserLanguageCodeString();
    uint8_t language[3] = {0, 0, 0};
    // A short code keeps its zero padding and a long one is cut: "EN" gives 45 4E 00, and a null
    // code leaves three zeros.
    if (code) {
        const size_t n = std::min<size_t>(std::strlen(code), 3);
        std::memcpy(language, code, n);
    }
    PacketAddData(packet, language, sizeof language);
}

void SendPopupHelpRequest(uint32_t serial) {
    if (!pClientSock) {
        return;
    }
    std::array<uint8_t, kPopupHelpRequestLength> bytes{};
    BuildPopupHelpRequest(PacketSpan(bytes), serial, 0);
    pClientSock->SendPacket(PacketSpan(bytes.data(), PacketGetLength(PacketSpan(bytes))));
}
