/*
 * Turns mobiles and corpses into screen rects, sprites, draw grid entries and hit tests. For a
 * mobile, MakeFigure gathers the position, animation choice and worn items, and FigureFrame turns
 * them and a body number into a frame through CalcAnimIndex; rect, drawing and hit test share
 * both, so they agree on what is where. The sitting functions are asked first and can take a
 * mobile over. Corpses go through CalcCorpseAnimIndex and the layer serials they keep.
 * ComputeScreenRect has to come before AddToDrawList, which hands its anchorY to the slices, and
 * before a corpse is drawn or hit-tested.
 */
#include "world/MobileDrawing.h"

#include <algorithm>

#include "app/Settings.h"
#include "render/CBigMobComponent.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/SpriteBlitters.h"
#include "render/TransparencyCircle.h"
#include "world/CPlayerMobile.h"
#include "world/DeathTable.h"
#include "world/SittingDrawing.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

// Holds the player's step state for drawing. MakeFigure and MovingCell read it for the player in
// place of the fields that other mobiles use.
PlayerWalkState playerWalk;

namespace {

constexpr uint16_t kGhostHue = 995;
constexpr uint16_t kMarkedHue = 8;
constexpr uint16_t kGmPageHue = 53;
constexpr uint16_t kGmPageMarkedHue = 368;
constexpr uint16_t kCoverAllGraphic = 8270; // a robe in layer 22 that hides layers 11 and 16 items
constexpr int kRobeLayer = 22;
constexpr int kCloakCoveringLayer = 24;
constexpr int kCorpseFrameSmall = 3;
constexpr int kCorpseFrame = 5;
constexpr int kFeetLine = 20;
constexpr int kCorpseLayers = 26;
constexpr int kAnimIdBodyHair = 538;
constexpr int kAnimIdBodyHairFemale = 986;
constexpr int kFemaleBody = 401;
constexpr int kLightHandLayer = 2;
constexpr int kWeaponLayer = 1;

constexpr uint16_t kNoShadowBodies[] = {21, 52, 95, 150, 151, 221};
constexpr uint16_t kTwoHandedStance[] = {611, 612, 613, 614, 615, 616, 617, 621, 624, 626,
                                         628, 634, 636, 639, 641, 646, 648, 649, 651};
constexpr uint16_t kFreeHandIds[] = {576, 577, 578, 579, 580, 581, 582, 992, 993};
constexpr int kRunningSmallBodies[] = {4, 5, 6, 9, 10, 12, 30, 39, 59, 60, 61};

// Later entries are painted over earlier ones. The three orders differ only in where layers 2 and
// 20 stand: layer 2 comes last in the side order, and layer 20 comes right after the mount's entry
// for facing 3, behind everything else that is worn.
constexpr uint8_t kOrderFacing0[kWornOrderLength] = {25, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7, 23,
                                                     17, 22, 12, 10, 11, 16, 18, 6, 1,  2,  21, 20};
constexpr uint8_t kOrderSide[kWornOrderLength] = {25, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7, 23,
                                                  17, 22, 12, 10, 11, 16, 18, 6, 1,  21, 20, 2};
constexpr uint8_t kOrderFacing3[kWornOrderLength] = {25, 20, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7,
                                                     23, 17, 22, 12, 10, 11, 16, 18, 6, 1,  2,  21};

template <typename T, size_t N> bool Contains(const T (&list)[N], int v) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

bool HasShadow(int body) {
    return !Contains(kNoShadowBodies, body);
}

// An empty layer gives id 0, so callers can pass a null item and leave the rejection to their
// range test on worn animation ids.
int AnimIdOf(const CObj* item) {
    return item ? TileData::Item(item->graphic).animId : 0;
}

bool PlayerIsGhost() {
    return pPlayerObject && pPlayerObject->IsGhost();
}

// The figure's state for one draw or rect: position, animation choice and its worn items.
struct Figure {
    const CMobile* mobile = nullptr;
    int anchorX = 0;
    int anchorY = 0;
    int baseRow = 0;
    AnimChoice choice;
    const CObj* worn[kLayerCount] = {};
    int layerGraphics[kLayerCount] = {};
    // The animation id of the light held in the hand, -1 for none: only the light's own frames
    // take the held-light actions, the body and the other items keep theirs.
    int heldLightAnimId = -1;
};

Figure MakeFigure(const CMobile* m) {
    Figure f;
    f.mobile = m;
    const bool player = m->IsPlayer();
    // The base row leaves out the walking offset. ComputeFigureRect stores it as anchorY, so the
    // row at which slices are cut stays put while the figure glides between tiles.
    f.baseRow = m->row * kTileHalfWidth - kPixelsPerZ * m->GetDrawZ() + kFeetLine;
    if (player) {
        f.anchorX = m->column * kTileHalfWidth + 1 + playerWalk.offsetX;
        f.anchorY = f.baseRow + playerWalk.offsetY;
    } else {
        // Other mobiles have their offset subtracted where the player's is added: a drawOffsetX of
        // 4 puts the figure 4 pixels to the left of its place in the column.
        f.anchorX = m->column * kTileHalfWidth + 1 - m->drawOffsetX;
        f.anchorY = f.baseRow - m->drawOffsetY;
    }
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const CObj* item = m->layers[layer];
        if (!item && !player && (static_cast<const CDynamicObj*>(m)->serial & kDyingSerialBit) &&
            layer < kCorpseLayers) {
            // A dying mobile wears what its corpse keeps.
            if (const CObj* corpse = FindCorpseOfDying(m->serial)) {
                if (corpse->IsCorpse()) {
                    item = FindObjectBySerial(static_cast<const CCorpse*>(corpse)->layerSerials[layer]);
                }
            }
        }
        f.worn[layer] = item;
        // The value for an empty layer must be -1, because IsEquipmentLayerHidden compares against
        // it.
        f.layerGraphics[layer] = item ? item->graphic : -1;
    }
    AnimChoice& c = f.choice;
    c.body = m->graphic;
    c.direction = m->direction;
    c.frameCounter = player ? playerWalk.frameCounter : m->walkFrame;
    c.running = player ? playerWalk.running : m->running != 0;
    c.idle = m->standing != 0;
    c.warMode = m->warMode != 0;
    c.ghost = m->IsGhost();
    // An item in the mount layer counts as riding only for human bodies. Other bodies keep their
    // own actions whatever that layer holds.
    c.mounted = m->graphic >= kHumanBodyFirst && f.worn[kMountLayer] != nullptr;
    const CObj* hand = f.worn[kLightHandLayer];
    const int weaponId = AnimIdOf(f.worn[kWeaponLayer]);
    const int handId = AnimIdOf(hand);
    if (hand && (TileData::Item(hand->graphic).flags & TileFlags::LightSource)) {
        f.heldLightAnimId = handId;
    }
    c.twoHanded = Contains(kTwoHandedStance, weaponId) || Contains(kTwoHandedStance, handId);
    c.freeHand = !hand || Contains(kFreeHandIds, handId);
    // CalcAnimIndex takes an animAction other than -1 as a running animation, so these fields are
    // filled in only while one runs.
    if (m->animRunning) {
        c.animAction = m->animAction;
        c.animFrame = m->animFrame;
    }
    return f;
}

