#include "render/FrameDamage.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/FramePresentation.h"

namespace FrameDamage {
namespace {

struct State {
    bool tracked = false;     // the coming present follows a frame that reports its writes
    bool lastTracked = false; // so did the last one
    bool all = true;          // something was written that could not say where
    int count = 0;
    Rect rects[MAX_RECTS];
    bool havePlacement = false;
    Placement last;
};

State& S() {
    static State state;
    return state;
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

long long PixelCount(const Rect& r) {
    return static_cast<long long>(r.Width()) * r.Height();
}

} // namespace

void BeginTrackedFrame() {
    S().tracked = true;
}

void MarkClient(const Rect& rect) {
    State& s = S();
    if (s.all) {
        return;
    }
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, BackBuffer::Pitch()),
                 std::min(rect.bottom, BackBuffer::Rows())};
    if (r.IsEmpty()) {
        return;
    }
    for (int i = 0; i < s.count; ++i) {
        if (Contains(s.rects[i], r)) {
            return;
        }
    }
    if (s.count < MAX_RECTS) {
        s.rects[s.count++] = r;
        return;
    }
    // Full: the rect joins the mark whose box grows least.
    int best = 0;
    long long growth = 0;
    for (int i = 0; i < s.count; ++i) {
        const long long g = PixelCount(Union(s.rects[i], r)) - PixelCount(s.rects[i]);
        if (i == 0 || g < growth) {
            best = i;
            growth = g;
        }
    }
    s.rects[best] = Union(s.rects[best], r);
}

void MarkGameArea(const Rect& rect) {
    if (S().all || rect.IsEmpty()) {
        return;
    }
    const DisplayState& d = Display();
    const Rect r{rect.left + d.viewScrollX, rect.top + d.viewScrollY, rect.right + d.viewScrollX,
                 rect.bottom + d.viewScrollY};
    // Past the client's edges the view's pixels wrap round the ring into other rows.
    if (r.left < 0 || r.top < 0 || r.right > BackBuffer::Pitch() || r.bottom > BackBuffer::Rows()) {
        MarkAll();
        return;
    }
    MarkClient(r);
}

void MarkAll() {
    State& s = S();
    s.all = true;
    s.count = 0;
}

void Take(const Placement& placement, Area& out) {
    State& s = S();
    // Only a frame that follows another reported frame, shown at the same place, is narrowed:
    // what an unreported one wrote after its present is not known.
    const bool narrow = s.tracked && s.lastTracked && !s.all && s.havePlacement && s.last == placement;
    out.all = !narrow;
    out.count = narrow ? s.count : 0;
    std::copy(s.rects, s.rects + out.count, out.rects);
    s.lastTracked = s.tracked;
    s.tracked = false;
    s.all = false;
    s.count = 0;
    s.last = placement;
    s.havePlacement = true;
}

void ResetForTests() {
    S() = State{};
}

} // namespace FrameDamage
