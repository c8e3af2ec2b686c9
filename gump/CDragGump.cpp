// The drag gump's life: its picture (item art, a pile, gump art), following the mouse, the
// paperdoll layer mark, the right button passed on to the world view, its end, and the end of a
// refused pick-up. The drop rules are in gump/CDragGumpDrop.cpp.
#include "gump/CDragGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/ObjectBehaviour.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"

#include <algorithm>

namespace {

// Art of a pile of coins or gems: one, a few (2-5), many.
constexpr int kFewAmount = 5;
constexpr uint32_t kCensoredFleshArt = 24871;
// A pile is drawn twice, the second copy this many pixels right and down.
constexpr int kPileOffset = 5;
// Pictures larger than this on a side (broken art) are cut to it.
constexpr int kMaxPictureSide = 1024;
constexpr uint32_t kWearableFlag = 0x400000;

struct RejectMessage {
    uint8_t reason;
    const char* text;
};
constexpr RejectMessage kRejectMessages[] = {
    {0, "You can not pick that up."},
    {1, "That is too far away."},
    {2, "That is out of sight."},
    {3, "That item does not belong to you.  You'll have to steal it."},
    {4, "You are already holding an item."},
};
constexpr int kRejectHue = 0;
constexpr int kRejectFont = 3;

// The one drag gump alive (there is one mouse capture), or null.
CDragGump* liveDrag = nullptr;

// Calls into the paperdoll code. Each may be null, so it is tested before use.
DragGumpHooks dragHooks;

// Null unless the owner is live and a mobile. Liveness is tested first, because IsMobile may not
// be called on a dead object.
CMobile* MobileOf(const CGump* gump) {
    CObj* owner = gump ? gump->pOwner : nullptr;
    if (!owner || !CValidatedObject::IsLive(owner) || !owner->IsMobile()) {
        return nullptr;
    }
    return static_cast<CMobile*>(owner);
}

void SetMarkedLayer(CGump* paperdoll, int layer) {
    if (dragHooks.setPaperdollMarkedLayer) {
        dragHooks.setPaperdollMarkedLayer(paperdoll, layer);
    }
}

void SetDirty(CGump* paperdoll) {
    if (dragHooks.paperdollSetDirty) {
        dragHooks.paperdollSetDirty(paperdoll);
    }
}

} // namespace

DragGumpHooks& GetDragGumpHooks() {
    return dragHooks;
}

void ResetDragGumpHooks() {
    dragHooks = DragGumpHooks{};
}

// The order matters. Begin may delete an older drag gump, whose destructor clears pDragGump, so
// this one registers afterwards; the picture must exist before Finish, which centres it by its
// size. itemDrag is set early because Finish already runs a first drag step that reads it.
CDragGump::CDragGump() {
    gumpName = "drag gump";
    itemDrag = true;
    Begin();
    DrawItemPicture();
    pDragGump = this;
    Finish();
}

// pDragGump is not set here, so the destructor of such a gump leaves dragging alone.
CDragGump::CDragGump(int gumpArtId) {
    gumpName = "generic drag gump";
    Begin();
    DrawGumpArtPicture(gumpArtId);
    gumpArt = -1;
    Finish();
}

void CDragGump::Begin() {
    drawn = 0;
    rightButtonDown = 0;
    pHighlight = nullptr;
    isMailbag = 0;
    // A second drag gump would leave the first without the capture: the old one lets go.
    if (liveDrag && liveDrag != this) {
        KVReport::warning("CDragGump::CDragGump: a drag gump already follows the mouse, it is replaced.\n");
        CDragGump* old = liveDrag;
        // Deleting an old item drag sets dragging to 0, though the new drag is already under way,
        // so the value is carried across. The delete also clears liveDrag and the capture, which
        // is why both are taken only after it.
        const int32_t wasDragging = dragging;
        delete old;
        dragging = wasDragging;
    }
    liveDrag = this;
    MouseManager::SetCapture(this);
    pOwner = nullptr;
    curFrame = 0;
    numFrames = 1;
    pFrames.clear();
    pFrames.resize(1);
}

Bitmap16* CDragGump::NewPicture(int pictureWidth, int pictureHeight) {
    if (pictureWidth > kMaxPictureSide || pictureHeight > kMaxPictureSide) {
        KVReport::warning("CDragGump::CDragGump: a picture of %d x %d pixels is cut to %d x %d.\n",
                          pictureWidth, pictureHeight, kMaxPictureSide, kMaxPictureSide);
    }
    // Callers must go by width and height afterwards, not by the size they asked for: 1500 x 200
    // becomes 1024 x 200, and a negative side becomes 0.
    width = std::clamp(pictureWidth, 0, kMaxPictureSide);
    height = std::clamp(pictureHeight, 0, kMaxPictureSide);
    pitch = width;
    return CreateFrame(0, width, height);
}

