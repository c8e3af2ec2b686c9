/*
 * Unpacks the extended packet by its subcommand and applies it to the walk keys, the map number,
 * open gumps, the help mail or the party. HandleExtendedPacket reads the subcommand and passes its
 * reader on, except for party packets, which HandlePartyPacket reads again from the start. The
 * handlers check the reader before they store or show anything, so a packet cut short changes
 * nothing. Walk keys and the map number depend on whether the login session's connection is the
 * current one. Party changes go through the global party object, the members' status bars and the
 * party window's leader buttons.
 */
#include "handlers/ExtendedPackets.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "net/ActionBuilders.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/PacketReader.h"
#include "windows/CBarkGump.h"
#include "windows/CParty.h"
#include "windows/CPartyChatGump.h"
#include "windows/CStatusGump.h"
#include "windows/PartyGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Subcommands.
constexpr uint16_t kSubWalkKeys = 1;
constexpr uint16_t kSubAddWalkKey = 2;
constexpr uint16_t kSubHelpMail = 3;
constexpr uint16_t kSubCloseGump = 4;
constexpr uint16_t kSubParty = 6;
constexpr uint16_t kSubMap = 8;

// Party commands.
constexpr uint8_t kPartyList = 1;
constexpr uint8_t kPartyRemoved = 2;
constexpr uint8_t kPartyPrivate = 3;
constexpr uint8_t kPartyPublic = 4;
constexpr uint8_t kPartyMessage5 = 5;
constexpr uint8_t kPartyInvite = 7;

constexpr int kWalkKeys = 5;
constexpr size_t kHelpFieldBytes = 32;
constexpr size_t kHelpBodyBytes = 128;
constexpr int kHelpFields = 4;
constexpr const char16_t* kHelpTitle = u"Help Email";
constexpr const char* kNotOnline = "<Not Online>";
constexpr int kPartyColumn = 5;
constexpr int kPartyBarkFont = 3;

ExtendedState state;
ExtendedPacketHooks hooks;

// The login session's connection is the one packets come in on.
bool SessionIsCurrent() {
    // With no login session the answer is true. A false answer therefore means pLoginSession is
    // not null, and callers use it without a further check.
    return !pLoginSession || pLoginSession->connection == pClientSock;
}

void RequestStatus(uint32_t serial) {
    uint8_t packet[10];
    BuildStatusRequestPacket(packet, kStatusRequestStatus, serial);
    SendOnClientSock(packet);
}

