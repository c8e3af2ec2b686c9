#pragma once
// Senders of the extended command 0xBF (a 16-bit subcommand at offset 3, data from offset 5):
// the party commands, the quest-arrow click, the wrestling moves and the closing of a status
// bar. Each builds into its own buffer and queues the packet at once.
#include <cstdint>
#include <string_view>

// The party state the senders read (set by the party handlers and the party window).
struct PartyState {
    uint8_t canLoot = 0;
    uint32_t inviter = 0;
};
extern PartyState partyState;

void SendPartyAddMember(uint32_t serial);
void SendPartyRemoveMember(uint32_t serial);
// Texts go out as big-endian UTF-16 units and one zero unit, cut to the packet's 16-bit length.
void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial);
void SendPartyMessage(std::u16string_view text);
void SendPartyCanLoot();
void SendPartyAccept();
void SendPartyDecline();
void SendQuestArrowClick(uint8_t button);
void SendWrestleDisarm();
void SendWrestleStun();
void SendCloseStatusBar(uint32_t serial);
