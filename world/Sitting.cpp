/*
 * Draws a person on a seat by bending a standing or sideways picture into a sitting pose.
 * IsSitting finds the furniture and leaves its row in the shared SitState; the facing is then
 * snapped to one the seat allows, which picks the animation, layer order and offset. BeginPose
 * clears the pose buffer, RenderPoseRun fills it with decoded runs, and BlitPose copies it to the
 * screen through a remap table. HitTestPose reads the same buffer, so it answers for the pose last
 * begun.
 */
#include "world/Sitting.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "render/HueManager.h"
#include "render/PixelFormat.h"
#include "render/StaticArt.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"

namespace {

constexpr int kHumanFirst = 400;
constexpr int kHumanLast = 999;
constexpr int kMountLayer = 25;
constexpr int kSitAction = 4;
constexpr int kSitActionSideways = 25; // facings 0 and 6
constexpr int kActionsPerBody = 175;
constexpr int kHumanBodyBase = 35000;
constexpr int kGroupsPerAction = 5;
constexpr int kLowestRunRow = -kPoseAnchorRow;
constexpr int kHighestRunRow = kPoseHeight - kPoseAnchorRow - 1; // 47

// Rows grouped as they are listed: graphics sharing mask, offsets A and B and the half width.
constexpr SitRow kRows[kSitTableRows] = {
    {2862, 4, 6, 6, 0},   {2961, 4, 6, 6, 0},   {2962, 4, 6, 6, 0},    {2863, 2, 6, 6, 0},
    {2963, 2, 6, 6, 0},   {2964, 2, 6, 6, 0},   {2894, 2, 0, 0, 0},    {2898, 2, 0, 0, 0},
    {2867, 2, 0, 0, 0},   {5415, 2, 0, 0, 0},   {2895, 4, 0, 0, 0},    {2899, 4, 0, 0, 0},
    {2866, 4, 0, 0, 0},   {2902, 2, 4, 4, 0},   {4633, 2, 4, 4, 0},    {2903, 4, 4, 4, 0},
    {4632, 4, 4, 4, 0},   {2906, 2, 8, 8, 0},   {2907, 4, 8, 8, 0},    {2896, 1, 0, 0, 1},
    {2900, 1, 0, 0, 1},   {2897, 8, 0, 0, 1},   {2901, 8, 0, 0, 1},    {2904, 8, 0, 8, 1},
    {2909, 8, 0, 8, 1},   {2905, 1, 0, 8, 1},   {2908, 1, 0, 8, 1},    {4634, 1, 0, 8, 3},
    {4635, 8, 0, 8, 3},   {1113, 5, 2, 2, 0},   {1115, 5, 2, 2, 0},    {2861, 5, 2, 2, 0},
    {15871, 5, 2, 2, 0},  {1114, 10, 2, 2, 0},  {1116, 10, 2, 2, 0},   {2860, 10, 2, 2, 0},
    {15872, 10, 2, 2, 0}, {2911, 10, 3, 14, 0}, {2912, 10, 3, 14, 0},  {2913, 10, 3, 14, 0},
    {2914, 10, 3, 10, 0}, {2915, 10, 3, 10, 0}, {2916, 10, 3, 10, 0},  {7623, 10, 3, 10, 0},
    {7624, 10, 3, 10, 0}, {7625, 10, 3, 10, 0}, {7629, 10, 3, 10, 0},  {7630, 10, 3, 10, 0},
    {7631, 10, 3, 10, 0}, {7634, 10, 3, 10, 0}, {2917, 5, 3, 10, 0},   {2918, 5, 3, 10, 0},
    {2919, 5, 3, 10, 0},  {2920, 5, 3, 10, 0},  {2921, 5, 3, 10, 0},   {2922, 5, 3, 10, 0},
    {7626, 5, 3, 10, 0},  {7627, 5, 3, 10, 0},  {7628, 5, 3, 10, 0},   {7632, 5, 3, 10, 0},
    {7633, 5, 3, 10, 0},  {4604, 15, 2, 7, 0},  {2602, 15, -4, -4, 0}, {2603, 15, -8, -8, 0},
    {3315, 26, 2, 8, 0},  {3316, 26, 2, 8, 0},  {3318, 21, 2, 8, 0},   {3319, 21, 2, 8, 0},
    {6001, 31, 0, 0, 0},  {6006, 31, 0, 0, 0},  {6009, 31, 0, 0, 0},
};

// Layers by facing: 0; 1 and 2; 3; 4 and 5; 6 and 7.
constexpr uint8_t kSitOrders[5][kSitWornOrderLength] = {
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 2, 6},
    {25, 20, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 21, 20, 6, 2},
    {25, 5, 4, 3, 24, 19, 13, 8, 9, 14, 15, 7, 23, 17, 22, 12, 10, 11, 16, 18, 1, 2, 21, 20, 6},
};
// Facings that share a layer order point to the same row: 1 and 2 use row 1, 6 and 7 use row 4.
constexpr int kSitOrderOfFacing[8] = {0, 1, 1, 2, 3, 3, 4, 4};

