/*
 * Builds a tooltip completely in its constructor: it measures the text, tiles nine arts into a
 * framed background, lays the outlined text over it and joins the gump manager's list. What
 * remains afterwards are input handlers that raise the window or delete it. The current Unicode
 * font is state shared with other code, so the constructor saves it first and puts it back before
 * it joins the list.
 */
#include "gump/ToolTipGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "platform/MessageBox.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

#include <vector>

namespace {

// The nine arts: corners, edges and centre.
constexpr int kTopLeft = 3000;
constexpr int kTop = 3001;
constexpr int kTopRight = 3002;
constexpr int kLeft = 3003;
constexpr int kCentre = 3004;
constexpr int kRight = 3005;
constexpr int kBottomLeft = 3006;
constexpr int kBottom = 3007;
constexpr int kBottomRight = 3008;
// An art and the size it must have. The tiling below relies on these sizes.
struct ArtSizeRule {
    int art;
    int width;
    int height;
};
constexpr ArtSizeRule kArtSizes[] = {{kTopLeft, 4, 4},    {kTop, 245, 4},      {kTopRight, 4, 4},
                                     {kLeft, 4, 244},     {kCentre, 240, 240}, {kRight, 4, 244},
                                     {kBottomLeft, 4, 4}, {kBottom, 245, 4},   {kBottomRight, 4, 4}};
// The steps equal the sizes of the edge and centre arts, so neighbouring tiles meet without a gap.
constexpr int kEdgeStep = 245;
constexpr int kSideStep = 244;
constexpr int kCentreStep = 240;
constexpr int kFrame = 4;
// The text's margin inside the inner area, and the size beyond the measured text.
constexpr int kTextMargin = 1;
// The inner slack is the text margin on both sides. The outer slack adds the frame on both sides:
// 2 + 2 * 4 = 10.
constexpr int kInnerSlack = 2;
constexpr int kOuterSlack = 10;
constexpr uint16_t kOutlineColour = 1;
const char* const kArtCaption = "ToolTipGump::ToolTipGump:";
const char* const kArtMessage = "Gump Tooltip art is wrong size!";

void Put(int art, int x, int y, Bitmap16& picture, const Rect& clip) {
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                       picture.width, picture.height);
}

// The widest word of the text.
int WidestWord(const char16_t* text) {
    int widest = 0;
    for (const char16_t* p = text; *p; ++p) {
        widest = std::max(widest, UnicodeGetWordWidth(p));
    }
    return widest;
}

} // namespace

bool ToolTipArtSizesAreRight() {
    for (const ArtSizeRule& rule : kArtSizes) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(rule.art), &w, &h);
        if (w != rule.width || h != rule.height) {
            return false;
        }
    }
    return true;
}

// Works in place. A zero pixel is coloured when one of its eight neighbours is text, so a single
// text pixel gets a ring of eight. Neighbours outside the picture are ignored, so text needs a
// free margin for a complete outline.
void DrawTextOutline(uint16_t* pixels, int width, int height, uint16_t colour) {
    if (!pixels || width <= 0 || height <= 0) {
        return;
    }
    // The test reads this copy, because outline pixels already written would otherwise count as
    // text and the outline would spread.
    const std::vector<uint16_t> source(pixels, pixels + static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (source[static_cast<size_t>(y) * width + x] != 0) {
                continue;
            }
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy) {
                for (int dx = -1; dx <= 1 && !beside; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    beside = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                             source[static_cast<size_t>(ny) * width + nx] != 0;
                }
            }
            if (beside) {
                pixels[static_cast<size_t>(y) * width + x] = colour;
            }
        }
    }
}

