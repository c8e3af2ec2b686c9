/*
 * Applies the status, combat, death, follow and group packets to the player, the open status
 * windows and the file's combat record. A handler checks the length with LongEnough, reads its
 * fields and checks Ok() before it changes anything, then looks the serial up afresh, since a
 * mobile may be unknown here. Code outside reads the combat record through GetCombatState and is
 * called through the hooks, which may be unset and are tested before each call. The hits, mana and
 * stamina packets share HandlePair and ApplyPair.
 */
#include "handlers/StatusPackets.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "media/MusicManager.h"
#include "net/PacketReader.h"
#include "render/GraphicManager.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The whole length of each fixed packet, and the least a variable one must carry.
constexpr size_t kStatusMinLength = 43;      // through the extended byte
// The extended part adds 23 bytes to the 43: sex 1, three stats 6, stamina and mana pairs 8, gold
// 4, armor and weight 4. Only the log line uses this figure; the reader's Ok() makes the actual
// check.
constexpr size_t kStatusExtendedLength = 66; // through the weight
constexpr size_t kAttributesLength = 17;
constexpr size_t kPairLength = 9;
constexpr size_t kWarModeLength = 5;
constexpr size_t kDeathStateLength = 2;
constexpr size_t kAttackTargetLength = 5;
constexpr size_t kAttackClearLength = 1;
constexpr size_t kAttackConfirmLength = 5;
constexpr size_t kSwingLength = 10;
constexpr size_t kFollowLength = 9;
constexpr size_t kGroupLength = 9;

constexpr size_t kNameField = 30;

constexpr int kStatMessageHue = 368;
constexpr int kMessageFont = 3;
constexpr int kBarkHue = 0;
constexpr int kDeathSong = 42;
constexpr uint8_t kLeaveDeathScreen = 1;
constexpr uint32_t kRemovedFromGroup = 1;

// Indexed by ShowStatChange's first argument, so the order must stay strength, dexterity,
// intelligence.
constexpr const char* kStatChange[3] = {
    "Your strength has changed by %d.  It is now %d.",
    "Your dexterity has changed by %d.  It is now %d.",
    "Your intelligence has changed by %d.  It is now %d.",
};
constexpr const char* kFollowingText = "???";

// Holds opponents as serials, not pointers, so an object that goes away leaves nothing dangling
// here; users look the serial up again.
CombatState combat;
StatusPacketHooks hooks;

void Refused(const char* method) {
    KVReport::warning("%s: malformed packet dropped.\n", method);
}