CMobile* KnownMobile(uint32_t serial) {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    // The static_cast is valid only after IsMobile; an unknown serial or an object of another kind
    // gives null.
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

void CloseStatusBarOf(uint32_t serial) {
    CMobile* mobile = KnownMobile(serial);
    if (!mobile || mobile == pPlayerObject) {
        return;
    }
    // A mobile may have more than one bar, so the search repeats until none is found. It ends only
    // if deleting a bar also removes it from what FindStatusGump searches. The player's own bar is
    // left open by the check above.
    while (CStatusGump* bar = FindStatusGump(mobile)) {
        delete bar;
    }
}

void UpdateLeaderButtons() {
    // With the party window closed there is nothing to redraw; party.isLeader still holds the
    // result.
    if (!pPartyGump) {
        return;
    }
    if (party.isLeader) {
        pPartyGump->AddKickButtons();
        pPartyGump->AddAddButton();
    } else {
        pPartyGump->RemoveKickButtons();
        pPartyGump->RemoveAddButton();
    }
}

void SetLeaderFromFirstSlot() {
    // The leader is whoever sits in slot 0, so the members must be filled in before this runs.
    party.isLeader = pPlayerObject && party.members[0].serial == pPlayerObject->serial ? 1 : 0;
    UpdateLeaderButtons();
}

// A listed member: its bar gets the party buttons, or a small bar opens in the two columns of
// five; an unknown one is "<Not Online>".
void ShowMember(int slot, uint32_t serial) {
    // The serial is stored before anything else, as SetName below is given the serial and not the
    // slot. The player also takes a slot but gets no bar from here.
    party.members[slot].serial = serial;
    CMobile* mobile = KnownMobile(serial);
    if (!mobile) {
        party.SetName(serial, kNotOnline);
        return;
    }
    if (mobile == pPlayerObject) {
        return;
    }
    if (CStatusGump* bar = FindStatusGump(mobile)) {
        bar->AddPartyButtons();
        return;
    }
    auto* bar = new CStatusGump(mobile, true);
    // Slots fill a column downwards, then start the next: slot 7 gives column 1 and row 2, so x is
    // one miniWidth and y two miniHeights.
    const int column = slot / kPartyColumn;
    bar->x = column * bar->miniWidth;
    bar->y = (slot % kPartyColumn) * bar->miniHeight;
    CGumpManager::AddGump(bar, nullptr);
    bar->Move(-1, -1, true);
}

void ReadSerials(PacketReader& r, int count, std::vector<uint32_t>& out) {
    // Reads on even if the packet runs out, so the caller must check r.Ok() before using the list.
    // The count comes from one byte, which limits it to 255 entries.
    for (int i = 0; i < count; ++i) {
        out.push_back(r.Long());
    }
}

void PartyList(PacketReader& r) {
    const int count = r.Byte();
    std::vector<uint32_t> serials;
    ReadSerials(r, count, serials);
    if (!r.Ok()) {
        KVReport::warning("HandlePartyPacket: member list of %d names more members than it holds.\n", count);
        return;
    }
    party.Clear();
    // All the serials are read so that the length check covers the whole list, but those beyond
    // kMaxMembers are then ignored.
    const int kept = std::min(count, CParty::kMaxMembers);
    for (int i = 0; i < kept; ++i) {
        ShowMember(i, serials[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < kept; ++i) {
        // Status is requested for each kept member, the player and the unknown ones included,
        // after all the slots are filled.
        RequestStatus(serials[static_cast<size_t>(i)]);
    }
    SetLeaderFromFirstSlot();
}

void PartyRemoved(PacketReader& r) {
    const int count = r.Byte();
    const uint32_t removed = r.Long();
    std::vector<uint32_t> remaining;
    ReadSerials(r, count, remaining);
    if (!r.Ok()) {
        KVReport::warning("HandlePartyPacket: removal of %d names more members than it holds.\n", count);
        return;
    }
    const int kept = std::min(count, CParty::kMaxMembers);
    const bool player = pPlayerObject && removed == pPlayerObject->serial;
    // This must look at slot 0 before Clear empties the party. If A leads B and C, removing C
    // keeps the party with A and B; removing A, or the player, ends it.
    if (removed != party.members[0].serial && !player) {
        party.Clear();
        CloseStatusBarOf(removed);
        for (int i = 0; i < kept; ++i) {
            // The remaining members move up to fill the slots from 0 in the order sent. Their open
            // bars are left as they are.
            party.members[i].serial = remaining[static_cast<size_t>(i)];
        }
        for (int i = 0; i < kept; ++i) {
            RequestStatus(remaining[static_cast<size_t>(i)]);
        }
        SetLeaderFromFirstSlot();
        return;
    }
    // The party is over for this player.
    party.Clear();
    // Goes through the full list, not just the first kMaxMembers; serials without a known mobile
    // are skipped by CloseStatusBarOf.
    for (uint32_t serial : remaining) {
        CloseStatusBarOf(serial);
    }
    // A player without a party counts as a leader, so an open party window shows both the kick and
    // the add buttons.
    party.isLeader = 1;
    UpdateLeaderButtons();
}

void PartyMessage(PacketReader& r) {
    const uint32_t sender = r.Long();
    std::u16string text;
    // The text ends at a zero unit, at the packet's end or at kMaxPartyMessageUnits, whichever
    // comes first. Has(2) stops the loop before a read could fail, so a missing terminator is no
    // error and the check below only concerns the sender.
    while (r.Has(2) && text.size() < kMaxPartyMessageUnits) {
        const char16_t unit = r.Short();
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    if (!r.Ok()) {
        KVReport::warning("HandlePartyPacket: party message without its sender.\n");
        return;
    }
    std::u16string line;
    const int slot = party.SlotOf(sender);
    if (slot >= 0) {
        const char* name = party.members[slot].name;
        // The 4 covers the two brackets, the colon and the space: "Ann" saying "hi" makes "[Ann]:
        // hi", which is 3 + 2 + 4 = 9 units.
        line.reserve(text.size() + std::strlen(name) + 4);
        line.push_back(u'[');
        for (const char* c = name; *c; ++c) {
            // Without the cast a signed char would be sign-extended: the byte 0xE9 would become
            // 0xFFE9 instead of 0x00E9.
            line.push_back(static_cast<unsigned char>(*c));
        }
        line.append({u']', u':', u' '});
        line.append(text.begin(), text.end());
    }
    if (CPartyChatGump* chat = PartyChatWindow()) {
        chat->AddLine(line);
    }
    CUnicodeBarkGump::Create(nullptr, line.c_str(), settings.PartyMessageColor, kPartyBarkFont, nullptr,
                             nullptr);
}

void WalkKeys(PacketReader& r) {
    uint32_t keys[kWalkKeys];
    for (uint32_t& key : keys) {
        key = r.Long();
    }
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: walk keys packet is too short.\n");
        return;
    }
    if (!SessionIsCurrent()) {
        // Copies all five keys at once, so the session's walkKeys array must hold at least
        // kWalkKeys 32-bit values.
        std::memcpy(pLoginSession->walkKeys, keys, sizeof(keys));
        return;
    }
    if (pPlayerObject) {
        for (int i = 0; i < kWalkKeys; ++i) {
            pPlayerObject->SetWalkKey(i, keys[i]);
        }
    }
}

void AddWalkKey(PacketReader& r) {
    const uint32_t key = r.Long();
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: walk key packet is too short.\n");
        return;
    }
    if (!SessionIsCurrent()) {
        return;
    }
    if (pPlayerObject) {
        pPlayerObject->AddWalkKey(key);
        return;
    }
    if (pLoginSession) {
        // A zero marks a free slot, and the key takes the first one: 7, 9, 0, 0, 0 with 4 added
        // becomes 7, 9, 4, 0, 0. When no slot is free the key is dropped.
        for (uint32_t& slot : pLoginSession->walkKeys) {
            if (slot == 0) {
                slot = key;
                return;
            }
        }
    }
}

void HelpMail(PacketReader& r) {
    std::array<std::u16string, kHelpFields> fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The body's field may run on past its 32 bytes, up to 128, within the packet.
        size_t count = kHelpFieldBytes;
        // Only the last field can grow. With 100 bytes left it takes 100, with 200 it takes 128;
        // with fewer than 32 it still asks for 32, so the read fails and the mail is dropped
        // below. The limit of 128 is also the size of the local buffer.
        if (i + 1 == fields.size() && r.Remaining() > count) {
            count = std::min(r.Remaining(), kHelpBodyBytes);
        }
        uint8_t bytes[kHelpBodyBytes] = {};
        r.Bytes(bytes, count);
        // Each byte becomes one UTF-16 unit. A field that fills its whole width needs no
        // terminating zero, since the count ends the loop as well.
        for (size_t k = 0; k < count && bytes[k] != 0; ++k) {
            fields[i].push_back(bytes[k]);
        }
    }
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: help e-mail packet is too short.\n");
        return;
    }
    if (!hooks.sendMessengerMail) {
        KVReport::warning("HandleExtendedPacket: no messenger to open the help e-mail in.\n");
        return;
    }
    hooks.sendMessengerMail(kHelpTitle, fields);
}

