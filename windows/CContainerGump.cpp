/*
 * Shows the contents of a container as a window and turns mouse input on it into look, use,
 * pick-up, drop and move actions. The picture is cached in frame 0: changes to the contents or to
 * the highlighted item repaint part of that frame, and drawing to the screen only copies it.
 * Painting and hit testing walk the same contents list in opposite directions, so the item painted
 * last is the first one found under the mouse. Presses, drags, ticks and releases share one small
 * click state. Two file-wide counters suppress repainting during batch adds and teardown, and
 * drops are only requested from the server.
 */
#include "windows/CContainerGump.h"
#include "windows/CTradeGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "windows/CBarkGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/TileData.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// While this is nonzero, RedrawItemArea does nothing, so adding many items does not repaint per
// item. RedrawContents does not look at it, so a direct RedrawAll still paints.
int containerBatchAdd = 0;
// Set around DeleteContents in the destructor. Both RedrawItemArea and RedrawContents return at
// once while it is nonzero, so items going away do not paint into a window that is being
// destroyed.
int gumpTeardown = 0;
// Set by the constructor for a layer 29 container worn by the player and cleared by that window's
// destructor, so it does not outlive the window.
CContainerGump* CContainerGump::playerLayer29Gump = nullptr;

namespace {

// Window art with its own behaviour.
constexpr int kAnimatedArt = 9;
constexpr int kBackpackArt = 60;
constexpr int kBackpackMinimizedArt = 80;
constexpr int kBandedArt = 2330;
constexpr int kBandedSecondArt = 2350;
constexpr int kBandHeight = 20;
// Gump-art containers draw item graphic g as gump art g - this.
constexpr int kItemGumpArtBase = 11369;
// The backpack's minimise hot spot (both corners included).
constexpr int kMinimizeLeft = 103;
constexpr int kMinimizeTop = 161;
constexpr int kMinimizeRight = 123;
constexpr int kMinimizeBottom = 180;
// The animated window: frames 69 and 70 at (45, 30), a pause of 20 ticks at first, then 5 to 24.
constexpr int kAnimFirstArt = 69;
constexpr int kAnimX = 45;
constexpr int kAnimY = 30;
constexpr int kAnimStartInterval = 20;
constexpr int kAnimRandomRange = 20;
constexpr int kAnimMinInterval = 5;
// The worn container whose window goes with the player's steps.
constexpr int kBankLayer = 29;
// Drawing.
constexpr int kHoverHueIndex = 53;
constexpr uint16_t kHighestPlainHue = 60000;
constexpr int kHighHueIndex = 1;
constexpr int kPileOffset = 5;
constexpr uint32_t kCensoredFleshArt = 0x6127;
// Skipped items: a graphic below this, with this tile flag and one of the two layers.
constexpr int kSkipGraphicLimit = 0x4000;
constexpr uint32_t kSkipTileFlag = 0x400000;
constexpr uint8_t kSkipLayerA = 11;
constexpr uint8_t kSkipLayerB = 16;
// The most contained items a window walks.
constexpr size_t kMaxContents = 65536;
// A press that moved further than this is a pick-up.
constexpr int kPickUpSlop = 4;
// Drops onto a contained container go to no particular place inside it.
constexpr uint16_t kAnywhere = 0xFFFF;

struct ArtSound {
    int art;
    int open;
    int close;
};
// Each row is art, open sound, close sound: art 60 opens with 72 and closes with 88, art 62 opens
// with 47 and closes with 46. An art without a row gets 0, which PlaySound treats as silence.
constexpr ArtSound kSounds[] = {
    {60, 72, 88}, {61, 72, 88}, {63, 79, 88}, {65, 79, 88}, {62, 47, 46}, {72, 47, 46},
    {77, 47, 46}, {81, 47, 46}, {66, 45, 44}, {67, 45, 44}, {68, 45, 44}, {73, 45, 44},
    {74, 45, 44}, {75, 45, 44}, {76, 45, 44}, {78, 45, 44}, {79, 45, 44},
};

ContainerWindowHooks windowHooks;
int animInterval = kAnimStartInterval;

void PlaySound(int sound) {
    if (sound != 0 && windowHooks.playSound) {
        windowHooks.playSound(sound);
    }
}

uint32_t DoubleClickTime() {
    const SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

bool PlayerIsGhost() {
    return pPlayerObject && pPlayerObject->IsGhost();
}

// Painting, hit testing and therefore hovering all use this test, so an item that is not painted
// cannot be clicked either. A graphic of 0x4000 or more is shown whatever its tile data says, and
// the lookup is not made for it.
bool IsSkipped(const CObj* item) {
    if (item->graphic >= kSkipGraphicLimit) {
        return false;
    }
    const ItemTileData& tile = TileData::Item(item->graphic);
    return (tile.flags & kSkipTileFlag) && (tile.quality == kSkipLayerA || tile.quality == kSkipLayerB);
}

// The art an item is drawn and hit-tested with in an item-art window.
ArtRecord ItemArt(const CObj* item) {
    if (settings.CensorFlesh && item->IsFlesh()) {
        return ArtRecord(GetArtItem(kCensoredFleshArt));
    }
    return ArtRecord(item->GetArt());
}

// Graphic 11370 gives gump art 1, for example. Only windows for which IsGumpArtContainer is true
// use this mapping.
uint32_t ItemGumpArt(const CObj* item) {
    return static_cast<uint32_t>(item->graphic - kItemGumpArtBase);
}

// Hues count from 1 while the index counts from 0, and -1 means no hue at all: hue 0 gives -1, hue
// 1 gives 0, hue 60000 gives 59999, and hue 60001 falls back to index 1. The hover highlight
// replaces the item's own hue.
int HueIndex(const CObj* item, bool hovered) {
    if (hovered) {
        return kHoverHueIndex;
    }
    if (item->hue == 0) {
        return -1;
    }
    return item->hue <= kHighestPlainHue ? item->hue - 1 : kHighHueIndex;
}

// The contents from the tail (bottom) to the head (top). The walk is bounded, so a list that
// was ever linked into a ring cannot hang the window.
std::vector<CObj*> ContentsTailFirst(const CContainerObj* box) {
    // The list is linked from the head, so it is collected in that order and then reversed. Past
    // the limit it is the items nearest the tail, the bottom ones, that are left out. A null box
    // gives an empty list.
    std::vector<CObj*> items;
    for (CObj* o = box ? box->pContents : nullptr; o && items.size() < kMaxContents; o = o->worldNext) {
        items.push_back(o);
    }
    std::reverse(items.begin(), items.end());
    return items;
}

void MinimizeWindow(CGump* window) {
    if (window) {
        window->Minimize();
    }
}

} // namespace

ContainerWindowHooks& GetContainerWindowHooks() {
    return windowHooks;
}

void ResetContainerWindowHooks() {
    windowHooks = ContainerWindowHooks{};
}

int ContainerOpenSound(int gumpArtId) {
    for (const ArtSound& s : kSounds) {
        if (s.art == gumpArtId) {
            return s.open;
        }
    }
    return 0;
}

int ContainerCloseSound(int gumpArtId) {
    for (const ArtSound& s : kSounds) {
        if (s.art == gumpArtId) {
            return s.close;
        }
    }
    return 0;
}

// The window takes itself as the owner's pContainerGump before the first RedrawAll. The band
// height is added to the size handed to the base class, so a banded window's frame has room for
// the art drawn below the band. Only the backpack art gets a second frame, the minimised picture.
CContainerGump::CContainerGump(int px, int py, CGump* parent, CContainerObj* owner, int frameCount, int w,
                               int h, int gumpArtId)
    : CGump(px, py, parent, owner, frameCount, w, h + (gumpArtId == kBandedArt ? kBandHeight : 0)) {
    gumpName = "container gump";
    bandHeight = gumpArtId == kBandedArt ? kBandHeight : 0;
    pitch = w;
    gumpArt = gumpArtId;
    if (numFrames < 1) {
        pFrames.resize(1);
        numFrames = 1;
    }
    CreateFrame(0, width, height);
    if (gumpArtId == kBackpackArt) {
        int mw = 0;
        int mh = 0;
        GetGumpArtSize(kBackpackMinimizedArt, &mw, &mh);
        if (numFrames < 2) {
            pFrames.resize(2);
            numFrames = 2;
        }
        // If the minimised art has no size, frame 1 is not created here and miniWidth and
        // miniHeight stay 0. Draw copes with a missing picture by drawing nothing.
        if (mw > 0 && mh > 0) {
            Bitmap16* mini = CreateFrame(1, mw, mh);
            DrawGumpArt(SpanCopyOpaque, kBackpackMinimizedArt, 0, 0, mini->Pixels(), mw, mh);
        }
        miniWidth = mw;
        miniHeight = mh;
        auto* hotSpot = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                        static_cast<int>(ButtonMode::Push), 0, MinimizeWindow, 0);
        CGumpManager::AddGump(hotSpot, this);
    }
    if (owner) {
        owner->pContainerGump = this;
    }
    RedrawAll();
    if (owner && pPlayerObject && owner->layer == kBankLayer && owner->pContainer == pPlayerObject) {
        playerLayer29Gump = this;
    }
    PlaySound(ContainerOpenSound(gumpArtId));
}

