#pragma once
// The two kinds of world pixels besides static art: animation frames (bodies, worn items,
// mounts, corpses) and 44 x 44 land diamonds. Frames are drawn straight from their record's
// runs with hue, partial hue, shading and mirroring, or as a sheared half-height shadow; land is
// copied row by row through the diamond tables. Everything writes the span target at screen
// coordinates and clips to a screen-pixel rect; frame anchors are given in world pixels.
//
// Animation record: 256 u16 palette colours, u32 frame count, count u32 frame offsets (from
// byte 512; 0 = absent frame). Frame: i16 anchor x, i16 anchor y (up from the bottom edge),
// u16 width, u16 height, then runs: a u32 header (bits 0-11 length, 12-21 signed row, 22-31
// signed column, both relative to the anchor) and `length` palette bytes, ended by 0x7FFF7FFF.
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/RecordSource.h"
#include "render/Rect.h"

constexpr uint32_t kRunListEnd = 0x7FFF7FFF;
constexpr size_t kAnimPaletteBytes = 512;
constexpr size_t kAnimFrameHeaderBytes = 8;
constexpr uint16_t kFlagPartialHue = 0x8000;
constexpr uint16_t kFlagShade = 0x4000;
constexpr uint16_t kFlagHueMask = 0x3FFF;
constexpr int kLandTileSize = 44;

// One frame of an animation record; every run read stays inside the record.
class AnimFrameView {
public:
    explicit operator bool() const { return data != nullptr; }
    int AnchorX() const { return anchorX; }
    int AnchorY() const { return anchorY; }
    int Width() const { return width; }
    int Height() const { return height; }
    const uint16_t* Palette() const { return palette; }

    // fn(dx, dy, bytes, length) for each run in stored order, until the end marker, the end of
    // the record or a run that would run past it.
    template <typename Fn> void ForEachRun(Fn&& fn) const;
    // Same, but fn returns false to stop.
    template <typename Fn> void ForEachRunUntil(Fn&& fn) const;

private:
    friend class AnimRecord;
    const uint8_t* data = nullptr; // the first run header
    size_t length = 0;             // bytes from data to the record's end
    const uint16_t* palette = nullptr;
    int anchorX = 0;
    int anchorY = 0;
    int width = 0;
    int height = 0;
};

// A validated view of one animation record; null when the record is too short for its palette
// and count. The frame count is limited to the offsets the record holds.
class AnimRecord {
public:
    AnimRecord() = default;
    AnimRecord(const uint8_t* bytes, size_t length);
    explicit AnimRecord(const DataRecord& r) : AnimRecord(r.data, r.length) {}
    explicit operator bool() const { return data != nullptr; }
    int FrameCount() const { return frameCount; }
    // The frame, or a null view when it is absent or its header does not fit.
    AnimFrameView Frame(int index) const;

private:
    const uint8_t* data = nullptr;
    size_t length = 0;
    int frameCount = 0;
    std::array<uint16_t, 256> palette{};
};

// The animation record of an item number (through the data-file cache, or the source set for
// tests); data is null when there is none.
DataRecord GetAnimRecord(uint32_t itemNumber);
void SetAnimRecordSource(RecordSource* source);

// Frame draws. flags: hue number in bits 0-13 (0 none), 0x4000 shade, 0x8000 partial hue.
void DrawSprite(bool mirrored, uint16_t flags, int anchorX, int anchorY, const Rect& clip,
                const AnimFrameView& frame);
void DrawSpriteShadow(bool mirrored, int anchorX, int anchorY, const Rect& clip, const AnimFrameView& frame);
// Point and anchor in the same space.
bool SpriteHitTest(int px, int py, bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame);
// The frame's rect at an anchor: left = X - (mirrored ? w - ax : ax), right = left + w,
// top = Y - ay - h, bottom = Y - ay (Y when ay >= 0).
Rect SpriteRect(bool mirrored, int anchorX, int anchorY, const AnimFrameView& frame);

// Land diamonds with the 44 x 44 box's top-left at screen (x, y).
void BuildLandDiamondTables();
void DrawLandTile(int landGraphic, int x, int y, const Rect& clip);
void DrawLandTileGrey(int landGraphic, int x, int y, const Rect& clip);
// The land diamond's pixel test inside its 44 x 44 box.
inline bool LandDiamondHit(int dx, int dy) {
    return dx + dy > 20 && dx + dy < 66 && dy - dx >= -22 && dy - dx < 23;
}

template <typename Fn> void AnimFrameView::ForEachRunUntil(Fn&& fn) const {
    size_t pos = 0;
    while (data && pos + 4 <= length) {
        const uint32_t header =
            static_cast<uint32_t>(data[pos]) | (static_cast<uint32_t>(data[pos + 1]) << 8) |
            (static_cast<uint32_t>(data[pos + 2]) << 16) | (static_cast<uint32_t>(data[pos + 3]) << 24);
        pos += 4;
        if (header == kRunListEnd) {
            return;
        }
        const int runLength = static_cast<int>(header & 0xFFF);
        if (static_cast<size_t>(runLength) > length - pos) {
            return;
        }
        int dy = static_cast<int>((header >> 12) & 0x3FF);
        int dx = static_cast<int>((header >> 22) & 0x3FF);
        dy = dy >= 512 ? dy - 1024 : dy;
        dx = dx >= 512 ? dx - 1024 : dx;
        if (!fn(dx, dy, data + pos, runLength)) {
            return;
        }
        pos += static_cast<size_t>(runLength);
    }
}

template <typename Fn> void AnimFrameView::ForEachRun(Fn&& fn) const {
    ForEachRunUntil([&](int dx, int dy, const uint8_t* bytes, int n) {
        fn(dx, dy, bytes, n);
        return true;
    });
}
