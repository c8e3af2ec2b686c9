/*
 * Paints a check box and its label into one cached picture, frame 0, and copies that picture to
 * the screen on each draw. The constructor sizes the picture from the off art plus the label;
 * after that Render repaints just the art's rectangle, so the label survives. The mouse handlers
 * change state or hovered and then call Render, because Draw looks at neither. Code that sets
 * state, disabled or an art number from outside must likewise call Render before the change shows.
 */
#include "gump/CToggleControlGump.h"

#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"

#include <algorithm>

namespace {
constexpr const char* kToggleName = "ToggleControl gump";
// Between the box art and its label.
constexpr int kLabelGap = 4;
// Below the label's vertically centred top to its baseline, beyond the font's ascent.
constexpr int kLabelBaselineDrop = 2;
} // namespace

CToggleControlGump::CToggleControlGump(int x, int y, CGump*, int offArtId, int onArtId, int font, int hue,
                                       const char* label, int initialState, int disabledOffArtId,
                                       int disabledOnArtId)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), offArt(offArtId), onArt(onArtId),
      disabledOffArt(disabledOffArtId), disabledOnArt(disabledOnArtId) {
    gumpName = kToggleName;
    gumpArt = offArtId;
    int artWidth = 0;
    int artHeight = 0;
    if (offArtId > 0) {
        GetGumpArtSize(static_cast<uint32_t>(offArtId), &artWidth, &artHeight);
    }
    const char* text = label ? label : "";
    int textWidth = 0;
    int textHeight = 0;
    int ascent = 0;
    FontManager::GetStringInfo(font, text, textWidth, textHeight, ascent);
    width = artWidth + textWidth + kLabelGap;
    // Rounds an odd width up to an even one: art 21 wide, text 40 and the gap of 4 give 65, which
    // becomes 66.
    width += width % 2;
    height = artHeight;
    pitch = width;
    // Without off art the picture still gets one row, but the gump's own height stays 0 and
    // HitTest then fails everywhere.
    Bitmap16* picture = CreateFrame(0, width, std::max(height, 1));
    if (*text != '\0' && picture) {
        const Rect all{0, 0, picture->width, picture->height};
        // Art 20 high with text 14 high and an ascent of 11 puts the baseline at 3 + 11 + 2 = 16.
        const int baseline = (artHeight - textHeight) / 2 + ascent + kLabelBaselineDrop;
        FontManager::DrawString(artWidth + kLabelGap, baseline, font, hue, text, picture->Pixels(),
                                picture->width, all);
    }
    state = initialState ? 1 : 0;
    Render();
}

void CToggleControlGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    int artWidth = 0;
    int artHeight = 0;
    if (offArt > 0) {
        GetGumpArtSize(static_cast<uint32_t>(offArt), &artWidth, &artHeight);
    }
    artWidth = std::min<int>(artWidth, picture->width);
    artHeight = std::min<int>(artHeight, picture->height);
    // The cleared area has the size of the off art whichever art is drawn next, so it ends before
    // the gap and the label. Pixels that a larger art paints beyond it stay until something else
    // covers them.
    for (int row = 0; row < artHeight; ++row) {
        std::fill_n(picture->Row(row), artWidth, uint16_t{0});
    }
    int art = 0;
    // Hover wins over disabled, so a disabled box with hover art shows that art while the pointer
    // is on it.
    if (HasHoverArt() && hovered) {
        art = state ? hoverOnArt : hoverOffArt;
    } else if (disabled) {
        art = state ? disabledOnArt : disabledOffArt;
    } else {
        art = state ? onArt : offArt;
    }
    if (art > 0) {
        const Rect all{0, 0, picture->width, picture->height};
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, 0, 0, picture->Pixels(),
                           picture->width, picture->height);
    }
}

void CToggleControlGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    if (RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CToggleControlGump::HitTest(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CToggleControlGump::HandleLButtonDown(int px, int py) {
    if (pParent) {
        pParent->BringToFront(false);
    }
    pressed = 1;
    pressX = px;
    pressY = py;
}

void CToggleControlGump::HandleLButtonUp(int, int) {
    pressed = 0;
    // The capture is given up before the disabled test, so a disabled box lets go of the mouse
    // too. Further down, the state is inverted and painted before the parent is called, so its
    // handler reads the new value.
    MouseManager::ReleaseCaptureOf(this);
    if (disabled) {
        return;
    }
    state = state ? 0 : 1;
    Render();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CToggleControlGump::HandleRButtonUp(int px, int py) {
    MouseManager::ReleaseCaptureOf(this);
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CToggleControlGump::HandleMouseMove(int, int) {
    if (!hovered) {
        hovered = 1;
        if (HasHoverArt()) {
            Render();
        }
    }
    if (!disabled) {
        RestoreDefaultCursor(0);
    }
}

void CToggleControlGump::HandleMouseMoveAway() {
    hovered = 0;
    if (HasHoverArt()) {
        Render();
    }
}
