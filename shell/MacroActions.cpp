/*
 * Turns one macro action into its effect: a packet or text command to the server, a window opened
 * or closed, a changed setting or a line of speech. RunMacroAction works out once whether the
 * player is in the world and switches on the action type; helpers that dereference pPlayerObject
 * count on that test having been made. One memory object carries the last skill, spell, cycled
 * mobile and hand items from run to run. The target actions also share the global lastTarget, so
 * what TargetNext picks is what the last-target and attack actions use next.
 */
#include "shell/MacroActions.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "chat/ChatSend.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/Macros.h"
#include "net/ActionBuilders.h"
#include "net/BuilderHooks.h"
#include "net/ExtendedBuilders.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "render/DirtyRects.h"
#include "screens/LoginWaysBack.h"
#include "shell/CApp.h"
#include "shell/KeyRules.h"
#include "windows/CPartyChatGump.h"
#include "windows/CSkillGump.h"
#include "windows/PartyGump.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/SkillTable.h"
#include "world/Walking.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kKindOptions = 5000;
constexpr int kKindStatus = 8;
constexpr int kKindJournal = 7;
constexpr int kKindRadar = 5010;
constexpr int kMessageHue = 0;
constexpr int kMessageFont = 3;
// ArmDisarm loads this into macroActionDelay and refuses to act again while that value is above
// zero.
constexpr int kArmCooldownSteps = 22;
// The layer constants index pPlayerObject->layers. The right hand is slot 1 and the left hand slot
// 2, the reverse of the macro's own hand numbers.
constexpr uint8_t kRightHandLayer = 1;
constexpr uint8_t kLeftHandLayer = 2;
constexpr uint8_t kBackpackLayer = 21;
constexpr uint8_t kHiddenFlag = 0x80;
constexpr int kTextCommandSkill = 36;
constexpr int kTextCommandSpellbook = 67;
constexpr int kTextCommandSpell = 86;
constexpr int kTextCommandDoor = 88;
constexpr int kTextCommandAction = 199;
// RunMacroAction indexes this directly with the action type, so the speech actions must keep
// numbers inside the array. Slot 0 is only padding.
constexpr uint8_t kSpeechTypes[5] = {0, 0, 2, 8, 9}; // by action type 1-4

// GetMacroActionMemory hands this out by reference, so a caller can move the view rectangle or
// change a remembered value in place.
MacroActionMemory memory;

void Bark(const char* text) {
    TextManager::SystemMessage(kMessageHue, kMessageFont, text);
}

// Both halves matter: the flag alone would not protect the helpers that read through
// pPlayerObject.
bool InWorld() {
    return inGameFlag && pPlayerObject != nullptr;
}

// Builds a packet that holds little more than a serial and sends it. The length must not exceed
// the 16-byte buffer; the callers here pass 5, and the builder sees a span of just that length.
void SendSerialPacket(void (*build)(PacketSpan, uint32_t), uint32_t serial, size_t length) {
    uint8_t packet[16] = {};
    build(PacketSpan(packet, length), serial);
    SendOnClientSock(PacketSpan(packet, length));
}

// Walks the gump list from the head and returns the first match, or null. Paperdoll and status
// windows must belong to the player, so another character's window is passed over. The spellbook
// and party chat have no case, so closing, minimizing or restoring them does nothing.
CGump* FindWindow(int window) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        switch (window) {
        case MACRO_WINDOW_CONFIGURATION:
            if (g->IsOptionsGump()) {
                return g;
            }
            break;
        case MACRO_WINDOW_PAPERDOLL:
            if (g->IsPaperdollGump() && g->pOwner == pPlayerObject) {
                return g;
            }
            break;
        case MACRO_WINDOW_STATUS:
            if (g->IsStatusGump() && g->pOwner == pPlayerObject) {
                return g;
            }
            break;
        case MACRO_WINDOW_JOURNAL:
            if (g->IsTextGump()) {
                return g;
            }
            break;
        case MACRO_WINDOW_SKILLS:
            if (g->IsSkillGump()) {
                return g;
            }
            break;
        case MACRO_WINDOW_CHAT:
            if (g->IsChatGump()) {
                return g;
            }
            break;
        case MACRO_WINDOW_BACKPACK:
            // The owner must be tested for null: with no backpack worn the layer is null too, and
            // a container gump without an owner would then compare equal to it.
            if (g->IsContainerGump() && pPlayerObject && g->pOwner &&
                g->pOwner == pPlayerObject->layers[kBackpackLayer]) {
                return g;
            }
            break;
        case MACRO_WINDOW_OVERVIEW:
            if (g == CGumpManager::pRadarGump) {
                return g;
            }
            break;
        case MACRO_WINDOW_MAIL:
            if (g->IsMessengerListBox() || g == CGumpManager::pMessageListGump) {
                return g;
            }
            break;
        case MACRO_WINDOW_PARTY_MANIFEST:
            if (g->IsPartyGump()) {
                return g;
            }
            break;
        default:
            break;
        }
    }
    return nullptr;
}

