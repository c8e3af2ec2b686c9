/*
 * Measures, draws and hit-tests a mobile that is seated on furniture. The three public functions
 * begin with IsSitting, which stores the furniture row in the shared sit state; the facing snap,
 * the furniture lookup and the pose copy depend on that row, so the test must come first. Drawing
 * and hit testing then render the body and worn items into the one shared pose buffer through
 * RenderPose, and copy it to the screen or sample a pixel from it. The rect computation leaves the
 * buffer alone and joins the frame rects instead.
 */
#include "world/SittingDrawing.h"

#include <algorithm>

#include "render/CDrawItem.h"
#include "render/GraphicManager.h"
#include "render/Rect.h"
#include "render/SpriteBlitters.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MobileDrawing.h"
#include "world/Sitting.h"
#include "world/TileData.h"

namespace {

constexpr uint16_t kGhostHue = 995;
constexpr int kFeetLine = 20;
constexpr int kRobeLayer = 22;
constexpr uint16_t kCoverAllGraphic = 8270;
constexpr int kCoveredTileLayer1 = 11;
constexpr int kCoveredTileLayer2 = 16;
constexpr int kHairLayer = 13;
constexpr int kBeardLayer = 19;
constexpr int kStandingOrderHair = 538;
constexpr int kStandingOrderBeard = 528;
constexpr int kFemaleBody = 401;
constexpr int kFemaleHair = 986;
constexpr int kRectGrowSide = 16;
constexpr int kRectGrowTop = 16;
constexpr int kRectGrowBottom = 32;
constexpr int kStatusHiddenFlag = 0x80;

// Where the figure stands: X and the feet row in world pixels, the walk offset y apart.
struct SitAnchor {
    int x = 0;
    int baseRow = 0;
    int walkY = 0;
};

// Callers take the feet row as baseRow - walkY, which is why the player's offset is negated here.
// With baseRow 500 and playerWalk.offsetY 6, walkY is -6 and the feet row 506; for another mobile
// a drawOffsetY of 6 gives 494.
SitAnchor AnchorOf(const CMobile* m) {
    SitAnchor a;
    a.baseRow = m->row * kTileHalfWidth - kPixelsPerZ * m->GetDrawZ() + kFeetLine;
    if (m->IsPlayer()) {
        a.x = m->column * kTileHalfWidth + 1 + playerWalk.offsetX;
        a.walkY = -playerWalk.offsetY;
    } else {
        a.x = m->column * kTileHalfWidth + 1 - m->drawOffsetX;
        a.walkY = m->drawOffsetY;
    }
    return a;
}

bool IsHiddenByStatus(const CMobile* m) {
    return (m->statusFlags & kStatusHiddenFlag) != 0;
}

// The caller owns the record, so it is still alive while the returned frame is read. Without a
// record the result is a default view, which callers test before use.
AnimFrameView SitFrame(int body, int facing, AnimRecord& record) {
    record = AnimRecord(GetAnimRecord(SittingAnimNumber(body, facing, FacingGroup(facing))));
    return record ? record.Frame(0) : AnimFrameView{};
}

int AnimIdOf(const CObj* item) {
    return TileData::Item(item->graphic).animId;
}

// The worn items in the sitting draw order: fn(item, animation id).
template <typename Fn> void ForEachSittingWorn(const CMobile* m, int snapped, Fn&& fn) {
    const bool player = m->IsPlayer();
    int layerGraphics[kLayerCount];
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // An empty layer is marked -1 for the hidden-layer test in the loop below.
        layerGraphics[layer] = m->layers[layer] ? m->layers[layer]->graphic : -1;
    }
    const CObj* hair = m->layers[kHairLayer];
    const CObj* beard = m->layers[kBeardLayer];
    const bool standingOrder = player || (hair && AnimIdOf(hair) == kStandingOrderHair) ||
                               (beard && AnimIdOf(beard) == kStandingOrderBeard);
    // Only the draw order differs here: other mobiles choose it by their real direction, while the
    // callers still fetch frames for the snapped facing.
    const int facing = player ? snapped : m->direction & 7;
    const uint8_t* order = standingOrder ? WornItemOrder(facing) : SittingWornOrder(facing);
    const bool robe = m->layers[kRobeLayer] && m->layers[kRobeLayer]->graphic == kCoverAllGraphic;
    // Entry 0 is the mount layer and is skipped. The bound serves both order tables, so it must
    // not exceed the 25 entries of the sitting one.
    for (int i = 1; i < kWornOrderLength; ++i) {
        const int layer = order[i];
        const CObj* item = m->layers[layer];
        if (!item || layer == kNeverDrawnLayer || IsEquipmentLayerHidden(layer, layerGraphics)) {
            continue;
        }
        const int tileLayer = TileData::Item(item->graphic).quality;
        // The comparison uses the layer from the item's tile data, not the layer it is worn on.
        if (robe && (tileLayer == kCoveredTileLayer1 || tileLayer == kCoveredTileLayer2)) {
            continue;
        }
        int animId = AnimIdOf(item);
        if (animId < kFirstWornAnimId || animId > kLastWornAnimId) {
            continue;
        }
        // The swap comes after the range check, so the replacement id is not itself checked.
        if (animId == kStandingOrderHair && m->graphic == kFemaleBody) {
            animId = kFemaleHair;
        }
        fn(item, animId);
    }
}

