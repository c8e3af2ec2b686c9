#pragma once
// Gump art (the run-length pictures every window is built from) and the raw 16-bit bitmap
// primitives. A gump-art record is little-endian 32-bit words: one row offset per row (in words
// from the record's start), then each row's runs, a run being colour (low 16 bits) and length
// (high 16 bits). The index entry's extra word gives width (high half) and height (low half).
#include <cstdint>

#include "render/Bitmap16.h"
#include "render/Rect.h"
#include "render/SpanOperators.h"

// Rows are decoded into a line buffer of this many pixels; wider art shows its first columns.
constexpr int kGumpLineBufferPixels = 1024;

// Width and height from the index entry; 0 and 0 when the art does not exist.
void GetGumpArtSize(uint32_t gumpArtId, int* width, int* height);
// One side of that size.
int GumpArtWidth(uint32_t gumpArtId);
int GumpArtHeight(uint32_t gumpArtId);

void DrawGumpArt(SpanOperator op, uint32_t gumpArtId, int x, int y, uint16_t* dst, int dstWidth,
                 int dstHeight);
void DrawGumpArtClipped(SpanOperator op, uint32_t gumpArtId, const Rect& clip, int x, int y, uint16_t* dst,
                        int dstWidth, int dstHeight);
// The colour at (x, y), 0 for transparent pixels, points outside and missing art; converted to
// 5:6:5 with use565 set.
uint16_t GetGumpArtPixel(uint32_t gumpArtId, int x, int y);

void BlitBitmap16(SpanOperator op, const uint16_t* src, int width, int height, int x, int y, uint16_t* dst,
                  int dstWidth, int dstHeight);
void BlitBitmap16Clipped(SpanOperator op, const uint16_t* src, const Rect& clip, int width, int height, int x,
                         int y, uint16_t* dst, int dstWidth, int dstHeight);

// Both corners included, filled in pairs of pixels from the pair that holds column left.
void FillRect16(int left, int top, int right, int bottom, uint16_t colour, Bitmap16& bitmap);
void DrawLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t colour, Bitmap16& bitmap);
// Each pixel mixed half and half with (30, 30, 30).
void DrawBlendedLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, Bitmap16& bitmap);
// The line's pixels copied from a second bitmap of the same size.
void CopyLine16(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, Bitmap16& dst, const Bitmap16& src);
