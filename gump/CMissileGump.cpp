/*
 * Plays the graphic effects of the world: missiles flying to a place or homing on a mobile, fixed
 * animations and lightning. A play request is either recorded into the sequence being built or
 * turned into an effect gump handed to the gump manager. Update then moves and animates the effect
 * until it deletes itself, and its destructor lets a waiting sequence go on. An effect is drawn
 * either through its own draw item in the world's draw grid or, when it hangs on a mobile, by that
 * mobile through the hooks installed at the end. Gump positions are relative to the view, so they
 * must be shifted when the view scrolls; draw item rects include the scroll.
 */
#include "gump/CMissileGump.h"

#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/CSequence.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/RotatedBlit.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "world/AnimData.h"
#include "world/AnimationLists.h"
#include "world/CObj.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kArtBottom = 43;
// Pixels, tested on both axes apart: a homing missile has arrived when neither distance is larger.
constexpr int kHomingReach = 24;
constexpr uint16_t kMobileExplosion = 14027;
constexpr int kMobileExplosionDuration = 9;
constexpr uint16_t kLocationExplosion = 14001;
constexpr int kLocationExplosionDuration = 13;
// With kFixedDelayBase this gives a frame delay of 11 - 10 = 1, so an explosion takes a new frame
// at every update.
constexpr int kExplosionSpeed = 10;
constexpr int kLightningLife = 6;
// In 256ths of a full turn, added once per update while an effect spins.
constexpr int kSpinStep = 20;
constexpr int kFixedDelayBase = 11;
constexpr int kHalfTurn = 128;

// Raised by the constructor and lowered by the destructor, so it also counts effects not yet given
// to the gump manager. The Make functions refuse new effects once it reaches kMaxEffects.
int liveEffects = 0;

int ScrollX() {
    return GraphicManager::projection.viewScrollX;
}
int ScrollY() {
    return GraphicManager::projection.viewScrollY;
}

// The centre of the mobile's screen rect, less the view scroll.
void MobileCentre(const CMobile* m, double& sx, double& sy) {
    sx = (m->rect.left + m->rect.right) / 2 - ScrollX();
    sy = (m->rect.top + m->rect.bottom) / 2 - ScrollY();
}

// Angles run from 0 to 255 for a full turn. The half turn is added before the wrap, so a converted
// angle of 128 becomes 0, which the drawing code takes as not rotated.
uint8_t AngleOf(double dx, double dy) {
    const int a = RadiansToAngle256(static_cast<float>(std::atan2(dy, dx))) + kHalfTurn;
    return static_cast<uint8_t>(a & 0xFF);
}

// Takes a mobile out of the grid and lists it again, so that its old and new areas are drawn.
void RedrawMobile(CMobile* m) {
    // A mobile outside the draw list stays outside, and a dying one is not listed again while it
    // is being torn down.
    if (m && m->inDrawList && !m->IsDying()) {
        m->RemoveFromDrawList();
        m->AddToDrawList();
    }
}

// The feet point of a mobile in world pixels (effects hanging on it are drawn there).
void MobileFeet(const CMobile* m, int& wx, int& wy) {
    int ax = 0;
    int ay = 0;
    m->GetAnchorPoint(ax, ay);
    wx = ax;
    wy = ay;
}

// A tile coordinate of the exact position, held to the 16 bits an item keeps (coordinates from
// a hostile server may lie anywhere).
int16_t TileOf(double v) {
    // Written as a negated test so that a NaN also ends here instead of reaching the cast, which
    // would be undefined for it.
    if (!(v > -32768.0)) {
        return -32768;
    }
    if (v >= 32767.0) {
        return 32767;
    }
    return static_cast<int16_t>(v);
}

template <typename Fn> void ForEachMissile(Fn&& fn) {
    CGump* next = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = next) {
        // The successor is read before fn runs, so fn may remove the gump it was handed without
        // breaking the walk.
        next = g->pNext;
        if (g->IsMissileGump()) {
            fn(static_cast<CMissileGump*>(g));
        }
    }
}

} // namespace

// Turns a tile into the view point where the bottom centre of the art goes. One tile in x moves it
// by kTileHalfWidth right and down, one tile in y by the same left and down, and each unit of z
// lifts it by kPixelsPerZ.
void EffectTilePoint(int x, int y, int z, int& sx, int& sy) {
    sx = (x - y + kProjectionColumnOffset) * kTileHalfWidth - ScrollX();
    sy = (x + y) * kTileHalfWidth - kPixelsPerZ * z - ScrollY() + kArtBottom;
}

int EffectCount() {
    return liveEffects;
}

// ---- CMissileGump ----

CMissileGump::CMissileGump() {
    gumpName = "missile gump";
    ++liveEffects;
}

