/*
 * Draws run-length gump art and raw 16-bit bitmaps, and fills rectangles and lines in a Bitmap16.
 * Gump art is looked up in the record source, clipped, decoded one row at a time into a stack
 * buffer and handed to the caller's SpanOperator, then converted to 5:6:5 if that is set. Raw
 * bitmaps share the clipping but go to the operator straight from their source, without
 * conversion. The line functions share one walk and differ in what they do at each point. Clipping
 * comes before any pixel is touched, so positions may be negative or beyond the destination.
 */
#include "render/GumpArt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/PixelLoops.h"
#include "render/GraphicManager.h"
#include "render/PixelFormat.h"
#include "render/RecordSource.h"

namespace {

// A view into the record source's memory that owns nothing; it is filled afresh for each call and
// not kept.
struct GumpArt {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
};

// False also when either side is 0, so callers can count on a positive size. An extra word of
// 0x00640032 means 100 wide and 50 high.
bool FindGumpArt(uint32_t id, GumpArt& art) {
    RecordSource* source = GetGumpArtRecordSource();
    DataRecord record;
    if (!source || !source->Record(id, record) || !record.data) {
        return false;
    }
    art.data = record.data;
    art.length = record.length;
    art.width = static_cast<int>(record.extra >> 16);
    art.height = static_cast<int>(record.extra & 0xFFFF);
    return art.width > 0 && art.height > 0;
}

// Built from bytes, so the record may lie at any address and the host's byte order does not
// matter. There is no bounds check: wordIndex must be below length / 4.
inline uint32_t Word(const GumpArt& art, size_t wordIndex) {
    const uint8_t* p = art.data + 4 * wordIndex;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Decodes columns [0, columns) of one row into line; runs are read only inside the record and
// never past the row's width or the line buffer. Columns the runs do not reach are transparent.
KORVANE_PIXEL_LOOP void DecodeRow(const GumpArt& art, int row, int columns, uint16_t* line) {
    // A trailing part of a word is not counted, so Word cannot read past the record.
    const size_t words = art.length / 4;
    int column = 0;
    if (static_cast<size_t>(row) < words) {
        size_t at = Word(art, static_cast<size_t>(row));
        // Both limits are needed: a run of length 0 moves at but not column, and a bad row offset
        // can start beyond the record, which leaves the whole row transparent.
        while (column < columns && at < words) {
            const uint32_t run = Word(art, at++);
            const uint16_t colour = static_cast<uint16_t>(run & 0xFFFF);
            // Cut to the room left before it becomes an int. With 10 columns and runs of 4 and 20,
            // the second run fills 6.
            const int count =
                static_cast<int>(std::min<uint32_t>(run >> 16, static_cast<uint32_t>(columns - column)));
            std::fill(line + column, line + column + count, colour);
            column += count;
        }
    }
    std::fill(line + column, line + columns, static_cast<uint16_t>(0));
}

// After the operator: every destination pixel whose source pixel is not 0 becomes 5:6:5. The
// line buffer never overlaps the destination. A select per pixel, so that the loop vectorises.
KORVANE_PIXEL_LOOP void ConvertDrawnTo565(uint16_t* __restrict out, const uint16_t* __restrict in,
                                          int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t d = out[i];
        out[i] = in[i] != 0 ? pixel::To565(d) : d;
    }
}

// Draws the art at (x, y) where it falls inside [clip.left, clip.right) x [clip.top,
// clip.bottom), a rect already held to the destination.
void DrawClipped(SpanOperator op, const GumpArt& art, const Rect& clip, int x, int y, uint16_t* dst,
                 int dstWidth) {
    // Runs are in the art's own columns and rows. Art 100 wide at x = -10 starts at column 10,
    // which lands on destination column 0.
    const VisibleRun cols = ClipRun(x, art.width, clip.left, clip.right);
    const VisibleRun rows = ClipRun(y, art.height, clip.top, clip.bottom);
    // Only the first columns fit the line buffer.
    const int endCol = std::min(cols.end, kGumpLineBufferPixels);
    const int count = endCol - cols.first;
    // The line buffer limit can undercut the clip: art 1200 wide at x = -1100 has first visible
    // column 1100 but endCol 1024, so count is -76 although cols is not empty.
    if (count < 1 || rows.Empty()) {
        return;
    }
    uint16_t line[kGumpLineBufferPixels];
    const bool convert = GraphicManager::Use565();
    for (int row = rows.first; row < rows.end; ++row) {
        // Decoding starts at column 0 even when the left part is hidden, because a run's position
        // is known only by adding up the lengths before it.
        DecodeRow(art, row, endCol, line);
        // dstWidth is also the distance between rows, in pixels. The row product is made in
        // ptrdiff_t so that it does not overflow an int.
        uint16_t* out = dst + static_cast<ptrdiff_t>(y + row) * dstWidth + x + cols.first;
        const uint16_t* in = line + cols.first;
        op(out, in, count);
        if (convert) {
            // Goes by the source line, not the destination: pixels that were not drawn may already
            // be 5:6:5 from an earlier draw, and converting them again would spoil their colours.
            ConvertDrawnTo565(out, in, count);
        }
    }
}

// The clip rect held to a destination of width x height.
Rect HeldTo(const Rect& clip, int width, int height) {
    return Rect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width),
                std::min(clip.bottom, height)};
}

} // namespace

