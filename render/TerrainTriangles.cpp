/*
 * Turns a land triangle's screen points, texture corners and shades into horizontal spans for
 * DrawTerrainSpan. Rasterise sorts the points by row and walks the long edge against the two short
 * ones in fixed point, and Span clips each row and fills a TerrainSpanRow for it. The shades come
 * from ComputeCornerShades, which works on map heights alone, and the texels from GetTexture,
 * whose views point into record memory. The pixels go to whatever target GetSpanTarget returns at
 * that moment.
 */
#include "render/TerrainTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/CacheRecordSource.h"
#include "render/GraphicManager.h"
#include "render/StaticArt.h"
#include "render/TerrainSpan.h"

namespace {

constexpr int kTextureIndexFile = 9;
constexpr int kTextureDataFile = 10;
// Has to equal the fraction bits used in TerrainSpan.cpp, as Span hands its u, v and s over
// unscaled.
constexpr int kFix = 12;
constexpr int kOne = 1 << kFix;
// The light vector in (screen right, screen down, up) components, and the normal's parts.
constexpr int kLightX = 100;
constexpr int kLightY = -30;
constexpr int kLightZ = 23;
constexpr int kLightDivisor = 1000;
// Half the cross product of a cell's diagonals (44, 0, z1 - z3) and (0, 44, z2 - z0): 22 is half
// of 44, and 968 is half of 44 * 44. Only their ratio matters, since the normal is scaled to a
// fixed length later.
constexpr int kCellNormalXY = 22;
constexpr int kCellNormalZ = 968;
constexpr double kNormalLength = 256.0;

// Not owned: the caller keeps it alive while it is set. Null means the cache files are read.
RecordSource* textureSource = nullptr;

// A point on an edge, or its change per row, each value with kFix fraction bits.
struct EdgeValues {
    int64_t x;
    int64_t u;
    int64_t v;
    int64_t s;
};

EdgeValues Start(const TriangleVertex& p, int size, int shade) {
    const int last = size - 1;
    int u = 0;
    int v = 0;
    switch (p.corner) {
    case 2:
        u = last;
        break;
    case 3:
        u = last;
        v = last;
        break;
    case 4:
        v = last;
        break;
    default:
        break;
    }
    return EdgeValues{static_cast<int64_t>(p.x) << kFix, static_cast<int64_t>(u) << kFix,
                      static_cast<int64_t>(v) << kFix, static_cast<int64_t>(shade) << kFix};
}

// The division drops the remainder, so a stepped edge may stop slightly short of b but never
// passes it. Zero rows, as in the upper edge of a flat-topped triangle, give no step instead of a
// division by zero.
EdgeValues Step(const EdgeValues& a, const EdgeValues& b, int rows) {
    if (rows <= 0) {
        return EdgeValues{0, 0, 0, 0};
    }
    return EdgeValues{(b.x - a.x) / rows, (b.u - a.u) / rows, (b.v - a.v) / rows, (b.s - a.s) / rows};
}

EdgeValues At(const EdgeValues& a, const EdgeValues& step, int n) {
    return EdgeValues{a.x + step.x * n, a.u + step.u * n, a.v + step.v * n, a.s + step.s * n};
}

void Span(const TextureView& tex, bool grey, int rowY, const EdgeValues& left, const EdgeValues& right,
          const Rect& clip) {
    const int xl = static_cast<int>(left.x >> kFix);
    const int xr = static_cast<int>(right.x >> kFix);
    if (xr <= xl) {
        return;
    }
    const int width = xr - xl;
    // With width 43 the scale is 4096 / 44 = 93, so a u going from texel 0 to 63 gains 5859 per
    // pixel and the last pixel, 42 steps on, reads texel 60.
    const int64_t scale = kOne / (width + 1);
    const int64_t du = ((right.u - left.u) * scale) >> kFix;
    const int64_t dv = ((right.v - left.v) * scale) >> kFix;
    const int64_t ds = ((right.s - left.s) * scale) >> kFix;
    const int from = std::max(xl, clip.left);
    const int to = std::min(xr, clip.right);
    if (from >= to) {
        return;
    }
    const SpanTarget& t = GetSpanTarget();
    const ptrdiff_t at = t.offset + static_cast<ptrdiff_t>(rowY) * t.pitch + from;
    const size_t n = static_cast<size_t>(to - from);
    // The sign and the start are tested first so that the cast and the subtraction cannot wrap. A
    // row that does not fit is dropped whole.
    if (!t.pixels || at < 0 || static_cast<size_t>(at) > t.limit || n > t.limit - static_cast<size_t>(at)) {
        return;
    }
    TerrainSpanRow row;
    row.texels = tex.texels;
    row.size = tex.size;
    // Clipped pixels still count: with xl = -5 and from = 0, u starts five steps in, so the
    // texture does not slide at the clip's edge.
    row.u = left.u + du * (from - xl);
    row.v = left.v + dv * (from - xl);
    row.s = left.s + ds * (from - xl);
    row.du = du;
    row.dv = dv;
    row.ds = ds;
    // A grey table makes the vector forms decline the row, which the plain loop then draws.
    row.grey = grey ? GraphicManager::GreyTable().data() : nullptr;
    DrawTerrainSpan(t.pixels + at, n, row);
}

void Rasterise(const TextureView& tex, const TriangleVertex vertices[3], const int shades[3],
               const Rect& clip, bool grey) {
    if (!tex) {
        return;
    }
    int order[3] = {0, 1, 2};
    // By row, ties kept in their given order (an insertion sort is stable, and needs no buffer).
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && vertices[order[j]].y < vertices[order[j - 1]].y; --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    const TriangleVertex& a = vertices[order[0]];
    const TriangleVertex& b = vertices[order[1]];
    const TriangleVertex& c = vertices[order[2]];
    if (a.y == c.y) {
        return;
    }
    // The shades run parallel to vertices, not to corner numbers, so both are read through order.
    const EdgeValues va = Start(a, tex.size, shades[order[0]]);
    const EdgeValues vb = Start(b, tex.size, shades[order[1]]);
    const EdgeValues vc = Start(c, tex.size, shades[order[2]]);
    const EdgeValues longStep = Step(va, vc, c.y - a.y);
    const EdgeValues upperStep = Step(va, vb, b.y - a.y);
    const EdgeValues lowerStep = Step(vb, vc, c.y - b.y);
    // Which side the long edge lies on, at the middle vertex's row.
    const EdgeValues longAtMiddle = At(va, longStep, b.y - a.y);
    // With a flat top the middle row is the first one, so this compares a.x with b.x.
    const bool longIsLeft = longAtMiddle.x < vb.x;
    auto draw = [&](int rowY, EdgeValues longEdge, EdgeValues shortEdge) {
        if (rowY < clip.top || rowY >= clip.bottom) {
            return;
        }
        EdgeValues& left = longIsLeft ? longEdge : shortEdge;
        EdgeValues& right = longIsLeft ? shortEdge : longEdge;
        // Only x moves: the first pixel keeps the edge's own u, v and s, and a row where both
        // edges meet still gets one pixel.
        left.x -= kOne; // the left edge runs one pixel left of its line
        Span(tex, grey, rowY, left, right, clip);
    };
    for (int rowY = a.y; rowY <= b.y; ++rowY) {
        // With a flat top, At would return a itself and the row between a and b would collapse, so
        // b is used directly.
        const EdgeValues shortEdge = b.y == a.y ? vb : At(va, upperStep, rowY - a.y);
        draw(rowY, At(va, longStep, rowY - a.y), shortEdge);
    }
    for (int rowY = b.y + 1; rowY <= c.y; ++rowY) {
        draw(rowY, At(va, longStep, rowY - a.y), At(vb, lowerStep, rowY - b.y));
    }
}

} // namespace