// The frame of a body (or an item's animation id used as body) for the figure.
AnimFrameView FigureFrame(const Figure& f, int body, AnimRecord& record, int* frameCount = nullptr) {
    AnimChoice c = f.choice;
    c.body = body;
    // The flag is decided for each body asked for: with a light of animation id 500 in the hand,
    // only the call for 500 gets the held-light actions.
    c.heldLight = body == f.heldLightAnimId;
    uint32_t item = 0;
    int frame = 0;
    CalcAnimIndex(c, item, frame);
    record = AnimRecord(GetAnimRecord(item));
    if (frameCount) {
        *frameCount = record.FrameCount();
    }
    return record.Frame(frame);
}

// A ghost borrows the frames of the body two below its own, so a ghost with graphic 402 is drawn
// from body 400. Shadow and range tests still go by the unchanged graphic.
int BodyForFrame(const CMobile* m) {
    return m->IsGhost() ? m->graphic - 2 : m->graphic;
}

// The worn items drawn in the facing's order (from the second entry: the mount is drawn apart).
template <typename Fn> void ForEachWorn(const Figure& f, bool ownHidingRules, Fn&& fn) {
    const uint8_t* order = WornItemOrder(f.choice.direction);
    const CObj* robe = f.worn[kRobeLayer];
    for (int i = 1; i < kWornOrderLength; ++i) {
        const int layer = order[i];
        if (layer == kNeverDrawnLayer) {
            continue;
        }
        const CObj* item = f.worn[layer];
        if (!item) {
            continue;
        }
        // Layer hiding applies only to items the mobile itself wears. Those MakeFigure took from
        // the corpse of a dying mobile are not in its layers, so they skip this test.
        if (ownHidingRules && f.mobile->layers[layer] == item &&
            IsEquipmentLayerHidden(layer, f.layerGraphics)) {
            continue;
        }
        if (robe && robe->graphic == kCoverAllGraphic) {
            // This goes by the layer in the item's tile data, not by the slot it was found in, so
            // it also holds for items taken from a corpse.
            const int itemLayer = TileData::Item(item->graphic).quality;
            if (itemLayer == 11 || itemLayer == 16) {
                continue;
            }
        }
        int animId = AnimIdOf(item);
        if (animId < kFirstWornAnimId || animId > kLastWornAnimId) {
            continue;
        }
        // One animation id has a separate set of frames for body 401. The swap comes after the
        // range test, so it is the original id that must lie in the worn range.
        if (animId == kAnimIdBodyHair && f.choice.body == kFemaleBody) {
            animId = kAnimIdBodyHairFemale;
        }
        fn(layer, item, animId);
    }
}

