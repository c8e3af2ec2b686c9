// Drawing statics and items: their screen rects from their art, the span operator chosen by
// tile flags and hue, piles drawn twice, and the pixel-exact pick test.
#include "app/Settings.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/SpanOperators.h"
#include "render/SpriteBlitters.h"
#include "render/StaticArt.h"
#include "render/TransparencyCircle.h"
#include "world/CPlayerMobile.h"
#include "world/CircleTransObjects.h"
#include "world/TileData.h"

namespace {

constexpr uint16_t kHiddenGraphic = 1;
constexpr uint16_t kFirstUndrawnGraphic = 8600;
constexpr uint16_t kLastUndrawnGraphic = 8610;
constexpr uint16_t kMaxDrawnHue = 60000;
constexpr uint16_t kGhostHue = 995;
constexpr int kHighlightRecord = 53;
constexpr uint32_t kCensoredFleshArt = 24871;
constexpr int kPileOffset = 5;
constexpr int kArtBottom = 43;
constexpr uint32_t kModeMask = 0x60008;
constexpr uint32_t kModeHued = 2;

bool NeverDrawn(uint16_t graphic) {
    return graphic == kHiddenGraphic || (graphic >= kFirstUndrawnGraphic && graphic <= kLastUndrawnGraphic);
}

// Rect, drawing and picking get their art through here, so a censored body is measured, painted
// and clicked with the same replacement picture.
ArtRecord ObjectArt(const CObj* o) {
    if (settings.CensorFlesh && o->IsFlesh()) {
        return ArtRecord(GetArtItem(kCensoredFleshArt));
    }
    return ArtRecord(o->GetArt());
}

SpanOperator OperatorForMode(uint32_t mode) {
    switch (mode) {
    case 0x2:
        return SpanHue;
    case 0x8:
        return SpanBlend;
    case 0xA:
        return SpanHueBlend;
    case 0x20002:
        return SpanHue;
    case 0x20008:
        return SpanBlendDst;
    case 0x40002:
        return SpanHuePartial;
    case 0x40008:
        return SpanBlend;
    case 0x4000A:
        return SpanHuePartialBlend;
    case 0x60002:
        return SpanHuePartial;
    case 0x60008:
        return SpanBlendDst;
    default:
        return SpanCopy;
    }
}

// Edges may coincide: a rect that exactly fills the clip still counts as inside and takes the
// unclipped blit.
bool Inside(const Rect& r, const Rect& clip) {
    return r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom;
}

} // namespace

// Orders objects that share a z: flat background gets z - 1, a plain flat item z, a plain item
// with height z + 1. At z 10 that gives 9, 10 and 11; a background item with height returns to 10.
int CObj::ComputeDrawKey() const {
    int key = z;
    if (TileData::Item(graphic + graphicInc).flags & TileFlags::Background) {
        key -= 1;
    }
    if (GetHeight() > 0) {
        key += 1;
    }
    return key;
}

void CObj::AddToDrawList() {
    // An object the server no longer shows (a party member out of view) is only taken out.
    if (!present) {
        RemoveFromDrawList();
        return;
    }
    CDrawItem::AddToDrawList();
}

void CObj::ComputeScreenRect() {
    const ArtRecord art = ObjectArt(this);
    if (art) {
        // A pile is drawn a second time 5 pixels right and down, so its rect grows by the same
        // amount both ways.
        const int extra = IsPile() ? kPileOffset : 0;
        const int w = art.Width() + extra;
        const int h = art.Height() + extra;
        // The art stands on its bottom edge, which depends on the tile and z alone; taller art
        // therefore grows upwards, and half the width goes to each side of the column.
        rect.bottom = row * kTileHalfWidth - kPixelsPerZ * z + kArtBottom;
        rect.top = rect.bottom - h;
        rect.left = column * kTileHalfWidth - (w >> 1);
        rect.right = rect.left + w;
    } else {
        // Without art the rect is one land tile, matching the substitute tile that Draw paints and
        // HitTest tests.
        rect.top = row * kTileHalfWidth - kPixelsPerZ * z;
        rect.bottom = rect.top + kLandTileSize;
        rect.left = column * kTileHalfWidth;
        rect.right = rect.left + kLandTileSize;
    }
}

