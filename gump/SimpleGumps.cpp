/*
 * Draws two kinds of picture gump and a tiled row of gump art. Both gumps compose their picture
 * once, in the constructor, as frame 0, and Draw copies that frame to the gump screen; a dumb gump
 * with useArt set draws its art item directly instead when the art is found. The dumb gump takes
 * no mouse hits. The sign is hit on its nonzero pixels, follows the left button from the grab
 * point kept at the press, and deletes itself on a right release.
 */
#include "gump/SimpleGumps.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/StaticArt.h"

#include <algorithm>
#include <cstring>

namespace {
// The sign's text.
constexpr int kSignFont = 1;
constexpr int kSignHue = 902;

// Cuts r to the picture: in one 200 wide, -5 to 300 becomes 0 to 200. A rectangle wholly outside
// comes back with its edges crossed, so the caller tests for empty before drawing.
Rect Within(const Rect& r, const Bitmap16& picture) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min<int32_t>(r.right, picture.width),
                std::min<int32_t>(r.bottom, picture.height)};
}
} // namespace

CDumbGump::CDumbGump(int x, int y, CGump* parent, int w, int h, int art, const uint16_t* source,
                     int gumpArtId)
    : artId(art) {
    (void)parent;
    gumpName = "dumb gump";
    this->x = x;
    this->y = y;
    width = w;
    height = h;
    gumpArt = 0;
    Bitmap16* picture = CreateFrame(0, w, h);
    if (source) {
        // The source has no length of its own: it must hold at least as many pixels as the new
        // frame.
        std::copy(source, source + picture->pixels.size(), picture->pixels.begin());
    }
    if (gumpArtId != -1 && gumpArtId >= 0) {
        DrawGumpArt(SpanCopy, static_cast<uint32_t>(gumpArtId), 0, 0, picture->Pixels(), picture->width,
                    picture->height);
    }
}

void CDumbGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    const int w = picture->width;
    const int h = picture->height;
    // Touching edges do not overlap: a picture starting at 100 is skipped when the clip ends at
    // 100.
    if (!(r.left < clip.right && clip.left < r.left + w && r.top < clip.bottom && clip.top < r.top + h)) {
        return;
    }
    if (useArt) {
        const ArtRecord art(GetArtItem(static_cast<uint32_t>(artId)));
        if (art) {
            GumpScreen& s = CurrentGumpScreen();
            // The span target is shared by the drawing code, so it is pointed at the gump screen
            // for this one blit and then put back.
            const SpanTarget previous = GetSpanTarget();
            SpanTarget target;
            target.pixels = s.pixels;
            target.offset = s.offset;
            target.pitch = s.pitch;
            target.limit = s.size;
            SetSpanTarget(target);
            const Rect screenClip{std::max(clip.left, 0), std::max(clip.top, 0),
                                  std::min(clip.right, s.width), std::min(clip.bottom, s.height)};
            BlitArtClipped(SpanCopy, art, screenClip, r.left, r.top);
            SetSpanTarget(previous);
            return;
        }
    }
    BlitToGumpScreen(blend ? SpanBlendOpaque : SpanCopyOpaque, *picture, r.left, r.top, clip);
}

bool CDumbGump::HitTest(int, int) {
    return false;
}

CSignGump::CSignGump(int x, int y, int signArt, const char* title, const char* text, CObj* owner) {
    (void)title;
    gumpName = "sign gump";
    this->x = x;
    this->y = y;
    pOwner = owner;
    gumpArt = signArt;
    if (signArt >= 0) {
        GetGumpArtSize(static_cast<uint32_t>(signArt), &width, &height);
    }
    Bitmap16* picture = CreateFrame(0, width, height);
    if (signArt >= 0) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(signArt), 0, 0, picture->Pixels(), picture->width,
                    picture->height);
    }
    Rect area;
    GetContainerItemArea(signArt, &area);
    const Rect clip = Within(area, *picture);
    if (text && !clip.IsEmpty()) {
        // The area's right edge counts as inside: 10 to 109 gives a text width of 100. The width
        // comes from the uncut area, while clip bounds the pixels written.
        FontManager::DrawstringBuf(area.left, area.top, kSignFont, kSignHue, text, area.right - area.left + 1,
                                   picture->Pixels(), picture->width, clip, 0, 0, false);
    }
}

void CSignGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CSignGump::HitTest(int px, int py) {
    const Bitmap16* picture = Frame(0);
    return picture && picture->Contains(px, py) && picture->At(px, py) != 0;
}

void CSignGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    dragging = 1;
    grabX = px;
    grabY = py;
}

void CSignGump::HandleLButtonUp(int, int) {
    dragging = 0;
    MouseManager::SetCapture(nullptr);
}

void CSignGump::HandleRButtonUp(int, int) {
    // The capture goes first so that it cannot keep pointing at the deleted gump; after the delete
    // no member may be touched.
    MouseManager::SetCapture(nullptr);
    delete this;
}

void CSignGump::HandleMouseDrag(int px, int py) {
    if (dragging) {
        // Grabbed at (10, 5) and dragged to (14, 5), the sign is moved by (4, 0).
        Move(px - grabX, py - grabY, true);
    }
}

void DrawGumpArtRow(int x, int y, int gumpArtId, Bitmap16& destination, const Rect& clip) {
    int w = 0;
    int h = 0;
    if (gumpArtId < 0) {
        return;
    }
    GetGumpArtSize(static_cast<uint32_t>(gumpArtId), &w, &h);
    // The loop steps by w, so a width of 0 would never end it.
    if (w <= 0) {
        return;
    }
    for (int px = x; px <= clip.right; px += w) {
        // Only a tile reaching the clip's right edge is drawn clipped: from x 0 with w 30 and
        // right 100, tiles 0, 30 and 60 are drawn whole and 90 is cut.
        if (px + w < clip.right) {
            DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArtId), px, y, destination.Pixels(),
                        destination.width, destination.height);
        } else {
            DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(gumpArtId), clip, px, y,
                               destination.Pixels(), destination.width, destination.height);
        }
    }
}
