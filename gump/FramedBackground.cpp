/*
 * Builds window backgrounds by copying pieces of gump art into a picture the caller owns. SizeOf
 * and Piece wrap the art calls so that a negative art number measures 0 by 0 and draws nothing,
 * and the drawing functions test for a zero size before using it as a loop step. The two shorter
 * frame functions pass their work on to DrawFramedBackgroundClipped, which lays corners, edges and
 * centre in a fixed order and then lets Decorate choose places through RandomBelow. The random
 * source is the one piece of state kept between calls.
 */
#include "gump/FramedBackground.h"

#include "render/GumpArt.h"
#include "render/PixelFormat.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A decoration keeps this far from its edge's ends, and two of them this far apart.
constexpr int kDecorationMargin = 10;
// An edge takes decorations only when it is this much longer than both together.
constexpr int kDecorationRoom = 80;
// Tries to place the second decoration apart from the first before it is left out.
constexpr int kDecorationTries = 1000;
// Half of white in each channel, added to a halved pixel to lighten it.
constexpr uint16_t kHalfWhite = 0x3DEF;

// While this is empty, RandomBelow falls back to std::rand.
std::function<int(int)> randomSource;

// Gives 0 to n - 1 for a positive n, and 0 for anything else, which also keeps n out of the modulo
// when it is zero.
int RandomBelow(int n) {
    if (n <= 0) {
        return 0;
    }
    if (randomSource) {
        // An installed source may return any number and it is brought into range here: with n =
        // 10, a 23 becomes 3 and a -4 becomes 0.
        const int v = randomSource(n);
        return v < 0 ? 0 : v % n;
    }
    return std::rand() % n;
}

struct ArtSize {
    int w = 0;
    int h = 0;
};
ArtSize SizeOf(int art) {
    ArtSize s;
    if (art >= 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &s.w, &s.h);
    }
    return s;
}

