/*
 * Shows the journal in a scroll-shaped window whose height can be changed. The view is held by two
 * members, the first line shown and the number of its pixel rows hidden above the text area;
 * scrolling changes these, SyncThumb derives the thumb's place from them and Redraw paints from
 * them. The hold toggle decides what new lines do: while it is released RefreshJournal moves to
 * the newest line, and scrolling by hand presses it. Line heights depend on the text width, so
 * PlaceTextArea must run before anything is measured. The window registers as a journal reader
 * when made and leaves on deletion.
 */
#include "windows/CTextGump.h"

#include "app/KVReport.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/UnicodeText.h"
#include "windows/MinimizedWindows.h"
#include "windows/ScrollBackground.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr int kJournalKind = 7;
constexpr const char* kGumpName = "text gump";

// Children, relative to the window at its initial height (h94: the resize grip's height).
constexpr int kThumbX = 256;
constexpr int kThumbY = 72;
constexpr int kThumbTrackInset = 56; // the track ends at 300 - h94 - 56
constexpr int kMinimiseX = 137;
constexpr int kResizeX = 137;
constexpr int kResizeInset = 3; // at 300 - h94 - 3
constexpr int kHoldX = 233;
constexpr int kLineButtonsX = 249;
constexpr int kLineUpY = 56;
constexpr int kBottomButtonsInset = 52; // hold and line down at 300 - h94 - 52
// The picture, relative to the heights of the minimise bar (h93) and the resize grip (h94).
constexpr int kHeadingX = 111;
constexpr int kHeadingBelowBar = 10;
constexpr int kUpperDividerX = 30;
constexpr int kUpperDividerBelowBar = 34;
constexpr int kLowerDividerX = 31;
constexpr int kLowerDividerAboveGrip = 48;

// The font keeps a line up to this many bytes without a note in the log; a longer journal line
// is cut there once, for measuring and drawing alike, instead of being noted on every redraw.
constexpr size_t kKeptLineBytes = FontManager::kMaxTextBytes - 1;

// The result points into either the text or the caller's buffer, so both must outlive its use.
// Measuring and drawing both go through here and thus agree on the cut.
const char* KeptText(const std::string& text, std::string& cut) {
    if (text.size() <= kKeptLineBytes) {
        return text.c_str();
    }
    cut.assign(text, 0, kKeptLineBytes);
    return cut.c_str();
}

void DrawArt(int art, int x, int y, Bitmap16& picture) {
    DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(art), x, y, picture.Pixels(), picture.width,
                picture.height);
}

// The live test must come before IsTextGump, which is a virtual call on the object.
CTextGump* AsTextGump(CGump* window) {
    return window && IsLiveGump(window) && window->IsTextGump() ? static_cast<CTextGump*>(window) : nullptr;
}

void LineUpCallback(CGump* window) {
    if (CTextGump* text = AsTextGump(window)) {
        text->LineUp();
    }
}

void LineDownCallback(CGump* window) {
    if (CTextGump* text = AsTextGump(window)) {
        text->LineDown();
    }
}

void HoldCallback(CGump* window) {
    if (CTextGump* text = AsTextGump(window)) {
        text->HoldChanged();
    }
}

void MinimiseCallback(CGump* window) {
    if (CTextGump* text = AsTextGump(window)) {
        MinimizeWindow(text);
    }
}

void ResizeCallback(CGump* window) {
    if (CTextGump* text = AsTextGump(window)) {
        text->OpenResizeFrame();
    }
}

} // namespace

