/*
 * Shows a list of text lines on a resizable scroll, either as a tip with previous and next buttons
 * and a check box, or as a plain notice. The constructor copies the lines, prepares the frames and
 * adds the child controls. Paging, thumb movement and resizing then all end in Redraw, which
 * repaints the whole window picture from firstLine down. Paging sets firstLine and moves the thumb
 * to match, while a moved thumb comes in through HandleScroll and sets firstLine. Asking for
 * another tip sends a request and deletes the window, and the destructor saves the check box.
 */
#include "windows/CTipsGump.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "gump/CToggleControlGump.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "windows/MinimizedWindows.h"
#include "windows/ScrollBackground.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kTipsName = "tips gump";

// Art.
constexpr int kBackgroundArt = 2080;
constexpr int kMiddlePieces = 2;
constexpr int kLineUpArt = 2084;
constexpr int kLineDownArt = 2085;
constexpr int kDividerArt = 2091;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeGripArt = 2094;
constexpr int kResizeGripHoverArt = 2095;
constexpr int kThumbArt = 31;
constexpr int kTipHeadingArt = 2506;
constexpr int kTipSmallFormArt = 2507;
constexpr int kPreviousTipArt = 2508;
constexpr int kNextTipArt = 2509;
constexpr int kBoxClearArt = 2510;
constexpr int kBoxTickedArt = 2511;
constexpr int kNoticeHeadingArt = 2514;
constexpr int kNoticeSmallFormArt = 2515;

// Frames.
constexpr int kWindowFrame = 0;
constexpr int kSmallFormFrame = 1;
constexpr int kInitialHeight = 300;

// Where the window opens.
constexpr int kTipX = 320;
constexpr int kTipY = 180;
constexpr int kNoticeX = 20;
constexpr int kNoticeY = 20;

// The text area, from the window's edges.
constexpr int kTextLeft = 38;
constexpr int kTextTop = 68;
constexpr int kTextRightInset = 49;
constexpr int kTextBottomInset = 78;
constexpr int kTextFont = 6;
constexpr int kTextHue = 0;
constexpr int kLineStep = 14;

// The drawing, from the top bar's (h93) and the grip's (h94) heights.
constexpr int kDividerX = 30;
constexpr int kDividerTopBelowBar = 34;
constexpr int kLowerDividerX = 31;
constexpr int kLowerDividerAboveGrip = 48;
constexpr int kTipHeadingX = 127;
constexpr int kTipHeadingBelowBar = 9;
constexpr int kNoticeHeadingX = 112;
constexpr int kNoticeHeadingBelowBar = 11;

// The children (y of the lower ones from the bottom, above the grip).
constexpr int kThumbX = 256;
constexpr int kThumbY = 72;
constexpr int kThumbTrackEndAboveGrip = 56;
constexpr int kMinimiseX = 137;
constexpr int kGripX = 137;
constexpr int kGripAboveBottom = 3;
constexpr int kLineButtonX = 249;
constexpr int kLineUpY = 56;
constexpr int kLineDownAboveGrip = 52;
constexpr int kNextTipX = 251;
constexpr int kPreviousTipX = 35;
constexpr int kPagingAboveGrip = 24;
constexpr int kBoxX = 96;
constexpr int kBoxAboveGrip = 27;
constexpr int kBoxFont = 9;
constexpr int kBoxHue = 648;
constexpr const char* kBoxLabel = "Don't show again";

// Paging: presses in the track, from the right edge; ten lines a step; the thumb stops this far
// above the press point.
constexpr int kTrackLeftInset = 48;
constexpr int kTrackRightInset = 25;
constexpr int kPageLines = 10;
constexpr int kThumbPressOffset = 8;

// The resize outline: the height only, from 220 down to 20 pixels above the screen's bottom.
constexpr int kMinimumHeight = 220;
constexpr int kBottomGap = 20;

// The tip request.
constexpr uint8_t kNextTip = 1;
constexpr uint8_t kPreviousTip = 0;
constexpr size_t kTipRequestBytes = 4;