using RemapTable = std::array<uint32_t, kPoseWidth * kPoseHeight>;

struct SitTables {
    bool built = false;
    std::array<RemapTable, 4> remap{};
};

SitTables& Tables() {
    static SitTables tables;
    return tables;
}

// Empty until SetPlayerMovingSource is called, so it must be tested before it is called.
std::function<bool()>& PlayerMoving() {
    static std::function<bool()> source;
    return source;
}

// A place outside the buffer becomes 0, the top-left pixel, so a remap entry can't point outside
// the pose.
uint32_t Index(int row, int column) {
    if (row < 0 || row >= kPoseHeight || column < 0 || column >= kPoseWidth) {
        return 0;
    }
    return static_cast<uint32_t>(row * kPoseWidth + column);
}

// The source place of buffer (r, c) for remap table t (snapped facing / 2).
uint32_t RemapSource(int t, int r, int c) {
    const int k = r - 56;
    switch (t) {
    case 0:
        return r < 26 ? 0 : Index(r - 26, c < 3 ? 0 : c - 3);
    case 1:
        if (r < 56) {
            return r < 12 ? 0 : Index(r - 12, c);
        }
        if (r < 72) {
            // The bend: rows 56 to 71 show source rows 44 to 62, skipping one row in every four,
            // while the shift grows by a column every two rows. Row 60 has k = 4 and reads row 44
            // + 4 + 1 = 49, two columns to the left. From row 72 on the shift stays at 8.
            return Index(44 + k + k / 4, std::clamp(c - k / 2, 0, kPoseWidth - 1));
        }
        return Index(r - 8, c < 8 ? 0 : c - 8);
    case 2:
        if (r < 56) {
            // Rows above 12 give a negative source row here, which Index turns into 0, the same
            // result as the explicit test in table 1.
            return Index(r - 12, c);
        }
        if (r < 72) {
            return Index(44 + k + k / 4, std::clamp(c + k / 2, 0, kPoseWidth - 1));
        }
        return Index(r - 8, std::min(c + 8, kPoseWidth - 1));
    default:
        return r < 26 ? 0 : Index(r - 26, std::min(c + 3, kPoseWidth - 1));
    }
}

// Only even facings have a bit, so a mask of 10 allows facings 2 and 6, and a mask of 5 allows 0
// and 4.
int FacingBit(int facing) {
    switch (facing & 7) {
    case 0:
        return 1;
    case 2:
        return 2;
    case 4:
        return 4;
    case 6:
        return 8;
    default:
        return 0;
    }
}

bool IsSideways(int snappedFacing) {
    return snappedFacing == 0 || snappedFacing == 6;
}

uint16_t PoseColour(int hue, uint16_t colour) {
    if (hue == 0) {
        return colour;
    }
    const bool grey =
        pixel::Red(colour) == pixel::Green(colour) && pixel::Green(colour) == pixel::Blue(colour);
    // With the top bit set, the hue recolours grey pixels alone and leaves coloured ones as they
    // are.
    if ((hue & 0x8000) && !grey) {
        return colour;
    }
    // Hue 1 is record 0. The top five colour bits, the red part, choose the shade among 32.
    return HueManager::Record((hue & 0x3FFF) - 1).colors[(colour >> 10) & 31];
}

} // namespace

const SitRow* SitTable() {
    return kRows;
}

const SitRow* FindSitRow(int graphic) {
    for (const SitRow& row : kRows) {
        if (row.graphic == graphic) {
            return &row;
        }
    }
    return nullptr;
}

SitState& GetSitState() {
    static SitState state;
    return state;
}