void CDragGump::DrawGumpArtPicture(int artId) {
    int w = 0;
    int h = 0;
    // A negative id gives an empty picture of 0 x 0, and nothing is drawn.
    if (artId >= 0) {
        GetGumpArtSize(static_cast<uint32_t>(artId), &w, &h);
    }
    Bitmap16* picture = NewPicture(w, h);
    if (artId >= 0 && width > 0 && height > 0) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(artId), 0, 0, picture->Pixels(), width, height);
    }
}

void CDragGump::DrawItemPicture() {
    const uint16_t graphic = dragged.dragGraphic;
    if (graphic >= kFirstGumpArtGraphic && graphic <= kLastGumpArtGraphic) {
        const int art = graphic - kGumpArtGraphicOffset;
        DrawGumpArtPicture(art);
        gumpArt = art;
        return;
    }
    uint32_t artId = kArtItemBase + graphic;
    if (IsAmountArtGraphic(graphic)) {
        const uint16_t amount = dragged.dragAmount;
        // An amount of 1 adds 0, 3 adds 1 and 6 adds 2. The art itself shows the amount, so these
        // graphics are never drawn twice as a pile.
        artId += amount <= 1 ? 0 : (amount <= kFewAmount ? 1 : 2);
    } else if (settings.CensorFlesh && IsFleshGraphic(graphic)) {
        artId = kCensoredFleshArt;
    }
    ArtRecord art(GetArtItem(artId));
    // Missing art falls back to the first item picture. If that is missing too, the gump gets an
    // empty frame but still follows the mouse.
    if (!art) {
        art = ArtRecord(GetArtItem(kArtItemBase));
    }
    const bool pile = !IsAmountArtGraphic(graphic) && dragged.dragAmount > 1 &&
                      (TileData::Item(graphic + dragged.dragGraphicInc).flags & TileFlags::Stackable) != 0;
    // Room for the shifted second copy: art of 44 x 40 needs a picture of 49 x 45.
    const int extra = pile ? kPileOffset : 0;
    Bitmap16* picture = NewPicture(art ? art.Width() + extra : 0, art ? art.Height() + extra : 0);
    if (!art || width == 0 || height == 0) {
        return;
    }
    SpanOperator op = SpanCopy;
    // Censoring goes before the item's hue, so censored blood is drawn without it. Hue 0 means no
    // hue; others are passed less one, hue 1 as 0.
    if (settings.CensorBlood && IsBloodGraphic(graphic)) {
        op = SpanCensorBlood;
    } else if (dragged.dragHue != 0) {
        SetSpanHue(dragged.dragHue - 1);
        op = (TileData::Item(graphic).flags & TileFlags::PartialHue) ? SpanHuePartial : SpanHue;
    }
    // The span target is shared by all drawing, so it is pointed at this picture only for the
    // blits and then put back; otherwise later drawing would land in the drag picture.
    const SpanTarget saved = GetSpanTarget();
    SetSpanTarget(picture->Pixels(), width, picture->pixels.size());
    const Rect clip{0, 0, width, height};
    BlitArtClipped(op, art, clip, 0, 0);
    if (pile) {
        BlitArtClipped(op, art, clip, kPileOffset, kPileOffset);
    }
    SetSpanTarget(saved);
    if (settings.use565) {
        for (uint16_t& p : picture->pixels) {
            // Moves red and green up one bit and leaves blue, turning 5-5-5 into 5-6-5 with the
            // lowest green bit 0: 0x7FFF becomes 0xFFDF.
            p = static_cast<uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F));
        }
    }
}

void CDragGump::Finish() {
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    // Centres the picture on the mouse: at 200, a width of 101 gives x 150.
    x = mx - width / 2;
    y = my - height / 2;
    CGumpManager::AddGump(this, nullptr);
    RestoreDefaultCursor(0);
    int px = mx;
    int py = my;
    ScreenToGumpCoords(this, px, py);
    // Runs one drag step at once, so a paperdoll already under the mouse is marked before the
    // mouse moves.
    HandleMouseDrag(px, py);
}

// Each global is cleared only if it still refers to this gump, so a capture or drag that has
// passed to another is left alone.
CDragGump::~CDragGump() {
    if (pDragGump == this) {
        pDragGump = nullptr;
        dragging = 0;
    }
    if (liveDrag == this) {
        liveDrag = nullptr;
    }
    if (MouseManager::GetCapture() == this) {
        MouseManager::SetCapture(nullptr);
    }
    ForgetHighlight();
}

CDragGump* CDragGump::Current() {
    return liveDrag && IsLiveGump(liveDrag) ? liveDrag : nullptr;
}

// Only drops the pointer and calls no hook, so ForgetHighlight will not touch that gump later.
void CDragGump::ForgetGump(const CGump* gump) {
    if (liveDrag && gump && liveDrag->pHighlight == gump) {
        liveDrag->pHighlight = nullptr;
    }
}

