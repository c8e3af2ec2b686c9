#pragma once
// Static art drawn rotated by an angle (0-255 for one turn), for effects that fly or hang from
// mobiles: the angle tables, the eight blitters (plain, hued, blended, hued and blended; each
// unclipped or clipped to a second rect) and the bounding box of a rotated rect. The blitters
// draw into the span target; the blended forms mix with the table chosen last by
// SelectBlendTable, and the hued forms take `hue` as a record number of the hue table.
#include <cstdint>

#include "render/Rect.h"
#include "render/StaticArt.h"

constexpr int kAngleSteps = 256;
constexpr int kAngleOne = 65536; // 16.16 fixed point

// cos and sin of angle * 2 pi / 256 in 16.16, truncated toward zero; built once.
void BuildAngleTables();
int32_t CosAngle(int angle);
int32_t SinAngle(int angle);

// Unclipped forms: `rect` is the screen area that may be drawn. Destination (x + X, y + Y) takes
// the source pixel (W / 2 + rotated X, H / 2 - rotated Y).
void DrawArtRotated(const ArtRecord& art, const Rect& rect, int x, int y, int angle);
void DrawArtRotatedHue(const ArtRecord& art, const Rect& rect, int x, int y, int angle, int hue);
void DrawArtRotatedBlend(const ArtRecord& art, const Rect& rect, int x, int y, int angle);
void DrawArtRotatedHueBlend(const ArtRecord& art, const Rect& rect, int x, int y, int angle, int hue);

// Clipped forms: `rect` is in art coordinates (the art turns about (W / 2, H / 2)) and its
// top-left corner is drawn at screen (x, y); only the part inside `clip` is drawn, and only
// non-zero pixels are written.
void DrawArtRotatedClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle, const Rect& clip);
void DrawArtRotatedHueClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                              const Rect& clip, int hue);
void DrawArtRotatedBlendClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                                const Rect& clip);
void DrawArtRotatedHueBlendClipped(const ArtRecord& art, const Rect& rect, int x, int y, int angle,
                                   const Rect& clip, int hue);

// The rect that holds `rect` turned by the angle about its centre (halves rounded down).
void GetRotatedBounds(int angle, Rect* rect);