void ComputeFigureRect(CMobile* m, bool player) {
    const Figure f = MakeFigure(m);
    m->anchorY = f.baseRow;
    // The rect starts as an empty one at the anchor, so each early return below leaves a valid
    // position without any area.
    m->rect = Rect{f.anchorX, f.anchorY, f.anchorX, f.anchorY};
    m->cellOffset = 0;
    if (m->graphic >= kMaxAnimBody) {
        return;
    }
    AnimRecord record;
    int frameCount = 0;
    const AnimFrameView frame = FigureFrame(f, BodyForFrame(m), record, &frameCount);
    // The count from the record really chosen replaces the one StartAnimation stored.
    m->animFrameCount = static_cast<int16_t>(frameCount);
    if (!frame) {
        return;
    }
    const bool mirrored = FacingMirrored(m->direction);
    Rect r = SpriteRect(mirrored, f.anchorX, f.anchorY, frame);
    // This is measured on the body's frame alone, before the shadow and the worn items widen the
    // rect. The quotient counts whole slices, and the offset stays 0 while the reach is within one
    // slice.
    if (r.right - f.anchorX + kTileHalfWidth > kSliceHeight) {
        m->cellOffset = (r.right - f.anchorX + kTileHalfWidth) / kSliceHeight;
    }
    const bool hiddenOrGhost = (m->statusFlags & kStatusHidden) || m->IsGhost();
    // The condition has to match the one for the body shadow in DrawFigure. If it were narrower, a
    // shadow would fall outside the rect and not be repainted with it.
    if (HasShadow(m->graphic) && !(player && hiddenOrGhost)) {
        // The shadow leans to the right by half the rows above the anchor: height 60 with AnchorY
        // 10 adds 35. With AnchorY -9 it adds 30 on the right and 9 / 2 + 1 = 5 on the left.
        r.right += (frame.Height() + (frame.AnchorY() >= 0 ? frame.AnchorY() : 0)) / 2;
        // The shadow of rows below the anchor shears to the left of the frame: the rect takes
        // it in, so that a redraw of the rect repaints it.
        if (frame.AnchorY() < 0) {
            r.left -= -frame.AnchorY() / 2 + 1;
        }
    }
    if (m->graphic >= kHumanBodyFirst) {
        for (int layer = 1; layer <= kMountLayer; ++layer) {
            const CObj* item = f.worn[layer];
            if (!item || layer == kNeverDrawnLayer) {
                continue;
            }
            // Hidden layers are left out for the player only. For other mobiles the rect may take
            // in an item that DrawFigure then skips, which makes it larger but never too small.
            if (player && IsEquipmentLayerHidden(layer, f.layerGraphics)) {
                continue;
            }
            const int animId = AnimIdOf(item);
            if (animId < kFirstWornAnimId || animId > kLastWornAnimId) {
                continue;
            }
            AnimRecord itemRecord;
            const AnimFrameView itemFrame = FigureFrame(f, animId, itemRecord);
            if (!itemFrame) {
                continue;
            }
            Rect ir = SpriteRect(mirrored, f.anchorX, f.anchorY, itemFrame);
            // DrawFigure gives the mount a shadow of its own, even when the body has none, so the
            // rect is widened on the right for it.
            if (layer == kMountLayer) {
                ir.right += itemFrame.Width() / 2;
            }
            RectUnion(&r, &ir);
        }
    }
    m->rect = r;
}

uint16_t SpecialHue(const CMobile* m, bool& special) {
    uint16_t hue = 0;
    special = MobileSpecialHue(m, hue);
    return hue;
}