// Clips to the whole picture, so art that reaches past an edge is cut off there.
void DrawArt(int art, int x, int y, Bitmap16& picture) {
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

// The live test comes before the cast, so a null or already deleted window gives nullptr. The cast
// does not check the type: use this only in callbacks of buttons that belong to a CTipsGump.
CTipsGump* AsTips(CGump* window) {
    return window && IsLiveGump(window) ? static_cast<CTipsGump*>(window) : nullptr;
}

void NextTipCallback(CGump* window) {
    if (CTipsGump* tips = AsTips(window)) {
        // RequestTip deletes the window, so tips must not be used after this call.
        tips->RequestTip(kNextTip);
    }
}

void PreviousTipCallback(CGump* window) {
    if (CTipsGump* tips = AsTips(window)) {
        tips->RequestTip(kPreviousTip);
    }
}

void TipsResizeCallback(CGump* window) {
    if (!window || !IsLiveGump(window) || window->minimized) {
        return;
    }
    // The current width is passed as both width limits, which leaves only the height free. On a
    // client area 600 high, a window at y 180 can grow to 600 - 180 - 20 = 400.
    auto* outline =
        new CResizeGump(window->x, window->y, window->width, window->height, window->width, kMinimumHeight,
                        window->width, GraphicManager::GetClientHeight() - window->y - kBottomGap, window, 0);
    CGumpManager::AddGump(outline, nullptr);
}

} // namespace

CTipsGump::CTipsGump(const std::vector<std::string>& tipLines, bool tip)
    : CGump(tip ? kTipX : kNoticeX, tip ? kTipY : kNoticeY, nullptr, nullptr, 2,
            RoundUpTo8(GumpArtWidth(kBackgroundArt)), kInitialHeight),
      isTip(tip ? 1 : 0) {
    gumpName = kTipsName;
    gumpArt = kBackgroundArt;
    pitch = width;
    // 1. The lines.
    const size_t kept = std::min(tipLines.size(), static_cast<size_t>(kMaxLines));
    // At most kMaxLines lines are kept and the rest are dropped. The strings are copied, so the
    // caller's vector need not outlive the window.
    lines.reserve(kept);
    for (size_t i = 0; i < kept; ++i) {
        // Longer lines are cut at kMaxLineLength; starting at 0 is valid even for an empty string.
        lines.push_back(tipLines[i].substr(0, kMaxLineLength));
    }
    lineCount = static_cast<int>(lines.size());
    // 2. The frames: the window picture and the small form.
    CreateFrame(kWindowFrame, width, height);
    const int smallArt = isTip ? kTipSmallFormArt : kNoticeSmallFormArt;
    GetGumpArtSize(static_cast<uint32_t>(smallArt), &miniWidth, &miniHeight);
    // A side measured as 0 is raised to 1, so the small form is never requested with an empty
    // size.
    if (Bitmap16* small = CreateFrame(kSmallFormFrame, std::max(miniWidth, 1), std::max(miniHeight, 1))) {
        DrawArt(smallArt, 0, 0, *small);
    }
    // Redraw needs both the window frame created above and these text bounds, so this order must
    // stay.
    PlaceTextArea();
    Redraw();
    // 3. The children.
    const int h94 = GumpArtHeight(kResizeGripArt);
    // The end of the thumb's track is measured up from the bottom edge, so it depends on the
    // height; Resize has to move it along with the lower children.
    thumb = new CThumbGump(kThumbX, kThumbY, true, height - h94 - kThumbTrackEndAboveGrip, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(new CButtonGump(kMinimiseX, 0, this, static_cast<int>(ButtonMode::Push), 0,
                                          MinimizeWindow, kMinimiseArt, kMinimiseArt, 0),
                          this);
    auto* grip =
        new CButtonGump(kGripX, height - h94 - kGripAboveBottom, this, static_cast<int>(ButtonMode::Push), 0,
                        TipsResizeCallback, kResizeGripArt, kResizeGripArt, 0);
    grip->hoverArt = kResizeGripHoverArt;
    CGumpManager::AddGump(grip, this);
    // The line arrows are drawn for the look of the scroll; they do nothing here.
    CGumpManager::AddGump(new CButtonGump(kLineButtonX, kLineUpY, this, static_cast<int>(ButtonMode::Push), 0,
                                          nullptr, kLineUpArt, kLineUpArt, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(kLineButtonX, height - h94 - kLineDownAboveGrip, this,
                                          static_cast<int>(ButtonMode::Push), 0, nullptr, kLineDownArt,
                                          kLineDownArt, 0),
                          this);
    // Only tips get paging buttons and the check box; a notice has neither.
    if (isTip) {
        const int pagingY = height - h94 - kPagingAboveGrip;
        CGumpManager::AddGump(new CButtonGump(kNextTipX, pagingY, this, static_cast<int>(ButtonMode::Push), 0,
                                              NextTipCallback, kNextTipArt, kNextTipArt, 0),
                              this);
        CGumpManager::AddGump(new CButtonGump(kPreviousTipX, pagingY, this,
                                              static_cast<int>(ButtonMode::Push), 0, PreviousTipCallback,
                                              kPreviousTipArt, kPreviousTipArt, 0),
                              this);
        // The label is worded as a negative, so the box starts ticked (1) when ShowTips is off and
        // clear (0) when it is on.
        checkBox =
            new CToggleControlGump(kBoxX, height - h94 - kBoxAboveGrip, this, kBoxClearArt, kBoxTickedArt,
                                   kBoxFont, kBoxHue, kBoxLabel, settings.ShowTips ? 0 : 1, 0, 0);
        CGumpManager::AddGump(checkBox, this);
    }
}

CTipsGump::~CTipsGump() {
    // The children still live here; the base destructor deletes them afterwards.
    if (isTip && checkBox && IsLiveGump(checkBox)) {
        // The inverse of the starting state: a clear box means tips stay on. This runs however the
        // window is destroyed, including when RequestTip replaces the tip.
        settings.ShowTips = checkBox->state == 0;
        saveConfigDirective(ConfigKey::ShowTips, settings.ShowTips ? "yes" : "no");
    }
}

void CTipsGump::PlaceTextArea() {
    textLeft = kTextLeft;
    textTop = kTextTop;
    // The right and bottom bounds are inclusive. A window 280 wide and 300 high gives textRight
    // 231 and textBottom 222.
    textRight = width - kTextRightInset;
    if (textRight % 2 == 0) {
        --textRight; // kept odd, as in the journal window
    }
    textBottom = height - kTextBottomInset;
}

void CTipsGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

// Tests the bounding rectangle of the frame in use, so transparent corners count as hits too.
bool CTipsGump::HitTest(int px, int py) {
    const Bitmap16* picture = Frame(minimized ? kSmallFormFrame : kWindowFrame);
    return picture && px >= 0 && py >= 0 && px < picture->width && py < picture->height;
}

void CTipsGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, click, px, py);
    // An odd start makes the first tick after the press turn a page.
    repeatCounter = 1;
}

