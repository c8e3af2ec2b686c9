/*
 * Shows a grid of hue swatches and keeps the chosen hue in value. The mode picks the grid's shape
 * and hue range, and the constructor fills the hue table once, row by row. Mouse movement and
 * presses go through SelectAt, which turns a point into a cell and updates value before the owner
 * hears of it through HandleChildChanged. Moving therefore gives the owner a running preview,
 * while a press settles the choice and hides the grid.
 */
#include "screens/CHueControlGump.h"

#include "app/Settings.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"

#include <algorithm>
#include <random>

namespace {

struct ModeLayout {
    int rows;
    int columns;
    int first;
    int cap;
};
constexpr ModeLayout kSkinLayout{8, 8, 1001, 1057};
constexpr ModeLayout kHairLayout{8, 6, 1101, 1148};
constexpr ModeLayout kClothingLayout{50, 20, 0, 1001};
constexpr int kRampMiddle = 16;
constexpr uint16_t kMarkColour = 0x7FFF;

int (*randomSource)(int) = nullptr;

// Returns a number from 0 to n - 1. A replacement source is clamped to that range, so its result
// can always serve as a row or column index.
int RandomBelow(int n) {
    if (n <= 0) {
        return 0;
    }
    if (randomSource) {
        return std::clamp(randomSource(n), 0, n - 1);
    }
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<int>(engine() % static_cast<unsigned>(n));
}

// Modes 1 and 2 share the hair grid and 3 to 5 the clothing grid; anything else gets the skin
// grid.
ModeLayout LayoutOf(int mode) {
    switch (mode) {
    case 1:
    case 2:
        return kHairLayout;
    case 3:
    case 4:
    case 5:
        return kClothingLayout;
    default:
        return kSkinLayout;
    }
}

} // namespace

// Hue numbers start at 1 and records at 0. For 565 screens red and green move up one bit to make
// room for the sixth green bit, which stays 0, and blue is kept: 0x7FFF becomes 0xFFDF.
uint16_t HueSwatchColour(int hue) {
    const uint16_t c = HueManager::Record(hue - 1).colors[kRampMiddle];
    return settings.use565 ? static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F)) : c;
}

void SetHueControlRandomSource(int (*source)(int n)) {
    randomSource = source;
}

CHueControlGump::CHueControlGump(int px, int py, int w, int h, int m, CGump* o, int art, bool randomStart)
    : CGump(px, py, nullptr, nullptr, 1, w, h), mode(m < 0 || m > 5 ? 0 : m), backgroundArt(art), owner(o) {
    gumpName = "hue control";
    const ModeLayout layout = LayoutOf(mode);
    rows = layout.rows;
    columns = layout.columns;
    firstHue = layout.first;
    lastHue = layout.cap;
    hues.assign(static_cast<size_t>(rows * columns), 0);
    // These hues run down the columns. In the skin grid the last column starts at 1001 + 8 * 7 =
    // 1057, the cap, so all its cells hold 1057. The hair grid ends exactly on its cap, 1148.
    if (mode <= 2) {
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                hues[static_cast<size_t>(i * columns + j)] =
                    static_cast<uint16_t>(std::min(firstHue + i + rows * j, lastHue));
            }
        }
    } else {
        // Clothing rows start at 201, 401, 801, then e + 100, e + 200, e + 400, e + 800 for
        // e = 2, 3, ...; the columns step by 5.
        int e = 1;
        int f = 100;
        for (int i = 0; i < rows; ++i) {
            f *= 2;
            int s = e + f;
            // Row 3 would start at 1 + 1600, so e becomes 2 and the row starts at 102; rows 4 to 6
            // then start at 202, 402 and 802.
            if (s > 1001) {
                ++e;
                f = 100;
                s = e + 100;
            }
            for (int j = 0; j < columns; ++j) {
                hues[static_cast<size_t>(i * columns + j)] =
                    static_cast<uint16_t>(std::min(s + 5 * j, lastHue));
            }
        }
    }
    // Pixels left over by the division are split to centre the grid: a width of 85 with 8 columns
    // gives cells of 10 and a left margin of 2.
    cellWidth = std::max(1, w / columns);
    cellHeight = std::max(1, h / rows);
    gridX = (w % columns) / 2;
    gridY = (h % rows) / 2;
    if (randomStart) {
        selectedRow = RandomBelow(rows);
        selectedColumn = RandomBelow(columns);
    }
    value = static_cast<uint16_t>(HueAt(selectedRow, selectedColumn));
    CreateFrame(0, std::max(w, 1), std::max(h, 1));
    Render();
}

int CHueControlGump::HueAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows || column >= columns) {
        return 0;
    }
    return hues[static_cast<size_t>(row * columns + column)];
}

// Repaints everything, which also removes the mark from the previously selected cell.
void CHueControlGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    TileGumpArt(backgroundArt, *picture);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int cx = gridX + j * cellWidth;
            const int cy = gridY + i * cellHeight;
            FillRect16(cx, cy, cx + cellWidth - 1, cy + cellHeight - 1, HueSwatchColour(HueAt(i, j)),
                       *picture);
        }
    }
    const int mx = gridX + selectedColumn * cellWidth + cellWidth / 2 - 1;
    const int my = gridY + selectedRow * cellHeight + cellHeight / 2;
    // With cells one pixel wide and no margin, the mark of column 0 falls at x -1, so it has to be
    // checked before the write.
    if (mx >= 0 && my >= 0 && mx < picture->width && my < picture->height) {
        picture->Pixels()[static_cast<size_t>(my) * picture->width + mx] = kMarkColour;
    }
}

// Points outside the grid pick the nearest edge cell. With a margin of 2 and cells of 10, x 37
// gives column 3.
void CHueControlGump::SelectAt(int px, int py) {
    selectedRow = std::clamp((py - gridY) / cellHeight, 0, rows - 1);
    selectedColumn = std::clamp((px - gridX) / cellWidth, 0, columns - 1);
    if (py < gridY) {
        selectedRow = 0;
    }
    if (px < gridX) {
        selectedColumn = 0;
    }
    value = static_cast<uint16_t>(HueAt(selectedRow, selectedColumn));
}

// The owner is a plain pointer that may outlive its window, hence the IsLiveGump test before the
// call. Once hidden, the grid ignores further mouse movement.
void CHueControlGump::HandleLButtonDown(int px, int py) {
    SelectAt(px, py);
    if (owner && IsLiveGump(owner)) {
        owner->HandleChildChanged(this);
    }
    visible = 0;
    Render();
}

void CHueControlGump::HandleMouseMove(int px, int py) {
    if (!visible) {
        return;
    }
    SelectAt(px, py);
    Render();
    if (owner && IsLiveGump(owner)) {
        owner->HandleChildChanged(this);
    }
}

// The choice was already made on the press, so a release only gives up the mouse capture.
void CHueControlGump::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

void CHueControlGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

void CHueControlGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        if (RectsOverlap(r, clip)) {
            BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
        }
    }
    DrawChildren(clip, "CHueControlGump::Draw");
}

bool CHueControlGump::HitTest(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}