// Unhooks the effect from everything that points at it: its draw item, the chain of its mobile and
// its sequence. Each member pointer is cleared before the other side is called, so a call coming
// back finds the link already cut.
CMissileGump::~CMissileGump() {
    --liveEffects;
    if (CMissileDrawItem* item = pDrawItem) {
        pDrawItem = nullptr;
        // The item's own methods test pGump, so from here on it draws nothing and does not reach
        // back into the dying gump.
        item->pGump = nullptr;
        item->RemoveFromDrawList();
        item->Release();
    }
    if (CMobile* m = pOnMobile) {
        pOnMobile = nullptr;
        // The chain is singly linked from pEffects through pNextOnMobile: the head is replaced
        // directly, any other place needs a walk to the predecessor.
        if (m->pEffects == this) {
            m->pEffects = pNextOnMobile;
        } else {
            for (auto* e = static_cast<CMissileGump*>(m->pEffects); e; e = e->pNextOnMobile) {
                if (e->pNextOnMobile == this) {
                    e->pNextOnMobile = pNextOnMobile;
                    break;
                }
            }
        }
        pNextOnMobile = nullptr;
        // Comes after the unlinking, so that the area is worked out again without this effect.
        RedrawMobile(m);
    }
    if (CSequence* sequence = pSequence) {
        pSequence = nullptr;
        // The sequence may have ended before the effect did; only a live one is told to go on to
        // its next step.
        if (IsLiveSequence(sequence)) {
            sequence->Next();
        }
    }
}

void CMissileGump::SetPosition(double px, double py) {
    posX = px;
    posY = py;
    x = static_cast<int>(posX);
    y = static_cast<int>(posY);
}

// Chooses the first picture and the range StepAnimation runs through. turnsToFace must be set
// before the call, and so must a caller's frameDelay, because animation data replaces it with its
// own interval.
void CMissileGump::SetFrames(uint16_t g, bool moving) {
    const AnimDataRecord& record = AnimData::Record(g);
    firstGraphic = g;
    if (record.frameCount > 0) {
        useAnimData = 1;
        frameDelay = record.interval;
        // With animation data this field holds a position in record.frames, not a graphic;
        // StepAnimation reads it the same way.
        lastGraphic = 0; // the frame index
        graphic = static_cast<uint16_t>(g + record.frames[0]);
        return;
    }
    graphic = g;
    const int quality = TileData::Item(g).quality;
    // Without animation data the tile's quality serves as the frame count: graphic 100 with
    // quality 5 runs from 100 to 104. Quality 0, or a missile that does not turn, keeps the single
    // picture.
    lastGraphic = (moving && !turnsToFace) || quality == 0 ? g : static_cast<uint16_t>(g + quality - 1);
}

// Builds a missile with its course worked out but does not add it to the gump manager; the caller
// does that. Gives null at the effect limit.
CMissileGump* CMissileGump::MakeMoving(const EffectEnd& source, const EffectEnd& target,
                                       const EffectLook& look) {
    if (liveEffects >= kMaxEffects) {
        KVReport::message("CMissileGump::MakeMoving: %d effects run already; this one is not shown.\n",
                          liveEffects);
        return nullptr;
    }
    auto* e = new CMissileGump();
    e->hue = look.hue;
    e->renderMode = look.renderMode;
    e->turnsToFace = look.noTurn == 0;
    e->explodes = look.explode != 0;
    // Pixels per update for homing, and the pace ForgetTarget keeps: speed 7 gives 20.
    e->stepLength = static_cast<uint8_t>((look.speed + 3) * 2);
    e->frameDelay = 1;

    // 1. Start and target points.
    double sx = 0;
    double sy = 0;
    int srcX = source.x;
    int srcY = source.y;
    int srcZ = source.z;
    // A mobile end overrides the coordinates in the EffectEnd: the flight starts at the middle of
    // its picture and the tile is taken from the mobile.
    if (source.mobile) {
        MobileCentre(source.mobile, sx, sy);
        srcX = source.mobile->x;
        srcY = source.mobile->y;
        srcZ = source.mobile->z;
    } else {
        int ix = 0;
        int iy = 0;
        EffectTilePoint(source.x, source.y, source.z, ix, iy);
        sx = ix;
        sy = iy;
    }
    double tx = 0;
    double ty = 0;
    if (target.mobile) {
        // Setting pTargetObj is what makes the missile homing; Update chooses its branch by it.
        // The MobileDestroyed hook clears it when the mobile goes.
        e->pTargetObj = target.mobile;
        e->targetX = target.mobile->x;
        e->targetY = target.mobile->y;
        e->targetZ = target.mobile->z;
        MobileCentre(target.mobile, tx, ty);
    } else {
        e->targetX = static_cast<int16_t>(target.x);
        e->targetY = static_cast<int16_t>(target.y);
        e->targetZ = static_cast<int16_t>(target.z);
        int ix = 0;
        int iy = 0;
        EffectTilePoint(target.x, target.y, target.z, ix, iy);
        tx = ix;
        ty = iy;
    }
    // The end point is remembered in view pixels, as later course changes and ForgetTarget work
    // from it.
    e->targetScreenX = static_cast<int>(tx);
    e->targetScreenY = static_cast<int>(ty);
    e->SetPosition(sx, sy);

    const double dx = tx - sx;
    const double dy = ty - sy;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Made here because it holds the world steps set below, but listed only at the end: its rect
    // depends on the angle and the graphic.
    e->pDrawItem = new CMissileDrawItem(e, srcX, srcY, srcZ);
    const double wdx = e->targetX - srcX;
    const double wdy = e->targetY - srcY;
    const double wdz = e->targetZ - srcZ;
    if (target.mobile) {
        // Homing: the unit vector towards the mobile times the step length.
        const double scale = distance > 0 ? e->stepLength / distance : 0;
        e->stepX = dx * scale;
        e->stepY = dy * scale;
        e->pDrawItem->worldStepX = wdx * scale;
        e->pDrawItem->worldStepY = wdy * scale;
        e->pDrawItem->worldStepZ = wdz * scale;
        // Not counted down while homing; ForgetTarget sets a real count if the mobile goes.
        e->life = 1;
    } else {
        // 2, 3. Whole steps of (2 speed + 10) pixels; none means the whole way in one.
        const int n = static_cast<int>(distance) / (2 * look.speed + 10);
        // At distance 100 and speed 5, n is 100 / 20 = 5, so life is 6. Five updates of 20 pixels
        // reach the target, and the sixth ends the effect. With n at 0 the first update ends it.
        e->life = static_cast<uint8_t>(n + 1);
        const double steps = n > 0 ? n : 1;
        e->stepX = dx / steps;
        e->stepY = dy / steps;
        e->pDrawItem->worldStepX = wdx / steps;
        e->pDrawItem->worldStepY = wdy / steps;
        e->pDrawItem->worldStepZ = wdz / steps;
    }
    // 4. The art faces its flight.
    e->angle = e->turnsToFace ? AngleOf(e->stepX, e->stepY) : 0;
    // 5. Frames; 6. the draw item joins the grid.
    e->SetFrames(look.graphic, true);
    e->pDrawItem->AddToDrawList();
    return e;
}

