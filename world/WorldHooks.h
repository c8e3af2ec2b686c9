#pragma once
// Calls from the world model into the layers above it (gumps, windows, media, the drawing of the
// world) and into drawing work that lives with the world view. The shell sets them at start-up;
// an unset hook is skipped (or answers "no"), so the world model runs on its own in tests.
#include <cstdint>
#include <functional>

#include "render/Rect.h"

class CBarkGump;
class CGump;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;
class CSequence;

// How an added item sorts into its container.
enum class ContainerKind { Vendor, Board, Spellbook, Other };

struct WorldHooks {
    // Drawing and light: the whole view, one object's area, one light source's area, the radar
    // picture, and clearing the game area when the underground cut-off comes on.
    std::function<void()> InvalidateView;
    std::function<void(CObj* object)> InvalidateObject;
    std::function<void(CObj* object)> InvalidateLightArea;
    std::function<void()> RenderRadar;
    std::function<void()> ClearGameArea;
    std::function<void(uint16_t graphic)> ReAddGraphic;
    std::function<void(int land)> InvalidateLandGraphic;
    std::function<void()> CloseMissileGumps;

    // Overhead texts: the chain of an object's texts runs from pBarks (newest) through NextBark;
    // DeleteBark destroys one (its destructor unlinks it from the owner's chain).
    std::function<CBarkGump*(CBarkGump* bark)> NextBark;
    std::function<bool(CBarkGump* bark)> IsBarkPinned;
    std::function<void(CBarkGump* bark, bool deletingAll)> DeleteBark;
    std::function<CBarkGump*(CObj* owner, const char* text, int hue, int font, CGump* parent, bool pinned)>
        CreateBark;

    // Windows that show objects.
    std::function<void(CMobile* mobile)> DeleteOwnedGumps;    // a mobile went hidden
    std::function<void(CMobile* mobile)> MarkPaperdollsDirty; // its equipment changed
    std::function<void(CContainerObj* holder, CDynamicObj* item)> ItemLeftContainer;
    std::function<void(CContainerObj* container, CDynamicObj* item, ContainerKind kind)> ItemEnteredContainer;
    // The window of pGump when its object leaves the world: true when it is kept (a status bar
    // of the player or of a party member), in which case nothing more is done.
    std::function<bool(CDynamicObj* object)> ObjectGumpLeaving;
    std::function<void(CGump* gump)> DeleteGump;
    // The gump's owner pointer is cleared when its object goes.
    std::function<void(CGump* gump, CDynamicObj* object)> ClearGumpOwner;
    // A pile is going while its amount picker is open: the picker closes without picking
    // anything up.
    std::function<void(CGump* picker)> CloseAmountPicker;
    // A mobile is being destroyed: its effects, the missiles aimed at it, its trade window (a
    // cancel is sent), the world view's hover mobile, the player's follow mode.
    std::function<void(CMobile* mobile)> MobileDestroyed;

    // Animation lists and effect sequences: true when StartAnimation was recorded into an effect
    // sequence being built (and is not played).
    std::function<bool(CMobile* mobile, int action, int frameCount, int delay, int repeatCount, bool reverse,
                       bool repeat)>
        RecordAnimation;
    std::function<void(CMobile* mobile)> AddAnimatedMobile;
    std::function<void(CMobile* mobile)> RemoveAnimatedMobile;
    // The animation of a sequence's record ended: the sequence plays its next record.
    std::function<void(CSequence* sequence)> AnimationSequenceDone;
    // The effects attached to a mobile: drawn after its figure, and the screen rect (world
    // pixels) they cover, joined to the figure's so that a redraw of the mobile covers them.
    std::function<void(const CMobile* mobile, const Rect& clip)> DrawMobileEffects;
    std::function<void(const CMobile* mobile, Rect& rect)> AddMobileEffectsRect;

    // Sounds: footsteps of the player (no position) and of other mobiles (at their tile).
    std::function<void(int sound)> PlaySound;
    std::function<void(int sound, int x, int y, int z, double volume)> PlaySoundAt;

    // Whether a serial is a member of the party.
    std::function<bool(uint32_t serial)> IsPartyMember;

    // What picks a mobile out in the drawing: a target cursor is up, the attack target the
    // server confirmed (0 for none), and whether the server highlights a serial.
    std::function<bool()> TargetingActive;
    std::function<uint32_t()> ConfirmedAttackTarget;
    std::function<bool(uint32_t serial)> IsHighlightedSerial;
};

WorldHooks& GetWorldHooks();
// Tests: every hook unset.
void ResetWorldHooks();