// The order matters. The contents go while the box still points at this window, with repainting
// switched off, and only then is the link cut. The box is released last, because nothing here may
// use it afterwards.
CContainerGump::~CContainerGump() {
    // 1. The barks shown over this window.
    CBarkGump::DeleteAttachedTo(this);
    // 2. The contents are forgotten (the server sends them again on the next open), but a
    // corpse's. An owner that is itself going has already let go of this window.
    CContainerObj* box = Container();
    // False when there is no live container, or when the container's link is empty or points at
    // another window. In those cases neither the contents nor the box are touched.
    const bool ownerKeepsWindow = box && box->pContainerGump == this;
    if (ownerKeepsWindow) {
        gumpTeardown = 1;
        if (!box->IsCorpse()) {
            box->DeleteContents();
        }
        gumpTeardown = 0;
        box->pContainerGump = nullptr;
    }
    hoverItem = nullptr;
    // 4. The bank box goes with its window.
    if (playerLayer29Gump == this) {
        playerLayer29Gump = nullptr;
        if (ownerKeepsWindow) {
            // The static pointer, the box's link and pOwner are all cleared before Release, so
            // nothing that runs during it or after it, the base destructor included, can reach the
            // box through this window or this window through the box.
            pOwner = nullptr;
            box->Release();
        }
    }
    // 5. The close sound.
    PlaySound(ContainerCloseSound(gumpArt));
}

