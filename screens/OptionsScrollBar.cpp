/*
 * Joins the options window to the shared scroll bar parts. The constructor makes the parts and
 * adds the bar to the window; Layout then sizes it and paints the track into a picture, which Draw
 * copies to the screen before drawing the children over it. Presses and ticks go to the shared
 * track code, and positions and arrow steps come back to the window as ScrollTo and ScrollStep
 * calls.
 */
#include "screens/OptionsScrollBar.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "render/GumpArt.h"
#include "screens/OptionsGump.h"

#include <algorithm>

namespace {

// Both sizes are zeroed first, so they stay 0 if the lookup writes nothing.
void ArtSize(int art, int& w, int& h) {
    w = 0;
    h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
}

} // namespace

OptScrollBar::OptScrollBar(OptionsGump* owner) : CGump(0, 0, nullptr, nullptr, 1, 1, 1), window(owner) {
    gumpName = "options scroll bar";
    MakeParts(this);
    CGumpManager::AddGump(this, owner);
}

void OptScrollBar::Layout(int newX, int newY, int newHeight) {
    int w = 0;
    int h = 0;
    ArtSize(kTrackTopArt, w, h);
    Bitmap16* picture = PlaceBar(this, newX, newY, w, newHeight);
    picture->Fill(0);
    const int topH = h;
    int bw = 0;
    int bottomH = 0;
    ArtSize(kTrackBottomArt, bw, bottomH);
    int mw = 0;
    int middleH = 0;
    ArtSize(kTrackMiddleArt, mw, middleH);
    DrawGumpArt(SpanCopyOpaque, kTrackTopArt, 0, 0, picture->Pixels(), picture->width, picture->height);
    const int middleEnd = height - bottomH;
    // A tile height of 0 would keep the loop from ever advancing. The last tile is cut at the
    // bottom piece: with height 200, end pieces of 20 and tiles of 50, tiles start at 20, 70, 120
    // and 170, and the last shows 10 rows.
    if (middleH > 0) {
        const Rect middle{0, 0, width, std::max(middleEnd, 0)};
        for (int my = topH; my < middleEnd; my += middleH) {
            DrawGumpArtClipped(SpanCopyOpaque, kTrackMiddleArt, middle, 0, my, picture->Pixels(),
                               picture->width, picture->height);
        }
    }
    DrawGumpArt(SpanCopyOpaque, kTrackBottomArt, 0, middleEnd, picture->Pixels(), picture->width,
                picture->height);
    FitParts(this, height);
}

void OptScrollBar::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "OptScrollBar::Draw");
}

bool OptScrollBar::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void OptScrollBar::HandleLButtonDown(int px, int py) {
    PressTrack(px, py);
}

void OptScrollBar::HandleLButtonUp(int px, int py) {
    ReleaseTrack(this, px, py);
}

void OptScrollBar::HandleMouseTick() {
    TickTrack();
}

void OptScrollBar::HandleRButtonUp(int px, int py) {
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void OptScrollBar::HandleScroll(int position, int range, CGump*) {
    if (window) {
        window->ScrollTo(position, range);
    }
}

// Parameter 1 steps down; any other value steps up.
void OptScrollBar::HandleButtonPress(int param) {
    if (window) {
        window->ScrollStep(param == 1);
    }
}