// Needs a player, since the serial is read before the switch. Some windows open locally at once,
// while for the paperdoll, skills, spellbook and backpack only a request is sent.
void OpenWindow(int window) {
    uint32_t player = pPlayerObject->serial;
    switch (window) {
    case MACRO_WINDOW_CONFIGURATION:
        CGumpManager::OpenGump(nullptr, kKindOptions, nullptr, false);
        break;
    case MACRO_WINDOW_PAPERDOLL:
        // The top bit sets this request apart from the plain double-click used for the backpack:
        // serial 0x1234 goes out as 0x80001234.
        SendSerialPacket(BuildDoubleClickPacket, player | 0x80000000u, 5);
        break;
    case MACRO_WINDOW_STATUS: {
        // The gump opens before the status request is sent, so the window does not wait for the
        // server.
        CGumpManager::OpenGump(pPlayerObject, kKindStatus, nullptr, false);
        uint8_t packet[10];
        BuildStatusRequestPacket(packet, kStatusRequestStatus, player);
        SendOnClientSock(packet);
        break;
    }
    case MACRO_WINDOW_JOURNAL:
        CGumpManager::OpenGump(nullptr, kKindJournal, nullptr, false);
        break;
    case MACRO_WINDOW_SKILLS: {
        uint8_t packet[10];
        BuildStatusRequestPacket(packet, kStatusRequestSkills, player);
        SendOnClientSock(packet);
        // No gump is opened here, unlike the status case: the request goes out and this flag
        // records that the skill window was asked for.
        SetSkillGumpRequested(true);
        break;
    }
    case MACRO_WINDOW_SPELLBOOK:
        SendTextCommand(kTextCommandSpellbook, "");
        break;
    case MACRO_WINDOW_BACKPACK:
        if (CObj* pack = pPlayerObject->layers[kBackpackLayer]) {
            SendSerialPacket(BuildDoubleClickPacket, static_cast<CDynamicObj*>(pack)->serial, 5);
        }
        break;
    case MACRO_WINDOW_OVERVIEW:
        CGumpManager::OpenGump(nullptr, kKindRadar, nullptr, false);
        break;
    case MACRO_WINDOW_CHAT:
        RequestChatOpen();
        break;
    case MACRO_WINDOW_PARTY_MANIFEST:
        OpenPartyGump();
        break;
    case MACRO_WINDOW_PARTY_CHAT:
        OpenPartyChat();
        break;
    case MACRO_WINDOW_MAIL:
        CGumpManager::OpenMessengerGump();
        break;
    default:
        break;
    }
}

// Sends the pick and then ends targeting, so one cursor gets one answer. Callers check
// CApp::targeting first.
void AnswerTargetWith(const TargetPick& pick) {
    SendTargetObject(pick);
    EndTargeting();
}

// Returns false only when no target cursor is up, which makes the macro wait for one. An object is
// identified by its serial; land and static picks need the remembered coordinates, and a static
// also its graphic.
bool AnswerWithLastTarget() {
    if (!CApp::targeting) {
        return false;
    }
    TargetPick pick;
    switch (lastTarget.kind) {
    case LastTargetKind::Object:
        pick.kind = TargetPick::Kind::Dynamic;
        pick.serial = lastTarget.serial;
        break;
    case LastTargetKind::Land:
        pick.kind = TargetPick::Kind::Land;
        break;
    case LastTargetKind::Static:
        pick.kind = TargetPick::Kind::Static;
        pick.graphic = lastTarget.graphic;
        break;
    // True lets the macro move on. False would make it wait for a cursor that is already up.
    default:
        return true; // nothing remembered: the cursor stays up
    }
    if (lastTarget.kind != LastTargetKind::Object) {
        pick.x = lastTarget.x;
        pick.y = lastTarget.y;
        pick.z = lastTarget.z;
    }
    AnswerTargetWith(pick);
    return true;
}

