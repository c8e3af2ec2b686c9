#pragma once
// The extended command 0xBF (a 16-bit subcommand at offset 3) and its party subcommand: walk
// keys, the help e-mail form, server gumps closed by the server, the party and the current map.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <array>
#include <functional>
#include <string>

void HandleExtendedPacket(PacketSpan packet); // 0xBF
void HandlePartyPacket(PacketSpan packet);    // 0xBF subcommand 6

// What the extended command leaves behind: the current map number (read by the mouse and the
// walking code).
struct ExtendedState {
    int mapNumber = 0;
};
ExtendedState& GetExtendedState();

// The longest party message taken, in UTF-16 units.
inline constexpr size_t kMaxPartyMessageUnits = 2048;

// Registrations of the layers that own what the extended command reaches; an unset one is
// logged and skipped.
struct ExtendedPacketHooks {
    // The messenger's message window in its editing form, titled and prefilled with four fields.
    std::function<void(const std::u16string& title, const std::array<std::u16string, 4>& fields)>
        sendMessengerMail;
};
ExtendedPacketHooks& GetExtendedPacketHooks();

// Tests: the state and the hooks.
void ResetExtendedPacketsForTests();
