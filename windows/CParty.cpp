/*
 * Keeps the party as a fixed array searched by serial, with membership tests and naming both going
 * through SlotOf.
 */
#include "windows/CParty.h"

#include "net/ExtendedBuilders.h"
#include "windows/PartyGump.h"

#include <cstring>

CParty party;

CParty::CParty() : inviterSerial(partyState.inviter), canLoot(partyState.canLoot) {
    inviterSerial = 0;
    canLoot = 1;
    if (pPartyGump) {
        pPartyGump->ClearTextLayer();
    }
}

bool CParty::IsMember(uint32_t serial) const {
    return SlotOf(serial) >= 0;
}

int CParty::SlotOf(uint32_t serial) const {
    // Empty slots hold 0, so without this check a serial of 0 would match the first free slot and
    // count as a member.
    if (serial == 0) {
        return -1;
    }
    for (int i = 0; i < kMaxMembers; ++i) {
        if (members[i].serial == serial) {
            return i;
        }
    }
    return -1;
}

void CParty::Clear() {
    for (PartyMember& m : members) {
        m.serial = 0;
        m.name[0] = '\0';
    }
    if (pPartyGump) {
        pPartyGump->ClearTextLayer();
    }
}

void CParty::SetName(uint32_t serial, const char* name) {
    const int slot = SlotOf(serial);
    if (slot < 0 || !name) {
        return;
    }
    // The limit keeps the terminator inside the array: a 40-character name copies 30 bytes and
    // puts the NUL at index 30 of 32.
    const size_t n = strnlen(name, kMaxNameLength);
    std::memcpy(members[slot].name, name, n);
    members[slot].name[n] = '\0';
}

int CParty::Count() const {
    int n = 0;
    for (const PartyMember& m : members) {
        n += m.serial != 0;
    }
    return n;
}

void ResetPartyForTests() {
    party.Clear();
    party.inviterSerial = 0;
    party.invitePending = 0;
    party.canLoot = 1;
    party.isLeader = 1;
}
