/*
 * Fades art drawn near a chosen screen point so that what lies behind it shows through, fully at
 * the centre and not at all at the rim. One shared CircleTrans holds the radius, the centre and
 * the values derived from them, and the setters recompute those after each change.
 * IsUnderCircleTrans picks the objects to fade; CircleSpan and DrawArtThroughCircle then draw runs
 * through CircleSpanAt, which blends pixel by pixel with CircleMix.
 */
#include "render/TransparencyCircle.h"

#include <algorithm>

#include "render/GraphicManager.h"
#include "render/PixelFormat.h"

namespace {

constexpr int kNeverSeeThroughFirst = 6038;
constexpr int kNeverSeeThroughLast = 6066;
constexpr int kPlayerHeadroom = 5;

// Zero stands for "not a power of two": 4096 gives 12, 10000 gives 0. The value 1 gives 0 as well,
// which only sends the mix to the division, with the same result.
int Log2IfPowerOfTwo(int32_t v) {
    if (v <= 0 || (v & (v - 1)) != 0) {
        return 0;
    }
    int shift = 0;
    while ((1 << shift) != v) {
        ++shift;
    }
    return shift;
}

// The squared radius, its shift, the mix and the box from the radius and the centre.
void Recompute(CircleTrans& c) {
    c.radiusSquared = c.radius * c.radius;
    c.shift = Log2IfPowerOfTwo(c.radiusSquared);
    c.mixByShift = c.shift != 0;
    c.box = Rect{c.centreX - c.radius - 1, c.centreY - c.radius - 1, c.centreX + c.radius + 1,
                 c.centreY + c.radius + 1};
}

// Built on first use, centred on the gameplay window as it is then; a later change of window size
// does not move it.
CircleTrans& Circle() {
    static CircleTrans circle = [] {
        CircleTrans c;
        c.centreX = GraphicManager::getGameplayWindowPixelWidth() / 2;
        c.centreY = GraphicManager::getGameplayWindowPixelHeight() / 2;
        Recompute(c);
        return c;
    }();
    return circle;
}

// The pixel's place in the game area, from its place in the span target.
bool TargetPlace(const uint16_t* dst, int& column, int& row) {
    const SpanTarget& t = GetSpanTarget();
    if (!t.pixels || t.pitch <= 0) {
        return false;
    }
    // Counted from the start of the game area: with a pitch of 800, index 1605 is row 2, column 5.
    const ptrdiff_t index = (dst - t.pixels) - t.offset;
    if (index < 0) {
        return false;
    }
    row = static_cast<int>(index / t.pitch);
    column = static_cast<int>(index % t.pitch);
    return true;
}

// CircleSpan with the run's first pixel at game-area (column, row).
void CircleSpanAt(SpanOperator op, uint16_t* dst, const uint16_t* src, int count, int column, int row) {
    const CircleTrans& c = Circle();
    const int64_t dy = static_cast<int64_t>(row) - c.centreY;
    // A row that misses the circle goes to op as one run; other rows are tested pixel by pixel.
    if (dy * dy > c.radiusSquared) {
        op(dst, src, count);
        return;
    }
    int64_t dx = static_cast<int64_t>(column) - c.centreX;
    for (int i = 0; i < count; ++i, ++dx) {
        const int64_t d = dx * dx + dy * dy;
        if (d > c.radiusSquared) {
            op(dst + i, src + i, 1);
            continue;
        }
        uint16_t drawn = src[i];
        if (op != SpanCopy) {
            // What op would have written there.
            drawn = dst[i];
            // Run on a copy of the old pixel, because op may combine source and target, and dst[i]
            // must stay unchanged as the mix's second colour. op gets one pixel at a time here, so
            // its result must not depend on the run's length.
            op(&drawn, src + i, 1);
        }
        dst[i] = CircleMix(drawn, dst[i], static_cast<int32_t>(d));
    }
}

} // namespace

void InitCircleTrans() {
    CircleTrans& c = Circle();
    c.radius = kCircleTransStartRadius;
    c.centreX = GraphicManager::getGameplayWindowPixelWidth() / 2;
    c.centreY = GraphicManager::getGameplayWindowPixelHeight() / 2;
    RecomputeCircleTrans();
}

void SetCircleTransRadius(int radius) {
    Circle().radius = std::clamp(radius, kCircleTransMinRadius, kCircleTransMaxRadius);
    RecomputeCircleTrans();
}