// Asks for the extra word alone, without fetching the art. Either output may be null.
void GetGumpArtSize(uint32_t gumpArtId, int* width, int* height) {
    uint32_t extra = 0;
    RecordSource* source = GetGumpArtRecordSource();
    if (!source || !source->Extra(gumpArtId, extra)) {
        extra = 0;
    }
    if (width) {
        *width = static_cast<int>(extra >> 16);
    }
    if (height) {
        *height = static_cast<int>(extra & 0xFFFF);
    }
}

int GumpArtWidth(uint32_t gumpArtId) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(gumpArtId, &w, &h);
    return w;
}

int GumpArtHeight(uint32_t gumpArtId) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(gumpArtId, &w, &h);
    return h;
}

// The lookup comes last in the test, so a call that cannot draw does not fetch the record.
void DrawGumpArt(SpanOperator op, uint32_t gumpArtId, int x, int y, uint16_t* dst, int dstWidth,
                 int dstHeight) {
    GumpArt art;
    if (!op || !dst || dstWidth <= 0 || dstHeight <= 0 || !FindGumpArt(gumpArtId, art)) {
        return;
    }
    DrawClipped(op, art, Rect{0, 0, dstWidth, dstHeight}, x, y, dst, dstWidth);
}

void DrawGumpArtClipped(SpanOperator op, uint32_t gumpArtId, const Rect& clip, int x, int y, uint16_t* dst,
                        int dstWidth, int dstHeight) {
    GumpArt art;
    if (!op || !dst || dstWidth <= 0 || dstHeight <= 0 || !FindGumpArt(gumpArtId, art)) {
        return;
    }
    // The clip rect is kept inside the destination as well.
    DrawClipped(op, art, HeldTo(clip, dstWidth, dstHeight), x, y, dst, dstWidth);
}

// Walks the row's runs without decoding it, so the line buffer's width limit does not apply here.
uint16_t GetGumpArtPixel(uint32_t gumpArtId, int x, int y) {
    GumpArt art;
    if (!FindGumpArt(gumpArtId, art) || x < 0 || y < 0 || x >= art.width || y >= art.height) {
        return 0;
    }
    const size_t words = art.length / 4;
    if (static_cast<size_t>(y) >= words) {
        return 0;
    }
    size_t at = Word(art, static_cast<size_t>(y));
    uint32_t end = 0;
    while (at < words) {
        const uint32_t run = Word(art, at++);
        end += run >> 16;
        // end is the first column after the run. With runs of 4 and 6, x = 4 passes the first (4
        // is not above 4) and falls in the second, which ends at 10.
        if (end > static_cast<uint32_t>(x)) {
            const uint16_t colour = static_cast<uint16_t>(run & 0xFFFF);
            // 0 is returned as it is, since callers read it as transparent.
            return GraphicManager::Use565() && colour != 0 ? pixel::To565(colour) : colour;
        }
        if (end >= static_cast<uint32_t>(art.width)) {
            break;
        }
    }
    return 0;
}

namespace {

void BlitRows(SpanOperator op, const uint16_t* src, const Rect& clip, int width, int height, int x, int y,
              uint16_t* dst, int dstWidth) {
    const VisibleRun cols = ClipRun(x, width, clip.left, clip.right);
    const VisibleRun rows = ClipRun(y, height, clip.top, clip.bottom);
    if (cols.Empty()) {
        return;
    }
    for (int row = rows.first; row < rows.end; ++row) {
        // Source rows are width pixels apart whatever the clip, so hidden columns are skipped by
        // the offset and not by the stride.
        op(dst + static_cast<ptrdiff_t>(y + row) * dstWidth + x + cols.first,
           src + static_cast<ptrdiff_t>(row) * width + cols.first, cols.end - cols.first);
    }
}

} // namespace

