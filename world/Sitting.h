#pragma once
// Sitting: a standing human on a chair, bench or stool is drawn sitting. There is no sitting
// animation; the standing frame is rendered into a 64 x 128 pose buffer, which is copied to the
// screen through one of four fixed remap tables that fold the legs into a seat, shifted by an
// offset per furniture graphic, and part of some furniture (arm rests) is drawn again over the
// figure. This file holds the furniture table, the test, the facing snap, the remap tables, the
// pose buffer and its copy and hit test.
#include <cstdint>
#include <functional>

#include "render/Rect.h"

class CMobile;
class CObj;

constexpr int kPoseWidth = 64;
constexpr int kPoseHeight = 128;
constexpr int kPoseAnchorColumn = 32; // the frame's anchor in the buffer
constexpr int kPoseAnchorRow = 80;
constexpr int kSitTableRows = 71;
constexpr uint8_t kSitOnlyWhileStanding = 0x10;

struct SitRow {
    uint16_t graphic;
    uint8_t mask;      // bit 0 facing 0, bit 1 facing 2, bit 2 facing 4, bit 3 facing 6; 0x10 standing only
    int8_t offsetA;    // y offset for facings other than 0 and 6
    int8_t offsetB;    // y offset for facings 0 and 6
    uint8_t halfWidth; // half width of the furniture part drawn over the figure (0: none)
};

// The row of a furniture graphic, or null.
const SitRow* FindSitRow(int graphic);
const SitRow* SitTable(); // kSitTableRows rows

// The sit state shared by every sitting draw and hit test.
struct SitState {
    const SitRow* row = nullptr;
    Rect clip;
    uint16_t pose[kPoseWidth * kPoseHeight] = {};
    int x = 0; // the buffer's screen position
    int y = 0;
    bool mirrored = false;
    int facing = 0;
};
SitState& GetSitState();

// Whether the mobile sits: listed, a living human body (400-999) standing still and unmounted,
// on furniture of the table at its x and y within 1 Z. On success the row is stored in the
// sit state.
bool IsSitting(const CMobile* mobile);
// The nearest facing the stored row allows (d, d + 1, d - 1, d + 2, ... d - 3, else d + 4).
int SnapSitFacing(int facing);
int SnapSitFacing(int facing, uint8_t mask);

// The remap tables: for a snapped facing, the pose-buffer index drawn at buffer row r, column c.
void BuildSitTables();
uint32_t SitRemapIndex(int facing, int row, int column);

// The animation item number of the sitting frame: action 25 for facings 0 and 6, else 4, in the
// facing's animation group.
uint32_t SittingAnimNumber(int body, int snappedFacing, int group);
// The worn-item layers of a sitting figure in draw order for the mobile's facing (25 entries,
// the mount layer first).
constexpr int kSitWornOrderLength = 25;
const uint8_t* SittingWornOrder(int facing);

// The y offset of the stored row for the snapped facing.
int SitOffset(const SitRow& row, int snappedFacing);

// Clears the pose buffer and places it for a figure anchored at screen (anchorX, anchorY).
void BeginPose(int anchorX, int anchorY, bool mirrored, int snappedFacing);
// Renders one frame's runs into the pose buffer. walk(fn) calls fn(dx, dy, bytes, length) for
// each run in stored order. hue 0: the palette colours; with bit 15 only grey colours take the
// hue; otherwise every colour does (hue colour number = colour >> 10).
template <typename Walk> void RenderPoseRuns(int hue, const uint16_t* palette, Walk&& walk);
// One run into the pose buffer (what RenderPoseRuns does per run); false to stop.
bool RenderPoseRun(int hue, const uint16_t* palette, int dx, int dy, const uint8_t* bytes, int length);

// Copies the remapped pose to the span target inside the clip (screen pixels), shifted by the
// stored row's offset. When the row redraws furniture, `redraw(clip)` is called with the clip
// cut at the furniture's middle; furnitureRect is the furniture's screen rect.
void BlitPose(const Rect& clip, const Rect& furnitureRect, const std::function<void(const Rect&)>& redraw);
// The clip for redrawing the furniture over a figure facing `snappedFacing`.
Rect SitFurnitureClip(const Rect& clip, const Rect& furnitureRect, int snappedFacing, int halfWidth);
// The remapped pose pixel at screen (x, y), with the row's offset; 0 outside the buffer.
uint16_t HitTestPose(int x, int y);

// Whether the player is between two tiles (the walking code registers it; unset: never).
void SetPlayerMovingSource(std::function<bool()> source);

template <typename Walk> void RenderPoseRuns(int hue, const uint16_t* palette, Walk&& walk) {
    walk([&](int dx, int dy, const uint8_t* bytes, int length) {
        return RenderPoseRun(hue, palette, dx, dy, bytes, length);
    });
}