// Liveness is tested before IsContainer is called, since the owner may already have been destroyed
// while the window still holds its pointer. Callers must expect null: painting then shows the bare
// art, and drops are refused.
CContainerObj* CContainerGump::Container() const {
    if (!pOwner || !CValidatedObject::IsLive(pOwner) || !pOwner->IsContainer()) {
        return nullptr;
    }
    return static_cast<CContainerObj*>(pOwner);
}

bool CContainerGump::IsGumpArtContainer() const {
    return gumpArt == kBandedArt || gumpArt == kBandedSecondArt;
}

void CContainerGump::Draw(const Rect& clip) {
    const Bitmap16* picture = Frame(minimized ? 1 : 0);
    if (!picture) {
        return;
    }
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect r{sx, sy, sx + picture->width, sy + picture->height};
    if (RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, sx, sy, clip);
    }
}

bool CContainerGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

void CContainerGump::RedrawAll() {
    RedrawContents(Rect{0, 0, width, height});
}

// Repaints one rectangle of frame 0 from scratch: clear, art, then the items from bottom to top,
// all limited to the same clip. Items that merely overlap the rectangle are repainted too, clipped
// to it, which keeps the stacking right when a single item changes.
void CContainerGump::RedrawContents(const Rect& requested) {
    // 1, 2. Nothing while windows are torn down; only frame 0's own pixels.
    Bitmap16* frame = Frame(0);
    if (gumpTeardown || !frame || frame->pixels.empty()) {
        return;
    }
    const Rect whole{0, 0, frame->width, frame->height};
    if (!RectsOverlap(requested, whole)) {
        return;
    }
    Rect clip;
    RectIntersect(requested, whole, &clip);
    // 3. A banded window is drawn whole. Otherwise the area is cleared first, so that an item
    // that left it leaves nothing behind over transparent art.
    if (bandHeight != 0) {
        frame->Fill(0);
        clip = whole;
    } else {
        for (int row = clip.top; row < clip.bottom; ++row) {
            std::fill(frame->Row(row) + clip.left, frame->Row(row) + clip.right, uint16_t{0});
        }
    }
    // 4. The art.
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(gumpArt), clip, 0, bandHeight, frame->Pixels(),
                       frame->width, frame->height);
    // 5. The items.
    const std::vector<CObj*> items = ContentsTailFirst(Container());
    if (items.empty()) {
        return;
    }
    // The span hue is global drawing state, so it is saved before the first item changes it and
    // put back on both ways out below. The earlier returns come before any change to it.
    const int savedHue = GetSpanHue();
    if (IsGumpArtContainer()) {
        for (CObj* item : items) {
            if (IsSkipped(item)) {
                continue;
            }
            const int hueIndex = HueIndex(item, item == hoverItem);
            if (hueIndex >= 0) {
                SetSpanHue(hueIndex);
            }
            DrawGumpArtClipped(hueIndex >= 0 ? SpanHueOpaque : SpanCopyOpaque, ItemGumpArt(item), clip,
                               item->x, item->y, frame->Pixels(), frame->width, frame->height);
        }
        SetSpanHue(savedHue);
        return;
    }
    // 6. With 5:6:5 pixels the items go through a scratch picture.
    Bitmap16 scratch;
    uint16_t* target = frame->Pixels();
    if (settings.use565) {
        scratch.Resize(frame->width, frame->height, 0);
        target = scratch.Pixels();
    }
    {
        // The span target is confined to this block, so it no longer applies when the scratch
        // picture is copied into the frame below.
        ScopedSpanTarget span(target, frame->width, frame->pixels.size());
        // 7. From the tail to the head: the head is drawn last, on top.
        for (CObj* item : items) {
            if (IsSkipped(item)) {
                continue;
            }
            const ArtRecord art = ItemArt(item);
            if (!art) {
                continue;
            }
            const bool hovered = item == hoverItem;
            const int hueIndex = HueIndex(item, hovered);
            const bool blood = settings.CensorBlood && item->IsBlood();
            SpanOperator op = SpanCopy;
            SpanOperator pileOp = SpanCopy;
            if (hueIndex >= 0) {
                SetSpanHue(hueIndex);
                const uint32_t flags = TileData::Item(item->graphic + item->graphicInc).flags;
                // A hovered item is hued all over even if its tile asks for partial hue, so that
                // the highlight is plain to see. Censored blood takes precedence over both kinds
                // of hueing.
                op = blood ? SpanCensorBlood
                           : (!hovered && (flags & TileFlags::PartialHue) ? SpanHuePartial : SpanHue);
                pileOp = op;
            } else if (blood) {
                op = SpanCensorBlood;
            }
            BlitArtClipped(op, art, clip, item->x, item->y);
            if (item->IsPile()) {
                BlitArtClipped(pileOp, art, clip, item->x + kPileOffset, item->y + kPileOffset);
            }
        }
    }
    SetSpanHue(savedHue);
    // 8. The scratch picture's pixels into 5:6:5 over the art.
    if (settings.use565) {
        for (uint16_t& p : scratch.pixels) {
            // Moves red and green up one bit and leaves blue alone: 0x7C00 becomes 0xF800, 0x03E0
            // becomes 0x07C0, 0x001F stays, and an untouched 0 remains 0. It runs over the whole
            // picture, so the items must be kept apart from the art already in the frame.
            p = static_cast<uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F));
        }
        BlitBitmap16Clipped(SpanCopyOpaque, scratch.Pixels(), clip, scratch.width, scratch.height, 0, 0,
                            frame->Pixels(), frame->width, frame->height);
    }
}