// Builds an effect that stays in place, on a tile or hung on a mobile. Like MakeMoving it leaves
// adding to the gump manager to the caller and gives null at the limit.
CMissileGump* CMissileGump::MakeFixed(const EffectEnd& at, const EffectLook& look) {
    if (liveEffects >= kMaxEffects) {
        KVReport::message("CMissileGump::MakeFixed: %d effects run already; this one is not shown.\n",
                          liveEffects);
        return nullptr;
    }
    auto* e = new CMissileGump();
    e->hue = look.hue;
    e->renderMode = look.renderMode;
    // Counted in updates, whatever the frame delay is.
    e->life = static_cast<uint8_t>(look.duration);
    // A higher speed means a shorter wait: speed 10 changes the frame at every update, speed 1 at
    // every tenth. The next call overrides this when the graphic has animation data.
    e->frameDelay = static_cast<uint8_t>(kFixedDelayBase - look.speed);
    e->SetFrames(look.graphic, false);
    e->reverse = look.reverse != 0;
    e->bounce = look.bounce != 0;
    e->fixed = 1;
    // This kind gets no draw item and no position of its own; the mobile hooks draw it at the feet
    // of the mobile, wherever that walks.
    if (at.mobile) {
        // Hangs on the mobile: the last of its chain, drawn with it.
        CMobile* m = at.mobile;
        e->pOnMobile = m;
        e->targetX = m->x;
        e->targetY = m->y;
        e->targetZ = m->z;
        if (!m->pEffects) {
            m->pEffects = e;
        } else {
            auto* last = static_cast<CMissileGump*>(m->pEffects);
            while (last->pNextOnMobile) {
                last = last->pNextOnMobile;
            }
            last->pNextOnMobile = e;
        }
        // Listing the mobile again lets its area be worked out with the new effect in the chain.
        RedrawMobile(m);
        return e;
    }
    int sx = 0;
    int sy = 0;
    EffectTilePoint(at.x, at.y, at.z, sx, sy);
    e->SetPosition(sx, sy);
    e->targetX = static_cast<int16_t>(at.x);
    e->targetY = static_cast<int16_t>(at.y);
    e->targetZ = static_cast<int16_t>(at.z);
    e->pDrawItem = new CMissileDrawItem(e, at.x, at.y, at.z);
    e->pDrawItem->AddToDrawList();
    return e;
}

