#pragma once
// What was written into the back buffer since the last present, in client coordinates (those of
// the front image), so that a present compares and copies only there instead of the whole
// frame. Only a frame whose drawing reports every write (the world frame: the dirty rects, the
// gumps' areas and what their restore puts back) is narrowed; any other present, and any write
// that cannot say where (a cleared buffer, a moved ring, a new buffer), compares everything.
#include <cstddef>
#include <cstdint>

#include "render/Rect.h"

namespace FrameDamage {

// Marks kept before they are merged into their bounding box.
constexpr int MAX_RECTS = 64;

// The drawing of the coming frame reports all it writes; the next present may be narrowed.
void BeginTrackedFrame();
// A rect of the client area was (or may have been) written.
void MarkClient(const Rect& rect);
// A rect of the game area was written: the game area lies at the view's offsets in the client
// (a rect that the offsets carry past the client's edges marks everything).
void MarkGameArea(const Rect& rect);
// Anything may have changed.
void MarkAll();

// What a present should look at: everything, or the rects (client coordinates, clipped to the
// client, possibly overlapping).
struct Area {
    bool all = true;
    int count = 0;
    Rect rects[MAX_RECTS];
};

// Where the back buffer was shown last: a present onto a different buffer, ring start, target or
// size looks at everything.
struct Placement {
    const uint16_t* back = nullptr;
    size_t size = 0;
    int pitch = 0;
    int rows = 0;
    size_t start = 0;
    const uint16_t* target = nullptr;
    int targetPitch = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    bool drawn565 = false;
    bool operator==(const Placement&) const = default;
};

// The present's question: what to look at for a frame shown at this placement. Starts the next
// frame's record (empty, untracked).
void Take(const Placement& placement, Area& out);

void ResetForTests();

} // namespace FrameDamage
