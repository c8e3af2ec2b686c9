/*
 * Keeps an arrow picture on screen over a world tile and reports clicks on it. ShowPointerGump
 * creates the gump or changes its target and visibility, and CGumpManager::pPointerGump is the
 * shared state through which later calls find it again. Update does the work of a tick: it moves
 * the gump, picks the direction and repaints frame 0, which Draw then only copies to the screen.
 */
#include "windows/CPointerGump.h"

#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ExtendedBuilders.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "world/AnimationLists.h"
#include "world/CPlayerMobile.h"

#include <algorithm>

namespace {

constexpr const char* kPointerName = "pointer gump";
constexpr int kDirections = 8;
constexpr int kSector = 32;

} // namespace

CPointerGump* PointerWindow() {
    CGump* g = CGumpManager::pPointerGump;
    return g && g->IsPointerGump() ? static_cast<CPointerGump*>(g) : nullptr;
}

CPointerGump::CPointerGump(int tx, int ty, int index) : targetX(tx), targetY(ty), artIndex(index) {
    gumpName = kPointerName;
    gumpArt = kBaseArt;
    numFrames = 1;
    GetGumpArtSize(kBaseArt, &width, &height);
    pitch = width;
    if (width > 0 && height > 0) {
        Bitmap16* frame = CreateFrame(0, width, height);
        DrawGumpArt(SpanCopy, kBaseArt, 0, 0, frame->Pixels(), frame->width, frame->height);
    }
}

CPointerGump::~CPointerGump() {
    // Compared first, so that destroying a gump the manager no longer points to leaves the current
    // pointer alone.
    if (CGumpManager::pPointerGump == this) {
        CGumpManager::pPointerGump = nullptr;
    }
}

int CPointerGump::ArtForAngle(int angle) {
    // Each sector is 32 wide and the pictures start one step round: angle 0 gives 0 + 1, art 4501,
    // while angle 255 gives (7 + 1) % 8 = 0, art 4500.
    return kBaseArt + (std::clamp(angle, 0, 255) / kSector + 1) % kDirections;
}

void CPointerGump::Update() {
    // 1. The blink: every eleventh tick.
    ++tick;
    blinking = false;
    if (tick > kBlinkPeriod) {
        tick = 0;
        blinking = true;
    }
    // 2. Over the target's screen point, kept inside the game view.
    int sx = 0;
    int sy = 0;
    GraphicManager::TileToScreen(targetX, targetY, &sx, &sy);
    if (CMapGump::Instance()) {
        const DisplayState& display = Display();
        const int left = display.viewScrollX;
        const int top = display.viewScrollY;
        sx += left;
        sy += top;
        // With left 100, a view 800 wide and an arrow 40 wide, sx stays within 100 to 860. The
        // outer max wins when the view is narrower than the arrow, so the left edge then decides.
        sx = std::max(left, std::min(sx, left + GraphicManager::getGameplayWindowPixelWidth() - width));
        sy = std::max(top, std::min(sy, top + GraphicManager::getGameplayWindowPixelHeight() - height));
    }
    // Move takes a distance, hence the current position is subtracted.
    Move(sx - x, sy - y, true);
    // 3. Towards the target as seen from the player.
    const int angle = pPlayerObject ? CalcAngle256(pPlayerObject->x, pPlayerObject->y, targetX, targetY) : 0;
    shownArt = ArtForAngle(angle);
    // 4. The picture, hued on a blinking tick.
    if (Bitmap16* frame = Frame(0)) {
        // One frame serves all eight directions, so the last picture is wiped before the next is
        // drawn.
        frame->Fill(0);
        if (blinking) {
            SetSpanHue(kBlinkHue);
        }
        DrawGumpArt(blinking ? SpanHueOpaque : SpanCopy, static_cast<uint32_t>(shownArt), 0, 0,
                    frame->Pixels(), frame->width, frame->height);
    }
}

void CPointerGump::Draw(const Rect& clip) {
    const Bitmap16* frame = Frame(0);
    if (!visible || !inGameFlag || !frame) {
        return;
    }
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect r{sx, sy, sx + frame->width, sy + frame->height};
    if (RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanCopyOpaque, *frame, sx, sy, clip);
    }
}

bool CPointerGump::HitTest(int px, int py) {
    return HitTestFirstFramePixel(this, px, py);
}

void CPointerGump::HandleLButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
    SendQuestArrowClick(0);
}

void CPointerGump::HandleRButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
    SendQuestArrowClick(1);
}

void ShowPointerGump(int x, int y, bool show) {
    CPointerGump* pointer = PointerWindow();
    if (!pointer) {
        // A first call with show clear still creates the gump, hidden, so later calls only have to
        // change its fields.
        pointer = new CPointerGump(x, y, show ? 1 : 0);
        pointer->visible = show ? 1 : 0;
        CGumpManager::pPointerGump = pointer;
        CGumpManager::AddGump(pointer, nullptr);
        return;
    }
    if (show) {
        pointer->targetX = x;
        pointer->targetY = y;
        pointer->visible = 1;
    } else {
        pointer->visible = 0;
    }
}
