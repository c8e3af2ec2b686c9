/*
 * Shows a hue picker whose picture is redrawn as a whole on each change. The constructors set hue
 * and brightness and call Build, which makes the frame, slider and buttons and ends with the first
 * Render. Mouse, slider and arrow input all change the hue and render again. For hues from 2 up,
 * hue is 2 + brightness + 100 * row + 5 * column, and each handler keeps hue and brightness in
 * step with that. The result leaves only through the destructor, as a dye reply packet or a call
 * to the receiver.
 */
#include "screens/CHueGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "render/Bitmap16.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "screens/LoginScreenButtons.h"
#include "windows/SharedWindowHandlers.h"
#include "world/TileData.h"

#include <algorithm>

// A global flag carries the cancel from the right-button handler to the destructor, the one place
// that reports the result.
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
// The highest brightness, not the count: the values run from 0 to 4, which fills the gap of 5
// between neighbouring swatches.
constexpr int kBrightnessSteps = 4;
constexpr int kPreviewX = 153;
constexpr int kPreviewY = -36;
constexpr int kMoveCursor = 17;
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint32_t kItemArtBase = 0x4000;
constexpr int kPreviewLeft = 193;
constexpr int kPreviewShift555 = 10;
constexpr int kDyeHue = 3;
constexpr int kDyeBrightness = 1;
constexpr size_t kDyeReplyLength = 9;

// Hues count from 1 and the records from 0, hence hue - 1. For 5:6:5 the red and green bits move
// up by one and blue stays, so 0x7FFF becomes 0xFFDF; the new lowest green bit stays 0.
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

// Both far edges are inclusive: 20 columns of 8 pixels from 34 end at 193, and 10 rows from 34 end
// at 113.
bool InSwatches(int x, int y) {
    return x >= CHueGump::kSwatchLeft && x <= CHueGump::kSwatchRight && y >= CHueGump::kSwatchTop &&
           y <= CHueGump::kSwatchBottom;
}

} // namespace

CHueGump::CHueGump(int x, int y, int previewArt, int initialHue, std::function<void(int)> onClose)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), hue(initialHue), previewArt(previewArt),
      onClose(std::move(onClose)) {
    // The second % 5 keeps the result in 0 to 4 even for hues below 2: hue 38 gives 1, while hue 0
    // gives -2, then 3.
    brightness = ((initialHue - 2) % 5 + 5) % 5;
    Build();
}

CHueGump::CHueGump(uint32_t serial, uint16_t value, uint16_t graphic)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0), hue(kDyeHue), brightness(kDyeBrightness), forDye(true),
      dyeSerial(serial), dyeValue(value), itemGraphic(graphic) {
    Build();
    // Centring has to wait for Build, which reads the window's width and height from the frame
    // art.
    const int sw = GraphicManager::GetClientWidth();
    const int sh = GraphicManager::GetClientHeight();
    x = restoreX = miniX = (sw - width) / 2;
    y = restoreY = miniY = (sh - height) / 2;
}