// The rectangle uses the art the item is painted with, censored flesh included, so it covers what
// RedrawContents put there. A pile at (50, 60) with art of 30 by 20 gives right 50 + 30 + 5 = 85
// and bottom 60 + 20 + 5 = 85. Missing item art leaves no width or height of its own.
Rect CContainerGump::ItemArea(const CObj* item) const {
    if (!item) {
        return Rect{};
    }
    int w = 0;
    int h = 0;
    if (IsGumpArtContainer()) {
        GetGumpArtSize(ItemGumpArt(item), &w, &h);
    } else if (const ArtRecord art = ItemArt(item)) {
        w = art.Width();
        h = art.Height();
    }
    // A pile's second copy is part of its area: redrawing without it left its corner behind when
    // the pile went (or lost its highlight).
    const int extra = item->IsPile() && !IsGumpArtContainer() ? kPileOffset : 0;
    return Rect{item->x, item->y, item->x + w + extra, item->y + h + extra};
}

void CContainerGump::RedrawItemArea(CObj* item) {
    // Nothing while windows are torn down (not even the item's art size: at shutdown the data
    // files are already closed).
    if (containerBatchAdd || gumpTeardown || !item) {
        return;
    }
    Rect r = ItemArea(item);
    // An item can hang over the window's edge or lie wholly outside it. Clamping both sides turns
    // the second case into an empty rectangle, and nothing is repainted.
    r.left = std::clamp(r.left, 0, width);
    r.right = std::clamp(r.right, 0, width);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, 0, height);
    if (!r.IsEmpty()) {
        RedrawContents(r);
    }
}

