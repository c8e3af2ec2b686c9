#pragma once
// Stretched land: the two textured, corner-lit triangles of a cell whose corners differ in
// height. The light comes from a fixed direction; each corner's shade level (0 brightest, 15
// darkest) is worked out once from the heights around it. The texture square is laid on the
// diamond with (0, 0) at corner 0 (top), (size - 1, 0) at corner 1 (right), the far texel at
// corner 2 (bottom) and (0, size - 1) at corner 3 (left).
#include <cstddef>
#include <cstdint>

#include "render/RecordSource.h"
#include "render/Rect.h"

constexpr int kTextureSmall = 64;
constexpr int kTextureLarge = 128;
constexpr int kMaxCornerShade = 15;

struct TriangleVertex {
    int x = 0;
    int y = 0;
    int corner = 1; // texture corner number 1-4
};

// Texels of one texture record; null when the size code is not 0 or 1 or the record is short.
struct TextureView {
    const uint8_t* texels = nullptr;
    int size = 0;
    explicit operator bool() const { return texels != nullptr; }
};
TextureView MakeTextureView(const DataRecord& record);
// The texture record of a texture number (index file 9, data file 10), or a null view.
TextureView GetTexture(int textureNumber);
void SetTextureRecordSource(RecordSource* source);

// True when the cell is split along the 0-2 diagonal (|c0 - c2| <= |c1 - c3|).
bool ChooseTileDiagonal(const int8_t cornerZ[4]);
// Shade levels of the four corners of the cell at the centre of `heights`: heights[j][i] is the
// map height of (x - 1 + i, y - 1 + j), i and j from 0 to 3.
void ComputeCornerShades(const int heights[4][4], int outShade[4]);

// Draws into the span target at screen coordinates, clipped.
void DrawTexturedTriangle(const TextureView& texture, const TriangleVertex vertices[3], const int shades[3],
                          const Rect& clip);
void DrawTexturedTriangleGrey(const TextureView& texture, const TriangleVertex vertices[3],
                              const int shades[3], const Rect& clip);
