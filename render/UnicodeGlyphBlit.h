#pragma once
// Drawing one glyph of a Unicode font into a 16-bit picture, clipped.
#include <cstdint>

#include "render/Rect.h"
#include "render/UnicodeFont.h"

struct UnicodeGlyphStyle {
    bool bold = false;      // every lit pixel is doubled to its right
    bool italic = false;    // row r moves right by (height - 1 - r) / 2
    bool antiAlias = false; // the first lit pixel of each row takes half the colour
};

// Sets the glyph's lit pixels that fall inside clip, its top-left at (left, top). Bits past the
// glyph's width are never drawn.
void BlitUnicodeGlyph(uint16_t* destination, int pitch, const Rect& clip, const UnicodeGlyph& glyph, int left,
                      int top, uint16_t colour, UnicodeGlyphStyle style);
