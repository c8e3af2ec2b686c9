/*
 * Paints and assembles the smaller parts of the chat windows: strips of tiled frame art, a scroll
 * bar and a pop-up list made from both. Tiling draws the art once and then copies finished pixels,
 * so it relies on a cleared picture. The list first computes its size from its entries, then
 * creates its children and lays them out; a later layout reuses the same children. Scrolling
 * passes through the panel in both directions: thumb moves and arrow steps go from the bar to the
 * text box, and the text box's position goes back to the thumb.
 */
#include "gump/ChatWidgets.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CThumbGump.h"
#include "gump/ChatTextBox.h"
#include "render/GumpArt.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTrackArt = 256;
constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kPanelTextMargin = 4;

// Both results start at 0, so a caller's test for a missing size has a defined value even if the
// lookup writes nothing.
void ArtSize(int art, int& w, int& h) {
    w = 0;
    h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
}

// Repeats the first period pixels of [at, at + count) over the rest of it, in copies that
// double each time.
void RepeatPixels(uint16_t* at, size_t period, size_t count) {
    // Source and target never overlap, because at most the pixels already filled are copied. With
    // a period of 3 and a count of 10 the copies are 3 and then 4 pixels. The period must be above
    // 0, or the loop would not advance.
    for (size_t filled = period; filled < count;) {
        const size_t n = std::min(filled, count - filled);
        std::memcpy(at + filled, at, n * sizeof(uint16_t));
        filled += n;
    }
}

} // namespace

// --- ChatBorder ---

ChatBorder::ChatBorder(CGump* parent) {
    gumpName = "chat border";
    CreateFrame(0, 1, 1);
    CGumpManager::AddGump(this, parent);
}

void ChatBorder::DrawTiledEdge(Bitmap16& picture, int art, int x, int y, int length) {
    int w = 0;
    int h = 0;
    ArtSize(art, w, h);
    // A height of 0 would keep the loop below from moving on.
    if (h <= 0) {
        return;
    }
    const Rect clip{0, 0, picture.width, std::min(y + length, static_cast<int>(picture.height))};
    // With a negative origin the first piece is cut at the left or top, so the picture holds no
    // full tile to copy from. Each piece is drawn from the art instead.
    if (x < 0 || y < 0) {
        for (int py = y; py < clip.bottom; py += h) {
            DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, py, picture.Pixels(),
                               picture.width, picture.height);
        }
        return;
    }
    // The art is decoded once: on a cleared picture every further piece is the first one's
    // pixels again.
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, x, y, picture.Pixels(),
                       picture.width, picture.height);
    // The part of the art's width that lies inside the picture. Copying is needed only when the
    // strip is longer than the one piece already drawn.
    const int columns = std::min(x + w, static_cast<int>(picture.width)) - x;
    if (columns <= 0 || clip.bottom - y <= h) {
        return;
    }
    if (x == 0 && columns == picture.width) {
        // Whole rows: the edge is one run of pixels that repeats every h rows.
        RepeatPixels(picture.Row(y), static_cast<size_t>(h) * picture.width,
                     static_cast<size_t>(clip.bottom - y) * picture.width);
        return;
    }
    // Going downwards, the row h above is already finished: with y 0 and h 8, row 8 copies row 0
    // and row 16 copies row 8.
    for (int py = y + h; py < clip.bottom; ++py) {
        std::memcpy(picture.Row(py) + x, picture.Row(py - h) + x,
                    static_cast<size_t>(columns) * sizeof(uint16_t));
    }
}