void CTipsGump::HandleLButtonUp(int, int) {
    EndDragOrClick(this, click);
}

void CTipsGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CTipsGump::HandleMouseDrag(int px, int py) {
    DragAfterThreshold(this, click, px, py);
}

void CTipsGump::HandleMouseTick() {
    if (click.buttonHeld && !minimized) {
        // Counts 1, 3, 5 and so on turn a page and even counts pass, giving one page every second
        // tick while the button is held.
        if (repeatCounter % 2 == 1) {
            PageAt(grabX, grabY);
        }
        ++repeatCounter;
    }
    ResolveClickOrDrag(click);
}

void CTipsGump::PageAt(int px, int py) {
    // Both edges of the strip count as inside. At width 280 it covers x 232 to 255, just right of
    // the text, so presses elsewhere only drag or click.
    if (px < width - kTrackLeftInset || px > width - kTrackRightInset || py < textTop || py > textBottom ||
        lineCount < 1 || !thumb || !IsLiveGump(thumb)) {
        return;
    }
    const int stop = py - kThumbPressOffset;
    // A thumb already resting at the stop counts as down; if that step carries it past, the check
    // below puts it back, so holding the button settles at the press point.
    const bool up = stop < thumb->y;
    if (up) {
        firstLine = std::max(firstLine - kPageLines, 0);
    } else {
        // The last line may become the top one, with empty space below it.
        firstLine = std::min(firstLine + kPageLines, lineCount - 1);
    }
    thumb->SetPosition(firstLine, lineCount);
    // Ten lines can carry the thumb beyond the press point, above all in a short list. The thumb
    // is then pinned there and the first line is worked out from its position instead.
    const bool passed = up ? thumb->y < stop : thumb->y > stop;
    if (passed || thumb->y < thumb->minY) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the window is too short for a track.
        thumb->y = std::clamp(stop, thumb->minY, std::max(thumb->minY, thumb->maxY));
        HandleScroll(thumb->y - thumb->minY, thumb->maxY - thumb->minY, thumb);
        return; // HandleScroll redrew
    }
    Redraw();
}