// True when a human body, neither ghost, mounted nor between tiles, shares its tile with a seat at
// most 1 z away. The row left in SitState belongs to this mobile only after a true result: a false
// one may keep an older row or one that was turned down.
bool IsSitting(const CMobile* mobile) {
    if (!mobile || !mobile->inDrawList || mobile->graphic < kHumanFirst || mobile->graphic > kHumanLast ||
        mobile->IsGhost() || mobile->framesToNextTile != 0 || mobile->layers[kMountLayer]) {
        return false;
    }
    if (mobile->IsPlayer() && PlayerMoving() && PlayerMoving()()) {
        return false;
    }
    for (const CDrawItem* item = DrawGrid::Cell(mobile->x, mobile->y); item; item = item->cellNext) {
        if (!item->IsObject() || item->IsMobile() || item->x != mobile->x || item->y != mobile->y ||
            std::abs(item->z - mobile->z) > 1) {
            continue;
        }
        const SitRow* row = FindSitRow(static_cast<const CObj*>(item)->graphic);
        if (!row || row->mask == 0) {
            continue;
        }
        GetSitState().row = row;
        // Some furniture seats only a standing mobile; when that fails, the search goes on with
        // the next item in the cell.
        if ((row->mask & kSitOnlyWhileStanding) == 0 || mobile->standing) {
            return true;
        }
    }
    return false;
}

int SnapSitFacing(int facing, uint8_t mask) {
    const int d = facing & 7;
    // Nearest facings come first, the higher one before the lower. Facing 3 with mask 10 tries 3,
    // then 4, then takes 2.
    static constexpr int kTries[] = {0, 1, -1, 2, -2, 3, -3};
    for (int step : kTries) {
        // Adding 8 keeps the sum from going negative: facing 0 with step -3 gives 5.
        const int f = (d + step + 8) & 7;
        if (FacingBit(f) & mask) {
            return f;
        }
    }
    // The opposite facing is the one not tried above. It is either the seat's single choice, as
    // for facing 0 with mask 4, or the result for a mask that allows no facing.
    return (d + 4) & 7;
}

// Uses the row that IsSitting stored, so that call must come first; with no row the mask is 0 and
// the facing is reversed.
int SnapSitFacing(int facing) {
    const SitRow* row = GetSitState().row;
    return SnapSitFacing(facing, row ? row->mask : 0);
}

void BuildSitTables() {
    SitTables& t = Tables();
    if (t.built) {
        return;
    }
    for (int table = 0; table < 4; ++table) {
        for (int r = 0; r < kPoseHeight; ++r) {
            for (int c = 0; c < kPoseWidth; ++c) {
                t.remap[table][r * kPoseWidth + c] = RemapSource(table, r, c);
            }
        }
    }
    t.built = true;
}

uint32_t SitRemapIndex(int facing, int row, int column) {
    // Building on demand means callers need no set-up call; after the first time this is a single
    // test.
    BuildSitTables();
    if (row < 0 || row >= kPoseHeight || column < 0 || column >= kPoseWidth) {
        return 0;
    }
    // Halving the facing picks one of four tables, so an odd facing shares the table of the even
    // one below it.
    return Tables().remap[(facing & 7) / 2][row * kPoseWidth + column];
}

uint32_t SittingAnimNumber(int body, int snappedFacing, int group) {
    const int action = IsSideways(snappedFacing) ? kSitActionSideways : kSitAction;
    // Body 400 starts at 175 * 400 - 35000 = 35000. Facing 2 uses action 4 and gives 35020 plus
    // the group; facing 0 uses action 25 and gives 35125 plus the group.
    return static_cast<uint32_t>(kActionsPerBody * body - kHumanBodyBase + kGroupsPerAction * action + group);
}

const uint8_t* SittingWornOrder(int facing) {
    return kSitOrders[kSitOrderOfFacing[facing & 7]];
}

int SitOffset(const SitRow& row, int snappedFacing) {
    return IsSideways(snappedFacing) ? row.offsetB : row.offsetA;
}

void BeginPose(int anchorX, int anchorY, bool mirrored, int snappedFacing) {
    SitState& s = GetSitState();
    // Colour 0 means transparent, so clearing also removes the previous mobile's pixels. This must
    // come before the first run of a pose.
    std::fill(std::begin(s.pose), std::end(s.pose), 0);
    // x and y become the screen place of the buffer's top-left corner, so that the anchor pixel
    // lands on the given point.
    s.x = anchorX - kPoseAnchorColumn;
    s.y = anchorY - kPoseAnchorRow;
    s.mirrored = mirrored;
    s.facing = snappedFacing & 7;
}