// Without a target cursor this does nothing, and the macro does not wait as it does for the last
// target.
void TargetSelf() {
    if (!CApp::targeting) {
        return;
    }
    TargetPick pick;
    pick.kind = TargetPick::Kind::Dynamic;
    pick.isMobile = true;
    pick.serial = pPlayerObject->serial;
    pick.x = static_cast<uint16_t>(pPlayerObject->x);
    pick.y = static_cast<uint16_t>(pPlayerObject->y);
    pick.z = pPlayerObject->z;
    pick.graphic = pPlayerObject->graphic;
    AnswerTargetWith(pick);
}

// Toggles one hand. A worn item is moved to the backpack and its serial remembered; an empty hand
// gets the remembered item back. Only packets are sent: the layers array is not changed here.
void ArmDisarm(int hand) {
    if (macroActionDelay > 0) {
        Bark("You must wait to perform another action.");
        return;
    }
    // Set before the remaining checks, so an attempt that ends in a message, such as one with
    // nothing remembered, also starts the delay.
    macroActionDelay = kArmCooldownSteps;
    if (hand != 1 && hand != 2) {
        Bark("You must select the right or left arm in the macro options.");
        return;
    }
    // Hand 1 gives layer 2 and handItem[0]; hand 2 gives layer 1 and handItem[1]. The check above
    // keeps the index within the two-element array.
    uint8_t layer = hand == 1 ? kLeftHandLayer : kRightHandLayer;
    int32_t& remembered = memory.handItem[hand - 1];
    CObj* worn = pPlayerObject->layers[layer];
    if (worn) {
        CObj* pack = pPlayerObject->layers[kBackpackLayer];
        // Leaving before the pick-up is sent keeps the item in the hand when there is no pack to
        // drop it into.
        if (!pack) {
            return;
        }
        auto* item = static_cast<CDynamicObj*>(worn);
        // The drag fields must describe the item being lifted, so they are filled before the
        // pick-up packet goes out.
        dragged.dragGraphic = item->graphic;
        dragged.dragHue = item->hue;
        dragged.dragAmount = item->amount;
        uint8_t pickUp[7];
        BuildPickUpPacket(pickUp, item->serial, 0);
        SendOnClientSock(pickUp);
        uint8_t drop[14];
        // The drop follows the pick-up because it places the item just lifted; its last argument
        // names the backpack as the container.
        BuildDropPacket(drop, item->serial, 0xFFFF, 0xFFFF, 0, static_cast<CDynamicObj*>(pack)->serial);
        SendOnClientSock(drop);
        remembered = static_cast<int32_t>(item->serial);
        return;
    }
    // Zero means nothing has been taken off this hand yet and earns a message, while -1 below ends
    // the action silently.
    if (remembered == 0) {
        Bark("You must first disarm a weapon in order to arm one.");
        return;
    }
    if (remembered == -1) {
        return;
    }
    uint32_t serial = static_cast<uint32_t>(remembered);
    // The lookup serves only the drag fields. The packets need just the serial, so they are sent
    // even when the client does not hold the object.
    if (CDynamicObj* item = CObjectManager::FindObject(serial)) {
        dragged.dragGraphic = item->graphic;
        dragged.dragHue = item->hue;
        dragged.dragAmount = item->amount;
    }
    uint8_t pickUp[7];
    BuildPickUpPacket(pickUp, serial, 0);
    SendOnClientSock(pickUp);
    uint8_t wear[10];
    // The item goes back to the layer found empty above, on the player's own serial.
    BuildWearItemPacket(wear, serial, layer, pPlayerObject->serial);
    SendOnClientSock(wear);
}