// The highlight is dropped before the repaint, so hoverItem is not left pointing at an item that
// has gone. The item must still be alive here, because its position and art are read to find the
// area.
void CContainerGump::ItemLeaving(CObj* item) {
    if (item && item == hoverItem) {
        hoverItem = nullptr;
    }
    RedrawItemArea(item);
}

// Hits are decided by pixel, not by rectangle: a click on a zero pixel of the upper item goes
// through to the one beneath. For a pile in an item-art window, either of its two copies counts.
// Returns null outside the window or over bare art.
CObj* CContainerGump::ItemAt(int px, int py) const {
    if (px < 0 || py < 0 || px >= width || py >= height) {
        return nullptr;
    }
    std::vector<CObj*> items = ContentsTailFirst(Container());
    // From the head (the top) down.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        CObj* item = *it;
        if (IsSkipped(item)) {
            continue;
        }
        if (IsGumpArtContainer()) {
            int w = 0;
            int h = 0;
            const uint32_t id = ItemGumpArt(item);
            GetGumpArtSize(id, &w, &h);
            if (px >= item->x && py >= item->y && px < item->x + w && py < item->y + h &&
                GetGumpArtPixel(id, px - item->x, py - item->y) != 0) {
                return item;
            }
            continue;
        }
        const ArtRecord art = ItemArt(item);
        if (!art) {
            continue;
        }
        const auto hits = [&](int ox, int oy) {
            return px >= ox && py >= oy && px < ox + art.Width() && py < oy + art.Height() &&
                   GetArtPixel(art, px - ox, py - oy) != 0;
        };
        if (hits(item->x, item->y) ||
            (item->IsPile() && hits(item->x + kPileOffset, item->y + kPileOffset))) {
            return item;
        }
    }
    return nullptr;
}

// True when this window belongs to a live trade window but is not that window's own pane. PickUp
// and DropDraggedItem both ask this before acting, so items can be neither taken from nor put into
// the other pane.
bool CContainerGump::IsOtherTradePane() const {
    if (!tradeGump || !IsLiveGump(tradeGump)) {
        return false;
    }
    if (tradeGump->IsTradeGump()) {
        return static_cast<const CTradeGump*>(tradeGump)->ownPane != this;
    }
    return tradeGump != this;
}

CGump* CContainerGump::FrontWindow() {
    return tradeGump && IsLiveGump(tradeGump) ? tradeGump : this;
}