void Redraw(CObj* o) {
    if (o && GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// Gives null both for an unknown serial and for an object that is no mobile, so the cast is made
// only after IsMobile.
CMobile* KnownMobile(uint32_t serial) {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

bool IsPlayerSerial(uint32_t serial) {
    return pPlayerObject && pPlayerObject->serial == serial;
}

// Every top-level status window of the mobile (collected first: a redraw may close nothing, but
// the list must not be walked while windows change).
std::vector<CStatusGump*> StatusWindowsOf(const CObj* mobile) {
    std::vector<CStatusGump*> found;
    // Without this test, a null mobile would match every status window that has no owner.
    if (!mobile) {
        return found;
    }
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // A gump that fails the check ends the walk, because its pNext cannot be followed; the
        // windows found so far are still returned.
        if (!CheckGump(g, "StatusWindowsOf", "pGump", "breaking out of loop.")) {
            break;
        }
        if (g->IsStatusGump() && g->pOwner == mobile) {
            found.push_back(static_cast<CStatusGump*>(g));
        }
    }
    return found;
}

void ShowStatChange(int index, int32_t& stored, uint16_t value) {
    // A stored -1 means no value has come yet, so the first one is taken without a message. Going
    // from 50 to 53 reports 3 and 53; going back reports -3 and 50.
    if (stored != -1 && stored != value && settings.StatReport) {
        char text[96];
        std::snprintf(text, sizeof(text), kStatChange[index], value - stored, static_cast<int>(value));
        TextManager::SystemMessage(kStatMessageHue, kMessageFont, text);
    }
    // Stored even when reports are off, so turning them on later does not announce old changes.
    stored = value;
}

// The values index the field tables in ApplyPair, so the order here and the order of the rows
// there must change together.
enum class Pair { Hits, Mana, Stamina };

// The current and maximum of one pair, into the player and the mobile's first status window.
void ApplyPair(Pair which, uint32_t serial, uint16_t maximum, uint16_t current) {
    CMobile* mobile = KnownMobile(serial);
    if (!mobile) {
        return;
    }
    if (mobile->IsPlayer()) {
        auto* p = static_cast<CPlayerMobile*>(mobile);
        // Row by kind, column 0 for the current value and 1 for the maximum. The window needs its
        // own table below because its fields are 16 bits wide and the player's are 32.
        int32_t* fields[3][2] = {
            {&p->hits, &p->hitsMax}, {&p->mana, &p->manaMax}, {&p->stamina, &p->staminaMax}};
        *fields[static_cast<int>(which)][0] = current;
        *fields[static_cast<int>(which)][1] = maximum;
    }
    // Target bars show hits only, so mana and stamina skip this. It runs for any known mobile,
    // with or without a status window.
    if (which == Pair::Hits && hooks.targetBarHits) {
        hooks.targetBarHits(serial, current, maximum);
    }
    if (CStatusGump* window = FindStatusGump(mobile)) {
        MobileStatus& s = window->status;
        uint16_t* fields[3][2] = {{&s.hits, &s.hitsMax}, {&s.mana, &s.manaMax}, {&s.stamina, &s.staminaMax}};
        *fields[static_cast<int>(which)][0] = current;
        *fields[static_cast<int>(which)][1] = maximum;
        window->Redraw(1, 1, 1, 1);
    }
}

void HandlePair(PacketSpan packet, Pair which, const char* method) {
    if (!LongEnough(packet, kPairLength, method)) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    // The maximum comes before the current value on the wire, while the status packet sends them
    // the other way round.
    const uint16_t maximum = r.Short();
    const uint16_t current = r.Short();
    if (!r.Ok()) {
        Refused(method);
        return;
    }
    ApplyPair(which, serial, maximum, current);
}

void BarkOver(CObj* o, const char* text) {
    if (o) {
        o->AddBark(text, kBarkHue, kMessageFont, nullptr, false);
    }
}

} // namespace

CombatState& GetCombatState() {
    return combat;
}

StatusPacketHooks& GetStatusPacketHooks() {
    return hooks;
}

void ResetStatusPacketsForTests() {
    combat = CombatState{};
    hooks = StatusPacketHooks{};
}

void HandleMobileStatusPacket(PacketSpan packet) {
    if (!LongEnough(packet, kStatusMinLength, "HandleMobileStatusPacket")) {
        return;
    }
    PacketReader r(packet);
    MobileStatus s;
    const uint32_t serial = r.Long();
    const std::string name = r.FixedString(kNameField);
    s.hits = r.Short();
    s.hitsMax = r.Short();
    const uint8_t renameAllowed = r.Byte();
    const uint8_t extended = r.Byte();
    // Without the extended byte these fields keep the defaults of MobileStatus. Later steps that
    // use them have to allow for that.
    if (extended) {
        s.sex = r.Byte();
        s.strength = r.Short();
        s.dexterity = r.Short();
        s.intelligence = r.Short();
        s.stamina = r.Short();
        s.staminaMax = r.Short();
        s.mana = r.Short();
        s.manaMax = r.Short();
        s.gold = r.Long();
        s.armor = r.Short();
        s.weight = r.Short();
    }
    if (!r.Ok()) {
        KVReport::warning("HandleMobileStatusPacket: packet of %zu bytes is too short for its extended "
                          "values (%zu).\n",
                          packet.size(), kStatusExtendedLength);
        return;
    }
    // 1. The record (the name is at most the field's width, and terminated).
    std::memcpy(s.name, name.data(), name.size());
    // The name can fill all 30 bytes of its field, so the record needs room for a 31st.
    s.name[name.size()] = '\0';
    // The latest record is kept for whichever mobile the packet names, not only for the player.
    combat.status = s;

    // 2. The player's stats, with the change messages.
    if (extended && IsPlayerSerial(serial)) {
        // Only an extended packet gets here; the default values of a short one would otherwise be
        // reported as changes.
        ShowStatChange(0, pPlayerObject->lastStr, s.strength);
        ShowStatChange(1, pPlayerObject->lastDex, s.dexterity);
        ShowStatChange(2, pPlayerObject->lastInt, s.intelligence);
    }
    // 3. A party member's name.
    const auto& isMember = GetWorldHooks().IsPartyMember;
    if (isMember && isMember(serial) && hooks.renamePartyMember) {
        hooks.renamePartyMember(serial, s.name);
    }
    // 4. Target bars of a known mobile.
    CMobile* mobile = KnownMobile(serial);
    if (mobile && hooks.targetBarHits) {
        hooks.targetBarHits(serial, s.hits, s.hitsMax);
    }
    // 5. Every status window of the mobile.
    for (CStatusGump* window : StatusWindowsOf(mobile)) {
        // The pointers were collected before the calls below into other windows, so each is tested
        // again just before use.
        if (!IsLiveGump(window)) {
            continue;
        }
        window->status = s;
        // The rename flag is one per packet and applies to every status window of the mobile.
        if (renameAllowed) {
            window->BeginRename();
        }
        window->Redraw(1, 1, 1, 1);
    }
    // 6. The player's gold in the shop windows.
    if (IsPlayerSerial(serial) && hooks.shopGold) {
        hooks.shopGold(s.gold);
    }
}

// Sets all three pairs at once, each with its maximum first. Unlike the full status packet, it
// changes only these six values in the window, updates just the window FindStatusGump returns, and
// leaves combat.status alone.
void HandleMobileAttributesPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAttributesLength, "HandleMobileAttributesPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    const uint16_t hitsMax = r.Short();
    const uint16_t hits = r.Short();
    const uint16_t manaMax = r.Short();
    const uint16_t mana = r.Short();
    const uint16_t staminaMax = r.Short();
    const uint16_t stamina = r.Short();
    if (!r.Ok()) {
        Refused("HandleMobileAttributesPacket");
        return;
    }
    CMobile* mobile = KnownMobile(serial);
    if (!mobile) {
        return;
    }
    // The cast is valid only for the player's own mobile; others have their values kept in the
    // status window alone.
    if (mobile->IsPlayer()) {
        auto* p = static_cast<CPlayerMobile*>(mobile);
        p->hitsMax = hitsMax;
        p->hits = hits;
        p->manaMax = manaMax;
        p->mana = mana;
        p->staminaMax = staminaMax;
        p->stamina = stamina;
    }
    if (hooks.targetBarHits) {
        hooks.targetBarHits(serial, hits, hitsMax);
    }
    if (CStatusGump* window = FindStatusGump(mobile)) {
        MobileStatus& s = window->status;
        s.hitsMax = hitsMax;
        s.hits = hits;
        s.manaMax = manaMax;
        s.mana = mana;
        s.staminaMax = staminaMax;
        s.stamina = stamina;
        window->Redraw(1, 1, 1, 1);
    }
}

