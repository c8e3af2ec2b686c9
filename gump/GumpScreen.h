#pragma once
// Where gumps draw during one pass of CGumpManager::DrawAllGumps: the back buffer addressed in
// client coordinates. The back buffer is a ring; a pass covers a rectangle that lies wholly on
// one side of the ring's seam, so client pixel (x, y) is at index offset + y * pitch + x of both
// the back buffer and the save buffer. Outside a pass (tests drawing a single gump) the offset is
// 0 and the target is the back buffer as it is.
#include "render/Bitmap16.h"
#include "render/Rect.h"
#include "render/SpanOperators.h"

#include <cstddef>
#include <cstdint>

struct GumpScreen {
    uint16_t* pixels = nullptr; // the back buffer's first pixel
    uint16_t* save = nullptr;   // the save buffer's first pixel
    size_t size = 0;            // pixels in either buffer
    ptrdiff_t offset = 0;
    int pitch = 0;
    int width = 0; // client size
    int height = 0;

    // The index of client pixel (x, y), or -1 when it lies outside the buffer.
    ptrdiff_t Index(int px, int py) const;
};

// The current target (set up from BackBuffer when no pass runs).
GumpScreen& CurrentGumpScreen();
// Points the target at the back buffer with this ring offset.
void SetGumpScreenFromBackBuffer(ptrdiff_t offset);

// Copies a picture (rows `srcPitch` pixels apart) with its top-left at client (x, y), clipped to
// clip and the screen, through the span operator (null: a plain row copy).
void BlitToGumpScreen(SpanOperator op, const uint16_t* src, int srcPitch, int srcWidth, int srcHeight, int x,
                      int y, const Rect& clip);
inline void BlitToGumpScreen(SpanOperator op, const Bitmap16& picture, int x, int y, const Rect& clip) {
    BlitToGumpScreen(op, picture.Pixels(), picture.width, picture.width, picture.height, x, y, clip);
}

// Gump art decoded once into a picture (with its transparent pixels 0); null for missing art.
const Bitmap16* GumpArtPicture(int gumpArtId);
void ClearGumpArtPictures();