void CObj::Draw(const Rect& clip) {
    const uint32_t flags = TileData::Item(graphic + graphicInc).flags;
    if (NeverDrawn(graphic) || (flags & TileFlags::NoDraw) || hue > kMaxDrawnHue) {
        return;
    }
    const bool ghost =
        (IsDynamic() && (static_cast<const CDynamicObj*>(this)->statusFlags & kStatusHidden)) ||
        (pPlayerObject && pPlayerObject->IsGhost());
    const ArtRecord art = ObjectArt(this);
    // rect holds scroll-free pixels, so the view scroll is taken off here; HitTest compares with
    // rect directly.
    const int sx = rect.left - GraphicManager::projection.viewScrollX;
    const int sy = rect.top - GraphicManager::projection.viewScrollY;
    if (!art) {
        // An item a patch took out is not shown; one whose art is missing shows land tile 0.
        if (art.Hidden()) {
            return;
        }
        if (ghost) {
            DrawLandTileGrey(0, sx, sy, clip);
        } else {
            DrawLandTile(0, sx, sy, clip);
        }
        return;
    }
    const int drawHue = ghost ? kGhostHue : hue;
    const bool highlighted = DrawManager::highlightedItem == this;
    // Hue n uses record n - 1. An unhued object passes -1, which does no harm because the hued bit
    // stays off below and no hue operator is chosen. The highlight record replaces the object's
    // own hue.
    SetSpanHue(highlighted ? kHighlightRecord : drawHue - 1);
    // The mode is the masked tile flags plus 2 when a hue applies: 0x40008 with hue 33 becomes
    // 0x4000A, which selects SpanHuePartialBlend. A ghost drops the tile flags and ends up as
    // plain SpanHue.
    uint32_t mode = ghost ? 0 : (flags & kModeMask);
    if (drawHue != 0 || highlighted) {
        mode += kModeHued;
    }
    SpanOperator op = OperatorForMode(mode);
    // Tested on drawHue, so hued blood and ghosts keep the operator chosen above.
    if (drawHue == 0 && settings.CensorBlood && IsBlood()) {
        op = SpanCensorBlood;
    }
    const Rect onView = ScreenRectOnView();
    if (settings.UseCircleTrans && op != SpanBlendDst && IsUnderCircleTrans(this)) {
        DrawArtThroughCircle(op, art, clip, sx, sy); // see-through about the player
        return;
    }
    if (IsPile()) {
        BlitArtClipped(op, art, clip, sx, sy);
        BlitArtClipped(op, art, clip, sx + kPileOffset, sy + kPileOffset);
    } else if (!Inside(onView, clip)) {
        // Clipping is needed just for art that crosses the clip edge; art wholly inside it takes
        // the plain blit.
        BlitArtClipped(op, art, clip, sx, sy);
    } else {
        BlitArt(op, art, sx, sy);
    }
}

void CPreviewObj::Draw(const Rect& clip) {
    // CObj::Draw reads its flags from the tile table, so translucency is lent to the shared record
    // for this one call. The saved flags must go back afterwards, or other items of the same
    // graphic would turn translucent too.
    ItemTileData& record = TileData::MutableItem(graphic + graphicInc);
    const uint32_t saved = record.flags;
    record.flags |= TileFlags::Translucent;
    CObj::Draw(clip);
    record.flags = saved;
}

void CObj::DrawHidden(const Rect& clip) {
    // Objects standing in front of the player show faintly instead of vanishing.
    if (!(TileData::Item(graphic).flags & TileFlags::Foliage)) {
        return;
    }
    ItemTileData& record = TileData::MutableItem(graphic + graphicInc);
    const uint32_t saved = record.flags;
    record.flags |= TileFlags::Translucent;
    Draw(clip);
    record.flags = saved;
}

bool CObj::HitTest(int px, int py) const {
    if (NeverDrawn(graphic)) {
        return false;
    }
    if (settings.UseCircleTrans && IsUnderCircleTrans(this)) {
        return false; // seen through, so picked through
    }
    const int dx = px - rect.left;
    const int dy = py - rect.top;
    const ArtRecord art = ObjectArt(this);
    if (!art) {
        // Mirrors Draw: art marked hidden shows nothing and cannot be hit, while missing art is
        // picked by the diamond of the land tile drawn in its place.
        return !art.Hidden() && LandDiamondHit(dx, dy);
    }
    if (GetArtPixel(art, dx, dy) != 0) {
        return true;
    }
    // Tests the pile's second copy by shifting the point back: a click at (7, 9) in the rect reads
    // art pixel (2, 4).
    return IsPile() && GetArtPixel(art, dx - kPileOffset, dy - kPileOffset) != 0;
}