// Renders the body and the worn items into the pose buffer; false when the body has no frame.
bool RenderPose(const CMobile* m, const SitAnchor& a, int snapped) {
    const bool player = m->IsPlayer();
    const bool playerGhost = pPlayerObject && pPlayerObject->IsGhost();
    // The ghost hue applies when exactly one of the two is a ghost; two ghosts, or two living
    // figures, keep their own hues.
    const bool oneGhost = !player && playerGhost != m->IsGhost();
    uint16_t specialHue = 0;
    const bool special = !player && MobileSpecialHue(m, specialHue);
    int bodyHue = special ? specialHue : m->hue;
    if (oneGhost || (player && IsHiddenByStatus(m))) {
        bodyHue = kGhostHue;
    }
    AnimRecord record;
    const AnimFrameView frame = SitFrame(m->graphic, snapped, record);
    // Leaving before BeginPose means the buffer still holds the previous pose, so callers must not
    // copy or sample it after false.
    if (!frame) {
        return false;
    }
    const GraphicManager::Projection& p = GraphicManager::projection;
    // BeginPose clears the buffer, so it has to precede every run. The scroll is subtracted
    // because the pose is placed in screen pixels.
    BeginPose(a.x - p.viewScrollX, a.baseRow - a.walkY - p.viewScrollY, FacingMirrored(snapped), snapped);
    RenderPoseRuns(bodyHue, frame.Palette(), [&](auto&& fn) { frame.ForEachRunUntil(fn); });
    // Items are painted over the body and over each other, so the order of the walk decides what
    // stays visible. An item without a frame is left out and the rest still draw.
    ForEachSittingWorn(m, snapped, [&](const CObj* item, int animId) {
        AnimRecord itemRecord;
        const AnimFrameView itemFrame = SitFrame(animId, snapped, itemRecord);
        if (!itemFrame) {
            return;
        }
        int hue = special ? specialHue : item->hue;
        // The ghost hue wins over the special hue and gets no partial-hue flag, so it colours the
        // whole item.
        if (oneGhost || (player && IsHiddenByStatus(m))) {
            hue = kGhostHue;
        } else if (TileData::Item(item->graphic).flags & TileFlags::PartialHue) {
            hue |= kFlagPartialHue;
        }
        RenderPoseRuns(hue, itemFrame.Palette(), [&](auto&& fn) { itemFrame.ForEachRunUntil(fn); });
    });
    return true;
}

// The furniture the figure sits on: the first object of the cell at its place of the stored row.
CObj* FurnitureOf(const CMobile* m) {
    const SitRow* row = GetSitState().row;
    for (CDrawItem* item = DrawGrid::Cell(m->x, m->y); item && row; item = item->cellNext) {
        // The tolerance of 1 Z matches the one IsSitting documents; the graphic check keeps other
        // objects on the same tile from being taken for the seat.
        if (item->IsObject() && !item->IsMobile() && item->x == m->x && item->y == m->y &&
            std::abs(item->z - m->z) <= 1 && static_cast<CObj*>(item)->graphic == row->graphic) {
            return static_cast<CObj*>(item);
        }
    }
    return nullptr;
}

} // namespace