void Piece(SpanOperator op, int art, int x, int y, const Rect& area, Bitmap16& picture) {
    if (art < 0) {
        return;
    }
    DrawGumpArtClipped(op, static_cast<uint32_t>(art), area, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

// Two decorations along one edge: positions along the edge from the rectangle's corner.
void Decorate(int first, int length, bool horizontal,
              const std::function<void(int art, int position)>& place) {
    const ArtSize a = SizeOf(first);
    const ArtSize b = SizeOf(first + 1);
    if (a.w == 0 || b.w == 0) {
        return;
    }
    // Sizes along the edge: widths for the top and bottom, heights for the left and right.
    const int s1 = horizontal ? a.w : a.h;
    const int s2 = horizontal ? b.w : b.h;
    // Past this test length is more than s1 + s2 + 80, so both ranges handed to RandomBelow below
    // are positive.
    if (s1 + s2 + kDecorationRoom >= length) {
        return;
    }
    // With length 200 and s1 30 the draw is 0 to 149, so p1 lies from 10 to 159 and the piece ends
    // at 189 at the latest, clear of the margin.
    const int p1 = RandomBelow(length - s1 - 2 * kDecorationMargin) + kDecorationMargin;
    place(first, p1);
    // The second one only where it can stand apart from the first.
    const int lowest = kDecorationMargin;
    // The largest value the draw for p2 can give: with length 200 and s2 40 that is 149, the same
    // as RandomBelow(140) at its top plus 10.
    const int highest = length - s2 - 2 * kDecorationMargin - 1 + kDecorationMargin;
    // Both tests use the distance the loop below asks for, so when either holds there is a
    // position the loop can accept.
    const bool roomBefore = p1 - (s1 + kDecorationMargin) >= lowest;
    const bool roomAfter = p1 + s1 + kDecorationMargin <= highest;
    if (!roomBefore && !roomAfter) {
        return;
    }
    // The number of tries is bounded because a source that keeps returning the same value would
    // otherwise hold the loop forever.
    for (int i = 0; i < kDecorationTries; ++i) {
        const int p2 = RandomBelow(length - s2 - 2 * kDecorationMargin) + kDecorationMargin;
        // Starts are compared, not gaps: with p1 50 and s1 30, p2 has to be at most 10 or at least
        // 90.
        if (std::abs(p1 - p2) >= s1 + kDecorationMargin) {
            place(first + 1, p2);
            return;
        }
    }
    // After the last try the nearest allowed place is taken without chance. One of the two sides
    // has room, since the function returned earlier when neither did.
    place(first + 1, roomAfter ? p1 + s1 + kDecorationMargin : p1 - s1 - kDecorationMargin);
}

} // namespace

// Passing an empty function brings std::rand back.
void SetFrameRandomSource(std::function<int(int)> source) {
    randomSource = std::move(source);
}

void TileGumpArt(int art, Bitmap16& picture) {
    const ArtSize s = SizeOf(art);
    // The size is the step of both loops, so a zero here would keep them from ending. Tiles that
    // overhang the right and bottom sides are cut by the clip.
    if (s.w <= 0 || s.h <= 0) {
        return;
    }
    const Rect all{0, 0, picture.width, picture.height};
    for (int y = 0; y < picture.height; y += s.h) {
        for (int x = 0; x < picture.width; x += s.w) {
            Piece(SpanCopyOpaque, art, x, y, all, picture);
        }
    }
}

void DrawFramedBackground(int baseArt, Bitmap16& picture, int plain) {
    DrawFramedBackgroundAt(0, 0, picture.width, picture.height, baseArt, picture, plain);
}

void DrawFramedBackgroundAt(int x, int y, int width, int height, int baseArt, Bitmap16& picture, int plain) {
    DrawFramedBackgroundClipped(x, y, width, height, baseArt, picture, plain,
                                Rect{0, 0, picture.width, picture.height});
}

// With plain at 0 each call draws new decoration positions, so a frame that is repainted piece by
// piece keeps its look only when plain is set.
void DrawFramedBackgroundClipped(int x, int y, int width, int height, int baseArt, Bitmap16& picture,
                                 int plain, const Rect& clip) {
    // The part of the frame inside the clip. It may be empty, in which case the piece and
    // decoration helpers draw nothing.
    const Rect area{std::max(x, clip.left), std::max(y, clip.top), std::min(x + width, clip.right),
                    std::min(y + height, clip.bottom)};
    auto w = [&](int part) { return SizeOf(baseArt + part).w; };
    auto h = [&](int part) { return SizeOf(baseArt + part).h; };
    auto piece = [&](int part, int px, int py) {
        if (!area.IsEmpty()) {
            Piece(SpanCopyOpaque, baseArt + part, px, py, area, picture);
        }
    };
    // The positions start, start + step, ... below end of pieces of the given size that reach
    // the span lo to hi.
    auto tiles = [](int start, int end, int step, int size, int lo, int hi, const auto& place) {
        int p = start;
        // Skips the tiles that end before lo while staying on the grid counted from start, so a
        // clipped drawing lines up with a full one. With start 0, step and size 10 and lo 35, p
        // jumps to 30, the first tile that reaches past 35.
        if (p + size <= lo) {
            p += ((lo - size - p) / step + 1) * step;
        }
        for (; p < end && p < hi; p += step) {
            place(p);
        }
    };
    // 1. Top-left corner; nothing more without a top edge.
    piece(kFrameTopLeft, x, y);
    if (w(kFrameTop) == 0) {
        return;
    }
    // 2. Top edge and top-right corner.
    if (y < area.bottom && y + h(kFrameTop) > area.top) {
        tiles(x + w(kFrameTopLeft), x + width - w(kFrameTopRight), w(kFrameTop), w(kFrameTop), area.left,
              area.right, [&](int px) { piece(kFrameTop, px, y); });
    }
    // Drawn after the top edge because the last edge tile may run past the point where this corner
    // starts.
    piece(kFrameTopRight, x + width - w(kFrameTopRight), y);
    // 3. Left edge and bottom-left corner.
    if (h(kFrameLeft) > 0 && x < area.right && x + w(kFrameLeft) > area.left) {
        tiles(y + h(kFrameTopLeft), y + height - h(kFrameBottomLeft), h(kFrameLeft), h(kFrameLeft), area.top,
              area.bottom, [&](int py) { piece(kFrameLeft, x, py); });
    }
    piece(kFrameBottomLeft, x, y + height - h(kFrameBottomLeft));
    // 4. Right edge and bottom-right corner.
    const int rightX = x + width - w(kFrameRight);
    if (h(kFrameRight) > 0 && rightX < area.right && rightX + w(kFrameRight) > area.left) {
        tiles(y + h(kFrameTopRight), y + height - h(kFrameBottomRight), h(kFrameRight), h(kFrameRight),
              area.top, area.bottom, [&](int py) { piece(kFrameRight, rightX, py); });
    }
    piece(kFrameBottomRight, x + width - w(kFrameBottomRight), y + height - h(kFrameBottomRight));
    // 5. Bottom edge.
    const int bottomY = y + height - h(kFrameBottom);
    if (w(kFrameBottom) > 0 && bottomY < area.bottom && bottomY + h(kFrameBottom) > area.top) {
        tiles(x + w(kFrameBottomLeft), x + width - w(kFrameBottomRight), w(kFrameBottom), w(kFrameBottom),
              area.left, area.right, [&](int px) { piece(kFrameBottom, px, bottomY); });
    }
    // 6. Centre.
    const int cw = w(kFrameCentre);
    const int ch = h(kFrameCentre);
    if (cw > 0 && ch > 0) {
        // The centre is bounded by the thickness of the edges, not by the corners, and is laid
        // after both.
        tiles(y + h(kFrameTop), y + height - h(kFrameBottom), ch, ch, area.top, area.bottom, [&](int py) {
            tiles(x + w(kFrameLeft), x + width - w(kFrameRight), cw, cw, area.left, area.right,
                  [&](int px) { piece(kFrameCentre, px, py); });
        });
    }
    // 7. Decorations: top, bottom, left, right, copied as they are.
    if (plain) {
        return;
    }
    auto decoration = [&](int art, int px, int py) {
        if (!area.IsEmpty()) {
            Piece(SpanCopy, art, px, py, area, picture);
        }
    };
    // The four calls run even when the clip leaves nothing to draw, so the numbers taken from the
    // random source do not depend on the clip.
    Decorate(baseArt + kFrameTopDecoration, width, true, [&](int art, int p) { decoration(art, x + p, y); });
    Decorate(baseArt + kFrameBottomDecoration, width, true,
             [&](int art, int p) { decoration(art, x + p, y + height - SizeOf(art).h); });
    Decorate(baseArt + kFrameLeftDecoration, height, false,
             [&](int art, int p) { decoration(art, x, y + p); });
    Decorate(baseArt + kFrameRightDecoration, height, false,
             [&](int art, int p) { decoration(art, x + width - SizeOf(art).w, y + p); });
}

void DrawHorizontalThreePart(int art, Bitmap16& picture) {
    const ArtSize left = SizeOf(art);
    const ArtSize middle = SizeOf(art + 1);
    const ArtSize right = SizeOf(art + 2);
    if (left.w == 0 || middle.w == 0 || right.w == 0) {
        return;
    }
    const Rect all{0, 0, picture.width, picture.height};
    Piece(SpanCopyOpaque, art, 0, 0, all, picture);
    // The last middle piece may run under the right one, which is drawn after it. With width 100,
    // ends of 10 and a middle of 30, the pieces start at 10, 40 and 70, and the right end covers
    // 90 to 99.
    for (int x = left.w; x < picture.width - right.w; x += middle.w) {
        Piece(SpanCopyOpaque, art + 1, x, 0, all, picture);
    }
    Piece(SpanCopyOpaque, art + 2, picture.width - right.w, 0, all, picture);
}

// The cap arts serve as masks: their non-zero pixels say where to lighten, and their colours are
// not copied.
void DrawHighlightBar(int x, int y, int width, int capArt, Bitmap16& picture) {
    const ArtSize left = SizeOf(capArt);
    const ArtSize right = SizeOf(capArt + 1);
    auto lighten = [&](int px, int py) {
        if (picture.Contains(px, py)) {
            uint16_t& p = picture.At(px, py);
            // Half the old colour plus half of white, so black becomes 0x3DEF. Lightening the same
            // pixel twice would change it again.
            p = static_cast<uint16_t>(((p & pixel::kHalfMask) >> 1) + kHalfWhite);
        }
    };
    for (int row = 0; row < left.h; ++row) {
        for (int col = 0; col < left.w && col < width; ++col) {
            if (GetGumpArtPixel(static_cast<uint32_t>(capArt), col, row) != 0) {
                lighten(x + col, y + row);
            }
        }
        for (int col = left.w; col < width - right.w; ++col) {
            lighten(x + col, y + row);
        }
        for (int col = 0; col < right.w; ++col) {
            const int px = width - right.w + col;
            // On a bar too narrow for both caps, the right one leaves out the columns of the left,
            // so no pixel is lightened twice.
            if (px >= left.w && GetGumpArtPixel(static_cast<uint32_t>(capArt + 1), col, row) != 0) {
                lighten(x + px, y + row);
            }
        }
    }
}