void HandleHitsPacket(PacketSpan packet) {
    HandlePair(packet, Pair::Hits, "HandleHitsPacket");
}

void HandleManaPacket(PacketSpan packet) {
    HandlePair(packet, Pair::Mana, "HandleManaPacket");
}

void HandleStaminaPacket(PacketSpan packet) {
    HandlePair(packet, Pair::Stamina, "HandleStaminaPacket");
}

void HandleWarModePacket(PacketSpan packet) {
    if (!LongEnough(packet, kWarModeLength, "HandleWarModePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t war = r.Byte();
    std::array<uint8_t, 3> echo{};
    r.Bytes(echo.data(), echo.size());
    if (!r.Ok()) {
        Refused("HandleWarModePacket");
        return;
    }
    // The three bytes are kept as they came, and before the hook runs, so the hook already sees
    // the new ones.
    combat.warModeEcho = echo;
    if (hooks.setWarMode) {
        // Any nonzero byte counts as war mode, so the hook gets exactly 0 or 1.
        hooks.setWarMode(war ? 1 : 0);
    }
}

void HandleDeathStatePacket(PacketSpan packet) {
    if (!LongEnough(packet, kDeathStateLength, "HandleDeathStatePacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t action = r.Byte();
    if (!r.Ok()) {
        Refused("HandleDeathStatePacket");
        return;
    }
    // Both actions close the windows, so this comes before the action is looked at. It may delete
    // gumps that the pointers below still name, hence the IsLiveGump tests.
    CGumpManager::CloseAllButPartyChat();
    // A modal gump that is no longer live must not be deleted twice; its pointer is only cleared.
    const auto deleteModal = [] {
        if (CGumpManager::pModal && IsLiveGump(CGumpManager::pModal)) {
            delete CGumpManager::pModal; // its destructor clears the manager's pointer
        }
        CGumpManager::pModal = nullptr;
    };
    // Action 1 ends here. Every other value is treated as a death.
    if (action == kLeaveDeathScreen) {
        deleteModal();
        return;
    }
    // The player died.
    if (pDragGump && IsLiveGump(pDragGump)) {
        delete pDragGump; // ends the drag
    }
    deleteModal();
    GraphicManager::StartDeathFade();
    // Spoken texts are removed from the dynamic list, the world list and the player, who is
    // handled separately so that the result does not depend on being in either list.
    for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
        o->DeleteAllBarks();
    }
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        o->DeleteAllBarks();
    }
    if (pPlayerObject) {
        pPlayerObject->DeleteAllBarks();
    }
    // The bark gumps are collected first, because deleting one during the walk would leave the
    // loop reading pNext from freed memory.
    std::vector<CGump*> texts;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsBarkGump()) {
            texts.push_back(g);
        }
    }
    for (CGump* g : texts) {
        // Tested again because deleting one gump can take another with it.
        if (IsLiveGump(g)) {
            delete g;
        }
    }
    if (hooks.playSong) {
        hooks.playSong(kDeathSong, 1, 1);
    } else {
        MusicManager::PlaySong(kDeathSong, 1, 1);
    }
    // Peace is asked for only when the player is in war mode; the flag itself is not changed here.
    if (pPlayerObject && pPlayerObject->warMode && hooks.requestWarMode) {
        hooks.requestWarMode(0);
    }
}

