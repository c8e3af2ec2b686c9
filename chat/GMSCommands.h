#pragma once
// The command lines the client sends on the messenger and GM chat link, and the handling of the
// lines that arrive on it.
#include <cstddef>
#include <cstdint>
#include <string>

// The command kinds the GM chat sends.
inline constexpr int kGMSAcceptChat = 10;
inline constexpr int kGMSEndChat = 11;
inline constexpr int kGMSChatLine = 12;
// A command line longer than this (with its terminator) is not sent.
inline constexpr size_t kGMSCommandUnits = 32000;
// A message without a terminator in this many bytes is ignored.
inline constexpr size_t kGMSLineBytes = 60000;

// The command text of a kind with its argument and CR LF.
std::u16string BuildGMSCommand(int kind, const std::u16string& argument);
// Queues the command line on the link; nothing without a link object or for a line too long.
void SendGMSCommand(int kind, const std::u16string& argument);

// One message from the link: the bytes of its little-endian units (up to its terminator).
void HandleGMSLine(const uint8_t* bytes, size_t length);

// The GM chat session the link asked for, or the saved window's.
struct GMChatSession {
    int id = 0;
    std::u16string gmName;
};
GMChatSession& CurrentGMChatSession();