// A mobile only supplies the tile: the bolt stays where it struck and does not follow. Its frames
// are gump art, not item art, which is why FrameRect and DrawArtAt treat it apart.
CMissileGump* CMissileGump::MakeLightning(const EffectEnd& at) {
    if (liveEffects >= kMaxEffects) {
        KVReport::message("CMissileGump::MakeLightning: %d effects run already; this one is not shown.\n",
                          liveEffects);
        return nullptr;
    }
    int tx = at.x;
    int ty = at.y;
    int tz = at.z;
    if (at.mobile) {
        tx = at.mobile->x;
        ty = at.mobile->y;
        tz = at.mobile->z;
    }
    auto* e = new CMissileGump();
    e->lightning = true;
    e->life = kLightningLife;
    e->frameDelay = 1;
    e->firstGraphic = kLightningFirst;
    e->lastGraphic = kLightningFirst + kLightningFrames - 1;
    e->randomFrame = 1;
    // The first picture is random as well, so bolts do not start alike; StepAnimation draws a new
    // one at every update after that.
    e->graphic = static_cast<uint16_t>(kLightningFirst + HookRandom() % kLightningFrames);
    e->fixed = 1;
    e->targetX = static_cast<int16_t>(tx);
    e->targetY = static_cast<int16_t>(ty);
    e->targetZ = static_cast<int16_t>(tz);
    int sx = 0;
    int sy = 0;
    EffectTilePoint(tx, ty, tz, sx, sy);
    e->SetPosition(sx, sy);
    e->pDrawItem = new CMissileDrawItem(e, tx, ty, tz);
    e->pDrawItem->AddToDrawList();
    return e;
}

// Leaves an explosion at the remembered target tile in the hue and render mode of the missile. It
// is tied to the tile and not to a mobile. The missile still counts as live here, so at the effect
// limit no explosion appears.
void CMissileGump::Explode(int z, uint16_t art, int duration) {
    EffectLook look;
    look.graphic = art;
    look.speed = kExplosionSpeed;
    look.duration = duration;
    look.hue = hue;
    look.renderMode = renderMode;
    if (CMissileGump* boom = MakeFixed(EffectEnd{nullptr, targetX, targetY, z}, look)) {
        CGumpManager::AddGump(boom, nullptr);
    }
}

// Sets a new course from the given point to the remembered target at the homing pace.
// targetScreenX, targetScreenY and the target tile must be up to date first. The world steps start
// from the draw item's present exact position, not from the source.
void CMissileGump::StartMovingTo(double fromX, double fromY) {
    const double dx = targetScreenX - fromX;
    const double dy = targetScreenY - fromY;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double scale = distance > 0 ? stepLength / distance : 0;
    stepX = dx * scale;
    stepY = dy * scale;
    if (pDrawItem) {
        pDrawItem->worldStepX = (targetX - pDrawItem->worldX) * scale;
        pDrawItem->worldStepY = (targetY - pDrawItem->worldY) * scale;
        pDrawItem->worldStepZ = (targetZ - pDrawItem->worldZ) * scale;
    }
    if (turnsToFace) {
        angle = AngleOf(stepX, stepY);
    }
}

// Goes on one frame when frameDelay updates have passed, and tells whether the picture differs
// from before. A random pick or a single-frame range can give the same graphic again, which counts
// as no change.
bool CMissileGump::StepAnimation() {
    if (++frameCounter != frameDelay) {
        return false;
    }
    frameCounter = 0;
    const uint16_t before = graphic;
    // Animation data runs round its own frame list; reverse and bounce have no say here.
    if (useAnimData) {
        const AnimDataRecord& record = AnimData::Record(firstGraphic);
        int index = lastGraphic + 1;
        if (index >= record.frameCount) {
            index = 0;
        }
        lastGraphic = static_cast<uint16_t>(index);
        frameDelay = record.interval;
        graphic = static_cast<uint16_t>(firstGraphic + record.frames[index]);
    } else if (randomFrame) {
        graphic = static_cast<uint16_t>(firstGraphic + HookRandom() % (lastGraphic - firstGraphic + 1u));
    } else if (reverse) {
        if (graphic <= firstGraphic) {
            // On a range of 100 to 103, bounce shows 102, 103, 102, so an end frame is not shown
            // twice in a row. Without bounce, reverse goes from 100 back to 103. The min keeps a
            // single-frame range on its one picture.
            if (bounce) {
                reverse = 0;
                graphic = static_cast<uint16_t>(std::min<int>(firstGraphic + 1, lastGraphic));
            } else {
                graphic = lastGraphic;
            }
        } else {
            --graphic;
        }
    } else {
        if (graphic >= lastGraphic) {
            // Turning back needs at least two frames, or the graphic would fall below the first.
            if (bounce && lastGraphic > firstGraphic) {
                reverse = 1;
                graphic = static_cast<uint16_t>(lastGraphic - 1);
            } else {
                graphic = firstGraphic;
            }
        } else {
            ++graphic;
        }
    }
    return graphic != before;
}

// A hung effect has no draw item, so its mobile is listed again in its place.
void CMissileGump::Relist() {
    if (pOnMobile) {
        RedrawMobile(pOnMobile);
    } else if (pDrawItem) {
        pDrawItem->Relist();
    }
}

