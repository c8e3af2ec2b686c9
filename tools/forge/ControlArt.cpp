// The gump art of the window controls: scroll-bar arrows, thumb and track, the server list's
// markers and sort buttons, the small list arrows, the input field backgrounds and the drop-down
// arrow, the edit list's line and background, the chat window edges, a scroll-art list
// background, and the tooltip frame at the sizes the tooltip is drawn for. That frame is also the
// decorated text-box frame of the input lines and HTML boxes, so its rim is a thin ink line that
// leaves the text inside it clear.
#include "Forge.h"
#include "Pictures.h"

#include <string>

namespace forge {
namespace {

const uint16_t kStone = Rgb(13, 13, 14);
const uint16_t kStoneLight = Rgb(21, 21, 22);
const uint16_t kStoneDark = Rgb(6, 6, 7);
const uint16_t kPaper = Rgb(30, 29, 25);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kGold = Rgb(29, 24, 6);
const uint16_t kBlue = Rgb(8, 12, 24);

// Scroll bar of the lists and the chat windows.
constexpr uint32_t kUpArrow = 250;
constexpr uint32_t kDownArrow = 252;
constexpr uint32_t kThumb = 254;
constexpr uint32_t kTrackBottom = 255;
constexpr uint32_t kTrackMiddle = 256;
constexpr uint32_t kTrackTop = 257;
// The server list.
constexpr uint32_t kMarkers = 2360;
constexpr uint32_t kSortButtons = 2363;
// Small list arrows, up and down. The arrows under the mouse (2436, 2438) are the skills
// window's lock arrows as well; SkillsArt writes them.
constexpr uint32_t kSmallUpArrow = 2435;
constexpr uint32_t kSmallDownArrow = 2437;
// Input fields: plain, focused, drop-down, wide drop-down; the drop-down arrow.
constexpr uint32_t kField = 2443;
constexpr uint32_t kFocusedField = 2444;
constexpr uint32_t kComboField = 2445;
constexpr uint32_t kWideComboField = 2446;
constexpr uint32_t kComboArrow = 5009;
// The edit list's line (its height + 1 is the line step).
constexpr uint32_t kEditLine = 5031;
// Chat window edges: horizontal, vertical.
constexpr uint32_t kChatEdgeH = 2700;
constexpr uint32_t kChatEdgeV = 2701;
// The tooltip frame.
constexpr uint32_t kToolTip = 3000;
// The list highlight caps (left and right shapes), as tall as a list row: a row redrawn alone
// restores only its own band, so a taller bar would leave traces on the next row.
constexpr uint32_t kHighlightCaps = 5109;
constexpr int kListRowHeight = 14;
// Backgrounds of the tests' lists: the edit list (its ruled overlay one id below) and a
// scroll-art list (top, three middle pieces, bottom).
constexpr uint32_t kEditListOverlay = 0x0340;
constexpr uint32_t kEditListBackground = 0x0341;
constexpr uint32_t kScrollList = 0x0348;

void Put(IndexedFile& gumps, uint32_t id, const Picture& p) {
    gumps.Put(id, EncodeGumpArt(p), GumpExtra(p));
}

Picture Arrow(int w, int h, bool up, uint16_t face, uint16_t mark) {
    Picture p(w, h, face);
    p.Bevel(0, 0, w, h, Shade(face, 3, 2), Shade(face, 1, 2));
    const int rows = h / 3;
    for (int r = 0; r < rows; ++r) {
        const int half = up ? r : rows - 1 - r;
        p.FillRect(w / 2 - half, h / 3 + r, 2 * half + 1, 1, mark);
    }
    return p;
}

Picture Button(const std::string& label, int state) {
    // state 0 normal, 1 pressed, 2 under the mouse
    const uint16_t face = state == 1 ? Rgb(9, 9, 16) : state == 2 ? Rgb(15, 15, 24) : Rgb(12, 12, 20);
    Picture p(100, 22, face);
    p.Frame(0, 0, 100, 22, 1, Rgb(2, 2, 4));
    p.TextCentred(0, state == 1 ? 1 : 0, 100, 22, label, Rgb(28, 28, 28));
    return p;
}

Picture Field(int w, uint16_t face, uint16_t rim) {
    Picture p(w, 20, face);
    p.Frame(0, 0, w, 20, 1, rim);
    return p;
}

void ToolTipFrame(IndexedFile& gumps) {
    const struct {
        int w, h;
    } sizes[9] = {{4, 4}, {245, 4}, {4, 4}, {4, 244}, {240, 240}, {4, 244}, {4, 4}, {245, 4}, {4, 4}};
    for (int part = 0; part < 9; ++part) {
        const int col = part % 3;
        const int row = part / 3;
        Picture p(sizes[part].w, sizes[part].h, kPaper);
        if (part != 4) {
            // One ink line along the outer edge; the rest of the rim is paper, so that text
            // drawn near the edge of a field stays readable.
            const int w = p.Width();
            const int h = p.Height();
            if (row == 0) {
                p.FillRect(0, 0, w, 1, kInk);
            }
            if (row == 2) {
                p.FillRect(0, h - 1, w, 1, kInk);
            }
            if (col == 0) {
                p.FillRect(0, 0, 1, h, kInk);
            }
            if (col == 2) {
                p.FillRect(w - 1, 0, 1, h, kInk);
            }
        } else {
            for (int y = 0; y < p.Height(); ++y) {
                for (int x = 0; x < p.Width(); ++x) {
                    if (Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), kToolTip) % 9 == 0) {
                        p.Set(x, y, Shade(kPaper, 9, 10));
                    }
                }
            }
        }
        Put(gumps, kToolTip + static_cast<uint32_t>(part), p);
    }
}

} // namespace

