#pragma once
// Dirty rectangles of the game area and the ring-scrolled back buffer. Every change of the drawn
// world marks the rect it touches; once per frame RenderWorld redraws exactly those. Entries are
// kept disjoint, inside the game area and wholly on one side of the ring seam.
#include <cstddef>

#include "render/Rect.h"

constexpr int kDirtyListSize = 1024;
constexpr int kDirtyUsableCapacity = 256;

void DirtyRect(const Rect* rect);
void DirtyRect(const Rect& rect);
void DirtyRect_Internal(const Rect* rect);
void InvalidateAll();
void ResetAndInvalidateAll();
void ScrollBackBuffer(int dx, int dy);
void ScrollView(int dx, int dy);
void RenderWorld();

// Inspection and the preview's large-capacity mode.
int DirtyRectCount();
const Rect& DirtyRectAt(int index);
bool FullRedrawPending();
void SetDirtyLargeCapacity(bool on);
// The seam: game-area offsets (y * pitch + x) below it lie at S + offset, the others at
// S + offset - N.
size_t RingSeam();

// Tests: empty list, no pending redraw, normal capacity.
void ResetDirtyRects();