// One tick of the effect. It may delete itself, after which no member may be touched, so each
// delete is followed by a return and the caller must not use the pointer afterwards.
void CMissileGump::Update() {
    if (pTargetObj) {
        // 1. Homing on a mobile: a new course when it left the remembered tile.
        CMobile* m = pTargetObj;
        // The course is worked out again only when the mobile changes tile, not for every small
        // shift of its picture.
        if (m->x != targetX || m->y != targetY || m->z != targetZ) {
            targetX = m->x;
            targetY = m->y;
            targetZ = m->z;
            double tx = 0;
            double ty = 0;
            MobileCentre(m, tx, ty);
            targetScreenX = static_cast<int>(tx);
            targetScreenY = static_cast<int>(ty);
            StartMovingTo(posX, posY);
        }
        // Tested before the step, so a missile that is already near ends at once instead of flying
        // past.
        if (std::abs(targetScreenX - posX) <= kHomingReach &&
            std::abs(targetScreenY - posY) <= kHomingReach) {
            if (explodes) {
                Explode(targetZ + 1, kMobileExplosion, kMobileExplosionDuration);
            }
            delete this;
            return;
        }
        SetPosition(posX + stepX, posY + stepY);
        // Ends a chase that does not arrive, for instance after a mobile that keeps moving away.
        // This way out makes no explosion.
        if (++homingSteps > kMaxHomingSteps) {
            delete this;
            return;
        }
    } else if (!fixed) {
        // 2. Towards a location.
        SetPosition(posX + stepX, posY + stepY);
        // The move above comes first, so the last count is spent one step after the target was
        // reached and shown.
        if (--life == 0) {
            if (explodes) {
                Explode(targetZ, kLocationExplosion, kLocationExplosionDuration);
            }
            delete this;
            return;
        }
    }
    // 3. Animation; 4. spin.
    const bool changed = StepAnimation();
    if (spinning) {
        angle = static_cast<uint8_t>(angle + kSpinStep);
    }
    // 5. Fixed effects run out.
    if (fixed) {
        if (--life == 0) {
            delete this;
            return;
        }
        // A fixed effect does not move, so it is drawn again only when its picture changed.
        if (changed) {
            Relist();
        }
        return;
    }
    // 6. The draw item moves through the grid.
    if (pDrawItem) {
        pDrawItem->Advance();
    }
}

// Follows a scroll of the view. Position and target point move together, so the distance left and
// the steps remain right; the world position of the draw item does not depend on the scroll and is
// left alone.
void CMissileGump::Shift(int dx, int dy) {
    SetPosition(posX + dx, posY + dy);
    targetScreenX += dx;
    targetScreenY += dy;
}

// Turns a homing missile into one aimed at a location: with pTargetObj null, Update takes its
// second branch and counts life down. A second call does nothing.
void CMissileGump::ForgetTarget() {
    if (!pTargetObj) {
        return;
    }
    pTargetObj = nullptr;
    // On to the last point seen, at the same pace, then out (with its explosion).
    const double dx = targetScreenX - posX;
    const double dy = targetScreenY - posY;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // With 90 pixels left and a step length of 20, n is 4: four steps of 22.5 pixels and a life of
    // 5. Life is held to 255 to fit its 8 bits.
    const int n = stepLength > 0 ? static_cast<int>(distance) / stepLength : 0;
    life = static_cast<uint8_t>(std::min(n + 1, 255));
    const double steps = n > 0 ? n : 1;
    stepX = dx / steps;
    stepY = dy / steps;
    if (pDrawItem) {
        pDrawItem->worldStepX = (targetX - pDrawItem->worldX) / steps;
        pDrawItem->worldStepY = (targetY - pDrawItem->worldY) / steps;
        pDrawItem->worldStepZ = (targetZ - pDrawItem->worldZ) / steps;
    }
}

// The point is the bottom centre of the art, in view or world pixels; the result is in the same
// space. Without art the rect is empty at that point and the answer is false, so callers can leave
// it out.
bool CMissileGump::FrameRect(int px, int py, Rect& out) const {
    int w = 0;
    int h = 0;
    if (lightning) {
        GetGumpArtSize(graphic, &w, &h);
    } else {
        const ArtRecord art(GetArtItem(kArtItemBase + graphic));
        if (art) {
            w = art.Width();
            h = art.Height();
        }
    }
    if (w <= 0 || h <= 0) {
        out = Rect{px, py, px, py};
        return false;
    }
    out.left = px - w / 2;
    out.right = out.left + w;
    out.top = py - h;
    out.bottom = py;
    // A turned picture reaches beyond its upright rect, so the bounds are widened to what is
    // really drawn.
    if (angle != 0 && !lightning) {
        GetRotatedBounds(angle, &out);
    }
    return true;
}

