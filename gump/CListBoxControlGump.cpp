/*
 * Runs a drop-down list that paints itself into one cached picture and writes the chosen entry
 * into an input control. Entries are added first, because each one may enlarge and move the list,
 * while the picture keeps the size it had when first created. Mouse movement sets the hovered
 * entry, redrawing just the rows that changed, and a button handler then passes that entry to the
 * target and deletes the list. The scroll-art and framed forms share this path but differ in
 * geometry, in highlighting and in which button event chooses.
 */
#include "gump/CListBoxControlGump.h"

#include "gump/CInputControlGump.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMiddlePieces = 3;
constexpr int kScreenBottom = 480;
constexpr int kScrollingScreenBottom = 460;
constexpr int kWidthSlack = 12;
constexpr int kTextInset = 6;
constexpr int kHighlightCapArt = 5109;
constexpr int kUpArrowArt = 2435;
constexpr int kDownArrowArt = 2437;
constexpr int kFramedHoverHue = 33;
// The row band that a single-row redraw restores.
constexpr int kRowBand = 15;

// The outputs are zeroed first, so an art number of 0 or less measures 0 by 0 and callers can
// reuse their variables.
void ArtSize(int art, int& w, int& h) {
    w = 0;
    h = 0;
    if (art > 0) {
        GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    }
}

// Measures a fixed sample instead of the row's own text, so all rows of a font sit at the same
// height above their baseline whatever letters they hold.
int Ascent(int font) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, "Aq", w, h, baseline);
    return baseline;
}

// The middle pieces from y = from downwards inside clip, centred under the top piece.
void DrawMiddlePieces(int baseArt, int middleCount, Bitmap16& picture, int from, int to, const Rect& clip) {
    int topW = 0;
    int topH = 0;
    ArtSize(baseArt, topW, topH);
    int y = from;
    // The pieces repeat in turn: with middleCount 3 the art runs base + 1, + 2, + 3, then + 1
    // again. The test for middleCount > 0 comes before the first remainder, so a count of 0 draws
    // nothing and never divides by zero.
    for (int k = 0; y < to && middleCount > 0; k = (k + 1) % middleCount) {
        const int art = baseArt + 1 + k;
        int w = 0;
        int h = 0;
        ArtSize(art, w, h);
        // A piece without height would leave y where it is and the loop would never end.
        if (h <= 0) {
            break;
        }
        const int x = w < topW ? (topW - w) / 2 : 0;
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                           picture.width, picture.height);
        y += h;
    }
}

} // namespace

void DrawScrollBackgroundPieces(int baseArt, int middleCount, Bitmap16& picture) {
    int topW = 0;
    int topH = 0;
    int bottomW = 0;
    int bottomH = 0;
    ArtSize(baseArt, topW, topH);
    ArtSize(baseArt + middleCount + 1, bottomW, bottomH);
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(baseArt), all, 0, 0, picture.Pixels(),
                       picture.width, picture.height);
    const int bottomY = picture.height - bottomH;
    // max keeps the clip from turning inside out in a short picture: with height 50 and two end
    // pieces of 30, bottomY is 20, the clip runs from 30 to 30 and no middle piece is drawn.
    const Rect middle{0, topH, picture.width, std::max(bottomY, topH)};
    DrawMiddlePieces(baseArt, middleCount, picture, topH, bottomY, middle);
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(baseArt + middleCount + 1), all,
                       bottomW < topW ? (topW - bottomW) / 2 : 0, bottomY, picture.Pixels(), picture.width,
                       picture.height);
}

CListBoxControlGump::CListBoxControlGump(int x, int y, int art, int, int, int fontValue, int hueValue,
                                         int rows)
    : CGump(x, y, nullptr, nullptr, 1, 0, 0), scrolling(rows != 0 ? 1 : 0), visibleRows(rows),
      font(static_cast<uint16_t>(fontValue)), hue(static_cast<uint16_t>(hueValue)) {
    gumpName = "ListBoxControl gump";
    gumpArt = art;
    int w = 0;
    int h = 0;
    ArtSize(art, w, h);
    width = w;
    height = h;
    // art + 4 is the bottom piece, after the top piece and three middle ones. With no entries yet
    // the list is just these two ends, and AddItem adds the rows between them.
    ArtSize(art + 4, w, h);
    height += h;
    pitch = width;
    visible = 0;
}

CListBoxControlGump::CListBoxControlGump(int x, int y, int art, int w, int h, int, int fontValue,
                                         int hueValue, int rows)
    : CGump(x, y, nullptr, nullptr, 1, w, h), scrolling(rows != 0 ? 1 : 0), visibleRows(rows),
      font(static_cast<uint16_t>(fontValue)), hue(static_cast<uint16_t>(hueValue)), framedForm(1) {
    gumpName = "ListBoxControl gump";
    gumpArt = art;
    visible = 0;
}

