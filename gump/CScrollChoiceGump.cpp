/*
 * Implements two pick lists on one kind of entry table: a scrolling list with a thumb, arrows and
 * an optional sort row, and a plain panel. Adding entries only fills the table; Render paints the
 * rows from the top index into the gump's own picture, and Draw copies that picture to the screen,
 * so a change of entries shows only after a Render. A press records its point, and the mouse ticks
 * that follow turn it into a choice. Choosing writes the entry into the target control and tells
 * the owner, after which the scrolling list deletes itself while the panel stays; without a target
 * control the scrolling list calls a hook and stays open.
 */
#include "gump/CScrollChoiceGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CThumbGump.h"
#include "gump/ControlHooks.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kUpArrowArt = 250;
constexpr int kUpArrowPressedArt = 251;
constexpr int kDownArrowArt = 252;
constexpr int kDownArrowPressedArt = 253;
constexpr int kThumbArt = 254;
constexpr int kTrackBottomArt = 255;
constexpr int kTrackMiddleArt = 256;
constexpr int kTrackTopArt = 257;
constexpr int kScrollColumnInset = 20;
constexpr int kThumbTop = 22;
constexpr int kSortRowHeight = 40;
// Five more than the row height, which leaves a gap: in a list 400 high the frame ends at 355 and
// the sort row starts at 360.
constexpr int kSortRowFrameCut = 45;
constexpr int kSortLabelWidth = 160;
constexpr int kSortLabelHeight = 30;
constexpr int kSortLabelMaximum = 16;
constexpr int kSortLabelFont = 9;
constexpr int kSortLabelHue = 1153;
const char* const kSortLabel = "Sort by:";
constexpr int kSortButtonX[3] = {80, 188, 296};
// The first of three consecutive ids per button: 2363 is the normal art, 2364 the pressed art and
// 2365 the hover art.
constexpr int kSortButtonArt[3] = {2363, 2366, 2369};
constexpr int kSortButtonToolTip[3] = {100060, 100059, 100058};
// Marker k, at kMarkerX[k], belongs to the id in markedIds[k] of the table.
constexpr int kMarkerArt[3] = {2360, 2361, 2362};
constexpr int kMarkerX[3] = {26, 40, 54};
constexpr int kMarkerDrop = 10;
constexpr int kHoverHue = 53;
constexpr int kNoteFont = 6;
constexpr int kNoteX = 28;
constexpr int kNoteRise = 88;
constexpr int kNoteInset = 40;
constexpr int kNoteLineHeight = 14;

int TextHeight(int font, const char* s, int* ascent = nullptr) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, s, w, h, baseline);
    if (ascent) {
        *ascent = baseline;
    }
    return h;
}

void UpCallback(CGump* list) {
    // The cast holds because the arrows are made with a CScrollChoiceGump as their parent.
    static_cast<CScrollChoiceGump*>(list)->StepTop(-1);
}

void DownCallback(CGump* list) {
    static_cast<CScrollChoiceGump*>(list)->StepTop(1);
}

// A button callback receives only the list, so the sort key is baked in as a template argument,
// giving one plain function per button. Without a sort hook the click does nothing.
template <int Key> void SortCallback(CGump* list) {
    const ControlHooks& hooks = GetControlHooks();
    if (hooks.sortServers) {
        hooks.sortServers(static_cast<CScrollChoiceGump*>(list), Key);
    }
}

constexpr ButtonCallback kSortCallbacks[3] = {SortCallback<0>, SortCallback<1>, SortCallback<2>};

// The click state of a press (shared by both lists).
void NotePress(ChoiceEntryTable& t) {
    // The counter starts at 1, not 0, so the first tick after a press already reaches 2 and makes
    // the choice. A second press while the click state is still 1 makes it 2, a double click, and
    // keeps the time of the first press.
    t.pressed = 1;
    t.tickCounter = 1;
    if (t.clickState == 1) {
        t.clickState = 2;
    } else {
        t.clickState = 1;
        t.pressTick = platform::GetClock().TickCount();
    }
}