void SetCircleTransPos(int x, int y) {
    CircleTrans& c = Circle();
    // The inner max keeps the upper bound from falling below 0 for an empty window, as std::clamp
    // needs its bounds in order.
    c.centreX = std::clamp(x, 0, std::max(0, GraphicManager::getGameplayWindowPixelWidth() - 1));
    c.centreY = std::clamp(y, 0, std::max(0, GraphicManager::getGameplayWindowPixelHeight() - 1));
    RecomputeCircleTrans();
}

void RecomputeCircleTrans() {
    Recompute(Circle());
}

const CircleTrans& GetCircleTrans() {
    return Circle();
}

bool IsUnderCircleTrans(const CircleTransCandidate& o) {
    if (o.isDynamic || (o.graphic >= kNeverSeeThroughFirst && o.graphic <= kNeverSeeThroughLast)) {
        return false;
    }
    // With playerZ 0 and z 0, a height of 5 is still left solid and 6 is not.
    if (o.z + o.height <= o.playerZ + kPlayerHeadroom) {
        return false;
    }
    const GraphicManager::Projection& p = GraphicManager::projection;
    const Rect onScreen{o.screenRect.left - p.viewScrollX, o.screenRect.top - p.viewScrollY,
                        o.screenRect.right - p.viewScrollX, o.screenRect.bottom - p.viewScrollY};
    // Tests the box, not the circle, so an object touching only a corner passes; its pixels
    // outside the radius are still drawn normally.
    return RectsOverlap(onScreen, Circle().box);
}

// Weighs a by d and b by the rest of the squared radius, so d must lie between 0 and that square.
// At radius 64 and d = 1024, channels 30 and 10 give (30 * 1024 + 10 * 3072) >> 12 = 15.
uint16_t CircleMix(uint16_t a, uint16_t b, int32_t d) {
    const CircleTrans& c = Circle();
    const int32_t rr = c.radiusSquared;
    const int32_t rest = rr - d;
    const auto channel = [&](int ca, int cb) {
        const int32_t sum = ca * d + cb * rest;
        return c.mixByShift ? sum >> c.shift : sum / rr;
    };
    return pixel::Make(channel(pixel::Red(a), pixel::Red(b)), channel(pixel::Green(a), pixel::Green(b)),
                       channel(pixel::Blue(a), pixel::Blue(b)));
}

void CircleSpan(SpanOperator op, uint16_t* dst, const uint16_t* src, int count) {
    if (!op || !dst || !src || count <= 0) {
        return;
    }
    int column = 0;
    int row = 0;
    // Without a place in the game area there is no distance to the centre, so the run is drawn
    // plainly.
    if (!TargetPlace(dst, column, row)) {
        op(dst, src, count);
        return;
    }
    CircleSpanAt(op, dst, src, count, column, row);
}

void DrawArtThroughCircle(SpanOperator op, const ArtRecord& art, const Rect& clip, int x, int y) {
    const SpanTarget t = GetSpanTarget();
    if (!art || !op || !t.pixels) {
        return;
    }
    const VisibleRun cols = ClipRun(x, art.Width(), clip.left, clip.right);
    const VisibleRun rows = ClipRun(y, art.Height(), clip.top, clip.bottom);
    if (cols.Empty() || rows.Empty()) {
        return;
    }
    for (int row = rows.first; row < rows.end; ++row) {
        const ptrdiff_t rowBase = t.offset + (static_cast<ptrdiff_t>(y) + row) * t.pitch + x;
        art.ForEachRun(row, [&](int start, const uint16_t* pixels, int count) {
            int from = std::max(start, cols.first);
            const int to = std::min(start + count, cols.end);
            if (from >= to) {
                return;
            }
            // Keeps source and target in step: a run from 10 to 30 cut at column 15 skips five
            // source pixels and draws 15.
            pixels += from - start;
            const ptrdiff_t index = rowBase + from;
            const int n = to - from;
            // The sign is tested before the cast, and the start before the subtraction, so neither
            // can wrap.
            if (index < 0 || static_cast<size_t>(index) > t.limit ||
                static_cast<size_t>(n) > t.limit - index) {
                return;
            }
            CircleSpanAt(op, t.pixels + index, pixels, n, x + from, y + row);
        });
    }
}

void ResetCircleTransForTests() {
    InitCircleTrans();
}
