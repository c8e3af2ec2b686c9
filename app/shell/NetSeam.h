#pragma once
// The shell's view of the network layer: the client socket's send and game mode, the socket
// objects start-up creates, their polls, and the few client packets the shell builds. Until the
// network library is part of the build these are stand-ins: there is no connection, so nothing
// leaves the process, and every packet handed to SendPacket is visible to an observer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace netseam {

using Packet = std::vector<uint8_t>;

// CClientSock::SendPacket on the current client socket.
void SendPacket(const Packet& packet);
// The client socket is connected to a game server.
bool IsGameMode();

// The objects start-up creates and the main loop polls.
void CreateNetInfo();
void DeleteNetInfo();
void CreateGMSSock(); // deletes an existing one first
void DeleteGMSSock();
void CreateClientSock();
void DeleteClientSock();
bool HasClientSock();
void PollClientSock();
// True when the open client socket has something to do: bytes to read, or room for queued
// bytes. Without an open socket there is nothing to wait for.
bool ClientSockNeedsService();
bool HasOpenClientSock();
void PollGMSSock();

// Start steps of the network layer.
void PacketManagerStartup();
void PacketManagerShutdown();
void VersionManagerStartup();
void VersionManagerShutdown();

// Client packets built by the shell's callers.
Packet BuildPingPacket(uint8_t sequence);                                                     // 0x73
Packet BuildWarModePacket(uint8_t mode, uint8_t s0, uint8_t s1, uint8_t s2);                  // 0x72
Packet BuildDeathChoicePacket(uint8_t choice);                                                // 0x2C
Packet BuildTextCommandPacket(uint8_t type, const std::string& text);                         // 0x12
Packet BuildSpeechPacket(const std::string& text, uint8_t type, uint16_t hue, uint16_t font); // 0x03
// Answers an armed target cursor with a cancel.
void SendTargetCancel();

// Tests: see every packet handed to SendPacket; set the game mode.
void SetSendObserver(std::function<void(const Packet&)> observer);
void SetGameModeForTests(bool on);
void ResetForTests();

} // namespace netseam