// Click resolution; true when the choose step is due.
bool NoteTick(ChoiceEntryTable& t) {
    // Once the double-click time has passed, the first click can no longer become a double one. It
    // is marked as resolved only if the button is still down, and NoteRelease then clears that
    // mark.
    if (t.clickState == 1 && platform::GetClock().TickCount() - t.pressTick > platform::DoubleClickTime()) {
        t.clickState = 0;
        if (t.pressed) {
            t.singleClickResolved = 1;
        }
    }
    if (!t.pressed) {
        return false;
    }
    // While the button is held, the counter runs from 1 to 2 (choose, back to 0), then 1, then 2
    // (choose), so a choice falls due on ticks 1, 3, 5 and so on.
    if (++t.tickCounter >= 2) {
        t.tickCounter = 0;
        return true;
    }
    return false;
}

void NoteRelease(ChoiceEntryTable& t) {
    // A click state of 1 survives the release on purpose: the next press needs it to recognise a
    // double click. A resolved single click or a finished double click goes back to 0.
    t.pressed = 0;
    if (t.singleClickResolved) {
        t.singleClickResolved = 0;
        t.clickState = 0;
    } else if (t.clickState == 2) {
        t.clickState = 0;
    }
}

// The row texts from the top index; used by both renders.
void DrawRows(const ChoiceEntryTable& t, Bitmap16& picture, int font, int x, int firstY, int rowHeight,
              const Rect& clip, bool wide, int hoverHue, bool allHovered, bool markers) {
    int ascent = 0;
    // The text calls take a baseline, so the ascent is added to each row's top. The sample has a
    // capital and a descender, and RowHeight measures the same one.
    TextHeight(font, "Aq", &ascent);
    // A row is drawn if its top is at or above the list bottom, and the clip cuts what hangs over.
    // With a top of 10, a bottom of 100 and rows of 20, rows start at 10, 30, 50, 70 and 90, the
    // last one cut at 100 in the scrolling list.
    for (int y = firstY, i = t.topIndex; y <= t.listBottom && i < t.count && rowHeight > 0;
         y += rowHeight, ++i) {
        if (markers) {
            for (int k = 0; k < 3; ++k) {
                // There is no break after a match: an id that holds several marks gets several
                // markers side by side.
                if (t.ids[i] == t.markedIds[k]) {
                    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(kMarkerArt[k]), clip,
                                       kMarkerX[k], y + kMarkerDrop, picture.Pixels(), picture.width,
                                       picture.height);
                }
            }
        }
        // A stored hue of 0 means the default hue; the hover hue overrides either one.
        const int entryHue = t.hues[i] != 0 ? t.hues[i] : ChoiceEntryTable::kDefaultHue;
        const int h = (allHovered || i == t.hoverIndex) ? hoverHue : entryHue;
        if (wide) {
            FontManager::DrawWideStringBufEllips(x, y + ascent, font, h, t.wideTexts[i], picture.Pixels(),
                                                 picture.width, clip);
        } else {
            FontManager::DrawStringBufEllips(x, y + ascent, font, h, t.texts[i], picture.Pixels(),
                                             picture.width, clip);
        }
    }
}

void DrawNote(const ChoiceEntryTable& t, Bitmap16& picture, int w, int h) {
    if (t.note[0] == '\0') {
        return;
    }
    const Rect all{0, 0, picture.width, picture.height};
    FontManager::DrawstringBuf(kNoteX, h - kNoteRise, kNoteFont, 0, t.note, w - kNoteInset, picture.Pixels(),
                               picture.width, all, 0, kNoteLineHeight, false);
}

} // namespace

int ChoiceEntryTable::EntryAt(int y, int rowHeight) const {
    if (rowHeight <= 0) {
        return -1;
    }
    // With top index 5, list top 10 and rows of 20, y = 55 gives 5 + 45 / 20 = 7. Division
    // truncates toward zero, so a point just above the list would also give row 5; callers
    // therefore check InList first. Past the last entry the result is -1.
    const int index = topIndex + (y - listTop) / rowHeight;
    return index >= 0 && index < count ? index : -1;
}