// Steps through the mobile list and wraps at its end. With A, B and C listed, the first run picks
// A, later runs B and C, and the next one A again.
void TargetNext() {
    CMobile* first = pMobileHead;
    if (!first) {
        TextManager::SystemMessage(kMessageHue, kMessageFont, "There are no mobiles on screen to select.");
        return;
    }
    CMobile* chosen = first;
    if (memory.targetNextSerial != 0) {
        CMobile* last = nullptr;
        for (CMobile* m = first; m; m = m->mobileNext) {
            if (m->serial == memory.targetNextSerial) {
                last = m;
                break;
            }
        }
        // The remembered mobile has left the list, so the walk resumes at the second entry, or at
        // the first if it is alone: with A and B listed, B is chosen.
        if (!last) {
            chosen = first->mobileNext ? first->mobileNext : first;
        } else {
            chosen = last->mobileNext ? last->mobileNext : first;
        }
    }
    memory.targetNextSerial = chosen->serial;
    // Replaces whatever target was remembered, land and static ones included. The coordinates and
    // graphic stay zero because an object is answered by serial.
    lastTarget = {LastTargetKind::Object, chosen->serial, 0, 0, 0, 0};
    GetBuilderHooks().openLastTarget(chosen->serial);
}

// Edges count as overlap. With the default view, a rectangle starting at x = 640 still passes and
// one starting at 641 does not.
bool OverlapsView(const CObj* o) {
    Rect r = o->ScreenRectOnView();
    return r.right >= memory.viewLeft && r.left <= memory.viewLeft + memory.viewWidth &&
           r.bottom >= memory.viewTop && r.top <= memory.viewTop + memory.viewHeight;
}

// Sends one single-click per mobile in view, then one per corpse. The player, mobiles with the
// hidden bit and those with graphic 0 are skipped.
void AllNames() {
    for (CMobile* m = pMobileHead; m; m = m->mobileNext) {
        if (m == pPlayerObject || (m->statusFlags & kHiddenFlag) || m->graphic == 0 || !OverlapsView(m)) {
            continue;
        }
        SendSerialPacket(BuildSingleClickPacket, m->serial, 5);
    }
    for (CDynamicObj* d = pDynamicHead; d; d = d->dynNext) {
        if (d->IsCorpse() && OverlapsView(d)) {
            SendSerialPacket(BuildSingleClickPacket, d->serial, 5);
        }
    }
}

} // namespace

MacroActionMemory& GetMacroActionMemory() {
    return memory;
}

