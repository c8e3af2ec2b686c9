/*
 * Draws animation frames, their shadows and land diamonds into the current span target, and tells
 * whether a point lies on a frame. GetAnimRecord fetches the bytes, AnimRecord checks them and
 * copies the palette, and Frame gives a view whose runs the draw functions walk. Each run is
 * placed, mirrored if asked, cut to the clip rect and then checked against the target's limit by
 * TargetAt. Land rows take the same path, with their shape read from tables built once. The span
 * target has to be set before any draw, and the record bytes and AnimRecord must outlive the frame
 * views taken from them.
 */
#include "render/SpriteBlitters.h"

#include <algorithm>

#include "render/CacheRecordSource.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"

namespace {

constexpr int kAnimIndexFile = 5;
constexpr int kAnimDataFile = 6;
// Clears the top bit of each channel, into which a shift right by one moves the low bit of the
// channel above. Red 1 (0x0400) would otherwise turn into green 16 (0x0200).
constexpr uint16_t kShadowMask = 0x3DEF;
constexpr int kShadeThreshold = 23;
constexpr int kLandRows = kLandTileSize;
constexpr int kLandArtPixels = 1024;

RecordSource* animSource = nullptr;

// For each row of the box: the drawn pixel count, the first column, the column after the last, and
// the index of the first drawn pixel in the stored art.
struct LandTables {
    int width[kLandRows];
    int first[kLandRows];
    int end[kLandRows];
    int offset[kLandRows];
};

LandTables& Diamond() {
    static LandTables t = [] {
        LandTables d{};
        int stored = 0;
        for (int r = 0; r < kLandRows; ++r) {
            // Row 0 covers columns 21 and 22, row 21 all 44. Row 22 is stored with 44 pixels but
            // drawn with 42, from column 1 to 42, starting at stored pixel 507. The last row comes
            // out with width 0.
            const bool upper = r < kLandRows / 2;
            // Lower rows are drawn one pixel in from each end of their stored row.
            d.width[r] = upper ? 2 * r + 2 : 86 - 2 * r;
            d.first[r] = upper ? 21 - r : r - 21;
            d.end[r] = d.first[r] + d.width[r];
            d.offset[r] = stored + (upper ? 0 : 1);
            // Advances by the stored width and not the drawn one; otherwise the lower rows would
            // drift out of step with the art.
            stored += upper ? 2 * r + 2 : 88 - 2 * r;
        }
        return d;
    }();
    return t;
}

// Reads low byte first, one byte at a time, so the pointer may be at an odd address.
inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The span target's pixel of screen (x, y), or null when a run of n pixels from it would leave
// the target.
inline uint16_t* TargetAt(const SpanTarget& t, int x, int yy, int n) {
    // This guards the buffer as a whole and not a single row: a run past the row's end would go on
    // into the next one, so callers cut it to the clip rect first.
    const ptrdiff_t at = t.offset + static_cast<ptrdiff_t>(yy) * t.pitch + x;
    if (!t.pixels || at < 0 || n < 0 || static_cast<size_t>(at) > t.limit ||
        static_cast<size_t>(n) > t.limit - static_cast<size_t>(at)) {
        return nullptr;
    }
    return t.pixels + at;
}

// Darkens the destination by how dark the red channel of c is; c itself is not drawn. Red 23 or
// more changes nothing, red 7 gives k = 16 and halves each channel, and red 0 keeps 9/32.
inline uint16_t Shade(uint16_t dst, uint16_t c) {
    const int t = std::max(0, kShadeThreshold - ((c >> 10) & 31));
    const int k = 32 - t;
    const int r = ((dst >> 10) & 31) * k / 32;
    const int g = ((dst >> 5) & 31) * k / 32;
    const int b = (dst & 31) * k / 32;
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// Bit 15 is ignored here, unlike in the grey test of the span operators.
inline bool IsGrey(uint16_t c) {
    const int r = (c >> 10) & 31;
    return r == ((c >> 5) & 31) && r == (c & 31);
}

void DrawLandRows(int landGraphic, int x, int y, const Rect& clip, bool grey) {
    const DataRecord art = GraphicManager::GetLandArt(landGraphic);
    if (!art.data) {
        return;
    }
    const size_t pixels = std::min<size_t>(art.length / 2, kLandArtPixels);
    const LandTables& d = Diamond();
    const int colFrom = std::max(0, clip.left - x);
    const int colTo = std::min(kLandTileSize, clip.right - x);
    const int rowFrom = std::max(0, clip.top - y);
    // Row 43 has width 0, so ending before it loses no pixels. A clip that ends above the tile
    // gives a negative rowTo and the loop does not run.
    const int rowTo = clip.bottom < y + kLandTileSize ? clip.bottom - y : kLandRows - 1;
    const SpanTarget& t = GetSpanTarget();
    const auto& greyTable = GraphicManager::GreyTable();
    uint16_t line[kLandTileSize];
    for (int r = rowFrom; r < rowTo; ++r) {
        const int from = std::max(d.first[r], colFrom);
        const int to = std::min(d.end[r], colTo);
        if (from >= to) {
            continue;
        }
        // Columns cut off on the left are skipped in the art as well, so the picture does not
        // shift at the clip edge.
        const size_t start = static_cast<size_t>(d.offset[r] + (from - d.first[r]));
        const int n = to - from;
        // A row that a short record does not fully cover is left out, while other rows are still
        // drawn.
        if (start + static_cast<size_t>(n) > pixels) {
            continue;
        }
        uint16_t* dst = TargetAt(t, x + from, y + r, n);
        if (!dst) {
            continue;
        }
        const uint8_t* from16 = art.data + 2 * start;
        if (!grey) {
            // Straight into the target: a plain loop, which the compiler turns into vector loads
            // and stores of the row.
            for (int i = 0; i < n; ++i) {
                dst[i] = ReadU16(from16 + 2 * static_cast<size_t>(i));
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // The mask drops bit 15, keeping the index below 32768.
            line[i] = greyTable[ReadU16(from16 + 2 * static_cast<size_t>(i)) & 0x7FFF];
        }
        // n is at most 44, since from and to stay within the box, so the line buffer holds the
        // run.
        SpanCopy(dst, line, n);
    }
}

} // namespace

AnimRecord::AnimRecord(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kAnimPaletteBytes + 4) {
        return;
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = ReadU16(bytes + 2 * i);
    }
    const uint32_t count = static_cast<uint32_t>(bytes[512]) | (static_cast<uint32_t>(bytes[513]) << 8) |
                           (static_cast<uint32_t>(bytes[514]) << 16) |
                           (static_cast<uint32_t>(bytes[515]) << 24);
    // Each frame needs a four-byte offset after the first 516 bytes, so a record of 532 bytes has
    // room for 4 frames whatever count it states.
    const size_t room = (size - kAnimPaletteBytes - 4) / 4;
    frameCount = static_cast<int>(std::min<size_t>(count, room));
    // The bytes are not copied. Setting data last means that a record refused above still tests as
    // null.
    data = bytes;
    length = size;
}

AnimFrameView AnimRecord::Frame(int index) const {
    AnimFrameView v;
    if (!data || index < 0 || index >= frameCount) {
        return v;
    }
    const uint8_t* p = data + kAnimPaletteBytes + 4 + 4 * static_cast<size_t>(index);
    const uint32_t offset = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (offset == 0) {
        return v;
    }
    // Offsets count from the end of the palette: offset 20 is byte 532 of the record.
    const size_t at = kAnimPaletteBytes + static_cast<size_t>(offset);
    // The first test catches a sum that wrapped where size_t has 32 bits. The second must come
    // before the subtraction, which would otherwise wrap.
    if (at < kAnimPaletteBytes || at > length || length - at < kAnimFrameHeaderBytes) {
        return v;
    }
    const uint8_t* f = data + at;
    v.anchorX = static_cast<int16_t>(ReadU16(f));
    v.anchorY = static_cast<int16_t>(ReadU16(f + 2));
    v.width = ReadU16(f + 4);
    v.height = ReadU16(f + 6);
    v.data = f + kAnimFrameHeaderBytes;
    // This reaches to the end of the record and not of the frame; the end marker is what stops the
    // walk at the frame's own last run.
    v.length = length - at - kAnimFrameHeaderBytes;
    // Points into this AnimRecord, so the view must not be used after the record object is gone.
    v.palette = palette.data();
    return v;
}

DataRecord GetAnimRecord(uint32_t itemNumber) {
    static CacheRecordSource cache(kAnimIndexFile, kAnimDataFile);
    RecordSource* source = animSource ? animSource : &cache;
    DataRecord r;
    // A failed lookup may leave r partly filled, so an empty record is returned instead.
    if (!source->Record(itemNumber, r)) {
        return DataRecord{};
    }
    return r;
}

// The source is borrowed and must stay alive while set; null goes back to the cache.
void SetAnimRecordSource(RecordSource* source) {
    animSource = source;
}

// Mirroring swaps the distances left and right of the anchor. For an anchor at 100, width 30 and
// AnchorX 10, the rect runs from 90 to 120, or mirrored from 80 to 110.
Rect SpriteRect(bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame) {
    Rect r;
    r.left = anchorX - (mirrored ? frame.Width() - frame.AnchorX() : frame.AnchorX());
    r.right = r.left + frame.Width();
    r.top = anchorY - frame.AnchorY() - frame.Height();
    // A frame that floats above its anchor still gets a rect down to the anchor; one that hangs
    // below it extends further down.
    r.bottom = frame.AnchorY() >= 0 ? anchorY : anchorY - frame.AnchorY();
    return r;
}

void DrawSprite(bool mirrored, uint16_t flags, int anchorX, int anchorY, const Rect& clip,
                const AnimFrameView& frame) {
    if (!frame) {
        return;
    }
    // Anchors are world pixels; taking off the scroll gives screen pixels, the space of the clip
    // rect.
    const int X = anchorX - GraphicManager::projection.viewScrollX;
    const int Y = anchorY - GraphicManager::projection.viewScrollY;
    const int hue = flags & kFlagHueMask;
    // Hue h is record h - 1, through the one accessor (masked, bounded).
    const HueRecord& record = HueManager::Record(hue - 1);
    // Partial hue and shade count only together with a hue number. With shade set the number just
    // has to be nonzero, as no hue colour is used.
    const bool partial = hue && (flags & kFlagPartialHue);
    const bool shade = hue && (flags & kFlagShade);
    const uint16_t* palette = frame.Palette();
    const SpanTarget& t = GetSpanTarget();
    frame.ForEachRunUntil([&](int dx, int dy, const uint8_t* bytes, int n) {
        const int rowY = Y + dy;
        if (rowY >= clip.bottom) {
            // Ends the whole walk, which relies on runs being stored from top to bottom; a higher
            // run after this one would be lost.
            return false;
        }
        if (rowY < clip.top || n == 0) {
            return true;
        }
        // A mirrored run ends where dx points. With X 100, dx 5 and n 10 it covers 85 to 94
        // instead of 105 to 114.
        const int left = mirrored ? X - dx - n : X + dx;
        const int from = std::max(left, clip.left);
        const int to = std::min(left + n, clip.right);
        if (from >= to) {
            return true;
        }
        uint16_t* dst = TargetAt(t, from, rowY, to - from);
        if (!dst) {
            return true;
        }
        for (int col = from; col < to; ++col, ++dst) {
            // Counted from the unclipped left edge, so a cut run still reads the right bytes.
            // Mirrored, column 85 of that example reads byte 9, the run's last.
            const int i = col - left;
            const uint16_t c = palette[bytes[mirrored ? n - 1 - i : i]];
            if (!hue) {
                *dst = c;
            } else if (shade) {
                // With partial hue, only grey pixels darken the destination; coloured ones are
                // drawn as they are.
                if (!partial || IsGrey(c)) {
                    *dst = Shade(*dst, c);
                } else {
                    *dst = c;
                }
            } else if (!partial || IsGrey(c)) {
                *dst = record.colors[(c >> 10) & 31];
            } else {
                *dst = c;
            }
        }
        return true;
    });
}

void DrawSpriteShadow(bool mirrored, int anchorX, int anchorY, const Rect& clip, const AnimFrameView& frame) {
    if (!frame) {
        return;
    }
    const int X = anchorX - GraphicManager::projection.viewScrollX;
    const int Y = anchorY - GraphicManager::projection.viewScrollY;
    const SpanTarget& t = GetSpanTarget();
    frame.ForEachRunUntil([&](int dx, int dy, const uint8_t*, int n) {
        // Odd rows are dropped and even ones halved, which gives half the height. The low bit test
        // also works for the negative rows above the anchor.
        if (dy & 1) {
            return true;
        }
        const int rowY = Y + dy / 2;
        if (rowY >= clip.bottom) {
            return false;
        }
        if (rowY < clip.top || n == 0) {
            return true;
        }
        // The shear moves higher rows to the right, mirrored or not: dy -40 lands 20 rows above
        // the anchor and 20 columns to the right.
        const int left = mirrored ? X - dx - dy / 2 - n : X + dx - dy / 2;
        const int from = std::max(left, clip.left);
        const int to = std::min(left + n, clip.right);
        if (from >= to) {
            return true;
        }
        uint16_t* dst = TargetAt(t, from, rowY, to - from);
        if (!dst) {
            return true;
        }
        for (int col = from; col < to; ++col, ++dst) {
            *dst = static_cast<uint16_t>((*dst >> 1) & kShadowMask);
        }
        return true;
    });
}

// A point hits when a stored run covers it; the palette bytes are not looked at. A null frame has
// no runs and gives false. The walk stops below py, so it needs the same top to bottom order as
// drawing.
bool SpriteHitTest(int px, int py, bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame) {
    bool hit = false;
    frame.ForEachRunUntil([&](int dx, int dy, const uint8_t*, int n) {
        const int rowY = anchorY + dy;
        if (rowY > py) {
            return false;
        }
        if (rowY == py) {
            const int left = mirrored ? anchorX - dx - n : anchorX + dx;
            if (px >= left && px < left + n) {
                hit = true;
                return false;
            }
        }
        return true;
    });
    return hit;
}

// Builds the tables ahead of the first land draw, which would otherwise build them itself.
void BuildLandDiamondTables() {
    Diamond();
}

void DrawLandTile(int landGraphic, int x, int y, const Rect& clip) {
    DrawLandRows(landGraphic, x, y, clip, false);
}

void DrawLandTileGrey(int landGraphic, int x, int y, const Rect& clip) {
    DrawLandRows(landGraphic, x, y, clip, true);
}