void DrawChatBorderEdge(ChatBorder* border, bool vertical, int art, int x, int y, int length) {
    if (!border) {
        return;
    }
    int w = 0;
    int h = 0;
    ArtSize(art, w, h);
    border->x = x;
    border->y = y;
    // At least 1 pixel each way, even when the art has no size or a small panel leaves a negative
    // length.
    border->width = std::max(vertical ? w : length, 1);
    border->height = std::max(vertical ? length : h, 1);
    border->pitch = border->width;
    Bitmap16* picture = border->ClearedFrame();
    if (vertical) {
        ChatBorder::DrawTiledEdge(*picture, art, 0, 0, length);
        return;
    }
    if (w <= 0) {
        return;
    }
    const Rect clip{0, 0, std::min(length, static_cast<int>(picture->width)), picture->height};
    if (clip.right <= 0) {
        return;
    }
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, 0, 0, picture->Pixels(),
                       picture->width, picture->height);
    const int rows = std::min(h, static_cast<int>(picture->height));
    // A horizontal tile repeats along x, so each row is filled on its own. Art 16 wide in a 40
    // pixel strip takes copies of 16 and 8.
    for (int row = 0; row < rows; ++row) {
        RepeatPixels(picture->Row(row), static_cast<size_t>(w), static_cast<size_t>(clip.right));
    }
}

// --- ChatScrollBar ---

ChatScrollBar::ChatScrollBar(CGump* parent) {
    gumpName = "chat scroll bar";
    MakeParts(this);
    CreateFrame(0, 1, 1);
    CGumpManager::AddGump(this, parent);
}

// The width is not given by the caller but taken from the track art. The track is painted into the
// picture that PlaceBar returns, and the arrows and thumb are fitted last.
void ChatScrollBar::Place(int newX, int newY, int newHeight) {
    int w = 0;
    int h = 0;
    ArtSize(kTrackArt, w, h);
    Bitmap16* picture = PlaceBar(this, newX, newY, w, newHeight);
    ChatBorder::DrawTiledEdge(*picture, kTrackArt, 0, 0, height);
    FitParts(this, newHeight);
}

void ChatScrollBar::HandleLButtonDown(int px, int py) {
    PressTrack(px, py);
}

void ChatScrollBar::HandleLButtonUp(int px, int py) {
    ReleaseTrack(this, px, py);
}

void ChatScrollBar::HandleMouseTick() {
    TickTrack();
}

void ChatScrollBar::HandleScroll(int position, int range, CGump*) {
    if (ChatControl* parent = ChatParent()) {
        // The bar passes itself instead of the source it was given, so a parent with several bars
        // can tell which one moved.
        parent->HandleScrollBarMoved(position, range, this);
    }
}

void ChatScrollBar::HandleButtonPress(int param) {
    if (ChatControl* parent = ChatParent()) {
        parent->HandleScrollBarStep(param != 0, this);
    }
}

// --- ChatListPanel ---

ChatListPanel::ChatListPanel(CGump* parentWindow, const ChatListEntry* entries, int count, int background) {
    gumpName = "chat list panel";
    int aw = 0;
    int ah = 0;
    int eh = 0;
    int ew = 0;
    ArtSize(ScrollBarParts::kDownArrowArt, aw, ah);
    ArtSize(kHorizontalEdgeArt, ew, eh);
    const int maxW = parentWindow ? parentWindow->width : 640;
    // Leaves room for one arrow and one edge below the parent's height; FitToParent applies the
    // same limits later.
    const int maxH = parentWindow ? parentWindow->height - ah - eh : 480;
    FitToContent(entries, count, maxW, maxH);
    topBorder = new ChatBorder(this);
    bottomBorder = new ChatBorder(this);
    leftBorder = new ChatBorder(this);
    rightBorder = new ChatBorder(this);
    textBox = new ChatTextBox(this, false, true, kMaxLines, 0, background);
    scrollBar = new ChatScrollBar(this);
    for (int i = 0; i < count && entries; ++i) {
        textBox->AddLine(entries[i].text, static_cast<uint16_t>(settings.ChatColorMenuOption), 0, -1, -1,
                         nullptr);
    }
    // Needs the size from FitToContent and all six children, since Layout uses the bar and the
    // text box without a null test.
    Layout();
    CGumpManager::AddGump(this, parentWindow);
}