bool ComputeSittingRect(CMobile* m) {
    if (!IsSitting(m)) {
        return false;
    }
    const int snapped = SnapSitFacing(m->direction);
    const SitAnchor a = AnchorOf(m);
    const int y = a.baseRow - a.walkY;
    // The result is still true, because it reports that the mobile sits, not that something is
    // visible.
    if (!m->IsPlayer() && IsHiddenByStatus(m)) {
        m->rect = Rect{a.x, y, a.x, y};
        return true;
    }
    const bool mirrored = FacingMirrored(snapped);
    AnimRecord record;
    const AnimFrameView frame = SitFrame(m->graphic, snapped, record);
    Rect r = frame ? SpriteRect(mirrored, a.x, y, frame) : Rect{a.x, y, a.x, y};
    ForEachSittingWorn(m, snapped, [&](const CObj*, int animId) {
        AnimRecord itemRecord;
        const AnimFrameView itemFrame = SitFrame(animId, snapped, itemRecord);
        if (itemFrame) {
            const Rect itemRect = SpriteRect(mirrored, a.x, y, itemFrame);
            RectUnion(&r, &itemRect);
        }
    });
    // The union is measured on the standing frames, before the remap and the row's y offset, so
    // the margin gives room for both. A union of (100, 50, 140, 120) becomes (84, 34, 156, 152).
    m->rect = Rect{r.left - kRectGrowSide, r.top - kRectGrowTop, r.right + kRectGrowSide,
                   r.bottom + kRectGrowBottom};
    return true;
}

bool DrawSittingMobile(CMobile* m, const Rect& clip) {
    if (!IsSitting(m)) {
        return false;
    }
    const int snapped = SnapSitFacing(m->direction);
    if (!m->IsPlayer() && IsHiddenByStatus(m)) {
        return true;
    }
    const SitAnchor a = AnchorOf(m);
    // Without a body frame the rect shrinks to an empty one at the feet, and the mobile still
    // counts as handled.
    if (!RenderPose(m, a, snapped)) {
        const int y = a.baseRow - a.walkY;
        m->rect = Rect{a.x, y, a.x, y};
        return true;
    }
    CObj* furniture = FurnitureOf(m);
    const GraphicManager::Projection& p = GraphicManager::projection;
    Rect furnitureRect;
    if (furniture) {
        // The furniture's rect is in world pixels while BlitPose works on the screen: with
        // viewScrollX 1000, a left edge of 1040 becomes 40.
        furnitureRect = Rect{furniture->rect.left - p.viewScrollX, furniture->rect.top - p.viewScrollY,
                             furniture->rect.right - p.viewScrollX, furniture->rect.bottom - p.viewScrollY};
    }
    // The callback runs after the figure is copied and draws the furniture inside the cut clip, so
    // that part ends up in front. With no furniture found it draws nothing.
    BlitPose(clip, furnitureRect, [&](const Rect& cut) {
        if (furniture) {
            furniture->Draw(cut);
        }
    });
    return true;
}

// The return value says whether the mobile sits and hit says whether the point is on it, so a miss
// on a sitting figure gives true with hit false.
bool DrawSitting(const CMobile* m, int px, int py, bool& hit) {
    hit = false;
    if (!IsSitting(m)) {
        return false;
    }
    if (!m->IsPlayer() && IsHiddenByStatus(m)) {
        return true;
    }
    const int snapped = SnapSitFacing(m->direction);
    // The pose is rendered again because the buffer is shared and may hold another figure.
    if (RenderPose(m, AnchorOf(m), snapped)) {
        const GraphicManager::Projection& p = GraphicManager::projection;
        hit = HitTestPose(px - p.viewScrollX, py - p.viewScrollY) != 0;
    }
    return true;
}
