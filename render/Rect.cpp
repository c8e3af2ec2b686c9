/*
 * Does the edge arithmetic that clipping and dirty areas rest on, with right and bottom exclusive
 * throughout. The overlap test, the growing union and the intersection work on whole rects, and
 * the intersection relies on the overlap test having passed; ClipRun does the same job for a
 * single row or column.
 */
#include "render/Rect.h"

#include <algorithm>

bool RectsOverlap(const Rect& a, const Rect& b) {
    return b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom;
}

bool RectsOverlap(const Rect* a, const Rect* b) {
    return a && b && RectsOverlap(*a, *b);
}

void RectUnion(Rect* rect, const Rect* other) {
    if (!rect || !other) {
        return;
    }
    // The all-zero rect stands for "nothing gathered yet". Without this case, adding {10, 10, 20,
    // 20} to a fresh rect would give {0, 0, 20, 20}.
    if (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) {
        *rect = *other;
        return;
    }
    if (other->left < rect->left) {
        rect->left = other->left;
    }
    if (other->top < rect->top) {
        rect->top = other->top;
    }
    if (other->right > rect->right) {
        rect->right = other->right;
    }
    if (other->bottom > rect->bottom) {
        rect->bottom = other->bottom;
    }
}

void RectIntersect(const Rect& a, const Rect& b, Rect* out) {
    if (!out) {
        return;
    }
    // Built in a local so that out may be a or b itself.
    Rect r;
    // Takes a's edge when it lies within b, otherwise b's. For spans that do not meet this gives
    // b's span, not an empty one: 0-5 with 10-15 yields 10-15, hence the need for the overlap test
    // beforehand.
    r.left = (b.left <= a.left && a.left < b.right) ? a.left : b.left;
    r.right = (b.left < a.right && a.right <= b.right) ? a.right : b.right;
    r.top = (b.top <= a.top && a.top < b.bottom) ? a.top : b.top;
    r.bottom = (b.top < a.bottom && a.bottom <= b.bottom) ? a.bottom : b.bottom;
    *out = r;
}

VisibleRun ClipRun(int64_t pos, int64_t size, int64_t lo, int64_t hi) {
    // Example: pos -3, size 10, limits [0, 5) give first 3 and end min(8, 10) = 8, so cells 3 to 7
    // land on places 0 to 4.
    const int64_t first = std::max<int64_t>(lo - pos, 0);
    const int64_t end = std::min<int64_t>(hi - pos, size);
    if (first >= end) {
        return {};
    }
    return VisibleRun{static_cast<int>(first), static_cast<int>(end)};
}