// Writes one run of palette indices at an offset from the anchor. False means the row lies below
// the buffer; a row above it, or an empty run, is skipped with true.
bool RenderPoseRun(int hue, const uint16_t* palette, int dx, int dy, const uint8_t* bytes, int length) {
    if (dy > kHighestRunRow) {
        return false;
    }
    if (dy < kLowestRunRow || length <= 0 || !bytes || !palette) {
        return true;
    }
    SitState& s = GetSitState();
    uint16_t* row = s.pose + (dy + kPoseAnchorRow) * kPoseWidth;
    // Mirroring reflects the run about the anchor. With dx 2 and length 3 it covers columns +2 to
    // +4, or -5 to -3 when mirrored, and the bytes are then read from the back.
    const int first = s.mirrored ? kPoseAnchorColumn - dx - length : kPoseAnchorColumn + dx;
    for (int i = 0; i < length; ++i) {
        const int column = first + i;
        // Columns rise along the run, so the first one past the right edge ends it, while those
        // left of the buffer are just skipped.
        if (column >= kPoseWidth) {
            break;
        }
        if (column < 0) {
            continue;
        }
        const uint8_t index = s.mirrored ? bytes[length - 1 - i] : bytes[i];
        row[column] = PoseColour(hue, palette[index]);
    }
    return true;
}

// Facing 0 keeps the furniture's left half and the other case its right half, each widened by
// halfWidth. For furniture from 100 to 144 with halfWidth 1, the right edge becomes 144 - 22 + 1 =
// 123, or the left edge 100 + 22 - 1 = 121.
Rect SitFurnitureClip(const Rect& clip, const Rect& furnitureRect, int snappedFacing, int halfWidth) {
    Rect cut = clip;
    const int half = (furnitureRect.right - furnitureRect.left) / 2;
    if ((snappedFacing & 7) == 0) {
        cut.right = furnitureRect.right - half + halfWidth;
    } else {
        cut.left = furnitureRect.left + half - halfWidth;
    }
    return cut;
}

void BlitPose(const Rect& clip, const Rect& furnitureRect, const std::function<void(const Rect&)>& redraw) {
    SitState& s = GetSitState();
    s.clip = clip;
    // The seat's offset moves the pose down at blit time; the buffer itself is the same for each
    // seat.
    const int top = s.y + (s.row ? SitOffset(*s.row, s.facing) : 0);
    const SpanTarget& t = GetSpanTarget();
    if (t.pixels) {
        for (int r = 0; r < kPoseHeight; ++r) {
            const int sy = top + r;
            if (sy < clip.top || sy >= clip.bottom) {
                continue;
            }
            for (int c = 0; c < kPoseWidth; ++c) {
                const int sx = s.x + c;
                if (sx < clip.left || sx >= clip.right) {
                    continue;
                }
                const uint16_t p = s.pose[SitRemapIndex(s.facing, r, c)];
                const ptrdiff_t index = t.offset + static_cast<ptrdiff_t>(sy) * t.pitch + sx;
                // Pixels of colour 0 let the background show, and the index is checked against the
                // target's limit before writing.
                if (p != 0 && index >= 0 && static_cast<size_t>(index) < t.limit) {
                    t.pixels[index] = p;
                }
            }
        }
    }
    // Redrawing part of the furniture after the pose puts that part in front of the sitter. Rows
    // with a half width allow just facing 0 or 6, the two cases of the clip.
    if (s.row && s.row->halfWidth != 0 && redraw) {
        redraw(SitFurnitureClip(clip, furnitureRect, s.facing, s.row->halfWidth));
    }
}

// Uses the offset and remap of BlitPose, so a hit matches the drawn shape. It returns the pixel's
// colour, with 0 both outside the buffer and on transparent pixels; the clip is not considered.
uint16_t HitTestPose(int x, int y) {
    const SitState& s = GetSitState();
    const int top = s.y + (s.row ? SitOffset(*s.row, s.facing) : 0);
    const int r = y - top;
    const int c = x - s.x;
    if (r < 0 || r >= kPoseHeight || c < 0 || c >= kPoseWidth) {
        return 0;
    }
    return s.pose[SitRemapIndex(s.facing, r, c)];
}

// Passing an empty function turns the moving test in IsSitting off again.
void SetPlayerMovingSource(std::function<bool()> source) {
    PlayerMoving() = std::move(source);
}