void CContainerGump::SendDrop(uint32_t serial, int dropX, int dropY, int dropZ, uint32_t target) {
    uint8_t packet[14];
    BuildDropPacket(packet, serial, static_cast<uint16_t>(dropX), static_cast<uint16_t>(dropY),
                    static_cast<int8_t>(dropZ), target);
    if (windowHooks.send) {
        windowHooks.send(packet);
    } else {
        SendOnClientSock(packet);
    }
}

// Returns 1 when a drop packet was sent and 0 when the drop was refused. The windows are raised
// even for a refused drop, the drag window second so that it stays above this one. The container's
// contents are not changed here.
int CContainerGump::DropDraggedItem(int px, int py) {
    CContainerObj* box = Container();
    // 1. The window (or its trade window) and the drag window come forward.
    FrontWindow()->BringToFront(false);
    const bool dragWindow = pDragGump && IsLiveGump(pDragGump);
    if (dragWindow) {
        pDragGump->BringToFront(false);
    }
    // 2. A pane of a trade window takes drops only through the trade window's own pane.
    if (IsOtherTradePane()) {
        return 0;
    }
    if (!box || dragged.dragSerial == 0) {
        return 0;
    }
    // 3. The dragged picture's size: the drag window's, else the dragged item's art.
    int w = 0;
    int h = 0;
    if (dragWindow) {
        w = pDragGump->width;
        h = pDragGump->height;
    } else if (const ArtRecord art(GetArtItem(kArtItemBase + dragged.dragGraphic + dragged.dragGraphicInc));
               art) {
        w = art.Width();
        h = art.Height();
    }
    // 4. Onto a contained container, or onto a matching stack.
    if (CObj* target = ItemAt(px, py); target && target->IsDynamic()) {
        const uint32_t targetSerial = static_cast<const CDynamicObj*>(target)->serial;
        if (target->IsContainer()) {
            Rect inner;
            GetContainerItemArea(GetContainerGumpId(target->graphic), &inner);
            // A dragged picture larger than the inner container's item area in either direction
            // refuses the drop outright; it does not fall through to a drop beside that container.
            if (inner.Width() < w || inner.Height() < h) {
                return 0;
            }
            SendDrop(dragged.dragSerial, kAnywhere, kAnywhere, 0, targetSerial);
            return 1;
        }
        const uint32_t targetFlags = TileData::Item(target->graphic + target->graphicInc).flags;
        const uint32_t draggedFlags = TileData::Item(dragged.dragGraphic + dragged.dragGraphicInc).flags;
        // Both must be stackable with a nonzero amount and have the same graphic and hue. If
        // anything differs, the item is dropped into this container at the point instead, over the
        // target.
        if (target->amount != 0 && (targetFlags & TileFlags::Stackable) && dragged.dragAmount != 0 &&
            (draggedFlags & TileFlags::Stackable) && target->graphic == dragged.dragGraphic &&
            target->hue == dragged.dragHue) {
            SendDrop(dragged.dragSerial, target->x, target->y, target->z, targetSerial);
            return 1;
        }
    }
    // 5. Into the container, centred on the point and kept inside its item area.
    Rect area;
    GetContainerItemArea(GetContainerGumpId(box->graphic), &area);
    int dropX = px - w / 2;
    int dropY = py - h / 2;
    // With an area from 44 to 186 and a picture 40 wide, a drop at 180 starts at 160, would end at
    // 200, and is pulled back to 146. The left and top limits are applied last, so a picture wider
    // than the area starts at its left edge.
    if (dropX + w > area.right) {
        dropX = area.right - w;
    }
    if (dropY + h > area.bottom) {
        dropY = area.bottom - h;
    }
    dropX = std::max(dropX, static_cast<int>(area.left));
    dropY = std::max(dropY, static_cast<int>(area.top));
    // 6. The item shows in its new place when the server confirms it.
    SendDrop(dragged.dragSerial, dropX, dropY, 0, box->serial);
    return 1;
}