void ChoiceEntryTable::Add(int id, const char* text, uint16_t hue) {
    // A full table drops further entries without a report.
    if (count >= kMaxEntries) {
        return;
    }
    ids[count] = id;
    hues[count] = hue;
    // The length is capped one below the buffer size to leave room for the terminator; a null text
    // becomes an empty one.
    const size_t n = text ? strnlen(text, kTextBytes - 1) : 0;
    std::memcpy(texts[count], text ? text : "", n);
    texts[count][n] = '\0';
    // The wide text is left empty, so entries meant for a list that draws wide text must come
    // through AddWide, which fills both forms.
    wideTexts[count][0] = 0;
    ++count;
}

void ChoiceEntryTable::AddWide(int id, const char16_t* text, uint16_t hue) {
    if (count >= kMaxEntries) {
        return;
    }
    ids[count] = id;
    hues[count] = hue;
    int n = 0;
    while (text && n < kTextBytes - 1 && text[n] != 0) {
        wideTexts[count][n] = text[n];
        // The narrow copy is what a choice passes on, even in a wide list. Codes below 0x100 keep
        // their value as one byte and others become '?', so both copies have the same length.
        texts[count][n] = text[n] < 0x100 ? static_cast<char>(text[n]) : '?';
        ++n;
    }
    wideTexts[count][n] = 0;
    texts[count][n] = '\0';
    ++count;
}

void ChoiceEntryTable::ClearTexts() {
    // Only the texts are emptied; the count, ids, hues and top index stay as they were.
    for (int i = 0; i < kMaxEntries; ++i) {
        texts[i][0] = '\0';
        wideTexts[i][0] = 0;
    }
}

int ChoiceEntryTable::TopFromThumb(int position, int range) const {
    if (count <= 0 || range <= 0) {
        return 0;
    }
    // The product is formed in 64 bits so that a large position cannot overflow. With 40 entries
    // and a range of 200, position 50 gives top 10; position 200 gives 40, which is held to 39 so
    // that the last entry stays in view.
    const int64_t top = static_cast<int64_t>(position) * count / range;
    return static_cast<int>(std::clamp<int64_t>(top, 0, count - 1));
}

// --- CScrollChoiceGump ---

CScrollChoiceGump::CScrollChoiceGump() {
    gumpName = "scrollchoice gump";
    numFrames = 1;
    pFrames.resize(1);
}

CScrollChoiceGump::CScrollChoiceGump(CGump* owner, int backgroundArt, int x, int y, int w, int h,
                                     CInputControlGump* target, bool withSortRow, bool wide)
    : CGump(x, y, nullptr, nullptr, 1, w, h), targetControl(target), sortRow(withSortRow ? 1 : 0),
      wideFlag(wide ? 1 : 0) {
    gumpName = "scrollchoice gump";
    gumpArt = backgroundArt;
    table.owner = owner;
    // One more than the x of the thumb and arrows (w - 20); Render takes the 1 off again to draw
    // the track in the same column.
    scrollBarX = w - 19;
    scrollBarBottom = sortRow ? h - 68 : h - 20;
    CreateFrame(0, w, h);
    // 1. The rows.
    if (sortRow) {
        // The rows start further right here to leave room for the three markers at x 26, 40 and
        // 54.
        table.listLeft = 74;
        table.listTop = 10;
        table.listRight = w - 30;
        table.listBottom = h - 67;
    } else {
        table.listLeft = 20;
        table.listTop = 10;
        table.listRight = w - 20;
        table.listBottom = h - 30;
    }
    // 2. The thumb and 3. the arrows.
    pThumb = new CThumbGump(w - kScrollColumnInset, kThumbTop, true, scrollBarBottom, this, kThumbArt);
    CGumpManager::AddGump(pThumb, this);
    upArrow = new CButtonGump(w - kScrollColumnInset, 1, this, static_cast<int>(ButtonMode::Repeat), 0,
                              UpCallback, kUpArrowArt, kUpArrowPressedArt, 0);
    // The hover art equals the normal art, so the arrow looks the same under the mouse.
    upArrow->hoverArt = kUpArrowArt;
    CGumpManager::AddGump(upArrow, this);
    downArrow =
        new CButtonGump(w - kScrollColumnInset, scrollBarBottom, this, static_cast<int>(ButtonMode::Repeat),
                        0, DownCallback, kDownArrowArt, kDownArrowPressedArt, 0);
    downArrow->hoverArt = kDownArrowArt;
    CGumpManager::AddGump(downArrow, this);
    // 4. The sort row.
    if (sortRow) {
        auto* label = new CInputControlGump(0, h - kSortRowHeight, this, kSortLabelWidth, kSortLabelHeight,
                                            CInputControlGump::kKindReadOnly, kSortLabelMaximum,
                                            kSortLabelFont, kSortLabelHue, false, false, false);
        label->SetText(kSortLabel);
        label->Redraw();
        CGumpManager::AddGump(label, this);
        for (int k = 0; k < 3; ++k) {
            auto* button = new CButtonGump(kSortButtonX[k], h - kSortRowHeight, this,
                                           static_cast<int>(ButtonMode::Repeat), 0, kSortCallbacks[k],
                                           kSortButtonArt[k], kSortButtonArt[k] + 1, 0);
            button->hoverArt = kSortButtonArt[k] + 2;
            button->toolTipId = kSortButtonToolTip[k];
            CGumpManager::AddGump(button, this);
        }
    }
    // 5.
    Render();
}

