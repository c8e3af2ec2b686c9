#pragma once
// Rectangles {left, top, right, bottom} with right and bottom exclusive, shared by every drawing
// call of the program.
#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// True when the two rects share at least one pixel; rects that only touch do not overlap.
bool RectsOverlap(const Rect& a, const Rect& b);
bool RectsOverlap(const Rect* a, const Rect* b);

// Grows rect to contain other. A rect whose four values are all 0 takes the other's values.
// Nothing happens when either pointer is null.
void RectUnion(Rect* rect, const Rect* other);

// Each edge separately: the overlap of a and b when they overlap (callers test RectsOverlap
// first).
void RectIntersect(const Rect& a, const Rect& b, Rect* out);

// The visible part of a run of `size` cells placed at `pos` when only [lo, hi) may be drawn, in
// the run's own coordinates: cells [first, end), none when first >= end. Worked in 64 bits, so
// no position from outside can overflow it.
struct VisibleRun {
    int first = 0;
    int end = 0;
    bool Empty() const { return first >= end; }
};
VisibleRun ClipRun(int64_t pos, int64_t size, int64_t lo, int64_t hi);
