#pragma once
// Status, skills and combat.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"
#include "windows/CStatusGump.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CMobile;

void HandleMobileStatusPacket(PacketSpan packet);     // 0x11
void HandleMobileAttributesPacket(PacketSpan packet); // 0x2D
void HandleHitsPacket(PacketSpan packet);             // 0xA1
void HandleManaPacket(PacketSpan packet);             // 0xA2
void HandleStaminaPacket(PacketSpan packet);          // 0xA3
void HandleWarModePacket(PacketSpan packet);          // 0x72
void HandleDeathStatePacket(PacketSpan packet);       // 0x2C
void HandleAttackTargetPacket(PacketSpan packet);     // 0x30
void HandleAttackClearPacket(PacketSpan packet);      // 0x31
void HandleAttackConfirmPacket(PacketSpan packet);    // 0xAA
void HandleSwingPacket(PacketSpan packet);            // 0x2F
void HandleFollowPacket(PacketSpan packet);           // 0x15
void HandleGroupPacket(PacketSpan packet);            // 0x39

// What the status and combat packets leave behind for the rest of the program.
struct CombatState {
    // The last status packet's record (every status window of its mobile gets a copy).
    MobileStatus status;
    // The mobile drawn as attacked.
    uint32_t attackConfirmed = 0;
    // The defender of the last swing; the player turns toward it.
    uint32_t swingOpponent = 0;
    // The three bytes of the last war-mode packet, sent back in the next war-mode request.
    std::array<uint8_t, 3> warModeEcho = {};
    // Following: the flag and the text naming the followed mobile ("???" while following).
    bool following = false;
    std::string followText;
};
CombatState& GetCombatState();

// Windows and shell operations the handlers reach through the shell's wiring; unset hooks are
// skipped (the music falls back to the music manager).
struct StatusPacketHooks {
    // Target bars of the mobile take its hits.
    std::function<void(uint32_t serial, int hits, int hitsMax)> targetBarHits;
    // A party member's name in the party follows its status name.
    std::function<void(uint32_t serial, const char* name)> renamePartyMember;
    // The player's gold reaches every shop window, whose bill is redrawn.
    std::function<void(uint32_t gold)> shopGold;
    // The war-mode state from the server (the echo is in CombatState).
    std::function<void(int mode)> setWarMode;
    // A war-mode request to the server (0 peace).
    std::function<void(int mode)> requestWarMode;
    // The kind-2 target bar of the attacked mobile.
    std::function<void(CMobile* mobile)> openAttackTarget;
    // The death music (song, close-current flag, force flag).
    std::function<void(int song, int closeCurrent, int force)> playSong;
};
StatusPacketHooks& GetStatusPacketHooks();
// Tests: the state and the hooks.
void ResetStatusPacketsForTests();