void CMissileGump::DrawArtAt(int px, int py, const Rect& clip) const {
    if (lightning) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(graphic, &w, &h);
        const SpanTarget& t = GetSpanTarget();
        if (w <= 0 || !t.pixels || t.pitch <= 0 || t.offset < 0 || static_cast<size_t>(t.offset) > t.limit) {
            return;
        }
        // The number of whole rows left in the target after the offset, which limits the drawing:
        // a limit of 1000, an offset of 200 and a pitch of 100 leave 8.
        const int rows =
            static_cast<int>((t.limit - static_cast<size_t>(t.offset)) / static_cast<size_t>(t.pitch));
        DrawGumpArtClipped(SpanCopyOpaque, graphic, clip, px - w / 2, py - h, t.pixels + t.offset, t.pitch,
                           rows);
        return;
    }
    const ArtRecord art(GetArtItem(kArtItemBase + graphic));
    if (!art) {
        return;
    }
    const bool plain = IsPlainDrawMode(static_cast<int>(renderMode));
    // The blend table is shared state that the blending operators read, so it must be selected
    // before any of them draws.
    if (!plain) {
        SelectBlendTable(static_cast<int>(renderMode));
    }
    // Hue numbers start at 1 and hue records at 0, so hue 1 uses record 0. Hue 0 means no hue, and
    // the record is then not used.
    const int hueRecord = static_cast<int>(hue & 0xFFFF) - 1;
    const int left = px - art.Width() / 2;
    const int top = py - art.Height();
    if (angle != 0) {
        Rect bounds{left, top, left + art.Width(), py};
        GetRotatedBounds(angle, &bounds);
        // The turned bounds measured from the art's own upper left corner; they can begin below 0
        // where the turned picture sticks out.
        const Rect inArt{bounds.left - left, bounds.top - top, bounds.right - left, bounds.bottom - top};
        if (hue != 0) {
            if (plain) {
                DrawArtRotatedHueClipped(art, inArt, bounds.left, bounds.top, angle, clip, hueRecord);
            } else {
                DrawArtRotatedHueBlendClipped(art, inArt, bounds.left, bounds.top, angle, clip, hueRecord);
            }
        } else if (plain) {
            DrawArtRotatedClipped(art, inArt, bounds.left, bounds.top, angle, clip);
        } else {
            DrawArtRotatedBlendClipped(art, inArt, bounds.left, bounds.top, angle, clip);
        }
        return;
    }
    SpanOperator op = plain ? SpanCopy : SpanTableBlend;
    if (hue != 0) {
        // The hue operators take their record from this setting, so it has to come before the
        // blit.
        SetSpanHue(hueRecord);
        op = plain ? SpanHueByGreen : SpanHueTableBlend;
    }
    BlitArtClipped(op, art, clip, left, top);
}

// ---- CMissileDrawItem ----

CMissileDrawItem::CMissileDrawItem(CMissileGump* gump, int tileX, int tileY, int tileZ)
    : pGump(gump), worldX(tileX), worldY(tileY), worldZ(tileZ) {
    // The exact position stays in worldX, worldY and worldZ; the tile fields hold only its whole
    // part and are what the grid sorts by.
    x = TileOf(tileX);
    y = TileOf(tileY);
    z = TileOf(tileZ);
}

CMissileDrawItem::~CMissileDrawItem() {
    RemoveFromDrawList();
    // The gump's pointer is cleared only if it still names this item, so the gump is not left with
    // a dangling one.
    if (pGump && pGump->pDrawItem == this) {
        pGump->pDrawItem = nullptr;
    }
}

void CMissileDrawItem::ComputeScreenRect() {
    Rect r{};
    if (pGump) {
        pGump->FrameRect(pGump->x, pGump->y, r);
    }
    // The gump's position has the scroll taken off, while rects in the grid include it, so it is
    // added back here.
    rect = Rect{r.left + ScrollX(), r.top + ScrollY(), r.right + ScrollX(), r.bottom + ScrollY()};
}

void CMissileDrawItem::AddToDrawList() {
    // Taken out first if already listed, so that the item is not linked into two cells.
    if (inDrawList) {
        RemoveFromDrawList();
    }
    column = x - y + kProjectionColumnOffset;
    row = x + y;
    drawKey = ComputeDrawKey();
    LinkIntoCell(x + 1, y + 1, true);
    ComputeScreenRect();
    // Move sets quiet because it marks the old and new areas together itself.
    if (!quiet) {
        Invalidate();
    }
}

void CMissileDrawItem::Draw(const Rect& clip) {
    if (pGump) {
        pGump->DrawArtAt(pGump->x, pGump->y, clip);
    }
}

void CMissileDrawItem::Advance() {
    Move(true);
}

// Moves the item on by one step, or with step false only lists it again where it is, for a new
// frame. Both end with the old and new areas marked as one rect.
void CMissileDrawItem::Move(bool step) {
    const bool listed = inDrawList;
    Rect dirty = listed ? ScreenRectOnView() : Rect{};
    quiet = true;
    // Taken out before the tile changes, while the item still has the coordinates it was linked
    // with.
    RemoveFromDrawList();
    if (step) {
        worldX += worldStepX;
        worldY += worldStepY;
        worldZ += worldStepZ;
        x = TileOf(worldX);
        y = TileOf(worldY);
        z = TileOf(worldZ);
    }
    AddToDrawList();
    quiet = false;
    const Rect now = ScreenRectOnView();
    RectUnion(&dirty, &now);
    DirtyRect(dirty);
}