FORGE_WRITER(ControlArtFile, 21) {
    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    // Scroll bar.
    Put(gumps, kUpArrow, Arrow(16, 16, true, kStone, kStoneLight));
    Put(gumps, kUpArrow + 1, Arrow(16, 16, true, kStoneDark, kStoneLight));
    Put(gumps, kDownArrow, Arrow(16, 16, false, kStone, kStoneLight));
    Put(gumps, kDownArrow + 1, Arrow(16, 16, false, kStoneDark, kStoneLight));
    {
        Picture thumb(16, 12, kStoneLight);
        thumb.Bevel(0, 0, 16, 12, Rgb(28, 28, 28), kStoneDark);
        Put(gumps, kThumb, thumb);
        Picture top(16, 6, kStoneDark);
        top.FillRect(0, 0, 16, 2, kStone);
        Put(gumps, kTrackTop, top);
        Picture bottom(16, 6, kStoneDark);
        bottom.FillRect(0, 4, 16, 2, kStone);
        Put(gumps, kTrackBottom, bottom);
        Picture middle(16, 16, kStoneDark);
        middle.FillRect(7, 0, 2, 16, kStone);
        Put(gumps, kTrackMiddle, middle);
    }
    // Server list markers and sort buttons.
    for (int k = 0; k < 3; ++k) {
        Picture marker(10, 10);
        marker.FillCircle(4, 4, 4, k == 0 ? kGold : k == 1 ? Rgb(4, 24, 4) : Rgb(24, 4, 4));
        Put(gumps, kMarkers + static_cast<uint32_t>(k), marker);
    }
    const char* const sortLabels[3] = {"ZONE", "LOAD", "PING"};
    for (int k = 0; k < 3; ++k) {
        for (int state = 0; state < 3; ++state) {
            Put(gumps, kSortButtons + static_cast<uint32_t>(3 * k + state), Button(sortLabels[k], state));
        }
    }
    // Small list arrows.
    Put(gumps, kSmallUpArrow, Arrow(10, 10, true, kStone, kGold));
    Put(gumps, kSmallDownArrow, Arrow(10, 10, false, kStone, kGold));
    // Input fields.
    Put(gumps, kField, Field(150, kPaper, kInk));
    Put(gumps, kFocusedField, Field(150, Rgb(31, 31, 28), kBlue));
    Put(gumps, kComboField, Field(150, kPaper, kInk));
    Put(gumps, kWideComboField, Field(200, kPaper, kInk));
    {
        Picture arrow(8, 8);
        for (int r = 0; r < 4; ++r) {
            arrow.FillRect(r, 2 + r, 8 - 2 * r, 1, kInk);
        }
        Put(gumps, kComboArrow, arrow);
        Picture line(136, 28, kPaper);
        line.FillRect(0, 27, 136, 1, kInk);
        Put(gumps, kEditLine, line);
    }
    // Chat edges.
    {
        Picture h(16, 6, kStone);
        h.FillRect(0, 2, 16, 2, kGold);
        Put(gumps, kChatEdgeH, h);
        Picture v(6, 16, kStone);
        v.FillRect(2, 0, 2, 16, kGold);
        Put(gumps, kChatEdgeV, v);
    }
    ToolTipFrame(gumps);
    for (int side = 0; side < 2; ++side) {
        Picture cap(6, kListRowHeight);
        for (int y = 0; y < kListRowHeight; ++y) {
            const int inset = (y < 7 ? 6 - y : y - 7) / 2;
            cap.FillRect(side == 0 ? inset : 0, y, 6 - inset, 1, Rgb(31, 31, 31));
        }
        Put(gumps, kHighlightCaps + static_cast<uint32_t>(side), cap);
    }
    // The edit list's background and its ruled overlay.
    {
        Picture background(180, 160, Rgb(27, 24, 18));
        background.Frame(0, 0, 180, 160, 2, kInk);
        Put(gumps, kEditListBackground, background);
        Picture overlay(180, 160);
        for (int y = 7 + 28; y < 160; y += 29) {
            overlay.FillRect(8, y, 140, 1, Shade(kInk, 3, 2));
        }
        Put(gumps, kEditListOverlay, overlay);
    }
    // A scroll-art list: top, three middle pieces (narrower than the top), bottom.
    {
        Picture top(120, 12, kStoneDark);
        top.FillRect(0, 8, 120, 4, kPaper);
        Put(gumps, kScrollList, top);
        for (int k = 0; k < 3; ++k) {
            Picture middle(108, 10, kPaper);
            middle.FillRect(0, 0, 2, 10, kInk);
            middle.FillRect(106, 0, 2, 10, kInk);
            middle.Set(20 + 30 * k, 5, Shade(kPaper, 9, 10));
            Put(gumps, kScrollList + 1 + static_cast<uint32_t>(k), middle);
        }
        Picture bottom(120, 12, kStoneDark);
        bottom.FillRect(0, 0, 120, 4, kPaper);
        Put(gumps, kScrollList + 4, bottom);
    }
}

} // namespace forge