void ChatListPanel::FitToContent(const ChatListEntry* entries, int count, int maximumWidth,
                                 int maximumHeight) {
    int w0 = 0;
    int h = 0;
    int w = 0;
    int h1 = 0;
    int arrowW = 0;
    int arrowH = 0;
    int thumbW = 0;
    int thumbH = 0;
    ArtSize(kHorizontalEdgeArt, w0, h);
    ArtSize(kVerticalEdgeArt, w, h1);
    ArtSize(ScrollBarParts::kDownArrowArt, arrowW, arrowH);
    ArtSize(ScrollBarParts::kThumbArt, thumbW, thumbH);
    // Between 0 and 11 lines are shown and the rest is scrolled. With edges 4 high, 3 entries give
    // 8 + 54 = 62 pixels and 20 entries give 8 + 198 = 206.
    int newHeight = 2 * h + ChatTextBox::kMinLineHeight * std::min(std::max(count, 0), kShownLines);
    // A short list still has to hold both arrows and the thumb between its edges.
    newHeight = std::max(newHeight, thumbH + 2 * h + 2 * arrowH);
    int widest = 0;
    for (int i = 0; i < count && entries; ++i) {
        int tw = 0;
        int th = 0;
        int zero = 0;
        if (entries[i].text) {
            UnicodeCalcInfo(entries[i].text, tw, th, zero);
        }
        widest = std::max(widest, tw);
    }
    int newWidth = widest + 2 * w + arrowW + kPanelTextMargin;
    // The lower bound of 1 is applied last, so it wins even when the parent's limit is 0 or
    // negative.
    width = std::max(std::min(newWidth, maximumWidth), 1);
    height = std::max(std::min(newHeight, maximumHeight), 1);
    pitch = width;
}

void ChatListPanel::Layout() {
    int w0 = 0;
    int h = 0;
    int w = 0;
    int h1 = 0;
    int arrowW = 0;
    int arrowH = 0;
    ArtSize(kHorizontalEdgeArt, w0, h);
    ArtSize(kVerticalEdgeArt, w, h1);
    ArtSize(ScrollBarParts::kDownArrowArt, arrowW, arrowH);
    DrawChatBorderEdge(topBorder, false, kHorizontalEdgeArt, 0, 0, width);
    DrawChatBorderEdge(bottomBorder, false, kHorizontalEdgeArt, 0, height - h, width);
    DrawChatBorderEdge(leftBorder, true, kVerticalEdgeArt, 0, h, height - 2 * h);
    DrawChatBorderEdge(rightBorder, true, kVerticalEdgeArt, width - w, h, height - 2 * h);
    scrollBar->Place(w, h, height - 2 * h);
    // The text takes what the borders and the bar leave. With a border 4 wide, an arrow 15 wide
    // and a panel of 200, it starts at 19 and is 177 wide, ending where the right border begins at
    // 196.
    textBox->PlaceScrolled(w + arrowW, h, width - 2 * w - arrowW, height - 2 * h, 0);
}

void ChatListPanel::FitToParent() {
    if (!pParent) {
        return;
    }
    int ew = 0;
    int h = 0;
    int arrowW = 0;
    int arrowH = 0;
    ArtSize(kHorizontalEdgeArt, ew, h);
    ArtSize(ScrollBarParts::kDownArrowArt, arrowW, arrowH);
    // The panel only shrinks here; it does not grow back when the parent gets larger. Without a
    // change nothing is laid out again.
    const int newHeight = std::min(height, pParent->height - arrowH - h);
    const int newWidth = std::min(width, pParent->width);
    if (newHeight != height || newWidth != width) {
        height = std::max(newHeight, 1);
        width = std::max(newWidth, 1);
        pitch = width;
        Layout();
    }
}

void ChatListPanel::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    DrawChildren(clip, "ChatListPanel::Draw");
}

bool ChatListPanel::HitTest(int px, int py) {
    return HitChildren(px, py);
}

void ChatListPanel::HandleRButtonUp(int, int) {
    // No member may be touched after this, neither here nor by the caller.
    delete this;
}

void ChatListPanel::HandleTextScrolled(int position, int range, int) {
    // The text box is created before the bar, so a scroll reported in between would find no bar
    // yet.
    if (scrollBar) {
        scrollBar->SetThumb(position, range);
    }
}

void ChatListPanel::HandleScrollBarMoved(int position, int range, CGump*) {
    if (textBox) {
        textBox->ScrollToThumb(position, range);
    }
}

void ChatListPanel::HandleScrollBarStep(bool down, CGump*) {
    if (textBox) {
        textBox->ScrollLine(down);
    }
}