void CHueGump::Build() {
    gumpName = "hue gump";
    GetGumpArtSize(kFrameArt, &width, &height);
    // Missing art could leave a size of 0; the frame is made at least one pixel each way.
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

// The dye form answers with whatever hue is current and does not look at the cancel flag. The flag
// is cleared last in both forms, so one cancelled window can't make the next one report -1.
CHueGump::~CHueGump() {
    if (forDye) {
        uint8_t reply[kDyeReplyLength];
        BuildDyeReplyPacket(PacketSpan(reply, sizeof reply), dyeSerial, dyeValue, static_cast<uint16_t>(hue));
        SendOnClientSock(PacketSpan(reply, sizeof reply));
    } else if (onClose) {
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
            // Row 2, column 3 at brightness 1 shows hue 2 + 1 + 200 + 15 = 218.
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
        // The offset of 3 puts the 3 by 3 cross on pixels 3 to 5 of the 8-pixel cell.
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
    // 3. The preview: the dyeing item, or the art, in the hue.
    if (forDye) {
        DrawItemPreview(*picture);
    } else if (previewArt > 0) {
        // Hue 0 means unhued: the span hue is left alone and the art is copied in its own colours.
        if (hue > 0) {
            SetSpanHue(hue - 1);
        }
        DrawGumpArtClipped(hue > 0 ? SpanHue : SpanCopy, static_cast<uint32_t>(previewArt),
                           Rect{0, 0, picture->width, picture->height}, kPreviewX, kPreviewY,
                           picture->Pixels(), picture->width, picture->height);
    }
}

// The item drawn in the hue (only its grey pixels for a partly hued item), centred in the space
// right of the swatches. It goes through a scratch picture so that in 5:6:5 mode only the item's
// own pixels are converted.
void CHueGump::DrawItemPreview(Bitmap16& picture) {
    const ArtRecord art(GetArtItem(kItemArtBase + itemGraphic));
    if (!art) {
        return;
    }
    const int aw = art.Width();
    const int ah = art.Height();
    // With a picture 300 wide and an item 44 wide this gives 193 + 63 / 2 = 224, or 214 after the
    // 5:5:5 shift.
    int ax = kPreviewLeft + (picture.width - kPreviewLeft - aw) / 2;
    if (!settings.use565) {
        ax -= kPreviewShift555;
    }
    const int ay = picture.height / 2 - ah / 2;
    Bitmap16 scratch(picture.width, picture.height);
    std::fill(scratch.Pixels(), scratch.Pixels() + static_cast<size_t>(scratch.width) * scratch.height, 0);
    const bool partial = (TileData::Item(itemGraphic).flags & TileFlags::PartialHue) != 0;
    if (hue > 0) {
        SetSpanHue(hue - 1);
    }
    {
        ScopedSpanTarget target(scratch.Pixels(), scratch.width,
                                static_cast<size_t>(scratch.width) * static_cast<size_t>(scratch.height));
        const SpanOperator op = hue <= 0 ? SpanCopy : (partial ? SpanHuePartial : SpanHue);
        BlitArtClipped(op, art, Rect{0, 0, scratch.width, scratch.height}, ax, ay);
    }
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            uint16_t c = scratch.Row(py)[px];
            // The scratch picture starts as all zeros, so 0 marks a pixel to leave as the frame
            // drew it.
            if (c == 0) {
                continue;
            }
            if (settings.use565) {
                c = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
            }
            picture.Row(py)[px] = c;
        }
    }
}

// Callers check InSwatches first, which keeps the row in 0 to 9 and the column in 0 to 19. At
// brightness 1, point (60, 51) is column 3, row 2 and gives hue 218.
void CHueGump::PickAt(int px, int py) {
    hue = 100 * ((py - kSwatchTop) / kCell) + 5 * ((px - kSwatchLeft) / kCell) + brightness + 2;
    Render();
}

void CHueGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    pressed = true;
    pressX = px;
    pressY = py;
    // Decided once per press: a drag begun on the swatches keeps picking and never moves the
    // window, even after leaving them, and a drag begun elsewhere only moves it.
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
    if (forDye) {
        // The server waits for an answer: only OK (or closing every window) ends the dye form.
        MouseManager::ReleaseCaptureOf(this);
        return;
    }
    // Must be set before the close, because the destructor reads it.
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
    // Whole-number division rounds down, so with a range of 186 position 100 gives 400 / 186 = 2,
    // and 4 is reached only at the far end.
    int next = std::clamp(position * kBrightnessSteps / range, 0, kBrightnessSteps);
    // Swapping the old brightness for the new one keeps the swatch: 218 at brightness 1 becomes
    // 219 at brightness 2.
    hue = hue - brightness + next;
    brightness = next;
    Render();
}

// The stop at 0 keeps the hue from sliding into the swatch before it. Unlike HandleScroll, the
// arrows must move the thumb themselves.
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