// ---- the operations ----

namespace {

// Accepts null, which the Make functions give at the effect limit.
void Show(CMissileGump* e) {
    if (e) {
        CGumpManager::AddGump(e, nullptr);
    }
}

// The common way in for plain and hued effects. Type 0 flies, 1 is lightning on the source, 2 is
// fixed at the source coordinates and 3 is fixed on the source mobile. Types 1 and 3 do nothing
// without a source.
void PlayEffect(bool hued, int type, CMobile* source, CMobile* target, int sx, int sy, int sz, int tx, int ty,
                int tz, const EffectLook& look) {
    // 1. Recorded while a sequence is being built.
    if (sequenceRecording && pRecordingSequence) {
        int recordType = -1;
        switch (type) {
        case 0:
            // The record type tells which ends are mobiles, so that playback knows whether to use
            // the mobile or the coordinates.
            recordType = source ? (target ? kRecordMissileObjObj : kRecordMissileObjLoc)
                                : (target ? kRecordMissileLocObj : kRecordMissileLocLoc);
            break;
        case 1:
            recordType = source ? kRecordLightningOnMobile : -1;
            break;
        case 2:
            recordType = kRecordFixedAtLocation;
            break;
        case 3:
            recordType = source ? kRecordFixedOnMobile : -1;
            break;
        default:
            break;
        }
        if (recordType >= 0) {
            SequenceRecord r;
            r.source = source;
            r.sourceSerial = source ? source->serial : 0;
            r.target = target;
            r.targetSerial = target ? target->serial : 0;
            r.sourceX = sx;
            r.sourceY = sy;
            r.sourceZ = sz;
            r.targetX = tx;
            r.targetY = ty;
            r.targetZ = tz;
            r.look = look;
            // The hued record types lie kRecordHuedOffset above the plain ones, so one choice
            // serves both.
            pRecordingSequence->AddRecord(hued ? recordType + kRecordHuedOffset : recordType, r);
        }
        // While recording nothing is shown at once, not even an effect that gave no record.
        return;
    }
    // 2, 3. Played at once.
    switch (type) {
    case 0:
        Show(CMissileGump::MakeMoving(EffectEnd{source, sx, sy, sz}, EffectEnd{target, tx, ty, tz}, look));
        break;
    case 1:
        if (source) {
            Show(CMissileGump::MakeLightning(EffectEnd{source, sx, sy, sz}));
        }
        break;
    case 2:
        // The source mobile is left out on purpose of this type: the effect stays at the
        // coordinates even when a mobile was given.
        Show(CMissileGump::MakeFixed(EffectEnd{nullptr, sx, sy, sz}, look));
        break;
    case 3:
        if (source) {
            Show(CMissileGump::MakeFixed(EffectEnd{source, sx, sy, sz}, look));
        }
        break;
    default:
        break;
    }
}

// Names the four bytes of an effect request in order: reverse, bounce, noTurn, explode. Hue and
// render mode keep their defaults; the hued call sets them afterwards.
EffectLook LookOf(uint16_t graphic, int speed, int duration, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
    EffectLook look;
    look.graphic = graphic;
    look.speed = speed;
    look.duration = duration;
    look.reverse = b1;
    look.bounce = b2;
    look.noTurn = b3;
    look.explode = b4;
    return look;
}

// fixedEnd stops the art from turning to its flight, and explodeEnd asks for an explosion on
// arrival. Duration is 0 because a flight takes its life from the distance. The pointer given back
// may be null, and it dangles once the effect has ended itself.
CMissileGump* DragEffect(const EffectEnd& from, const EffectEnd& to, uint16_t graphic, int speed,
                         int fixedEnd, int explodeEnd) {
    EffectLook look = LookOf(graphic, speed, 0, 0, 0, fixedEnd ? 1 : 0, explodeEnd ? 1 : 0);
    CMissileGump* e = CMissileGump::MakeMoving(from, to, look);
    Show(e);
    return e;
}

} // namespace

void PlayGraphicEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, int sourceX, int sourceY,
                       int sourceZ, int targetX, int targetY, int targetZ, int speed, int duration,
                       uint8_t byte1, uint8_t byte2, uint8_t byte3, uint8_t byte4) {
    PlayEffect(false, type, source, target, sourceX, sourceY, sourceZ, targetX, targetY, targetZ,
               LookOf(graphic, speed, duration, byte1, byte2, byte3, byte4));
}

void PlayHuedGraphicEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, int sourceX,
                           int sourceY, int sourceZ, int targetX, int targetY, int targetZ, int speed,
                           int duration, uint8_t byte1, uint8_t byte2, uint8_t byte3, uint8_t byte4,
                           uint32_t hue, uint32_t renderMode) {
    EffectLook look = LookOf(graphic, speed, duration, byte1, byte2, byte3, byte4);
    look.hue = hue;
    look.renderMode = renderMode;
    PlayEffect(true, type, source, target, sourceX, sourceY, sourceZ, targetX, targetY, targetZ, look);
}