void CloseGump(PacketReader& r) {
    const uint32_t gumpId = r.Long();
    const uint32_t buttonId = r.Long();
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: close gump packet is too short.\n");
        return;
    }
    CGumpManager::CloseGenericGumps(gumpId, buttonId);
}

void MapNumber(PacketReader& r) {
    const int map = r.Byte();
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: map packet is too short.\n");
        return;
    }
    if (SessionIsCurrent()) {
        state.mapNumber = map;
    } else {
        // pLoginSession cannot be null here, because SessionIsCurrent returned false.
        pLoginSession->mapNumber = map;
    }
}

} // namespace

ExtendedState& GetExtendedState() {
    return state;
}

ExtendedPacketHooks& GetExtendedPacketHooks() {
    return hooks;
}

void ResetExtendedPacketsForTests() {
    // The party object and the login session are not reset here.
    state = {};
    hooks = {};
}

void HandleExtendedPacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint16_t sub = r.Short();
    if (!r.Ok()) {
        KVReport::warning("HandleExtendedPacket: packet of %zu bytes is too short.\n", packet.size());
        return;
    }
    switch (sub) {
    case kSubWalkKeys:
        WalkKeys(r);
        break;
    case kSubAddWalkKey:
        AddWalkKey(r);
        break;
    case kSubHelpMail:
        HelpMail(r);
        break;
    case kSubCloseGump:
        CloseGump(r);
        break;
    case kSubParty:
        // Takes the whole packet, not r: the party handler makes its own reader and steps over the
        // subcommand again. Handing it a reader already past that point would shift its fields.
        HandlePartyPacket(packet);
        break;
    case kSubMap:
        MapNumber(r);
        break;
    // Unknown subcommands are ignored without a warning.
    default:
        break;
    }
}

void HandlePartyPacket(PacketSpan packet) {
    PacketReader r(packet);
    r.Short(); // the subcommand
    const uint8_t command = r.Byte();
    if (!r.Ok()) {
        KVReport::warning("HandlePartyPacket: packet of %zu bytes is too short.\n", packet.size());
        return;
    }
    switch (command) {
    case kPartyList:
        PartyList(r);
        break;
    case kPartyRemoved:
        PartyRemoved(r);
        break;
    // The three message commands share one layout and are shown the same way, so a private message
    // looks no different from a public one.
    case kPartyPrivate:
    case kPartyPublic:
    case kPartyMessage5:
        PartyMessage(r);
        break;
    case kPartyInvite: {
        const uint32_t inviter = r.Long();
        if (!r.Ok()) {
            KVReport::warning("HandlePartyPacket: invitation packet is too short.\n");
            return;
        }
        // The invitation is only recorded: nothing is answered here, and a later one overwrites
        // the inviter's serial.
        party.inviterSerial = inviter;
        party.invitePending = 1;
        break;
    }
    default:
        break;
    }
}
