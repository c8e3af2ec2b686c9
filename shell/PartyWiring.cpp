#include "shell/PartyWiring.h"

#include "gump/CInputWindow.h"
#include "gump/GumpHooks.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/StatusPackets.h"
#include "handlers/WorldStatePackets.h"
#include "net/BuilderHooks.h"
#include "net/ExtendedBuilders.h"
#include "screens/LoginWaysBack.h"
#include "shell/CApp.h"
#include "windows/CFightingGump.h"
#include "windows/CPaperdollGump.h"
#include "windows/CParty.h"
#include "windows/CPartyChatGump.h"
#include "windows/CPointerGump.h"
#include "windows/CTargetGump.h"
#include "windows/PartyGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/WorldHooks.h"

void InstallPartyHooks() {
    // The mouse reads the map number the extended command last set.
    GetGumpHooks().mapNumber = [] { return GetExtendedState().mapNumber; };
    // The world keeps party members' mobiles alive and the status bars take the party look.
    GetWorldHooks().IsPartyMember = [](uint32_t serial) { return party.IsMember(serial); };
    // A member's name follows its status packet.
    GetStatusPacketHooks().renamePartyMember = [](uint32_t serial, const char* name) {
        party.SetName(serial, name);
        if (pPartyGump) {
            pPartyGump->RepaintBackground();
        }
    };
    // The full reset on the way back to the main menu empties the party.
    GetWaysBackHooks().clearParty = [] { party.Clear(); };
    GetPaperdollHooks().openParty = [] { OpenPartyGump(); };
    // The typed party commands of the speech line.
    InputLineHooks& line = GetInputLineHooks();
    line.inParty = [] { return pPlayerObject && party.IsMember(pPlayerObject->serial); };
    line.memberSerial = [](int slot) {
        return slot >= 0 && slot < CParty::kMaxMembers ? party.members[slot].serial : 0u;
    };
    line.memberName = [](int slot) {
        return slot >= 0 && slot < CParty::kMaxMembers ? std::string(party.members[slot].name)
                                                       : std::string();
    };
    line.invitationPending = [] { return party.invitePending != 0; };
    line.clearInvitation = [] { party.invitePending = 0; };
    line.partyRemoveMember = [](uint32_t serial) { SendPartyRemoveMember(serial); };
    line.partyAddMember = [](uint32_t serial) { SendPartyAddMember(serial); };
    line.partyAccept = [] { SendPartyAccept(); };
    line.partyDecline = [] { SendPartyDecline(); };
    line.partyMessage = [](const std::u16string& text) { SendPartyMessage(text); };
    line.partyPrivateMessage = [](const std::u16string& text, uint32_t serial) {
        SendPartyPrivateMessage(text, serial);
    };
    line.targeting = [] { return CApp::targeting; };

    // Target bars: the last target the player picks, the attacked mobile, their hits.
    GetBuilderHooks().openLastTarget = [](uint32_t serial) {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        if (o && o->IsMobile()) {
            CTargetGump::OpenLastTarget(static_cast<CMobile*>(o));
        }
    };
    GetStatusPacketHooks().openAttackTarget = [](CMobile* mobile) { CTargetGump::OpenAttackTarget(mobile); };
    GetStatusPacketHooks().targetBarHits = [](uint32_t serial, int hits, int hitsMax) {
        CTargetGump::SetHits(serial, hits, hitsMax);
    };
    // The fighting style window edits the values the war-mode request sends.
    GetFightingStyleHooks().style = [] { return fightingStyle; };
    // The quest pointer the world-state packet switches on and off.
    GetWorldStatePacketHooks().showQuestPointer = [](int x, int y, bool show) {
        ShowPointerGump(x, y, show);
    };
}