CTextGump::CTextGump(int px, int py) : CGump(px, py, nullptr, nullptr, 2, 0, 0) {
    gumpName = kGumpName;
    gumpArt = kBackgroundArt;
    // The window picture at the background's width, and the small form once.
    width = RoundUpTo8(GumpArtWidth(kBackgroundArt));
    height = kInitialHeight;
    pitch = width;
    CreateFrame(0, width, height);
    int smallW = 0;
    int smallH = 0;
    GetGumpArtSize(kSmallFormArt, &smallW, &smallH);
    miniWidth = smallW;
    miniHeight = smallH;
    // Redraw paints frame 0 only, so the small form is drawn once here and kept.
    if (Bitmap16* small = CreateFrame(1, smallW, smallH)) {
        DrawGumpArt(SpanCopy, kSmallFormArt, 0, 0, small->Pixels(), small->width, small->height);
    }
    // Needs the final width and height, and ScrollToEnd and Redraw below need its result. Both run
    // while thumb and holdToggle are still null, which Holding and SyncThumb allow for.
    PlaceTextArea();
    TextManager::AddJournalReader(this);
    ScrollToEnd();
    Redraw();

    // The children.
    const int h94 = GumpArtHeight(kResizeArt);
    // With a grip 20 high the lower buttons stand at 300 - 20 - 52 = 228 and the track value is
    // 300 - 20 - 56 = 224.
    const int bottomButtonsY = kInitialHeight - h94 - kBottomButtonsInset;
    thumb = new CThumbGump(kThumbX, kThumbY, true, kInitialHeight - h94 - kThumbTrackInset, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    auto* minimise = new CButtonGump(kMinimiseX, 0, this, static_cast<int>(ButtonMode::Push), 0,
                                     MinimiseCallback, kMinimiseArt, kMinimiseArt, 0);
    CGumpManager::AddGump(minimise, this);
    auto* grip =
        new CButtonGump(kResizeX, kInitialHeight - h94 - kResizeInset, this,
                        static_cast<int>(ButtonMode::Push), 0, ResizeCallback, kResizeArt, kResizeArt, 0);
    grip->hoverArt = kResizeHoverArt;
    CGumpManager::AddGump(grip, this);
    // Released the toggle draws nothing, so it is hit anywhere inside its rectangle.
    holdToggle = new CButtonGump(kHoldX, bottomButtonsY, this, static_cast<int>(ButtonMode::Toggle), 0,
                                 HoldCallback, 0, kHoldArt, 0);
    holdToggle->pixelHitTest = 0;
    CGumpManager::AddGump(holdToggle, this);
    auto* lineUp = new CButtonGump(kLineButtonsX, kLineUpY, this, static_cast<int>(ButtonMode::Repeat), 0,
                                   LineUpCallback, kLineUpArt, kLineUpArt, 0);
    CGumpManager::AddGump(lineUp, this);
    auto* lineDown =
        new CButtonGump(kLineButtonsX, bottomButtonsY, this, static_cast<int>(ButtonMode::Repeat), 0,
                        LineDownCallback, kLineDownArt, kLineDownArt, 0);
    CGumpManager::AddGump(lineDown, this);
    // The view was chosen before the thumb existed, so the thumb is placed now.
    SyncThumb();
}

CTextGump::~CTextGump() {
    // Without this the text manager would keep a pointer to a deleted window.
    TextManager::RemoveJournalReader(this);
    KVReport::print("CTextGump::~CTextGump()\n");
}

void CTextGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

bool CTextGump::HitTest(int px, int py) {
    // Children can lie over holes in the picture, so they are asked as well, but not in the small
    // form.
    return HitTestFramePixel(this, px, py) || (!minimized && HitChildren(px, py));
}

void CTextGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, click, px, py);
    // Starting at 1 makes the first tick of a press scroll at once.
    pageRepeat = 1;
}

void CTextGump::HandleLButtonUp(int, int) {
    EndDragOrClick(this, click);
}

void CTextGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CTextGump::HandleMouseDrag(int px, int py) {
    DragAfterThreshold(this, click, px, py);
}

void CTextGump::HandleMouseTick() {
    ResolveClickOrDrag(click);
    if (!click.buttonHeld || minimized) {
        return;
    }
    // Pages on counts 1, 3, 5 and so on, which is every second tick while the button is held.
    if (pageRepeat % 2 == 1) {
        PageAt(grabX, grabY);
    }
    ++pageRepeat;
}

void CTextGump::HandleScroll(int position, int range, CGump*) {
    // Scrolling by hand presses the hold toggle, or the next journal line would pull the view back
    // to the end.
    SetHolding();
    const JournalEntry* oldest = TextManager::JournalHead();
    const JournalEntry* newest = TextManager::JournalTail();
    if (!oldest || !newest) {
        Redraw();
        return;
    }
    // The two ends are handled apart from the scaling, which also keeps the division below from
    // meeting a range of 0: a position above 1 and below the range needs a range of at least 3.
    if (position <= 1) {
        firstShown = oldest;
        firstOffset = 0;
    } else if (position >= range) {
        firstShown = newest;
        firstOffset = LineHeight(newest) - 1;
    } else {
        int64_t total = 0;
        for (const JournalEntry* e = oldest; e; e = e->next) {
            total += LineHeight(e);
        }
        int64_t d = static_cast<int64_t>(position) * total / range;
        const JournalEntry* e = oldest;
        while (e->next && d >= LineHeight(e)) {
            d -= LineHeight(e);
            e = e->next;
        }
        firstShown = e;
        firstOffset = static_cast<int>(std::min<int64_t>(d, LineHeight(e) - 1));
    }
    // The thumb is not synced here, because the position came from it.
    Redraw();
}