TextureView MakeTextureView(const DataRecord& record) {
    TextureView view;
    if (!record.data || record.extra > 1) {
        return view;
    }
    const int size = record.extra == 1 ? kTextureLarge : kTextureSmall;
    // Two bytes a texel: at least 8192 bytes for size 64 and 32768 for 128. The view borrows the
    // record's data, so it must not outlive it.
    if (record.length < 2 * static_cast<size_t>(size) * static_cast<size_t>(size)) {
        return view;
    }
    view.texels = record.data;
    view.size = size;
    return view;
}

TextureView GetTexture(int textureNumber) {
    static CacheRecordSource cache(kTextureIndexFile, kTextureDataFile);
    RecordSource* source = textureSource ? textureSource : &cache;
    DataRecord r;
    if (textureNumber < 0 || !source->Record(static_cast<uint32_t>(textureNumber), r)) {
        return TextureView{};
    }
    return MakeTextureView(r);
}

void SetTextureRecordSource(RecordSource* source) {
    textureSource = source;
}

// Corners {0, 5, 10, 5} differ by 10 along 0-2 and by 0 along 1-3, so the answer is false. Equal
// differences give true.
bool ChooseTileDiagonal(const int8_t cornerZ[4]) {
    return std::abs(cornerZ[0] - cornerZ[2]) <= std::abs(cornerZ[1] - cornerZ[3]);
}

void ComputeCornerShades(const int heights[4][4], int outShade[4]) {
    // Cell normals of the 3 x 3 cells around the tile, [j][i] for (x - 1 + i, y - 1 + j).
    int normal[3][3][3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const int z0 = 4 * heights[j][i];
            const int z1 = 4 * heights[j][i + 1];
            const int z2 = 4 * heights[j + 1][i + 1];
            const int z3 = 4 * heights[j + 1][i];
            normal[j][i][0] = kCellNormalXY * (z3 - z1);
            normal[j][i][1] = kCellNormalXY * (z0 - z2);
            normal[j][i][2] = kCellNormalZ;
        }
    }
    // Corner k touches the four cells whose top-left is at (ci, cj) .. (ci + 1, cj + 1).
    static const int cornerCell[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const int ci = cornerCell[k][0];
        const int cj = cornerCell[k][1];
        int n[3];
        for (int axis = 0; axis < 3; ++axis) {
            n[axis] = (normal[cj][ci][axis] + normal[cj][ci + 1][axis] + normal[cj + 1][ci][axis] +
                       normal[cj + 1][ci + 1][axis]) >>
                      2;
        }
        const double length = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                                        static_cast<double>(n[2]) * n[2]);
        const double f = length > 0 ? kNormalLength / length : 0.0;
        const int nx = static_cast<int>(n[0] * f);
        const int ny = static_cast<int>(n[1] * f);
        const int nz = static_cast<int>(n[2] * f);
        // The result is a darkness. Flat land gives 23 * 256 / 1000, level 5; heights[j][i] = j -
        // i gives a normal near (45, 0, 251) and level 10, and the opposite slope gives level 1.
        const int level = (kLightX * nx + kLightY * ny + kLightZ * nz) / kLightDivisor;
        outShade[k] = std::clamp(level, 0, kMaxCornerShade);
    }
}

void DrawTexturedTriangle(const TextureView& texture, const TriangleVertex vertices[3], const int shades[3],
                          const Rect& clip) {
    Rasterise(texture, vertices, shades, clip, false);
}

void DrawTexturedTriangleGrey(const TextureView& texture, const TriangleVertex vertices[3],
                              const int shades[3], const Rect& clip) {
    Rasterise(texture, vertices, shades, clip, true);
}
