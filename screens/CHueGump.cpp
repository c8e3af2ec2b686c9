#include "screens/CHueGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"
#include "render/Bitmap16.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/SpanOperators.h"
#include "screens/LoginScreenButtons.h"
#include "windows/SharedWindowHandlers.h"

#include <algorithm>

bool hueGumpCancelled = false;

namespace {

constexpr int kFrameArt = 2310;
constexpr int kOkArt = 2311;
constexpr int kOkPressedArt = 2312;
constexpr int kOkHoverArt = 2313;
constexpr int kThumbArt = 2117;
constexpr int kCell = 8;
constexpr int kRows = 10;
constexpr int kColumns = 20;
constexpr int kBrightnessSteps = 4;
constexpr int kPreviewX = 153;
constexpr int kPreviewY = -36;
constexpr int kMoveCursor = 17;
constexpr uint16_t kWhite = 0x7FFF;

uint16_t HueColour(int hue) {
    uint16_t c = HueManager::Record(hue - 1).colors[16];
    if (settings.use565) {
        c = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
    }
    return c;
}

void Down(CGump* parent) {
    static_cast<CHueGump*>(parent)->BrightnessDown();
}

void Up(CGump* parent) {
    static_cast<CHueGump*>(parent)->BrightnessUp();
}

bool InSwatches(int x, int y) {
    return x >= CHueGump::kSwatchLeft && x <= CHueGump::kSwatchRight && y >= CHueGump::kSwatchTop &&
           y <= CHueGump::kSwatchBottom;
}

} // namespace

CHueGump::CHueGump(int x, int y, int previewArt, int initialHue, std::function<void(int)> onClose)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), hue(initialHue), previewArt(previewArt),
      onClose(std::move(onClose)) {
    gumpName = "hue gump";
    brightness = ((initialHue - 2) % 5 + 5) % 5;
    GetGumpArtSize(kFrameArt, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    CreateFrame(0, width, height);
    thumb = new CThumbGump(38, 142, false, 38 + 186, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    thumb->SetPosition(brightness, kBrightnessSteps);
    const int repeat = static_cast<int>(ButtonMode::Repeat);
    CGumpManager::AddGump(new CButtonGump(26, 142, 39, 158, this, repeat, 0, Down, 0), this);
    CGumpManager::AddGump(new CButtonGump(184, 142, 197, 158, this, repeat, 0, Up, 0), this);
    auto* ok = new CButtonGump(208, 138, this, static_cast<int>(ButtonMode::Push), 0, CloseWindowCallback,
                               kOkArt, kOkPressedArt, 0);
    ok->hoverArt = kOkHoverArt;
    CGumpManager::AddGump(ok, this);
    Render();
}

CHueGump::~CHueGump() {
    if (onClose) {
        onClose(hueGumpCancelled ? -1 : hue);
    }
    hueGumpCancelled = false;
}

void CHueGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    std::fill(picture->Pixels(), picture->Pixels() + static_cast<size_t>(picture->width) * picture->height,
              0);
    DrawGumpArtInto(kFrameArt, 0, 0, *picture);
    // 1. The swatches.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            uint16_t colour = HueColour(2 + brightness + 100 * r + 5 * c);
            for (int yy = 0; yy < kCell; ++yy) {
                for (int xx = 0; xx < kCell; ++xx) {
                    int px = kSwatchLeft + kCell * c + xx;
                    int py = kSwatchTop + kCell * r + yy;
                    if (picture->Contains(px, py)) {
                        picture->Row(py)[px] = colour;
                    }
                }
            }
        }
    }
    // 2. The selection cross.
    if (hue >= 2) {
        int column = ((hue - 2) % 100) / 5;
        int row = (hue - 2) / 100;
        int X = kSwatchLeft + kCell * column + 3;
        int Y = kSwatchTop + kCell * row + 3;
        for (int i = 0; i < 3; ++i) {
            if (picture->Contains(X + i, Y + 1)) {
                picture->Row(Y + 1)[X + i] = kWhite;
            }
            if (picture->Contains(X + 1, Y + i)) {
                picture->Row(Y + i)[X + 1] = kWhite;
            }
        }
    }
    // 3. The preview art in the hue.
    if (previewArt > 0) {
        if (hue > 0) {
            SetSpanHue(hue - 1);
        }
        DrawGumpArtClipped(hue > 0 ? SpanHue : SpanCopy, static_cast<uint32_t>(previewArt),
                           Rect{0, 0, picture->width, picture->height}, kPreviewX, kPreviewY,
                           picture->Pixels(), picture->width, picture->height);
    }
}

void CHueGump::PickAt(int px, int py) {
    hue = 100 * ((py - kSwatchTop) / kCell) + 5 * ((px - kSwatchLeft) / kCell) + brightness + 2;
    Render();
}

void CHueGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    pressed = true;
    pressX = px;
    pressY = py;
    picking = InSwatches(px, py);
    if (picking) {
        PickAt(px, py);
    } else {
        MouseManager::SetCursorKind(kMoveCursor);
    }
}

void CHueGump::HandleLButtonUp(int, int) {
    pressed = false;
    MouseManager::ReleaseCaptureOf(this);
}

void CHueGump::HandleRButtonUp(int, int) {
    hueGumpCancelled = true;
    CloseOnRButtonUp(this);
}

void CHueGump::HandleMouseDrag(int px, int py) {
    if (!pressed) {
        return;
    }
    if (!picking) {
        MouseManager::SetCursorKind(kMoveCursor);
        Move(px - pressX, py - pressY, true);
    } else if (InSwatches(px, py)) {
        PickAt(px, py);
    }
}

void CHueGump::HandleScroll(int position, int range, CGump*) {
    if (range <= 0) {
        return;
    }
    int next = std::clamp(position * kBrightnessSteps / range, 0, kBrightnessSteps);
    hue = hue - brightness + next;
    brightness = next;
    Render();
}

void CHueGump::BrightnessDown() {
    if (brightness > 0) {
        --brightness;
        --hue;
        Render();
        thumb->SetPosition(brightness, kBrightnessSteps);
    }
}

void CHueGump::BrightnessUp() {
    if (brightness < kBrightnessSteps) {
        ++brightness;
        ++hue;
        Render();
        thumb->SetPosition(brightness, kBrightnessSteps);
    }
}