void BlitBitmap16(SpanOperator op, const uint16_t* src, int width, int height, int x, int y, uint16_t* dst,
                  int dstWidth, int dstHeight) {
    if (!op || !src || !dst || width <= 0 || height <= 0) {
        return;
    }
    // Negative positions are cut at the destination's edges as well.
    BlitRows(op, src, Rect{0, 0, dstWidth, dstHeight}, width, height, x, y, dst, dstWidth);
}

void BlitBitmap16Clipped(SpanOperator op, const uint16_t* src, const Rect& clip, int width, int height, int x,
                         int y, uint16_t* dst, int dstWidth, int dstHeight) {
    if (!op || !src || !dst || width <= 0 || height <= 0) {
        return;
    }
    BlitRows(op, src, HeldTo(clip, dstWidth, dstHeight), width, height, x, y, dst, dstWidth);
}

void FillRect16(int left, int top, int right, int bottom, uint16_t colour, Bitmap16& bitmap) {
    if (bottom < top) {
        return;
    }
    // Counted in whole pairs: columns 2 to 5 make 2 pairs, while a single column makes none and
    // nothing is filled.
    const int pairs = (right - left + 1) / 2;
    if (pairs <= 0) {
        return;
    }
    const int startCol = left & ~1;
    const int fromCol = std::max(startCol, 0);
    // Measured from startCol, not from the clamped fromCol, or cutting the left side would push
    // the right edge out. From -4 to 3 there are 4 pairs, so columns 0 to 3 are filled.
    const int toCol = std::min(startCol + 2 * pairs, static_cast<int>(bitmap.width));
    const int fromRow = std::max(top, 0);
    const int toRow = std::min(bottom + 1, static_cast<int>(bitmap.height));
    for (int row = fromRow; row < toRow; ++row) {
        uint16_t* p = bitmap.Row(row);
        for (int col = fromCol; col < toCol; ++col) {
            p[col] = colour;
        }
    }
}

namespace {

// The one walk of the three line primitives. Points outside the bitmap are skipped.
template <typename Plot> void WalkLine(int x0, int y0, int x1, int y1, Plot&& plot) {
    // Straight lines leave early, so dx and dy are at least 1 in the divisions below. A line of
    // one point ends here too and is plotted once.
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            plot(x0, y);
        }
        return;
    }
    if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            plot(x, y0);
        }
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    plot(x0, y0);
    // 16.16 fixed point; 64-bit so that coordinates up to 65535 cannot overflow.
    if (dy < dx) {
        const int64_t step = (static_cast<int64_t>(y1 - y0) * 65536) / dx;
        const int sx = x1 > x0 ? 1 : -1;
        int64_t y = static_cast<int64_t>(y0) * 65536;
        int x = x0;
        for (int i = 0; i < dx; ++i) {
            x += sx;
            y += step;
            plot(x, static_cast<int>(y >> 16));
        }
    } else {
        const int64_t step = (static_cast<int64_t>(x1 - x0) * 65536) / dy;
        const int sy = y1 > y0 ? 1 : -1;
        int64_t x = static_cast<int64_t>(x0) * 65536;
        int y = y0;
        for (int i = 0; i < dy; ++i) {
            y += sy;
            x += step;
            plot(static_cast<int>(x >> 16), y);
        }
    }
}

} // namespace

void DrawLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t colour, Bitmap16& bitmap) {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
        if (bitmap.Contains(x, y)) {
            bitmap.At(x, y) = colour;
        }
    });
}

void DrawBlendedLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, Bitmap16& bitmap) {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
        if (bitmap.Contains(x, y)) {
            uint16_t& p = bitmap.At(x, y);
            // The mask removes the bit each channel's shift pushes into its neighbour. A channel
            // of 31 becomes 15 + 15 = 30 and one of 0 becomes 15, so the sum cannot carry over.
            p = static_cast<uint16_t>(((p >> 1) & pixel::kLowMask) + pixel::kLowMask);
        }
    });
}

void CopyLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, Bitmap16& dst, const Bitmap16& src) {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
        // Both bitmaps are checked, so a smaller source leaves the destination's pixels alone
        // there.
        if (dst.Contains(x, y) && src.Contains(x, y)) {
            dst.At(x, y) = src.At(x, y);
        }
    });
}