int CListBoxControlGump::TopHeight() const {
    int w = 0;
    int h = 0;
    ArtSize(gumpArt, w, h);
    return h;
}

int CListBoxControlGump::BottomHeight() const {
    int w = 0;
    int h = 0;
    ArtSize(gumpArt + 4, w, h);
    return h;
}

// The text starts a fixed inset inside the centred middle piece: with width 200 and a middle piece
// of 180, x0 is 10 and the text begins at 16.
int CListBoxControlGump::TextX() const {
    if (framedForm) {
        return 0;
    }
    int w1 = 0;
    int h1 = 0;
    ArtSize(gumpArt + 1, w1, h1);
    const int x0 = w1 < width ? (width - w1) / 2 : 0;
    return x0 + kTextInset;
}

Rect CListBoxControlGump::TextClip() const {
    if (framedForm) {
        return Rect{0, 0, width, height};
    }
    return Rect{TextX(), TopHeight(), width - kTextInset, height - BottomHeight()};
}

// Rows are placed relative to the first one shown: with a top piece of 30 and topIndex 2, entry 4
// starts at 30 + 14 * 2 = 58. Callers keep entry within the shown range.
int CListBoxControlGump::RowTop(int entry) const {
    return (framedForm ? 0 : TopHeight()) + kRowHeight * (entry - topIndex);
}

void CListBoxControlGump::AddItem(int value, const char* text) {
    if (count >= kMaxEntries) {
        return;
    }
    values[count] = value;
    // At most 40 bytes are taken, which leaves room for the terminator; a null text is stored as
    // an empty string.
    const size_t n = text ? strnlen(text, kTextBytes - 1) : 0;
    std::memcpy(texts[count], text ? text : "", n);
    texts[count][n] = '\0';
    ++count;
    // A scrolling list stops growing once all its visible rows exist: with 8 visible rows the
    // ninth entry adds no height.
    if (!scrolling || count <= visibleRows) {
        height += kRowHeight;
    }
    // On the 640 x 480 screen.
    if (y + height > kScreenBottom) {
        y = kScreenBottom - height;
    }
    if (scrolling && y + height > kScrollingScreenBottom) {
        y = kScrollingScreenBottom - height;
    }
    // The top edge is enforced last, so a list taller than the screen starts at 0 and runs over
    // the bottom, keeping its first rows in view.
    y = std::max(y, 0);
    // Wide enough for the text, staying centred.
    int tw = 0;
    int th = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, texts[count - 1], tw, th, baseline);
    // Half the growth goes to the left: a text of 120 in a list 100 wide gives width 132, and x
    // moves left by 16.
    if (tw > width - kWidthSlack) {
        const int grown = tw + kWidthSlack - width;
        width = tw + kWidthSlack;
        pitch = width;
        x -= grown / 2;
    }
}

Bitmap16* CListBoxControlGump::Picture() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    }
    return picture;
}

void CListBoxControlGump::DrawRowText(Bitmap16& picture, int entry, int rowHue) {
    if (entry < 0 || entry >= count) {
        return;
    }
    // The clip is also held to the picture, because entries added after the picture was created
    // can make the list larger than it.
    Rect clip = TextClip();
    clip.right = std::min(clip.right, static_cast<int>(picture.width));
    clip.bottom = std::min(clip.bottom, static_cast<int>(picture.height));
    if (clip.IsEmpty()) {
        return;
    }
    const int baseline = RowTop(entry) + Ascent(font) + 1;
    FontManager::DrawStringBufEllips(TextX(), baseline, font, rowHue, texts[entry], picture.Pixels(),
                                     picture.width, clip);
}

void CListBoxControlGump::DrawArrows(Bitmap16& picture) {
    if (!scrolling) {
        return;
    }
    const Rect clip = TextClip();
    const Rect all{0, 0, picture.width, picture.height};
    int w = 0;
    int h = 0;
    if (topIndex > 0) {
        ArtSize(kUpArrowArt, w, h);
        DrawGumpArtClipped(SpanCopyOpaque, kUpArrowArt, all, clip.right - w - kTextInset, clip.top,
                           picture.Pixels(), picture.width, picture.height);
    }
    // Shown only while entries remain below: with 12 entries and 8 visible rows the arrow is gone
    // at topIndex 4, since 4 + 8 is not less than 12.
    if (topIndex + visibleRows < count) {
        ArtSize(kDownArrowArt, w, h);
        DrawGumpArtClipped(SpanCopyOpaque, kDownArrowArt, all, clip.right - w - kTextInset, clip.bottom - h,
                           picture.Pixels(), picture.width, picture.height);
    }
}