CMissileGump* NewDragEffectLocLoc(uint16_t graphic, int sx, int sy, int sz, int tx, int ty, int tz, int speed,
                                  int fixedEnd, int explodeEnd) {
    return DragEffect(EffectEnd{nullptr, sx, sy, sz}, EffectEnd{nullptr, tx, ty, tz}, graphic, speed,
                      fixedEnd, explodeEnd);
}

CMissileGump* NewDragEffectLocObj(uint16_t graphic, int sx, int sy, int sz, CMobile* target, int speed,
                                  int fixedEnd, int explodeEnd) {
    // The zeros are not read while the target is a mobile, as its own position is used; a null
    // target would send the effect to tile 0, 0, 0.
    return DragEffect(EffectEnd{nullptr, sx, sy, sz}, EffectEnd{target, 0, 0, 0}, graphic, speed, fixedEnd,
                      explodeEnd);
}

CMissileGump* NewDragEffectObjLoc(uint16_t graphic, CMobile* source, int tx, int ty, int tz, int speed,
                                  int fixedEnd, int explodeEnd) {
    return DragEffect(EffectEnd{source, 0, 0, 0}, EffectEnd{nullptr, tx, ty, tz}, graphic, speed, fixedEnd,
                      explodeEnd);
}

CMissileGump* NewDragEffectObjObj(uint16_t graphic, CMobile* source, CMobile* target, int speed, int fixedEnd,
                                  int explodeEnd) {
    return DragEffect(EffectEnd{source, 0, 0, 0}, EffectEnd{target, 0, 0, 0}, graphic, speed, fixedEnd,
                      explodeEnd);
}

void ShiftMissileGumps(int dx, int dy) {
    ForEachMissile([&](CMissileGump* e) { e->Shift(dx, dy); });
}

void CloseAllEffects() {
    // Sequences go first: the destructor of an effect moves a live sequence on, which could start
    // new effects in the middle of the closing.
    AbortPlayingSequences();
    CGumpManager::CloseMissileGumps();
}

// Connects the effects to the world code. MobileDestroyed keeps the handler that was there and
// calls it last, so this should run once; a second run would wrap the handler again. The other
// hooks are simply replaced.
void InstallEffectHooks() {
    WorldHooks& hooks = GetWorldHooks();
    // A mobile going: what hangs on it goes with it; missiles aimed at it fly on to where it was.
    hooks.MobileDestroyed = [previous = hooks.MobileDestroyed](CMobile* m) {
        while (m->pEffects) {
            CGump* first = m->pEffects;
            delete first; // unlinks itself from the chain
            if (m->pEffects == first) {
                m->pEffects = nullptr; // never loop on a chain that did not shrink
            }
        }
        // After this walk no missile gump in the list points at the mobile, so the next Update
        // does not read it after it is gone.
        ForEachMissile([&](CMissileGump* e) {
            if (e->pTargetObj == m) {
                e->ForgetTarget();
            }
        });
        if (previous) {
            previous(m);
        }
    };
    hooks.DrawMobileEffects = [](const CMobile* m, const Rect& clip) {
        int wx = 0;
        int wy = 0;
        MobileFeet(m, wx, wy);
        for (CGump* g = m->pEffects; g; g = static_cast<CMissileGump*>(g)->pNextOnMobile) {
            // Drawing wants view coordinates, so the scroll is taken off the feet point.
            static_cast<CMissileGump*>(g)->DrawArtAt(wx - ScrollX(), wy - ScrollY(), clip);
        }
    };
    hooks.AddMobileEffectsRect = [](const CMobile* m, Rect& rect) {
        int wx = 0;
        int wy = 0;
        MobileFeet(m, wx, wy);
        for (CGump* g = m->pEffects; g; g = static_cast<CMissileGump*>(g)->pNextOnMobile) {
            Rect r;
            // Stays in world pixels, like the mobile's own rect that it widens. Effects without
            // art are passed over, so their empty rect does not enter the union.
            if (static_cast<CMissileGump*>(g)->FrameRect(wx, wy, r)) {
                RectUnion(&rect, &r);
            }
        }
    };
    hooks.AnimationSequenceDone = [](CSequence* sequence) {
        // The same test as in the effect destructor: the animation may finish after its sequence
        // has ended.
        if (IsLiveSequence(sequence)) {
            sequence->Next();
        }
    };
    hooks.RecordAnimation = [](CMobile* m, int action, int frameCount, int delay, int repeatCount,
                               bool reverse, bool repeat) {
        return RecordAnimationIfSequencing(m, action, frameCount, delay, repeatCount, reverse, repeat);
    };
    hooks.CloseMissileGumps = [] { CloseAllEffects(); };
}