// Takes the layer mark off the paperdoll when the drag ends. A layer of -1 means no mark, and a
// missing hook is treated the same way.
void CDragGump::ForgetHighlight() {
    CGump* marked = pHighlight;
    pHighlight = nullptr;
    if (!marked || !IsLiveGump(marked)) {
        return;
    }
    const int layer = dragHooks.paperdollMarkedLayer ? dragHooks.paperdollMarkedLayer(marked) : -1;
    if (layer != -1) {
        SetMarkedLayer(marked, -1);
        if (dragHooks.clearPaperdollPress) {
            dragHooks.clearPaperdollPress(marked);
        }
        SetDirty(marked);
    }
}

void CDragGump::HandleMouseMove(int px, int py) {
    // Takes the capture again on each move, in case something else took it during the drag.
    MouseManager::SetCapture(this);
    HandleMouseDrag(px, py);
}

void CDragGump::HandleMouseDrag(int px, int py) {
    // The mouse point in client coordinates, taken before the gump moves under it.
    int cx = px;
    int cy = py;
    GumpToScreenCoords(this, cx, cy);
    // Shifts the gump by the mouse's distance from its centre: 40 wide with px 25 moves it 5 to
    // the right.
    Move(px - width / 2, py - height / 2, true);
    CGump* target = CGumpManager::GetGumpAt(cx, cy, this, false);
    // The layer mark belongs to the held item; the mailbag's picture is no item.
    if (itemDrag) {
        MarkLayerUnder(target);
    }
    // The drag gump holds the capture, so the world view learns of a right-button drag only
    // through this call.
    if (rightButtonDown && target && target->IsMapGump()) {
        ScreenToGumpCoords(target, cx, cy);
        target->HandleMouseDrag(cx, cy);
    }
}

// Keeps the mark on at most one paperdoll: the layer the item would fill, and only if it is
// wearable and the mobile has that layer free. Moving to anything but a paperdoll removes the
// mark.
void CDragGump::MarkLayerUnder(CGump* target) {
    if (pHighlight && !IsLiveGump(pHighlight)) {
        pHighlight = nullptr;
    }
    CGump* const old = pHighlight;
    const ItemTileData& tiles = TileData::Item(dragged.dragGraphic);
    const int layer = tiles.quality;
    if (target && target->IsPaperdollGump()) {
        if (target != pHighlight) {
            CMobile* mobile = MobileOf(target);
            // The layer byte comes from the tile data: one past the mobile's layers marks nothing.
            if ((tiles.flags & kWearableFlag) && mobile && layer < kLayerCount && !mobile->layers[layer]) {
                if (pHighlight) {
                    SetMarkedLayer(pHighlight, -1);
                }
                pHighlight = target;
                SetMarkedLayer(target, layer);
            }
        }
    } else if (pHighlight) {
        SetMarkedLayer(pHighlight, -1);
        pHighlight = nullptr;
    }
    // Redraws are asked for only when the mark has moved, for the paperdoll that lost it and the
    // one that gained it.
    if (pHighlight != old) {
        if (old) {
            SetDirty(old);
        }
        if (pHighlight) {
            SetDirty(pHighlight);
        }
    }
}

// The point goes from this gump to the screen to find the target, then into the target's own
// coordinates. The view gets a mouse move first, so that it knows the position when the press
// arrives.
void CDragGump::HandleRButtonDown(int px, int py) {
    rightButtonDown = 1;
    GumpToScreenCoords(this, px, py);
    CGump* target = CGumpManager::GetGumpAt(px, py, this, false);
    if (target && target->IsMapGump()) {
        ScreenToGumpCoords(target, px, py);
        target->HandleMouseMove(px, py);
        target->HandleRButtonDown(px, py);
    }
}

void CDragGump::HandleRButtonUp(int px, int py) {
    // Cleared whatever lies under the mouse, so a release away from the world view also stops the
    // passing on of drags.
    rightButtonDown = 0;
    GumpToScreenCoords(this, px, py);
    CGump* target = CGumpManager::GetGumpAt(px, py, this, false);
    if (target && target->IsMapGump()) {
        ScreenToGumpCoords(target, px, py);
        target->HandleMouseMove(px, py);
        target->HandleRButtonUp(px, py);
    }
}

// Passes the tick on, so the world view keeps getting it while the drag gump has the capture.
void CDragGump::HandleMouseTick() {
    CMapGump* view = CMapGump::Instance();
    if (view && IsLiveGump(view)) {
        view->HandleMouseTick();
    }
}

// Puts the item back before the gump is deleted. The drag state is cleared even when no gump is
// alive, and a reason outside the table ends the drag without a message.
void CDragGump::RejectPickUp(uint8_t reason) {
    CObjectManager::RestoreDraggedItem();
    if (pDragGump && IsLiveGump(pDragGump)) {
        delete pDragGump; // clears pDragGump
    }
    pDragGump = nullptr;
    dragging = 0;
    for (const RejectMessage& m : kRejectMessages) {
        if (m.reason == reason) {
            HookSystemMessage(m.text, kRejectHue, kRejectFont);
        }
    }
}