// A null text is treated as an empty one.
ToolTipGump::ToolTipGump(int px, int py, const char16_t* text) : CGump(px, py, nullptr, nullptr, 1, 0, 0) {
    gumpName = "ToolTipGump";
    const char16_t* shown = text ? text : u"";
    // 2. The art the tooltip is drawn for.
    if (!ToolTipArtSizesAreRight()) {
        KVReport::fatal("%s %s\n", kArtCaption, kArtMessage);
    }
    // 3. The tooltip font.
    const int savedFont = GetUnicodeFont();
    SetUnicodeFont(settings.ToolTipFont);
    // 4. Measure: as narrow as the widest word, then wider until twice as wide as high.
    int wrap = WidestWord(shown);
    int measuredWidth = 0;
    int measuredHeight = 0;
    int zero = 0;
    UnicodeCalcInfoWrap(shown, wrap, measuredWidth, measuredHeight, zero);
    // The division is whole: a wrap of 50 at height 30 gives 1 and is widened to 66, which gives 2
    // and ends the loop if the height is still 30. The height test prevents a division by zero for
    // text without height.
    while (measuredHeight > 0 && wrap / measuredHeight < 2) {
        wrap += kWidenStep;
        UnicodeCalcInfoWrap(shown, wrap, measuredWidth, measuredHeight, zero);
    }
    // A measured text of 60 x 14 gives an inner area of 62 x 16 and a window of 70 x 24.
    innerWidth = measuredWidth + kInnerSlack;
    innerHeight = measuredHeight + kInnerSlack;
    width = measuredWidth + kOuterSlack;
    height = measuredHeight + kOuterSlack;
    pitch = width;
    frameLeft = frameTop = textX = textY = kFrame;
    // 5. The background.
    Bitmap16& picture = *CreateFrame(0, width, height);
    const Rect all{0, 0, width, height};
    const Rect inner{kFrame, kFrame, kFrame + innerWidth, kFrame + innerHeight};
    // Clipped to the inner area, so the last tiles do not run into the frame.
    for (int cy = kFrame; cy < inner.bottom; cy += kCentreStep) {
        for (int cx = kFrame; cx < inner.right; cx += kCentreStep) {
            Put(kCentre, cx, cy, picture, inner);
        }
    }
    // An inner width of 300 takes two pieces, at x = 4 and x = 249. The last piece may run on into
    // the corner.
    for (int k = 0; kEdgeStep * k < innerWidth; ++k) {
        Put(kTop, kFrame + kEdgeStep * k, 0, picture, all);
        Put(kBottom, kFrame + kEdgeStep * k, kFrame + innerHeight, picture, all);
    }
    for (int k = 0; kSideStep * k < innerHeight; ++k) {
        Put(kLeft, 0, kFrame + kSideStep * k, picture, all);
        Put(kRight, kFrame + innerWidth, kFrame + kSideStep * k, picture, all);
    }
    // The corners come last to cover what the edge pieces left there.
    Put(kTopLeft, 0, 0, picture, all);
    Put(kTopRight, kFrame + innerWidth, 0, picture, all);
    Put(kBottomLeft, 0, kFrame + innerHeight, picture, all);
    Put(kBottomRight, kFrame + innerWidth, kFrame + innerHeight, picture, all);
    // 6. The outlined text.
    PushUnicodeStyle(0);
    SetUnicodeFont(settings.ToolTipFont);
    // The text gets a picture of its own because the outline looks for non-zero pixels, and on the
    // background the frame art would count as text.
    Bitmap16 work(static_cast<uint16_t>(std::max(innerWidth, 1)),
                  static_cast<uint16_t>(std::max(innerHeight, 1)));
    const Rect textClip{kTextMargin, kTextMargin, innerWidth - kTextMargin, innerHeight - kTextMargin};
    if (!textClip.IsEmpty()) {
        // The wrap width passed here equals the measured width.
        UnicodeDrawStringWrap(work.Pixels(), innerWidth - kInnerSlack, work.width, shown, kTextMargin,
                              kTextMargin, static_cast<uint16_t>(settings.ToolTipTextColor), textClip, false);
    }
    DrawTextOutline(work.Pixels(), work.width, work.height, kOutlineColour);
    const bool to565 = GraphicManager::Use565();
    for (int wy = 0; wy < work.height; ++wy) {
        for (int wx = 0; wx < work.width; ++wx) {
            uint16_t p = work.At(wx, wy);
            // Zero pixels let the background show through.
            if (p == 0 || !picture.Contains(textX + wx, textY + wy)) {
                continue;
            }
            if (to565) {
                // Red and green move up one bit and the new lowest green bit stays 0: 0x7FFF
                // becomes 0xFFDF.
                p = static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F));
            }
            picture.At(textX + wx, textY + wy) = p;
        }
    }
    PopUnicodeStyle();
    // 7.
    SetUnicodeFont(savedFont);
    // Comes last, when the picture is finished and the font restored.
    CGumpManager::AddGump(this, nullptr);
}

void ToolTipGump::HandleLButtonDown(int, int) {
    BringToFront(false);
}

// The gump is gone when this returns, so the caller must not touch it afterwards. The same holds
// for HandleMouseMoveAway.
void ToolTipGump::HandleRButtonUp(int px, int py) {
    DeleteOnRButtonUp(this, px, py);
}

void ToolTipGump::HandleMouseMoveAway() {
    DeleteOnMouseMoveAway(this);
}

// A null pointer or a gump no longer live is ignored, so a second call does no harm.
void DeleteOnRButtonUp(CGump* gump, int, int) {
    if (gump && IsLiveGump(gump)) {
        delete gump;
    }
}

void DeleteOnMouseMoveAway(CGump* gump) {
    if (gump && IsLiveGump(gump)) {
        delete gump;
    }
}

// The constructor has already linked the window into the manager's list, so the caller must not
// add it again.
CGump* CreateToolTipGump(const char16_t* text) {
    return new ToolTipGump(0, 0, text);
}