void CTipsGump::HandleScroll(int position, int range, CGump*) {
    if (position <= 1 || lineCount < 1) {
        firstLine = 0;
    } else if (position >= range) {
        firstLine = lineCount - 1;
    } else {
        firstLine = std::clamp(static_cast<int>(static_cast<int64_t>(position) * lineCount / range), 0,
                               lineCount - 1);
    }
    Redraw();
}

void CTipsGump::Resize(int newWidth, int newHeight, int) {
    // The width goes up to a multiple of 8, as in the constructor: 281 becomes 288.
    newWidth = RoundUpTo8(std::max(newWidth, 8));
    newHeight = std::max(newHeight, 1);
    // 1. The children follow the right and bottom edges; the thumb's track grows.
    FollowResizedEdges(*this, thumb, newWidth, newHeight, "CTipsGump::Resize");
    // 2. The picture at the new size and the text area.
    width = newWidth;
    height = newHeight;
    pitch = width;
    CreateFrame(kWindowFrame, width, height);
    PlaceTextArea();
    // 3. The thumb at the first line, and the picture.
    if (thumb && IsLiveGump(thumb)) {
        // The track has a new length, so the same first line now belongs at a different thumb
        // position.
        thumb->SetPosition(firstLine, lineCount);
    }
    Redraw();
}

void CTipsGump::Redraw() {
    Bitmap16* picture = Frame(kWindowFrame);
    if (!picture) {
        return;
    }
    // Clears the previous picture, since lines and art drawn earlier would otherwise show through
    // where nothing is painted now.
    picture->Fill(0);
    const int h93 = GumpArtHeight(kMinimiseArt);
    const int h94 = GumpArtHeight(kResizeGripArt);
    // 1. The scroll, its dividers and the heading.
    DrawScrollBackground(kBackgroundArt, kMiddlePieces, *picture, h93 - 1, h94);
    DrawArt(kDividerArt, kDividerX, h93 + kDividerTopBelowBar, *picture);
    DrawArt(kDividerArt, kLowerDividerX, height - h94 - kLowerDividerAboveGrip, *picture);
    if (isTip) {
        DrawArt(kTipHeadingArt, kTipHeadingX, h93 + kTipHeadingBelowBar, *picture);
    } else {
        DrawArt(kNoticeHeadingArt, kNoticeHeadingX, h93 + kNoticeHeadingBelowBar, *picture);
    }
    // 2. The lines from the first one on, 14 pixels apart, inside the text area.
    const Rect textArea{textLeft, textTop, std::min<int>(textRight + 1, picture->width),
                        std::min<int>(textBottom + 1, picture->height)};
    if (textArea.IsEmpty()) {
        return;
    }
    // Both bounds count, so 38 to 231 is 194 pixels.
    const int wrapWidth = textRight - textLeft + 1;
    int y = textTop;
    // At height 300 the lines start at y 68, 82 and so on to 222, twelve in all; the last starts
    // on the bottom row and is clipped to that single row.
    for (int i = std::max(firstLine, 0); i < lineCount && y <= textBottom; ++i, y += kLineStep) {
        FontManager::DrawstringBuf(textLeft, y, kTextFont, kTextHue, lines[static_cast<size_t>(i)].c_str(),
                                   wrapWidth, picture->Pixels(), picture->width, textArea, 0, 0, false);
    }
}

// Asks for the tip before or after settings.LastTip, with 1 for next and 0 for previous. The
// window does not wait for the answer: it deletes itself, so it must have been created with new
// and no member may be touched afterwards.
void CTipsGump::RequestTip(int direction) {
    uint8_t packet[kTipRequestBytes];
    BuildTipRequestPacket(packet, static_cast<uint16_t>(settings.LastTip), static_cast<uint8_t>(direction));
    SendOnClientSock(packet);
    delete this;
}

// The window is added without a parent and can delete itself when a tip is requested, so a caller
// that keeps the pointer must check it with IsLiveGump before using it.
CTipsGump* OpenTipsWindow(const std::vector<std::string>& lines, bool isTip) {
    auto* window = new CTipsGump(lines, isTip);
    CGumpManager::AddGump(window, nullptr);
    return window;
}
