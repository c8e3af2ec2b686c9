// Status flags, notoriety, the player's own light, chart pins, the mobiles' action animations,
// their speed, footsteps and death.
#include "app/Settings.h"
#include "platform/Clock.h"
#include "render/GraphicManager.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/DeathTable.h"
#include "world/ObjectLists.h"
#include "world/Walking.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

namespace {

constexpr int kNotorietyClasses = 100;
constexpr int kBodyReplacedFrom = 1000;
constexpr uint16_t kReplacementBody = 50;
constexpr int kHumanBodies = 400;
constexpr int kMaxSoundBody = 999;
constexpr int kLightHandLayer = 1;

// Footstep sounds.
constexpr int kStepWalkFirst = 299;
constexpr int kStepWalkSecond = 300;
constexpr int kStepRunFirst = 297;
constexpr int kStepRunSecond = 298;

// Actions of the human bodies.
constexpr int kActionWalk = 0;
constexpr int kActionRun = 4;
constexpr int kActionWalkLit = 2;
constexpr int kActionRunLit = 6;
constexpr int kActionMountedWalk = 23;
constexpr int kActionMountedRun = 24;

void Invalidate(CObj* o) {
    if (GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// Clears the attack warning wording as soon as a value of 100 or more is seen. GetNotoriety calls
// it, so reading the notoriety has this side effect.
void NoteNotoriety(int value) {
    if (value >= kNotorietyClasses) {
        attackWarningWording = false;
    }
}

} // namespace

void CObj::SetStatusFlags(uint8_t flags) {
    if (IsDynamic()) {
        static_cast<CDynamicObj*>(this)->statusFlags = flags;
    }
}

void CMobile::SetStatusFlags(uint8_t flags) {
    // The gumps are deleted only on the change from visible to hidden, so this test needs the old
    // statusFlags and must stay ahead of the assignment below.
    if (!IsPlayer() && (flags & kStatusHidden) && !(statusFlags & kStatusHidden) &&
        GetWorldHooks().DeleteOwnedGumps) {
        GetWorldHooks().DeleteOwnedGumps(this);
    }
    warMode = (!IsGhost() && (flags & kStatusWarMode)) ? 1 : 0;
    statusFlags = flags;
}

void CMobile::SetNotoriety(int value) {
    notoriety = value;
    ::Invalidate(this);
}

int CMobile::GetNotoriety() const {
    NoteNotoriety(notoriety);
    // The hundreds are dropped to get the class: a stored 103 gives class 3, after the call above
    // has cleared the warning wording.
    return notoriety % kNotorietyClasses;
}

bool CMobile::MayHarmSafely() const {
    return GetNotoriety() != 1;
}

bool CMobile::MayHelpSafely() const {
    const int c = GetNotoriety();
    return c != 4 && c != 5 && c != 6;
}

void CMobile::SetPersonalLight(int level) {
    if (!IsPlayer()) {
        return;
    }
    if (level != personalLight && IsInWorld()) {
        // Only the difference is added, so whatever else is in the total survives: going from 5 to
        // 9 raises it by 4. Outside the world just personalLight is stored and the total is left
        // alone.
        personalLightLevel += level - personalLight;
        WorldHooks& hooks = GetWorldHooks();
        if (hooks.RenderRadar) {
            hooks.RenderRadar();
        }
        if (hooks.InvalidateView) {
            hooks.InvalidateView();
        }
    }
    personalLight = level;
}

// ---- chart pins ----

const ChartPin* CMapObj::PinAt(int index) const {
    const ChartPin* p = pPins;
    // An index past the end runs p to null, which is returned. A negative index skips the loop and
    // would leave the first pin, so the return rejects it.
    for (int i = 0; p && i < index; ++i) {
        p = p->next;
    }
    return index >= 0 ? p : nullptr;
}

int CMapObj::EditPins(int operation, int index, int px, int py) {
    switch (static_cast<PinOperation>(operation)) {
    case PinOperation::Append: {
        // The pointer walks over the links rather than the pins, so an empty list needs no case of
        // its own: the new pin is written into pPins itself.
        ChartPin** at = &pPins;
        while (*at) {
            at = &(*at)->next;
        }
        *at = new ChartPin{static_cast<int16_t>(px), static_cast<int16_t>(py), nullptr};
        return ++pinCount;
    }
    case PinOperation::Insert: {
        // An index equal to pinCount still inserts, at the end. A larger one changes nothing and
        // returns the old count.
        if (index > pinCount) {
            return pinCount;
        }
        ChartPin** at = &pPins;
        for (int i = 0; i < index && *at; ++i) {
            at = &(*at)->next;
        }
        *at = new ChartPin{static_cast<int16_t>(px), static_cast<int16_t>(py), *at};
        return ++pinCount;
    }
    case PinOperation::Move: {
        // Move answers a bad index with -1, while Insert and Remove answer with the count.
        if (index < 0 || index >= pinCount) {
            return -1;
        }
        ChartPin* p = const_cast<ChartPin*>(PinAt(index));
        if (!p) {
            return -1;
        }
        p->x = static_cast<int16_t>(px);
        p->y = static_cast<int16_t>(py);
        return index;
    }
    case PinOperation::Remove: {
        if (index < 0 || index >= pinCount) {
            return pinCount;
        }
        ChartPin** at = &pPins;
        for (int i = 0; i < index && *at; ++i) {
            at = &(*at)->next;
        }
        if (*at) {
            ChartPin* gone = *at;
            *at = gone->next;
            delete gone;
            --pinCount;
        }
        return pinCount;
    }
    case PinOperation::RemoveAll:
        while (pPins) {
            ChartPin* gone = pPins;
            pPins = gone->next;
            delete gone;
        }
        pinCount = 0;
        return 0;
    }
    return pinCount;
}

// ---- animation ----

void CMobile::StartAnimation(int action, int frameCount, int delay, int repeatCount, bool reverse,
                             bool repeat) {
    WorldHooks& hooks = GetWorldHooks();
    // A hook that returns true has taken the request over, and the mobile is left exactly as it
    // was.
    if (hooks.RecordAnimation &&
        hooks.RecordAnimation(this, action, frameCount, delay, repeatCount, reverse, repeat)) {
        return;
    }
    // A mobile that is being destroyed starts nothing new.
    if (dying) {
        return;
    }
    lastActionTime = platform::GetClock().TickCount();
    // The mobile leaves the draw list before its animation fields change and joins again after
    // them, because AddToDrawList calls PlayStepSound, which reads these fields.
    const bool listed = inDrawList;
    RemoveFromDrawList();
    animAction = static_cast<int16_t>(action);
    animRunning = 1;
    if (reverse) {
        // A reversed animation starts at its far end: 5 frames and 1 repeat give frame 4 of cycle
        // 0.
        animFrame = static_cast<int16_t>(frameCount - 1);
        animCycle = static_cast<int16_t>(repeatCount - 1);
    } else {
        animFrame = 0;
        animCycle = 0;
    }
    animReverse = reverse ? 1 : 0;
    animRepeatCount = static_cast<int16_t>(repeatCount);
    animRepeat = repeat ? 1 : 0;
    animDelay = static_cast<int16_t>(delay);
    animFrameCount = static_cast<int16_t>(frameCount);
    animElapsed = 0;
    // The value 1 means the mobile is already on the animation list, so restarting a running
    // animation does not add it a second time. StopAnimation sets -1.
    if (onAnimList != 1) {
        onAnimList = 1;
        if (hooks.AddAnimatedMobile) {
            hooks.AddAnimatedMobile(this);
        }
    }
    if (listed) {
        AddToDrawList();
    }
}

void CMobile::StopAnimation() {
    if (!animRunning) {
        return;
    }
    animRunning = 0;
    if (onAnimList == 1) {
        onAnimList = -1;
        if (GetWorldHooks().RemoveAnimatedMobile) {
            GetWorldHooks().RemoveAnimatedMobile(this);
        }
    }
}

int CMobile::MovesPerTile() {
    // This rewrites the mobile's own graphic, not a local copy, so a body of 1000 or more stays 50
    // afterwards.
    if (graphic >= kBodyReplacedFrom) {
        graphic = kReplacementBody;
    }
    const AnimSpeed& speed = GraphicManager::AnimInfo()[graphic % GraphicManager::kAnimInfoEntries];
    if (falling) {
        // The division comes first and drops the remainder: a fallHeight of 25 gives 25 / 11 = 2
        // and so 4 extra moves.
        return speed.walk + fallHeight / 11 * 2;
    }
    return running ? speed.run : speed.walk;
}

void CMobile::ChooseAnimation(int& action, int& frame) const {
    if (animRunning) {
        // Each cycle moves on to the next action number, so action 5 in cycle 2 gives 7. The mask
        // keeps the result within 0 to 127.
        action = (animAction + animCycle) & 0x7F;
        frame = animFrame;
        return;
    }
    const bool mounted = hasMount != 0;
    // The player's steps are counted by its walk, not by the fields the moves of other mobiles
    // update.
    const bool player = IsPlayer();
    const bool run = player ? walk.stepRun != 0 : running != 0;
    const int counter = player ? walk.walkCounter : walkFrame;
    if (graphic >= kHumanBodies) {
        if (mounted) {
            action = run ? kActionMountedRun : kActionMountedWalk;
        } else {
            const bool lit = layers[kLightHandLayer] && layers[kLightHandLayer]->IsLightSource();
            action = run ? (lit ? kActionRunLit : kActionRun) : (lit ? kActionWalkLit : kActionWalk);
        }
    } else {
        action = 0;
    }
    // The range is 0 to 3 when mounted and 0 to 8 on foot, as in CalcAnimIndex for human bodies
    // that move. The remainder of a negative counter is negative or zero, hence the clamp.
    frame = counter % (mounted ? 4 : 9);
    if (frame < 0) {
        frame = 0;
    }
}

void CMobile::PlayStepSound() {
    if (graphic > kMaxSoundBody || IsGhost() || standing || (statusFlags & kStatusHidden)) {
        return;
    }
    int action = 0;
    int frame = 0;
    ChooseAnimation(action, frame);
    if (graphic < kHumanBodies || !settings.Footsteps) {
        return;
    }
    // On foot the two steps fall on frames 1 and 6 of the nine; at a mounted run they fall on
    // frames 1 and 3 of the four. Other frames leave -1 and stay silent.
    int sound = -1;
    if ((action >= 0 && action <= 7) || action == kActionMountedWalk) {
        sound = frame == 1 ? kStepWalkFirst : frame == 6 ? kStepWalkSecond : -1;
    } else if (action == kActionMountedRun) {
        sound = frame == 1 ? kStepRunFirst : frame == 3 ? kStepRunSecond : -1;
    }
    if (sound < 0) {
        return;
    }
    WorldHooks& hooks = GetWorldHooks();
    if (IsPlayer()) {
        if (hooks.PlaySound) {
            hooks.PlaySound(sound);
        }
    } else if (hooks.PlaySoundAt) {
        hooks.PlaySoundAt(sound, x, y, z, 1.0);
    }
}

// ---- death ----

void CMobile::PlayDeath(uint32_t corpseSerial, int fallFlag) {
    // The bit has to be set before the record is added, so that the record carries the changed
    // serial. MakeFigure tests the same bit to dress the dying mobile from its corpse.
    serial |= kDyingSerialBit;
    if (corpseSerial) {
        AddDeathRecord(corpseSerial, serial, direction, static_cast<uint32_t>(fallFlag));
    }
    int action;
    int frames = 5;
    // These actions are 128 above the ones used for the frame index, and CalcAnimIndex takes them
    // modulo 128: 131 becomes 3, 140 becomes 12 and 150 becomes 22. CalcCorpseAnimIndex uses the
    // same actions for a lying corpse: 2 or 3, 8, 8 or 12, and 21 or 22 for the four body ranges.
    if (graphic < 150) {
        action = fallFlag == 0 ? 131 : 130;
    } else if (graphic < 200) {
        action = 136;
        frames = 15;
    } else if (graphic < 400) {
        action = fallFlag == 0 ? 140 : 136;
    } else {
        action = fallFlag == 0 ? 150 : 149;
    }
    StartAnimation(action, frames, 0, 1, false, false);
}