CScrollChoiceGump::~CScrollChoiceGump() {
    // The manager must not keep a modal pointer to a deleted list.
    if (CGumpManager::pModal == this) {
        CGumpManager::pModal = nullptr;
    }
    // Only a list with a sort row reports its closing. The flag is 1 after a right-button close
    // and 0 after a choice, so it has to be set before the delete.
    if (sortRow) {
        const ControlHooks& hooks = GetControlHooks();
        if (hooks.serverListClosed) {
            hooks.serverListClosed(cancelled != 0);
        }
    }
}

int CScrollChoiceGump::RowHeight() const {
    return TextHeight(font, "Aq");
}

void CScrollChoiceGump::AddEntry(int id, const char* text, uint16_t hue) {
    table.Add(id, text, hue);
}

void CScrollChoiceGump::AddEntryW(int id, const char16_t* text, uint16_t hue) {
    table.AddWide(id, text, hue);
}

void CScrollChoiceGump::Clear() {
    table.ClearTexts();
}

void CScrollChoiceGump::StepTop(int delta) {
    const int top = table.topIndex + delta;
    // The last entry may become the top row, but no step goes beyond it. For an empty list the
    // upper limit is -1, so each step is refused.
    if (top < 0 || top > table.count - 1) {
        return;
    }
    table.topIndex = top;
    Render();
    // An arrow step has to move the thumb along; HandleScroll does not, since there the position
    // came in from the scroll itself.
    if (pThumb) {
        pThumb->SetPosition(table.topIndex, table.count);
    }
}

void CScrollChoiceGump::Render() {
    Bitmap16* picture = Frame(0);
    // The picture is made anew when it is missing or no longer has the gump's size.
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, width, height);
    }
    picture->Fill(0);
    // 1. The frame.
    DrawFramedBackgroundAt(0, 0, width - kScrollColumnInset, sortRow ? height - kSortRowFrameCut : height,
                           gumpArt, *picture, 0);
    // 2. The scroll track.
    const int column = scrollBarX - 1;
    const int arrowHeight = GumpArtHeight(kUpArrowArt);
    const int topHeight = GumpArtHeight(kTrackTopArt);
    const int middleHeight = GumpArtHeight(kTrackMiddleArt);
    const int bottomY = scrollBarBottom - GumpArtHeight(kTrackBottomArt) + 1;
    const Rect all{0, 0, width, height};
    DrawGumpArtClipped(SpanCopyOpaque, kTrackTopArt, all, column, arrowHeight, picture->Pixels(),
                       picture->width, picture->height);
    DrawGumpArtClipped(SpanCopyOpaque, kTrackBottomArt, all, column, bottomY, picture->Pixels(),
                       picture->width, picture->height);
    const Rect track{column, arrowHeight, width, scrollBarBottom + arrowHeight};
    int ty = arrowHeight + topHeight;
    // A height of 0 would keep ty from advancing and the loop from ending. With middle pieces of
    // 30 from y = 50 and bottomY = 300, the loop draws at 50, 80 and so on to 290; one more piece
    // at 320 covers the remainder, cut off by the track clip.
    if (middleHeight > 0) {
        for (; ty <= bottomY; ty += middleHeight) {
            DrawGumpArtClipped(SpanCopyOpaque, kTrackMiddleArt, track, column, ty, picture->Pixels(),
                               picture->width, picture->height);
        }
        DrawGumpArtClipped(SpanCopyOpaque, kTrackMiddleArt, track, column, ty, picture->Pixels(),
                           picture->width, picture->height);
    }
    // 3. The note and 4. the rows.
    DrawNote(table, *picture, width, height);
    // The clip starts at x 0 instead of listLeft so that the markers are not cut away. The maxima
    // keep it from turning inside out in a very small list: a height of 30 without a sort row
    // gives a list bottom of 0, which is raised to the top, 10.
    const Rect clip{0, table.listTop, std::max(table.listRight, 0),
                    std::max(table.listBottom, table.listTop)};
    DrawRows(table, *picture, font, table.listLeft, table.listTop, RowHeight(), clip, wideFlag != 0,
             kHoverHue, false, sortRow != 0);
}

void CScrollChoiceGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(nullptr, *picture, r.left, r.top, clip);
    }
    // The children come after the picture, so the thumb and arrows lie over the track.
    DrawChildren(clip, "CScrollChoiceGump::Draw");
}

bool CScrollChoiceGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CScrollChoiceGump::HandleLButtonDown(int px, int py) {
    // The press only stores its point. HandleMouseTick chooses there, so moving the mouse while
    // the button is held does not change the row.
    pressX = px;
    pressY = py;
    NotePress(table);
    BringToFront(false);
}

void CScrollChoiceGump::HandleMouseTick() {
    if (NoteTick(table)) {
        // This may delete the list, so nothing may follow it here.
        ChooseAt(pressX, pressY);
    }
}

void CScrollChoiceGump::HandleLButtonUp(int, int) {
    NoteRelease(table);
    MouseManager::ReleaseCaptureOf(this);
}

void CScrollChoiceGump::HandleRButtonUp(int, int) {
    if (!rightClickCancels) {
        return;
    }
    MouseManager::ReleaseCaptureOf(this);
    // Set before the delete because the destructor passes it to the closing hook.
    cancelled = 1;
    delete this;
}

void CScrollChoiceGump::HandleMouseMove(int px, int py) {
    RestoreDefaultCursor(0);
    const int hover = table.InList(px, py) ? table.EntryAt(py, RowHeight()) : -1;
    // Render repaints the whole picture, so it runs only when another row comes under the mouse.
    if (hover != table.hoverIndex) {
        table.hoverIndex = hover;
        Render();
    }
}

void CScrollChoiceGump::HandleMouseMoveAway() {
    table.hoverIndex = -1;
    Render();
}

void CScrollChoiceGump::HandleScroll(int position, int range, CGump*) {
    table.topIndex = table.TopFromThumb(position, range);
    Render();
}

void CScrollChoiceGump::ChooseAt(int px, int py) {
    // 1. A row that holds an entry.
    if (!table.InList(px, py)) {
        return;
    }
    const int index = table.EntryAt(py, RowHeight());
    if (index < 0) {
        return;
    }
    // Without a target control the id and narrow text go to the hook, and the list does not delete
    // itself.
    if (!targetControl) {
        // 2. The server list.
        cancelled = 0;
        const ControlHooks& hooks = GetControlHooks();
        if (hooks.chooseShard) {
            hooks.chooseShard(table.ids[index], table.texts[index]);
        }
        return;
    }
    // 3. The drop-down: the field takes the entry, the owner hears of it once, the list goes.
    cancelled = 0;
    if (IsLiveGump(targetControl)) {
        // The field is complete, with value, text and picture, before the owner is told, so the
        // owner's handler can read the new choice from it.
        targetControl->value = table.ids[index];
        targetControl->SetText(table.texts[index]);
        targetControl->Redraw();
        if (table.owner && IsLiveGump(table.owner)) {
            table.owner->HandleChildChanged(targetControl);
        }
    }
    // The list goes even if the field has died meanwhile; no member may be touched after this.
    delete this;
}

// --- CPanelChoiceGump ---

