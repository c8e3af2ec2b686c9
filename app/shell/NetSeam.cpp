/*
 * Connects the shell to the client socket and builds the few packets it sends itself. Senders hand
 * a finished packet to SendPacket, which shows it to the observer and then gives a copy to
 * pClientSock, if there is one. The main loop asks ClientSockNeedsService whether to stop waiting
 * and PollClientSock to do the work. The socket is owned through the global pClientSock, so it
 * must be created and deleted through the functions here.
 */
#include "app/shell/NetSeam.h"

#include "app/KVReport.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "platform/Socket.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace netseam {
namespace {

std::function<void(const Packet&)> sendObserver;
bool gameModeForTests = false;
bool gmsSock = false;
std::unique_ptr<CNetInfo> netInfo;

// A variable packet holds at most 65,535 bytes: longer text is cut to fit with its terminator.
void AddText(Packet& p, const std::string& text) {
    // The last 1 is the terminator's byte: after a 4-byte header 65,530 characters fit, and the
    // packet ends at exactly 65,535.
    size_t room = 0xFFFF - p.size() - 1;
    p.insert(p.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), room)));
    p.push_back(0);
}

// High byte first, the order in which the packets carry their numbers.
void AddShort(Packet& p, uint16_t v) {
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v & 0xFF));
}

} // namespace

void SendPacket(const Packet& packet) {
    // The observer comes before the checks, so it sees packets even without a socket, with the
    // length bytes as the builder wrote them.
    if (sendObserver) {
        sendObserver(packet);
    }
    // The upper limit also keeps the cast to 16 bits below from losing part of the size.
    if (!pClientSock || packet.empty() || packet.size() > 0xFFFF) {
        return;
    }
    // The socket takes packets as the packet helpers build them: a variable packet's length in
    // host order, a fixed packet's in the running length.
    Packet copy = packet;
    PacketSetLength(PacketSpan(copy), static_cast<uint16_t>(copy.size()));
    pClientSock->SendPacket(PacketSpan(copy));
}

bool IsGameMode() {
    return gameModeForTests || (pClientSock && pClientSock->gameMode != 0);
}

void CreateNetInfo() {
    netInfo = std::make_unique<CNetInfo>();
}

void DeleteNetInfo() {
    netInfo.reset();
}

void CreateGMSSock() {
    DeleteGMSSock();
    gmsSock = true;
}

void DeleteGMSSock() {
    gmsSock = false;
}

void CreateClientSock() {
    delete pClientSock;
    pClientSock = new CClientSock();
}

void DeleteClientSock() {
    delete pClientSock;
    // The other functions test this pointer before using it, so it must not keep the deleted
    // address.
    pClientSock = nullptr;
}

bool HasClientSock() {
    return pClientSock != nullptr;
}

void PollClientSock() {
    if (pClientSock) {
        pClientSock->SelectPoll();
    }
}

bool HasOpenClientSock() {
    return pClientSock && pClientSock->IsOpen();
}

bool ClientSockNeedsService() {
    if (!HasOpenClientSock()) {
        return false;
    }
    // The timeout of 0 makes this a look, not a wait. Room to write is asked for only while bytes
    // are queued: an idle socket is nearly always writable and would end every wait of the main
    // loop at once.
    platform::SocketReadiness ready = platform::SocketPoll(pClientSock->m_sock, pClientSock->sendLen > 0, 0);
    return ready.readable || ready.exception || (pClientSock->sendLen > 0 && ready.writable);
}

void PollGMSSock() {}

void PacketManagerStartup() {
    PacketManager::startup();
}

void PacketManagerShutdown() {
    PacketManager::shutdown();
}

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
    AddText(p, text);
    // The length is known only after the text is added, so bytes 1 and 2 start as 0 and are filled
    // here, high byte first. For "ab" it is 4 + 2 + 1 = 7, stored as 0 and 7.
    uint16_t length = static_cast<uint16_t>(p.size());
    p[1] = static_cast<uint8_t>(length >> 8);
    p[2] = static_cast<uint8_t>(length & 0xFF);
    return p;
}

Packet BuildSpeechPacket(const std::string& text, uint8_t type, uint16_t hue, uint16_t font) {
    Packet p{0x03, 0, 0, type};
    AddShort(p, hue);
    AddShort(p, font);
    AddText(p, text);
    // Counts the 8 bytes before the text as well: "hi" gives 8 + 2 + 1 = 11.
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
    gameModeForTests = on;
}

void ResetForTests() {
    sendObserver = nullptr;
    gameModeForTests = false;
    gmsSock = false;
    netInfo.reset();
    // Goes through DeleteClientSock so that the global pointer is null for the next test.
    DeleteClientSock();
}

} // namespace netseam