void CTextGump::Resize(int newWidth, int newHeight, int) {
    // A layout read back from disk may ask for anything: the width never drops below the
    // background's, and neither side grows past what a screen could show.
    const int baseWidth = RoundUpTo8(GumpArtWidth(kBackgroundArt));
    // The lower bound is itself capped at the largest side, since std::clamp needs a low bound
    // that is not above the high one.
    newWidth = RoundUpTo8(std::clamp(newWidth, std::min(baseWidth, kLargestSide), kLargestSide));
    newHeight = std::clamp(newHeight, kMinimumHeight, kLargestSide);
    const int oldWidth = width;
    const int oldHeight = height;
    const int dw = newWidth - oldWidth;
    const int dh = newHeight - oldHeight;
    // The children follow the edges.
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        // The link of a child that is not live cannot be followed, so the walk ends here.
        if (!IsLiveGump(child)) {
            break;
        }
        if (child == thumb) {
            // The thumb's limits move with it, so that it stays in its track.
            thumb->x += dw;
            thumb->minX += dw;
            thumb->maxX += dw;
            // The track ends where it did at the initial height, moved with the bottom edge.
            const int trackEnd = newHeight - GumpArtHeight(kResizeArt) - kThumbTrackInset;
            // With a new height of 400, a grip 20 high and a thumb 30 high the track ends at 324
            // and maxY is 294. It never falls below minY, which the clamp on the next line relies
            // on.
            thumb->maxY = std::max(thumb->minY, trackEnd - thumb->height);
            thumb->y = std::clamp(thumb->y, thumb->minY, thumb->maxY);
        } else if (child == holdToggle) {
            child->x += dw;
            child->y += dh;
        } else {
            // Children past the middle of the old size follow the right or bottom edge and the
            // others stay. At an old height of 300 the line up button at 56 stays, while a line
            // down button at 228 moves. The old size is needed, so width and height are replaced
            // only after the loop.
            if (child->x > oldWidth / 2) {
                child->x += dw;
            }
            if (child->y > oldHeight / 2) {
                child->y += dh;
            }
        }
    }
    // The picture at the new size.
    width = newWidth;
    height = newHeight;
    pitch = width;
    CreateFrame(0, width, height);
    // A new width can wrap the lines differently. ScrollToEnd then measures them afresh, and for a
    // held view SyncThumb brings the offset back into range.
    PlaceTextArea();
    if (!Holding()) {
        ScrollToEnd();
    }
    SyncThumb();
    Redraw();
}

// A held view keeps its first line, and only the thumb moves as the journal grows.
void CTextGump::RefreshJournal() {
    if (!Holding()) {
        ScrollToEnd();
    }
    SyncThumb();
    Redraw();
}

void CTextGump::ScrollToEnd() {
    const JournalEntry* line = TextManager::JournalTail();
    firstShown = line;
    firstOffset = 0;
    if (!line) {
        return;
    }
    firstOffset = LineHeight(line) - 1;
    int room = (textBottom - textTop) - kEndRoom;
    while (room > 0) {
        const int c = firstOffset;
        if (room >= c + 1) {
            // The whole journal fits, so the view starts at the top of the oldest line.
            if (!line->prev) {
                firstOffset = 0;
                break;
            }
            line = line->prev;
            firstShown = line;
            firstOffset = LineHeight(line) - 1;
            room -= c + 1;
        } else if (room < c) {
            firstOffset = c - room;
            break;
        } else {
            firstOffset = 0;
            break;
        }
    }
}

void CTextGump::Redraw() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    // 1. The scroll, its heading and its two dividers.
    const int h93 = GumpArtHeight(kMinimiseArt);
    const int h94 = GumpArtHeight(kResizeArt);
    DrawScrollBackground(kBackgroundArt, kMiddlePieces, *picture, h93 - 1, h94);
    DrawArt(kHeadingArt, kHeadingX, h93 + kHeadingBelowBar, *picture);
    DrawArt(kDividerArt, kUpperDividerX, h93 + kUpperDividerBelowBar, *picture);
    DrawArt(kDividerArt, kLowerDividerX, height - h94 - kLowerDividerAboveGrip, *picture);
    // 2. The lines from the first one shown.
    DrawLines(*picture);
}