void DrawFigure(CMobile* m, const Rect& clipIn, bool player) {
    if (m->graphic >= kMaxAnimBody) {
        return;
    }
    const Figure f = MakeFigure(m);
    const bool hidden = (m->statusFlags & kStatusHidden) != 0;
    const bool ghostView = PlayerIsGhost();
    bool special = false;
    // Each later choice replaces the one before: the mobile's own hue, then the hidden hue for the
    // player or the special hue for others, and last the ghost hue when the player is a ghost.
    uint16_t bodyHue = m->hue;
    if (player) {
        bodyHue = hidden ? kGhostHue : m->hue;
    } else {
        const uint16_t s = SpecialHue(m, special);
        if (special) {
            bodyHue = s;
        }
    }
    if (ghostView) {
        bodyHue = kGhostHue;
    }
    Rect clip = clipIn;
    // Bodies below the human range also have slices in the grid, made by AddToDrawList, so outside
    // slice drawing the figure is cut off at its base row. The scroll is subtracted because
    // baseRow is not yet relative to the view while the clip is.
    if (!DrawManager::sliceDrawing && m->graphic < kHumanBodyFirst) {
        clip.bottom = std::min(clip.bottom, f.baseRow - GraphicManager::projection.viewScrollY);
    }
    AnimRecord record;
    AnimFrameView frame = FigureFrame(f, BodyForFrame(m), record);
    if (!frame) {
        m->rect = Rect{f.anchorX, f.anchorY, f.anchorX, f.anchorY};
        return;
    }
    const bool mirrored = FacingMirrored(m->direction);
    const bool noBodyShadow = player && (hidden || m->IsGhost());
    if (HasShadow(m->graphic) && !noBodyShadow) {
        DrawSpriteShadow(mirrored, f.anchorX, f.anchorY, clip, frame);
    }
    // The mount and its shadow are painted before the body, so that the rider covers them.
    if (const CObj* mount = f.worn[kMountLayer]) {
        const int mountId = AnimIdOf(mount);
        AnimRecord mountRecord;
        const AnimFrameView mountFrame = FigureFrame(f, mountId, mountRecord);
        if (mountFrame) {
            DrawSpriteShadow(mirrored, f.anchorX, f.anchorY, clip, mountFrame);
            const uint16_t mountHue = ghostView || (player && hidden) ? kGhostHue : mount->hue;
            DrawSprite(mirrored, mountHue, f.anchorX, f.anchorY, clip, mountFrame);
        }
        frame = FigureFrame(f, BodyForFrame(m), record);
        if (!frame) {
            return;
        }
    }
    DrawSprite(mirrored, bodyHue, f.anchorX, f.anchorY, clip, frame);
    if (m->graphic < kHumanBodyFirst) {
        return;
    }
    ForEachWorn(f, true, [&](int, const CObj* item, int animId) {
        AnimRecord itemRecord;
        const AnimFrameView itemFrame = FigureFrame(f, animId, itemRecord);
        if (!itemFrame) {
            return;
        }
        // A special hue covers the worn items as well, so a highlighted mobile shows one colour
        // from head to foot. The partial flag may still be added to it, but not to the ghost hue.
        uint16_t flags = special ? bodyHue : item->hue;
        if (ghostView || (player && hidden)) {
            flags = kGhostHue;
        } else if (TileData::Item(item->graphic).flags & TileFlags::PartialHue) {
            flags |= kFlagPartialHue;
        }
        DrawSprite(mirrored, flags, f.anchorX, f.anchorY, clip, itemFrame);
    });
}

bool FigureHit(const CMobile* m, int px, int py) {
    if (m->graphic >= kMaxAnimBody) {
        return false;
    }
    const Figure f = MakeFigure(m);
    const bool mirrored = FacingMirrored(m->direction);
    AnimRecord record;
    const AnimFrameView frame = FigureFrame(f, BodyForFrame(m), record);
    if (SpriteHitTest(px, py, mirrored, f.anchorX, f.anchorY, frame)) {
        return true;
    }
    if (m->graphic < kHumanBodyFirst) {
        return false;
    }
    // The mount, first in the draw order, is drawn apart from the other worn items.
    if (const CObj* mount = f.worn[kMountLayer]) {
        AnimRecord mountRecord;
        const AnimFrameView mountFrame = FigureFrame(f, AnimIdOf(mount), mountRecord);
        if (SpriteHitTest(px, py, mirrored, f.anchorX, f.anchorY, mountFrame)) {
            return true;
        }
    }
    bool hit = false;
    ForEachWorn(f, true, [&](int, const CObj*, int animId) {
        // ForEachWorn cannot be stopped early. Without this test a later item that misses would
        // overwrite an earlier hit.
        if (hit) {
            return;
        }
        AnimRecord itemRecord;
        const AnimFrameView itemFrame = FigureFrame(f, animId, itemRecord);
        hit = SpriteHitTest(px, py, mirrored, f.anchorX, f.anchorY, itemFrame);
    });
    return hit;
}