// clickState is 0 when idle, 1 after a first press and 2 after a second press that came before the
// first timed out. The grab point is kept in window coordinates for the drag distance and for
// moving. A minimised window has no item under the mouse.
void CContainerGump::HandleLButtonDown(int px, int py) {
    FrontWindow()->BringToFront(false);
    click.buttonHeld = 1;
    if (click.clickState == 1) {
        click.clickState = 2;
    } else {
        click.clickState = 1;
        click.pressTick = platform::GetClock().TickCount();
    }
    grabX = px;
    grabY = py;
    SetHoverItem(minimized ? nullptr : ItemAt(px, py));
}

// Also reached with no item to lift, when a press on bare art is held. click.dragging then stays
// set, so the coming release is swallowed and not taken for a click.
void CContainerGump::PickUp() {
    click.dragging = 1;
    click.clickState = 0;
    if (IsOtherTradePane()) {
        SetHoverItem(nullptr);
        return;
    }
    if (hoverItem && !::dragging && !PlayerIsGhost()) {
        CObj* item = hoverItem;
        // The item leaves the container: it is no longer under the mouse.
        hoverItem = nullptr;
        CObjectManager::GetObject(item, 0);
        // With the item gone from hoverItem, a buttonHeld left at 1 would make HandleMouseDrag
        // move the window along with the picked-up item.
        click.buttonHeld = 0;
        click.dragging = 0;
        click.clickState = 0;
    }
}

// A drag that began on an item lifts it once it has moved more than 4 pixels on either axis: 4 is
// still a click, 5 is a pick-up. A drag that began on bare art moves the window, or the whole
// trade window around it.
void CContainerGump::HandleMouseDrag(int px, int py) {
    if (hoverItem && click.buttonHeld && click.clickState != 0 &&
        (std::abs(px - grabX) > kPickUpSlop || std::abs(py - grabY) > kPickUpSlop)) {
        PickUp();
        return;
    }
    if (!hoverItem && click.buttonHeld) {
        FrontWindow()->Move(px - grabX, py - grabY, true);
    }
}

void CContainerGump::SingleClick(CObj* item) {
    if (!item || !item->IsDynamic()) {
        return;
    }
    // With a target cursor up, the click may be used to choose the item as the target, and then no
    // look request is sent.
    if (TargetCursorTakes(item, windowHooks.targetItem)) {
        return;
    }
    uint8_t packet[5];
    BuildSingleClickPacket(packet, static_cast<CDynamicObj*>(item)->serial);
    if (windowHooks.send) {
        windowHooks.send(packet);
    } else {
        SendOnClientSock(packet);
    }
}

// Settles a first press that no second press followed. With a double-click time of 500 and a press
// at tick 1000, tick 1500 still waits and 1501 decides: a button still down means a pick-up, a
// released one a single click.
void CContainerGump::HandleMouseTick() {
    if (click.clickState != 1 || platform::GetClock().TickCount() - click.pressTick <= DoubleClickTime()) {
        return;
    }
    click.clickState = 0;
    if (click.buttonHeld) {
        PickUp();
    } else if (hoverItem) {
        SingleClick(hoverItem);
    }
}

// A release with clickState still 1 only lets go of the capture, because a second press may
// follow; HandleMouseTick sends the single click later. On the second release the window is
// restored if minimised, else the item is used, and neither happens while a target cursor is up.
void CContainerGump::HandleLButtonUp(int, int) {
    click.buttonHeld = 0;
    if (click.dragging) {
        click.dragging = 0;
        click.clickState = 0;
    } else if (click.clickState == 2) {
        click.clickState = 0;
        if (!TargetCursorUp()) {
            if (minimized) {
                Restore();
            } else if (!PlayerIsGhost() && hoverItem) {
                CObjectManager::UseObject(hoverItem);
            }
        }
    } else if (click.clickState == 0 && hoverItem) {
        SingleClick(hoverItem);
    }
    MouseManager::SetCapture(nullptr);
}