void CListBoxControlGump::Redraw(int row) {
    Bitmap16* picture = Picture();
    const int last = scrolling ? std::min(topIndex + visibleRows, count) : count;
    if (framedForm) {
        if (row == -1) {
            picture->Fill(0);
            DrawFramedBackground(gumpArt, *picture, 0);
            for (int i = topIndex; i < last; ++i) {
                DrawRowText(*picture, i, hue);
            }
        } else if (row >= topIndex && row < last) {
            // The background is not restored here: the same text goes to the same place and only
            // its hue changes.
            DrawRowText(*picture, row, row == hoverIndex ? kFramedHoverHue : hue);
        }
        return;
    }
    const int x0 = TextX() - kTextInset;
    if (row == -1) {
        picture->Fill(0);
        DrawScrollBackgroundPieces(gumpArt, kMiddlePieces, *picture);
        if (hoverIndex != -1 && hoverIndex >= topIndex && hoverIndex < last) {
            // The bar keeps equal margins: with width 200 and x0 10 it starts at 16 and is 168
            // wide, ending 16 short of the right edge.
            DrawHighlightBar(x0 + kTextInset, RowTop(hoverIndex), width - 2 * (x0 + kTextInset),
                             kHighlightCapArt, *picture);
        }
        for (int i = topIndex; i < last; ++i) {
            DrawRowText(*picture, i, hue);
        }
        DrawArrows(*picture);
        return;
    }
    if (row < topIndex || row >= last) {
        return;
    }
    // The strip behind the row from the middle pieces, then its highlight, text and the arrows.
    const int top = RowTop(row);
    const Rect band{0, top, picture->width, std::min(top + kRowBand, static_cast<int>(picture->height))};
    if (!band.IsEmpty()) {
        // The pieces are stepped through from the top of the middle part, not from the row, so
        // their pattern lines up with the full drawing; the band clip limits what is painted.
        DrawMiddlePieces(gumpArt, kMiddlePieces, *picture, TopHeight(), top + kRowBand, band);
    }
    if (row == hoverIndex) {
        DrawHighlightBar(x0 + kTextInset, top, width - 2 * (x0 + kTextInset), kHighlightCapArt, *picture);
    }
    DrawRowText(*picture, row, hue);
    DrawArrows(*picture);
}

void CListBoxControlGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CListBoxControlGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CListBoxControlGump::HandleLButtonDown(int, int) {
    if (framedForm) {
        Choose();
    }
}

void CListBoxControlGump::HandleLButtonUp(int, int) {
    if (!framedForm) {
        Choose();
    }
}

void CListBoxControlGump::HandleMouseDrag(int px, int py) {
    int hover = -1;
    if (framedForm) {
        if (px >= 0 && py >= 0 && px < width && py < height && count > 0) {
            // Below the last row the framed list stays on its last entry, where the scroll-art
            // list drops the hover: with 3 entries and topIndex 0, py 50 gives 3 and is cut to 2.
            hover = std::min(topIndex + py / kRowHeight, count - 1);
        }
    } else {
        const int h0 = TopHeight();
        if (px >= 0 && px < width && py >= h0 && py < height - BottomHeight()) {
            hover = topIndex + (py - h0) / kRowHeight;
            if (hover >= count) {
                hover = -1;
            }
        }
    }
    if (hover == hoverIndex) {
        return;
    }
    const int old = hoverIndex;
    // Set before the redraws, because Redraw compares each row with it: the old row loses its
    // highlight and the new one gains it.
    hoverIndex = hover;
    if (old != -1) {
        Redraw(old);
    }
    if (hover != -1) {
        Redraw(hover);
    }
}

void CListBoxControlGump::HandleMouseTick() {
    if (!scrolling) {
        return;
    }
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    ScreenToGumpCoords(this, mx, my);
    // With the pointer above or below the list, each tick scrolls by one entry, and stops at
    // either end of the entries.
    if (my < 0 && topIndex > 0) {
        --topIndex;
    } else if (my > height && topIndex + visibleRows < count) {
        ++topIndex;
    }
    Redraw(-1);
}

// Ends by deleting this object, so a caller must not touch a member afterwards. Without a hovered
// entry or a live target the list closes and writes nothing.
void CListBoxControlGump::Choose() {
    MouseManager::ReleaseCaptureOf(this);
    CInputControlGump* target = targetControl;
    if (hoverIndex != -1 && hoverIndex < count && target && IsLiveGump(target)) {
        // Choosing the value already held changes nothing in the framed form and does not notify
        // the parent; the scroll-art form writes and notifies regardless.
        const bool write = !framedForm || target->value != values[hoverIndex];
        if (write) {
            target->value = values[hoverIndex];
            target->SetText(texts[hoverIndex]);
            target->Redraw();
            if (target->pParent && IsLiveGump(target->pParent)) {
                target->pParent->HandleChildChanged(target);
            }
        }
    }
    delete this;
}
