#pragma once
// Window backgrounds drawn from gump art into a window's own picture: a tiled fill, the
// nine-part frame (corners, repeated edges and centre from nine consecutive arts, optionally
// decorated at random), a three-part strip and the highlight bar of list rows. They touch no
// window state.
#include "render/Bitmap16.h"
#include "render/Rect.h"

#include <functional>

// Art offsets from a frame's base art.
constexpr int kFrameTopLeft = 0;
constexpr int kFrameTop = 1;
constexpr int kFrameTopRight = 2;
constexpr int kFrameLeft = 3;
constexpr int kFrameCentre = 4;
constexpr int kFrameRight = 5;
constexpr int kFrameBottomLeft = 6;
constexpr int kFrameBottom = 7;
constexpr int kFrameBottomRight = 8;
constexpr int kFrameTopDecoration = 11;    // and 12
constexpr int kFrameLeftDecoration = 13;   // and 14
constexpr int kFrameRightDecoration = 15;  // and 16
constexpr int kFrameBottomDecoration = 17; // and 18

void TileGumpArt(int art, Bitmap16& picture);
// The frame over the whole picture; decorations unless plain.
void DrawFramedBackground(int baseArt, Bitmap16& picture, int plain);
void DrawFramedBackgroundAt(int x, int y, int width, int height, int baseArt, Bitmap16& picture, int plain);
// The same frame, drawing only its pixels inside clip: pieces that do not reach the clip are
// skipped, so the cost follows the clip's area rather than the frame's.
void DrawFramedBackgroundClipped(int x, int y, int width, int height, int baseArt, Bitmap16& picture,
                                 int plain, const Rect& clip);
// Left piece art, middle art + 1 repeated, right piece art + 2 ending at the picture's right edge.
void DrawHorizontalThreePart(int art, Bitmap16& picture);
// Lightens a bar as tall as the cap art, shaped by the caps art (left) and art + 1 (right).
void DrawHighlightBar(int x, int y, int width, int capArt, Bitmap16& picture);

// The random source of the decorations: a number from 0 to n - 1 (the program's RandomInt by
// default); tests install their own.
void SetFrameRandomSource(std::function<int(int n)> source);