// Actions without a world test, such as the option toggles, paste and closing gumps, also run when
// no player is in the world. The text buffer is shared by the skill and spell cases.
bool RunMacroAction(const MacroAction& action) {
    int type = action.type;
    int value = action.value;
    bool world = InWorld();
    char text[32];
    switch (type) {
    case MACRO_SAY:
    case MACRO_EMOTE:
    case MACRO_WHISPER:
    case MACRO_YELL:
        if (world) {
            TextManager::SendSpeech(action.text.c_str(), 0, kSpeechTypes[type]);
        }
        return true;
    case MACRO_WALK:
        // The macro counts directions from 0 to 7 and RequestWalk takes them from 1, so value 0
        // becomes 1 and 7 becomes 8. Other values are ignored.
        if (world && value >= 0 && value < 8) {
            // A step by macro cancels following, so that the two do not both steer the player.
            if (pPlayerObject->following) {
                pPlayerObject->following = 0;
                Bark("Stopped following.");
            }
            RequestWalk(value + 1, 0, 1);
        }
        return true;
    case MACRO_WAR_PEACE:
        if (world) {
            RequestWarMode(-1);
        }
        return true;
    case MACRO_PASTE:
        PasteFromClipboard();
        return true;
    case MACRO_OPEN:
        if (world) {
            OpenWindow(value);
        }
        return true;
    case MACRO_CLOSE:
    case MACRO_MINIMIZE:
    case MACRO_MAXIMIZE:
        if (world) {
            // A window that is not open leaves the action without effect. The pointer is not used
            // again after the delete.
            if (CGump* gump = FindWindow(value)) {
                if (type == MACRO_CLOSE) {
                    delete gump;
                } else if (type == MACRO_MINIMIZE) {
                    gump->Minimize();
                } else {
                    gump->Restore();
                }
            }
        }
        return true;
    case MACRO_OPEN_DOOR:
        if (world) {
            SendTextCommand(kTextCommandDoor, "");
        }
        return true;
    case MACRO_USE_SKILL:
    case MACRO_LAST_SKILL: {
        // Skill 0 is a valid index, so -1 marks "none used yet" and fails the test below. Skill 21
        // is sent as "21 0" and is remembered only once sent.
        int skill = type == MACRO_USE_SKILL ? value : memory.lastSkill;
        if (world && skill >= 0) {
            std::snprintf(text, sizeof text, "%d %d", skill, 0);
            SendTextCommand(kTextCommandSkill, text);
            memory.lastSkill = skill;
        }
        return true;
    }
    case MACRO_CAST_SPELL:
    case MACRO_LAST_SPELL: {
        int spell = type == MACRO_CAST_SPELL ? value : memory.lastSpell;
        if (world && spell >= 0) {
            // The command counts spells from 1: spell 4 is sent as "5". Memory keeps the
            // zero-based 4, so repeating the last spell adds the one afresh and sends "5" again.
            std::snprintf(text, sizeof text, "%d", spell + 1);
            SendTextCommand(kTextCommandSpell, text);
            memory.lastSpell = spell;
        }
        return true;
    }
    case MACRO_LAST_OBJECT:
        if (world && lastObjectSerial != 0) {
            // Only the serial is kept between uses, so the object is looked up afresh and nothing
            // happens if it has gone.
            if (CDynamicObj* obj = CObjectManager::FindObject(lastObjectSerial)) {
                CObjectManager::UseObject(obj);
            }
        }
        return true;
    case MACRO_BOW:
        if (world) {
            SendTextCommand(kTextCommandAction, "bow");
        }
        return true;
    case MACRO_SALUTE:
        if (world) {
            SendTextCommand(kTextCommandAction, "salute");
        }
        return true;
    case MACRO_QUIT_GAME:
        // The quit question is not raised while another modal gump is open.
        if (world && !CGumpManager::pModal) {
            QuitQuestionCallback();
        }
        return true;
    case MACRO_ALL_NAMES:
        if (world) {
            AllNames();
        }
        return true;
    case MACRO_LAST_TARGET:
        // True here keeps a macro from waiting for a cursor while there is no player in the world.
        if (!world) {
            return true;
        }
        return AnswerWithLastTarget();
    case MACRO_TARGET_SELF:
        if (world) {
            TargetSelf();
        }
        return true;
    case MACRO_ARM_DISARM:
        if (world) {
            ArmDisarm(value);
        }
        return true;
    case MACRO_TARGET_NEXT:
        TargetNext();
        return true;
    case MACRO_ATTACK_LAST:
        // Land and static targets have no serial to attack, so only a remembered object with a
        // nonzero serial gets through.
        if (lastTarget.kind != LastTargetKind::Object || lastTarget.serial == 0) {
            TextManager::SystemMessage(kMessageHue, kMessageFont, "You have no last target set.");
        } else {
            SendSerialPacket(BuildAttackPacket, lastTarget.serial, 5);
        }
        return true;
    case MACRO_CIRCLE_TRANS:
        settings.UseCircleTrans = !settings.UseCircleTrans;
        // The setting affects what is already on screen, so the whole picture is marked for
        // redrawing.
        InvalidateAll();
        return true;
    case MACRO_CLOSE_GUMPS:
        CGumpManager::CloseAllGumps();
        return true;
    case MACRO_ALWAYS_RUN:
        settings.AlwaysRun = !settings.AlwaysRun;
        Bark(settings.AlwaysRun ? "Always Run is now on." : "Always Run is now off.");
        return true;
    case MACRO_SAVE_DESKTOP:
        CGumpManager::SaveDesktop();
        Bark("Done saving desktop.");
        return true;
    case MACRO_KILL_GUMP_OPEN:
        CGumpManager::ClearReopenQueue();
        Bark("Cancelled opening containers.");
        return true;
    case MACRO_WRESTLE_DISARM:
        SendWrestleDisarm();
        return true;
    case MACRO_WRESTLE_STUN:
        SendWrestleStun();
        return true;
    default:
        // Command, and the waits and delays the macro runner keeps itself.
        return true;
    }
}

void ResetMacroActionsForTests() {
    memory = MacroActionMemory{};
}