CPanelChoiceGump::CPanelChoiceGump(int x, int y, int w, int h, CGump* owner, CInputControlGump* target,
                                   int art, bool wide)
    : CGump(x, y, nullptr, nullptr, 1, w, h), targetControl(target), wideFlag(wide ? 1 : 0) {
    gumpName = "CPanelChoiceGump";
    gumpArt = art;
    table.owner = owner;
    // The rows take the whole panel, with no margins and no scroll column, so listTop is 0 and
    // matches the y at which Render starts the rows.
    table.listLeft = 0;
    table.listTop = 0;
    table.listRight = w;
    table.listBottom = h;
    CreateFrame(0, w, h);
}

int CPanelChoiceGump::RowHeight() const {
    return TextHeight(kRowFont, "Aq");
}

void CPanelChoiceGump::AddEntry(int id, const char* text, uint16_t hue) {
    table.Add(id, text, hue);
}

void CPanelChoiceGump::AddEntryW(int id, const char16_t* text, uint16_t hue) {
    table.AddWide(id, text, hue);
}

void CPanelChoiceGump::Clear() {
    table.ClearTexts();
}

void CPanelChoiceGump::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        picture = CreateFrame(0, width, height);
    }
    DrawNote(table, *picture, width, height);
    const Rect all{0, 0, picture->width, picture->height};
    // While panelHovered is set, each row gets the hover hue, not just the one under the mouse.
    // Markers are not drawn.
    DrawRows(table, *picture, kRowFont, 0, 0, RowHeight(), all, wideFlag != 0, kHoverHue, panelHovered != 0,
             false);
}

void CPanelChoiceGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "CPanelChoiceGump::Draw");
}

bool CPanelChoiceGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CPanelChoiceGump::HandleLButtonDown(int px, int py) {
    pressX = px;
    pressY = py;
    NotePress(table);
    BringToFront(false);
    if (table.owner && IsLiveGump(table.owner)) {
        // The owner first hears of the press itself, with the panel as the sender; the choice
        // follows on a later tick.
        table.owner->HandleChildChanged(this);
    }
}

void CPanelChoiceGump::HandleMouseTick() {
    if (NoteTick(table)) {
        // The panel outlives a choice, so holding the button down repeats it on every second tick.
        ChooseAt(pressX, pressY);
    }
}

void CPanelChoiceGump::HandleLButtonUp(int, int) {
    NoteRelease(table);
}

void CPanelChoiceGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
    // Unlike the scrolling list, the panel does not delete itself here; it only leaves the flag
    // set.
    cancelled = 1;
}

void CPanelChoiceGump::HandleMouseMove(int px, int py) {
    panelHovered = 1;
    RestoreDefaultCursor(0);
    const int hover = table.InList(px, py) ? table.EntryAt(py, RowHeight()) : -1;
    if (hover != table.hoverIndex) {
        table.hoverIndex = hover;
        Render();
    }
}

void CPanelChoiceGump::HandleMouseMoveAway() {
    // Worked out before the two fields are reset, so leaving a panel that shows no hover costs no
    // repaint.
    const bool changed = panelHovered != 0 || table.hoverIndex != -1;
    panelHovered = 0;
    table.hoverIndex = -1;
    if (changed) {
        Render();
    }
}

void CPanelChoiceGump::HandleScroll(int position, int range, CGump*) {
    table.topIndex = table.TopFromThumb(position, range);
    Render();
}

void CPanelChoiceGump::ChooseAt(int px, int py) {
    if (!table.InList(px, py)) {
        return;
    }
    const int index = table.EntryAt(py, RowHeight());
    if (index < 0) {
        return;
    }
    cancelled = 0;
    // A panel may have no target control; the owner is then told of the choice only by the call at
    // the end.
    if (targetControl && IsLiveGump(targetControl)) {
        targetControl->value = table.ids[index];
        targetControl->SetText(table.texts[index]);
        targetControl->Redraw();
        if (table.owner && IsLiveGump(table.owner)) {
            table.owner->HandleChildChanged(targetControl);
        }
    }
    // The owner is checked again because its handler for the first call may have destroyed it.
    // With a live target it hears twice: first from the field, then from the panel.
    if (table.owner && IsLiveGump(table.owner)) {
        table.owner->HandleChildChanged(this);
    }
}