void CTextGump::DrawLines(Bitmap16& picture) {
    // The journal or the wrap width may have changed since the offset was set.
    Normalise();
    const JournalEntry* entry = FirstEntry();
    // The text area's right and bottom edges are inclusive and the clip's are not, hence the added
    // 1.
    Rect clip{textLeft, textTop, textRight + 1, textBottom + 1};
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min<int>(clip.right, picture.width);
    clip.bottom = std::min<int>(clip.bottom, picture.height);
    if (!entry || clip.IsEmpty()) {
        return;
    }
    const int wrap = TextWidth();
    // Starts above the area by the hidden rows, and the clip cuts them off: with offset 7 the
    // line's eighth row lands on textTop.
    int y = textTop - firstOffset;
    for (; entry; entry = entry->next) {
        if (entry->unicode) {
            uint16_t colour = HueManager::Record(static_cast<int>(entry->hue)).colors[kUnicodeColourIndex];
            colour = colour != 0 ? colour : 1; // 0 would be a hole in the picture
            UnicodeDrawStringWrap(picture.Pixels(), wrap, picture.width, entry->wide.c_str(), textLeft, y,
                                  colour, clip, false);
        } else if (!entry->text.empty()) {
            std::string cut;
            FontManager::DrawstringBuf(textLeft, y, kFont, static_cast<int>(entry->hue),
                                       KeptText(entry->text, cut), wrap, picture.Pixels(), picture.width,
                                       clip, 0, 0, false);
        }
        // An empty line draws nothing but still takes its height, as in the scroll sums.
        y += LineHeight(entry);
        if (y > textBottom) {
            break;
        }
    }
}

// Places the thumb by the share of rows above the view. With minY 72, maxY 271, 1000 rows in all
// and 500 above, the span is 200 and y is 72 + 200 * 500 / 1000 = 172.
void CTextGump::SyncThumb() {
    if (!thumb) {
        return;
    }
    Normalise();
    const JournalEntry* first = FirstEntry();
    int64_t total = 0;
    int64_t above = 0;
    bool reached = false;
    for (const JournalEntry* e = TextManager::JournalHead(); e; e = e->next) {
        const int h = LineHeight(e);
        reached = reached || e == first;
        if (!reached) {
            above += h;
        }
        total += h;
    }
    // A line is at least 1 high, so a total of 0 means an empty journal; the test keeps it out of
    // the division.
    if (total == 0) {
        thumb->y = thumb->minY;
        return;
    }
    const int64_t span = static_cast<int64_t>(thumb->maxY - thumb->minY) + 1;
    const int64_t at = thumb->minY + span * (above + firstOffset) / total;
    thumb->y = static_cast<int>(std::min<int64_t>(at, thumb->maxY));
}

void CTextGump::LineUp() {
    SetHolding();
    Normalise();
    if (const JournalEntry* first = FirstEntry()) {
        firstOffset -= kLineStep;
        if (firstOffset < 0) {
            if (first->prev) {
                firstShown = first->prev;
                firstOffset += LineHeight(first->prev);
            } else {
                firstOffset = 0;
            }
        }
        // If the previous line is shorter than the rest, the offset is still negative here and is
        // raised to 0.
        Normalise();
    }
    SyncThumb();
    Redraw();
}

void CTextGump::LineDown() {
    SetHolding();
    Normalise();
    if (const JournalEntry* first = FirstEntry()) {
        firstOffset += kLineStep;
        const int h = LineHeight(first);
        if (firstOffset >= h) {
            if (first->next) {
                firstOffset -= h;
                firstShown = first->next;
            } else {
                // At the newest line the last pixel row stays in view, the same limit HandleScroll
                // uses.
                firstOffset = h - 1;
            }
        }
        Normalise();
    }
    SyncThumb();
    Redraw();
}