void CContainerGump::HandleRButtonUp(int px, int py) {
    // Inside a trade window (either pane) the trade window answers.
    if (tradeGump && IsLiveGump(tradeGump) && tradeGump != this) {
        int sx = px;
        int sy = py;
        // The point is relative to this pane, so it goes through screen coordinates to become
        // relative to the trade window.
        GumpToScreenCoords(this, sx, sy);
        ScreenToGumpCoords(tradeGump, sx, sy);
        tradeGump->HandleRButtonUp(sx, sy);
        return;
    }
    // pFirstChild is read afresh on each pass, so the loop relies on a deleted child unlinking
    // itself from this window.
    while (pFirstChild && IsLiveGump(pFirstChild)) {
        delete pFirstChild;
    }
    MouseManager::SetCapture(nullptr);
    // The capture has been released by now, and no member may be touched after this.
    delete this;
}

void CContainerGump::HandleMouseMove(int px, int py) {
    if (minimized || !TargetCursorUp()) {
        RestoreDefaultCursor(0);
    } else {
        MouseManager::SetCursorKind(MouseManager::kKindTarget);
    }
    if (minimized) {
        return;
    }
    SetHoverItem(ItemAt(px, py));
}

void CContainerGump::HandleMouseMoveAway() {
    SetHoverItem(nullptr);
}

// hoverItem changes before either repaint, so the old item's area is painted without the highlight
// and the new one's with it. An unchanged item costs nothing, which matters as this runs on each
// mouse move.
void CContainerGump::SetHoverItem(CObj* item) {
    if (item == hoverItem) {
        return;
    }
    CObj* old = hoverItem;
    hoverItem = item;
    RedrawItemArea(old);
    RedrawItemArea(item);
}

// Counts its own calls and swaps between the two pictures when the interval is reached. Without a
// random hook the next interval is 5; a hook result of 19 or more gives 24.
void CContainerGump::Update() {
    if (gumpArt != kAnimatedArt) {
        return;
    }
    if (++animCounter != animInterval) {
        return;
    }
    const int r = windowHooks.random ? windowHooks.random(kAnimRandomRange) : 0;
    animInterval = std::clamp(r, 0, kAnimRandomRange - 1) + kAnimMinInterval;
    animCounter = 0;
    animFrame = animFrame >= 1 ? 0 : animFrame + 1;
    if (Bitmap16* frame = Frame(0)) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(kAnimFirstArt + animFrame), kAnimX, kAnimY,
                    frame->Pixels(), frame->width, frame->height);
    }
}

void CContainerGump::ResetForTests() {
    animInterval = kAnimStartInterval;
    playerLayer29Gump = nullptr;
    containerBatchAdd = 0;
    gumpTeardown = 0;
}

void RegisterContainerWindowFactory() {
    // For this factory the kind is the gump art number itself, which is why it is compared with
    // the backpack art to ask for the second frame. A null return tells the caller that no window
    // was made.
    CGumpManager::RegisterGumpFactory(
        CGumpManager::kContainerFactory,
        [](CObj* owner, int kind, CGump* parent, int artW, int artH) -> CGump* {
            if (!owner || !owner->IsContainer()) {
                KVReport::warning("CGumpManager::OpenGump: no container for a container window of art %d.\n",
                                  kind);
                return nullptr;
            }
            if (artW <= 0 || artH <= 0) {
                KVReport::warning("CGumpManager::OpenGump: container art %d is missing.\n", kind);
                return nullptr;
            }
            return new CContainerGump(0, 0, parent, static_cast<CContainerObj*>(owner),
                                      kind == kBackpackArt ? 2 : 1, artW, artH, kind);
        });
}

void CloseBankBoxWindow() {
    if (CContainerGump* bank = CContainerGump::playerLayer29Gump; bank && IsLiveGump(bank)) {
        // The destructor clears playerLayer29Gump and releases the box, so neither is done here.
        delete bank;
    }
}

int DropOnContainerWindow(CGump* window, int x, int y) {
    // The type is checked before the cast, so a caller may pass whatever window lies under the
    // mouse, or null, and gets 0 for a window that takes no drops.
    if (!window || !IsLiveGump(window) || !window->IsContainerGump()) {
        return 0;
    }
    return static_cast<CContainerGump*>(window)->DropDraggedItem(x, y);
}
