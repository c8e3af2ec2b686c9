#pragma once
// CParty: the player's party, one table for the whole run. Slot 0 holds the leader; a serial of
// 0 marks an empty slot. The party packets fill it, the party window shows it, and the typed
// party commands read the inviter kept here. Members are held by serial only: a mobile that
// leaves the world leaves nothing dangling behind in the table.
#include <cstdint>

struct PartyMember {
    uint32_t serial = 0;
    char name[32] = {}; // at most 30 characters, NUL-terminated
};

class CParty {
public:
    static constexpr int kMaxMembers = 10;
    static constexpr int kMaxNameLength = 30;

    // All slots empty, no invitation, can loot and leader set; an open party window's text
    // layer is cleared.
    CParty();
    // Does nothing: the table lives until the program ends.
    ~CParty() = default;

    bool IsMember(uint32_t serial) const;
    // The slot of the serial, or -1.
    int SlotOf(uint32_t serial) const;
    // Empties every slot and clears the party window's text layer.
    void Clear();
    // The member's name, cut to 30 characters; a serial not in the party is ignored.
    void SetName(uint32_t serial, const char* name);
    // The number of filled slots.
    int Count() const;

    PartyMember members[kMaxMembers];
    // The inviter and the can-loot byte live with the party senders, which put them on the wire.
    uint32_t& inviterSerial;
    uint8_t invitePending = 0;
    uint8_t& canLoot;
    uint8_t isLeader = 1;
};

extern CParty party;

// Tests and the return to the main menu's full reset: the table as at start-up.
void ResetPartyForTests();