// The cell of a mobile between two tiles: the step's far end that is drawn later.
void MovingCell(const CMobile* m, int& cx, int& cy) {
    cx = m->x;
    cy = m->y;
    const int facing = m->direction & 7;
    if (m->IsPlayer()) {
        if (!playerWalk.moving) {
            return;
        }
        // For the player, x and y are taken as the tile the step starts from, so the tile ahead is
        // used where it is drawn later. Facing 2 from (10, 10) gives (11, 10). A facing that leads
        // up the screen keeps the start tile.
        if (facing == 1 || facing == 2) {
            cx += 1;
        } else if (facing == 3) {
            cx += 1;
            cy += 1;
        } else if (facing == 4 || facing == 5) {
            cy += 1;
        }
        return;
    }
    if (m->framesToNextTile == 0) {
        return;
    }
    // For other mobiles x and y are taken as the tile the step ends on, so it is the tile behind
    // that may be drawn later. A mobile arriving at (10, 10) with facing 0 came from (10, 11) and
    // is listed there.
    if (facing == 0 || facing == 1) {
        cy += 1;
    } else if (facing == 5 || facing == 6) {
        cx += 1;
    } else if (facing == 7) {
        cx += 1;
        cy += 1;
    }
}

// A corpse's worn item of a layer, from the serials it keeps.
const CObj* CorpseLayerItem(const CCorpse* corpse, int layer) {
    const uint32_t serial = corpse->layerSerials[layer];
    if (!serial) {
        return nullptr;
    }
    // A kept serial counts only while its item is in the corpse's contents list. Once it is no
    // longer there, the layer is treated as empty.
    for (const CObj* o = corpse->pContents; o; o = o->worldNext) {
        if (o->IsDynamic() && static_cast<const CDynamicObj*>(o)->serial == serial) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

// Eight facings share five stored groups: 0 with 6, 1 with 5 and 2 with 4, while 3 and 7 have one
// each. FacingMirrored is true for 0, 1 and 2, the half of each pair that is drawn flipped. The
// mask drops higher bits, such as the 0x80 a corpse's direction can carry.
int FacingGroup(int direction) {
    static const int groups[8] = {3, 2, 1, 0, 1, 2, 3, 4};
    return groups[direction & 7];
}

bool FacingMirrored(int direction) {
    return (direction & 7) <= 2;
}

// Facings that share a frame group also share an order: 0 and 6, 1 and 5, 2 and 4. Changing one of
// a pair alone would layer the mirrored figure differently from its twin.
const uint8_t* WornItemOrder(int direction) {
    switch (direction & 7) {
    case 0:
    case 6:
    case 7:
        return kOrderFacing0;
    case 3:
        return kOrderFacing3;
    default:
        return kOrderSide;
    }
}

void CalcAnimIndex(const AnimChoice& c, uint32_t& itemNumber, int& frame) {
    const int body = c.body;
    // The records lie in three runs, each with five facing groups per action. 200 bodies of 110
    // records (22 actions) end at 22000, 200 bodies of 65 (13 actions) end at 35000, and from
    // there each body has 175 (35 actions). The order of the tests matters, as a human body would
    // also pass the second one.
    int base = 0;
    int stride = 110;
    int index = body;
    if (body >= kHumanBodyFirst) {
        base = 35000;
        stride = 175;
        index = body - 400;
    } else if (body >= 200) {
        base = 22000;
        stride = 65;
        index = body - 200;
    }
    int action = 0;
    if (c.animAction != -1) {
        // Death actions arrive with 128 added, and the remainder removes it. An action beyond the
        // limit falls back to frame 0 of action 0 rather than running into the records of the next
        // body.
        action = c.animAction % 128;
        frame = c.animFrame;
        if (action > kMaxAnimatedAction) {
            action = 0;
            frame = 0;
        }
    } else {
        // This is one more than the number of frames stepped through: 10 cycles over frames 0 to
        // 8, 5 over frames 0 to 3, and 1 means a still pose at frame 0.
        int m = 1;
        const bool moving = !c.idle;
        if (body < 150) {
            if (!moving) {
                const bool fidgets = body == 13 || body == 15 || body == 16;
                action = fidgets ? 8 : 1;
                m = fidgets ? 6 : 1;
            } else {
                action = c.running && Contains(kRunningSmallBodies, body) ? 19 : 0;
                m = 10;
            }
        } else if (body < 400) {
            const int walkCycle = body < 200 ? 10 : 5;
            if (!moving) {
                action = 2;
                m = 1;
            } else {
                action = c.running ? 1 : 0;
                m = walkCycle;
            }
        } else if (!moving) {
            // This body is tested before the mounted, war and light cases, so it keeps its
            // nine-frame cycle in all of them while the mobile stands.
            if (body == 574) {
                action = 0;
                m = 10;
            } else if (c.mounted && c.heldLight) {
                action = 28;
                m = 7;
            } else if (c.mounted) {
                action = 25;
            } else if (c.warMode && !c.ghost && c.heldLight) {
                action = 2;
                m = 10;
            } else if (c.warMode && !c.ghost) {
                action = c.twoHanded ? 8 : 7;
            } else if (c.heldLight) {
                action = 0;
                m = 10;
            } else {
                action = 4;
            }
        } else if (c.mounted) {
            action = c.running ? 24 : 23;
            m = 5;
        } else if (c.running) {
            // Running is tested before war mode, so the war walk is used only at walking pace.
            action = c.freeHand ? 2 : 3;
            m = 10;
        } else if (c.warMode && !c.ghost) {
            action = 15;
            m = 10;
        } else {
            action = c.freeHand ? 0 : 1;
            m = 10;
        }
        // The case of 1 is split off because m - 1 would make the divisor zero. A counter of 12
        // with m = 10 gives 12 % 9 = 3.
        frame = m == 1 ? 0 : c.frameCounter % (m - 1);
        if (frame < 0) {
            frame = 0;
        }
    }
    // Body 401 walking on foot in peace with a free hand and facing 4 has action 0 and group 1, so
    // the record is 35000 + 175 + 1 = 35176.
    itemNumber = static_cast<uint32_t>(base + stride * index + FacingGroup(c.direction) + 5 * action);
}

// A corpse shows one fixed frame, with no counter involved. Bit 0x80 of the direction picks the
// second of two lying poses, except for bodies 150 to 199, which have a single one. Body 400 with
// direction 0x84 has r = 1 and group 1, giving 35000 + 5 * 22 + 1 = 35111.
void CalcCorpseAnimIndex(int body, int direction, uint32_t& itemNumber, int& frame) {
    const int g = FacingGroup(direction);
    const int r = (direction & 0x80) ? 1 : 0;
    if (body < 150) {
        itemNumber = static_cast<uint32_t>(110 * body + 5 * (2 + r) + g);
        frame = kCorpseFrameSmall;
    } else if (body < 200) {
        itemNumber = static_cast<uint32_t>(110 * body + 40 + g);
        frame = kCorpseFrame;
    } else if (body < 400) {
        itemNumber = static_cast<uint32_t>(22000 + 65 * (body - 200) + 5 * (8 + 4 * r) + g);
        frame = kCorpseFrame;
    } else {
        itemNumber = static_cast<uint32_t>(35000 + 175 * (body - 400) + 5 * (21 + r) + g);
        frame = kCorpseFrame;
    }
}

// The array must hold -1 for each empty layer. Layers 3 and 4 vanish under any item in layer 24,
// and 13 and 19 under any in layer 22, but layer 11 only under the one graphic that covers it.
bool IsEquipmentLayerHidden(int layer, const int layerGraphics[]) {
    switch (layer) {
    case 3:
    case 4:
        return layerGraphics[kCloakCoveringLayer] != -1;
    case 11:
        return layerGraphics[kRobeLayer] == kCoverAllGraphic;
    case 13:
    case 19:
        return layerGraphics[kRobeLayer] != -1;
    default:
        return false;
    }
}

int GetNotorietyHue(const CMobile* mobile) {
    // The field is read directly and not through GetNotoriety, so drawing does not touch the
    // attack warning wording. A null mobile gets the hue of class 0.
    const int n = mobile ? mobile->notoriety % 100 : 0;
    return HueManager::GetNotorietyTableHue(n);
}

uint32_t gmPagePlayerSerial = kNoGmPagePlayer;

// The tests run from weakest to strongest and each overwrites the hue: notoriety, hidden, marked,
// then the page player. When none applies the result is false and hue is left untouched.
bool MobileSpecialHue(const CMobile* m, uint16_t& hue) {
    const WorldHooks& hooks = GetWorldHooks();
    bool special = false;
    const bool underMouse = DrawManager::onMobile == m;
    const bool targeting = hooks.TargetingActive && hooks.TargetingActive();
    const bool war = pPlayerObject && pPlayerObject->warMode;
    const bool attacked =
        m->serial != 0 && hooks.ConfirmedAttackTarget && hooks.ConfirmedAttackTarget() == m->serial;
    // The mouse matters only while targeting or in war mode. The confirmed attack target is
    // coloured wherever the mouse is.
    const bool notoriety = ((targeting || war) && underMouse) || attacked;
    if (notoriety) {
        hue = static_cast<uint16_t>(GetNotorietyHue(m));
        special = true;
    }
    if (m->statusFlags & kStatusHidden) {
        hue = kGhostHue;
        special = true;
    }
    const bool marked = hooks.IsHighlightedSerial && hooks.IsHighlightedSerial(m->serial);
    if (marked) {
        hue = kMarkedHue;
        special = true;
    }
    if (gmPagePlayerSerial != kNoGmPagePlayer && m->serial == gmPagePlayerSerial) {
        hue = marked ? kGmPageMarkedHue : kGmPageHue;
        special = true;
    }
    return special;
}

// ---- CMobile ----

int CMobile::ComputeDrawKey() const {
    return z + (GetHeight() > 0 ? 1 : 0);
}

void CMobile::ComputeScreenRect() {
    // A sitting mobile takes no effects rect, and Draw likewise returns before the effects, so the
    // two stay in step.
    if (ComputeSittingRect(this)) {
        return;
    }
    ComputeFigureRect(this, IsPlayer());
    if (pEffects && GetWorldHooks().AddMobileEffectsRect) {
        GetWorldHooks().AddMobileEffectsRect(this, rect);
    }
}

void CMobile::AddToDrawList() {
    // The old cell entry and slices are dropped first, so a mobile that has moved is not listed in
    // two cells.
    if (inDrawList) {
        RemoveFromDrawList();
    }
    int cx = 0;
    int cy = 0;
    MovingCell(this, cx, cy);
    DrawManager::InsertInCell(this, cx, cy);
    if (graphic < kHumanBodyFirst) {
        MakeBigMobSlices(this, &bigMobComponents, cx, cy, anchorY);
    }
    // Footsteps are tied to the insertion: a mobile put back into the grid on a stepping frame
    // sounds here.
    PlayStepSound();
}

void CMobile::RemoveFromDrawList() {
    if (!inDrawList) {
        return;
    }
    // The slices are grid entries of their own and have to go together with the mobile, or parts
    // of it would stay behind in the grid.
    ReleaseBigMobSlices(&bigMobComponents);
    UnlinkFromCell("CMobile::RemoveFromDrawList()");
}

void CMobile::Draw(const Rect& clip) {
    if (DrawSittingMobile(this, clip)) {
        return;
    }
    DrawFigure(this, clip, IsPlayer());
    if (pEffects && GetWorldHooks().DrawMobileEffects) {
        GetWorldHooks().DrawMobileEffects(this, clip);
    }
}

void CMobile::InvalidateLights() {
    if (!inDrawList) {
        return;
    }
    const auto& invalidate = GetWorldHooks().InvalidateLightArea;
    for (int layer = 0; layer <= kMountLayer; ++layer) {
        if (layers[layer] && layers[layer]->inLightList && invalidate) {
            invalidate(layers[layer]);
        }
    }
    if (IsPlayer() && settings.UseCircleTrans) {
        DirtyRect(GetCircleTrans().box); // the see-through circle follows the player
    }
}

bool CMobile::HitTest(int px, int py) const {
    bool sittingHit = false;
    if (DrawSitting(this, px, py, sittingHit)) {
        return sittingHit;
    }
    return FigureHit(this, px, py);
}

// ---- CCorpse ----

void CCorpse::ComputeScreenRect() {
    const int X = column * kTileHalfWidth + 1;
    anchorY = row * kTileHalfWidth - kPixelsPerZ * z + kFeetLine;
    const int Y = anchorY;
    rect = Rect{X, Y, X, Y};
    cellOffset = 0;
    // For a corpse the amount field holds the body it is drawn with, not a count.
    const int body = amount;
    if (body >= kMaxAnimBody) {
        return;
    }
    uint32_t item = 0;
    int frameNumber = 0;
    CalcCorpseAnimIndex(body, direction, item, frameNumber);
    const AnimRecord record(GetAnimRecord(item));
    const AnimFrameView frame = record.Frame(frameNumber);
    if (!frame) {
        return;
    }
    const bool mirrored = FacingMirrored(direction);
    Rect r = SpriteRect(mirrored, X, Y, frame);
    if (r.right - X + kTileHalfWidth > kSliceHeight) {
        cellOffset = (r.right - X + kTileHalfWidth) / kSliceHeight;
    }
    if (body >= kHumanBodyFirst) {
        // The mount layer is left out of the rect, just as Draw skips it: a corpse is never shown
        // with a mount.
        for (int layer = 0; layer < kMountLayer; ++layer) {
            if (layer == kNeverDrawnLayer) {
                continue;
            }
            const int animId = AnimIdOf(CorpseLayerItem(this, layer));
            if (animId < kFirstWornAnimId || animId > kLastWornAnimId) {
                continue;
            }
            uint32_t itemNumber = 0;
            int f = 0;
            CalcCorpseAnimIndex(animId, direction, itemNumber, f);
            const AnimRecord itemRecord(GetAnimRecord(itemNumber));
            const AnimFrameView itemFrame = itemRecord.Frame(f);
            if (itemFrame) {
                const Rect ir = SpriteRect(mirrored, X, Y, itemFrame);
                RectUnion(&r, &ir);
            }
        }
    }
    rect = r;
}

void CCorpse::AddToDrawList() {
    if (inDrawList) {
        RemoveFromDrawList();
    }
    int cx = x;
    int cy = y;
    DrawManager::InsertInCell(this, cx, cy);
    // Unlike a mobile, a corpse of any body gets slices, which is why Draw cuts every corpse at
    // anchorY outside slice drawing.
    MakeBigMobSlices(this, &bigMobComponents, cx, cy, anchorY);
}

void CCorpse::RemoveFromDrawList() {
    // The slices are released before the list test, so they go even when the corpse itself is not
    // in the draw list.
    ReleaseBigMobSlices(&bigMobComponents);
    if (!inDrawList) {
        return;
    }
    UnlinkFromCell("CCorpse::RemoveFromDrawList");
}

void CCorpse::Draw(const Rect& clipIn) {
    const int body = amount;
    // PlayDeath files a record under the corpse's serial. While that death is pending the corpse
    // is held back, so it does not show beside the mobile that is still falling.
    if (body >= kMaxAnimBody || IsDeathPending(serial, 0)) {
        return;
    }
    const bool ghostView = PlayerIsGhost();
    const uint16_t bodyHue = ghostView || (statusFlags & kStatusHidden) ? kGhostHue : hue;
    Rect clip = clipIn;
    if (!DrawManager::sliceDrawing) {
        clip.bottom = std::min(clip.bottom, anchorY - GraphicManager::projection.viewScrollY);
    }
    const int X = column * kTileHalfWidth + 1;
    const int Y = anchorY;
    const bool mirrored = FacingMirrored(direction);
    uint32_t item = 0;
    int frameNumber = 0;
    CalcCorpseAnimIndex(body, direction, item, frameNumber);
    const AnimRecord record(GetAnimRecord(item));
    DrawSprite(mirrored, bodyHue, X, Y, clip, record.Frame(frameNumber));
    if (body < kHumanBodyFirst) {
        return;
    }
    const uint8_t* order = WornItemOrder(direction);
    for (int i = 0; i < kWornOrderLength; ++i) {
        const int layer = order[i];
        if (layer == kNeverDrawnLayer || layer == kMountLayer) {
            continue;
        }
        const CObj* worn = CorpseLayerItem(this, layer);
        const int animId = AnimIdOf(worn);
        // An empty layer has id 0 and must be rejected here, because worn is dereferenced below
        // without another null test. The lower limit therefore has to stay above 0.
        if (animId < kFirstWornAnimId || animId > kLastWornAnimId) {
            continue;
        }
        uint32_t itemNumber = 0;
        int f = 0;
        CalcCorpseAnimIndex(animId, direction, itemNumber, f);
        const AnimRecord itemRecord(GetAnimRecord(itemNumber));
        uint16_t flags = worn->hue;
        if (ghostView) {
            flags = kGhostHue;
        } else if (TileData::Item(worn->graphic).flags & TileFlags::PartialHue) {
            flags |= kFlagPartialHue;
        }
        DrawSprite(mirrored, flags, X, Y, clip, itemRecord.Frame(f));
    }
}

// The body's frame alone is tested, with the same record and anchor as in Draw. The anchorY comes
// from ComputeScreenRect, so that must have run since the corpse last moved.
bool CCorpse::HitTest(int px, int py) const {
    if (amount >= kMaxAnimBody) {
        return false;
    }
    uint32_t item = 0;
    int frameNumber = 0;
    CalcCorpseAnimIndex(amount, direction, item, frameNumber);
    const AnimRecord record(GetAnimRecord(item));
    return SpriteHitTest(px, py, FacingMirrored(direction), column * kTileHalfWidth + 1, anchorY,
                         record.Frame(frameNumber));
}