// Sets the player's combatant as a pointer. The confirmed target in combat.attackConfirmed is a
// separate serial, set by HandleAttackConfirmPacket, and stays as it is.
void HandleAttackTargetPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAttackTargetLength, "HandleAttackTargetPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    if (!r.Ok()) {
        Refused("HandleAttackTargetPacket");
        return;
    }
    if (pPlayerObject) {
        // Only a mobile can be fought; anything else (or nothing known) clears the target.
        pPlayerObject->pCombatant = KnownMobile(serial);
    }
}

void HandleAttackClearPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAttackClearLength, "HandleAttackClearPacket")) {
        return;
    }
    // The packet is a type byte and no more, so there is nothing to read.
    if (pPlayerObject) {
        pPlayerObject->pCombatant = nullptr;
    }
}

void HandleAttackConfirmPacket(PacketSpan packet) {
    if (!LongEnough(packet, kAttackConfirmLength, "HandleAttackConfirmPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t serial = r.Long();
    if (!r.Ok()) {
        Refused("HandleAttackConfirmPacket");
        return;
    }
    // The former target is redrawn while its serial is still at hand; the next line overwrites it.
    if (combat.attackConfirmed != 0) {
        Redraw(CObjectManager::FindObject(combat.attackConfirmed));
    }
    // Stored before the lookup, so a target not yet known is still remembered. Serial 0 clears the
    // target and ends here.
    combat.attackConfirmed = serial;
    if (serial == 0) {
        return;
    }
    CDynamicObj* o = CObjectManager::FindObject(serial);
    if (!o) {
        return;
    }
    Redraw(o);
    // Other objects can be confirmed and redrawn, but only a mobile opens a target window.
    if (o->IsMobile() && hooks.openAttackTarget) {
        hooks.openAttackTarget(static_cast<CMobile*>(o));
    }
}

void HandleSwingPacket(PacketSpan packet) {
    if (!LongEnough(packet, kSwingLength, "HandleSwingPacket")) {
        return;
    }
    PacketReader r(packet);
    // This byte and the attacker are read just to bring the reader to the defender's serial.
    r.Byte();
    r.Long(); // the attacker is not used
    const uint32_t defender = r.Long();
    if (!r.Ok()) {
        Refused("HandleSwingPacket");
        return;
    }
    // Recorded without a lookup, so the serial may name an object that is not known here.
    combat.swingOpponent = defender;
}

void HandleFollowPacket(PacketSpan packet) {
    if (!LongEnough(packet, kFollowLength, "HandleFollowPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t follower = r.Long();
    const uint32_t followed = r.Long();
    if (!r.Ok()) {
        Refused("HandleFollowPacket");
        return;
    }
    // A zero in either place ends the following. The text over the player is skipped by BarkOver
    // when there is no player.
    if (follower == 0 || followed == 0) {
        combat.followText.clear();
        BarkOver(pPlayerObject, "No longer following.");
        combat.following = false;
        return;
    }
    // An unknown object changes nothing: the earlier follow text and flag stay. The follower's
    // serial is not compared with the player's.
    if (CDynamicObj* o = CObjectManager::FindObject(followed)) {
        combat.followText = kFollowingText;
        BarkOver(o, "Now following.");
        combat.following = true;
    }
}

void HandleGroupPacket(PacketSpan packet) {
    if (!LongEnough(packet, kGroupLength, "HandleGroupPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint32_t first = r.Long();
    const uint32_t second = r.Long();
    if (!r.Ok()) {
        Refused("HandleGroupPacket");
        return;
    }
    // Serial pairs go first: the player's serial with 5 puts "Now grouped." over object 5, while
    // another mobile's serial shows nothing. With first 0, a second of 1 means removal and 0 an
    // illegal group.
    if (first != 0 || (second != 0 && second != kRemovedFromGroup)) {
        if (IsPlayerSerial(first)) {
            BarkOver(CObjectManager::FindObject(second), "Now grouped.");
        }
    } else if (second == kRemovedFromGroup) {
        BarkOver(pPlayerObject, "Removed from group.");
    } else {
        BarkOver(pPlayerObject, "Illegal group.");
    }
}
