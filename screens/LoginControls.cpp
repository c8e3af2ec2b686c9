/*
 * Draws a two-picture check box and flips its state on a mouse release inside it, then reports the
 * change to the parent window. The box takes its size from the clear picture alone, and that size
 * decides which releases count, whichever picture is showing.
 */
#include "screens/LoginControls.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"

namespace {

constexpr int kDisabledHue = 960;

} // namespace

CLoginCheckGump::CLoginCheckGump(int px, int py, int clear, int ticked, bool on, int toolTip)
    : CGump(px, py, nullptr, nullptr, 0, 0, 0), clearArt(clear), tickedArt(ticked), state(on ? 1 : 0) {
    gumpName = "LoginCheck gump";
    toolTipId = toolTip;
    GetGumpArtSize(static_cast<uint32_t>(clearArt), &width, &height);
}

void CLoginCheckGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = GumpArtPicture(state ? tickedArt : clearArt);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    if (disabled) {
        SetSpanHue(kDisabledHue - 1);
        BlitToGumpScreen(SpanHueOpaque, *picture, r.left, r.top, clip);
    } else {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CLoginCheckGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CLoginCheckGump::HandleLButtonUp(int px, int py) {
    // Capture is given up before the tests, so a release outside the box or on a disabled one
    // still frees the mouse.
    MouseManager::SetCapture(nullptr);
    if (disabled || !HitTest(px, py)) {
        return;
    }
    state = state ? 0 : 1;
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}
