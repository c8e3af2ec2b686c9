#include "app/shell/NetSeam.h"

#include "app/KVReport.h"

namespace netseam {
namespace {

std::function<void(const Packet&)> sendObserver;
bool gameMode = false;
bool clientSock = false;
bool gmsSock = false;
bool netInfo = false;

void AddShort(Packet& p, uint16_t v) {
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v & 0xFF));
}

} // namespace

void SendPacket(const Packet& packet) {
    if (sendObserver) {
        sendObserver(packet);
    }
}

bool IsGameMode() {
    return gameMode;
}

void CreateNetInfo() {
    netInfo = true;
}

void DeleteNetInfo() {
    netInfo = false;
}

void CreateGMSSock() {
    DeleteGMSSock();
    gmsSock = true;
}

void DeleteGMSSock() {
    gmsSock = false;
}

void CreateClientSock() {
    clientSock = true;
}

void DeleteClientSock() {
    clientSock = false;
    gameMode = false;
}

bool HasClientSock() {
    return clientSock;
}

void PollClientSock() {}

void PollGMSSock() {}

void PacketManagerStartup() {
    KVReport::message("PacketManager::startup: begin.\n");
}

void PacketManagerShutdown() {}

void VersionManagerStartup() {
    KVReport::message("CVersionManager::startup: begin.\n");
}

void VersionManagerShutdown() {}

Packet BuildPingPacket(uint8_t sequence) {
    return Packet{0x73, sequence};
}

Packet BuildWarModePacket(uint8_t mode, uint8_t s0, uint8_t s1, uint8_t s2) {
    return Packet{0x72, mode, s0, s1, s2};
}

Packet BuildDeathChoicePacket(uint8_t choice) {
    return Packet{0x2C, choice};
}

Packet BuildTextCommandPacket(uint8_t type, const std::string& text) {
    Packet p{0x12, 0, 0, type};
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    uint16_t length = static_cast<uint16_t>(p.size());
    p[1] = static_cast<uint8_t>(length >> 8);
    p[2] = static_cast<uint8_t>(length & 0xFF);
    return p;
}

Packet BuildSpeechPacket(const std::string& text, uint8_t type, uint16_t hue, uint16_t font) {
    Packet p{0x03, 0, 0, type};
    AddShort(p, hue);
    AddShort(p, font);
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    uint16_t length = static_cast<uint16_t>(p.size());
    p[1] = static_cast<uint8_t>(length >> 8);
    p[2] = static_cast<uint8_t>(length & 0xFF);
    return p;
}

void SendTargetCancel() {
    // 0x6C: kind 0, no cursor id or flags pending here, serial 0, position 0xFFFF 0xFFFF 0 0.
    Packet p{0x6C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    SendPacket(p);
}

void SetSendObserver(std::function<void(const Packet&)> observer) {
    sendObserver = std::move(observer);
}

void SetGameModeForTests(bool on) {
    gameMode = on;
}

void ResetForTests() {
    sendObserver = nullptr;
    gameMode = false;
    clientSock = false;
    gmsSock = false;
    netInfo = false;
}

} // namespace netseam