void CTextGump::PageAt(int px, int py) {
    // Only a press in the strip of the scroll track, level with the text area, turns pages.
    if (px < width - kTrackLeftInset || px > width - kTrackRightInset || py < textTop || py > textBottom) {
        return;
    }
    if (!TextManager::JournalHead()) {
        return;
    }
    SetHolding();
    Normalise();
    const JournalEntry* first = FirstEntry();
    // Where the thumb's top would be if it were held at the press point.
    const int mark = py - kThumbGrabOffset;
    bool corrected = false;
    if (thumb && mark < thumb->y) {
        // Older: the thumb may not pass the press point on its way up.
        for (int i = 0; i < kPageLines; ++i) {
            if (!first->prev) {
                firstOffset = 0;
                break;
            }
            first = first->prev;
        }
        // The old offset is carried over to the new first line, and Normalise cuts it to that
        // line's height.
        firstShown = first;
        Normalise();
        SyncThumb();
        // With the thumb at 200 and the mark at 150, a page that would put it at 120 stops it at
        // 150.
        if (thumb->y < mark) {
            thumb->y = std::max(mark, thumb->minY);
            corrected = true;
        }
    } else {
        // Newer: nor on its way down.
        for (int i = 0; i < kPageLines; ++i) {
            if (!first->next) {
                firstOffset = LineHeight(first) - 1;
                break;
            }
            first = first->next;
        }
        firstShown = first;
        Normalise();
        SyncThumb();
        if (thumb && thumb->y > mark) {
            thumb->y = std::clamp(mark, thumb->minY, thumb->maxY);
            corrected = true;
        }
    }
    if (corrected) {
        // The thumb was moved away from the place the text gave it, so the text is now set from
        // the thumb, counted from the top of its track.
        HandleScroll(thumb->y - thumb->minY, thumb->maxY - thumb->minY, thumb);
    }
    Redraw();
}

// Releasing the toggle jumps to the newest line; pressing it leaves the view as it is.
void CTextGump::HoldChanged() {
    if (!Holding()) {
        ScrollToEnd();
        SyncThumb();
        Redraw();
    }
}

void CTextGump::OpenResizeFrame() {
    const int maximumHeight = GraphicManager::GetClientHeight() - y - kResizeBottomGap;
    // The outline starts at the window's own size, not where the window was last pressed.
    grabX = width;
    grabY = height;
    // The window's width is passed as both the smallest and the largest width, so only the height
    // can vary. The largest height depends on where the window stands on the screen.
    auto* outline =
        new CResizeGump(x, y, width, height, width, kMinimumHeight, width, maximumHeight, this, 0);
    CGumpManager::AddGump(outline, nullptr);
}

// During construction there is no toggle yet, and the view then counts as not held.
bool CTextGump::Holding() const {
    return holdToggle && holdToggle->curFrame == 1;
}

void CTextGump::SetHolding() {
    if (holdToggle) {
        holdToggle->curFrame = 1;
    }
}

int CTextGump::TextWidth() const {
    return std::max(1, textRight - textLeft + 1);
}

// Must wrap at the same width as DrawLines, or the scroll sums would not match the picture. The
// result is at least 1, because offsets run from 0 to the height less 1 and the sums are used as
// divisors.
int CTextGump::LineHeight(const JournalEntry* entry) const {
    if (!entry) {
        return 1;
    }
    int largest = 0;
    int total = 0;
    // An empty line still takes one line's height.
    if (entry->unicode) {
        int zero = 0;
        UnicodeCalcInfoWrap(entry->wide.empty() ? u" " : entry->wide.c_str(), TextWidth(), largest, total,
                            zero);
    } else {
        int baseline = 0;
        std::string cut;
        FontManager::CalcInfoWrap(kFont, entry->text.empty() ? " " : KeptText(entry->text, cut), TextWidth(),
                                  largest, total, baseline, 0);
    }
    return std::max(total, 1);
}

const JournalEntry* CTextGump::FirstEntry() const {
    return firstShown ? firstShown : TextManager::JournalHead();
}

void CTextGump::PlaceTextArea() {
    textLeft = kTextLeft;
    textTop = kTextTop;
    textRight = width - kTextRightInset;
    // Keeps the right edge odd: if the width less the inset is 264, the edge becomes 263.
    if (textRight % 2 == 0) {
        textRight = width - kTextRightInset - 1;
    }
    textBottom = height - kTextBottomInset;
}

// Restores the rule the scroll code relies on: with lines present, firstShown is set and the
// offset lies from 0 to that line's height less 1.
void CTextGump::Normalise() {
    if (!firstShown) {
        // The journal was emptied (or never had a line): the view starts at the oldest line.
        firstOffset = 0;
        firstShown = TextManager::JournalHead();
    }
    if (!firstShown) {
        return;
    }
    firstOffset = std::clamp(firstOffset, 0, LineHeight(firstShown) - 1);
}

// The factory ignores its arguments and makes the window at 0, 0; the caller receives the new
// object.
void RegisterJournalWindow() {
    CGumpManager::RegisterGumpFactory(
        kJournalKind, [](CObj*, int, CGump*, int, int) -> CGump* { return new CTextGump(0, 0); });
}
