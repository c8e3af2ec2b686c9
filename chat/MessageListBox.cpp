/*
 * Turns the message store into a framed, scrolled picture with row controls laid over it. SetRect
 * runs PlaceFrame first, because the columns and Redraw measure against the inner rectangle it
 * sets. Redraw discards the old rows, paints the frame, then either writes one status line or
 * walks the store under its lock and makes controls for the rows that fit. Scroll bar events
 * change scrollPosition and call Redraw, which works out scrollRange afresh from the number of
 * rows it counted. The frame and scrolling code is a template shared with the address list and
 * instantiated here for both.
 */
#include "chat/MessageListBox.h"

#include "chat/MessageStore.h"
#include "chat/MessengerGump.h"
#include "gump/CGumpManager.h"
#include "gump/ChatWidgets.h"
#include "gump/GumpScreen.h"
#include "net/GMSSock.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int kScrollArt = 252;
constexpr int kKeyEscape = 27;
constexpr uint32_t kStatusStyle = 4;
constexpr uint32_t kTitleStyle = 36;
constexpr uint32_t kDateStyle = 2;
constexpr int32_t kGrey = 0x3DEF;
constexpr int32_t kRed = 0x3C00;
constexpr int kFromIndent = 30;

int ArtW(int art) {
    return GumpArtWidth(static_cast<uint32_t>(art));
}

int ArtH(int art) {
    return GumpArtHeight(static_cast<uint32_t>(art));
}

// The pointer is tested first, so a null socket counts as a link that is down.
bool LinkUp() {
    return pGMSSock && pGMSSock->IsOpen();
}

// "1 Message for Ann", "3 Messages from Bob".
std::u16string GroupText(int size, const MessengerMessage& first) {
    std::u16string text;
    for (char c : std::to_string(size)) {
        text.push_back(static_cast<char16_t>(c));
    }
    // The group's first message decides the wording for the whole group. That works because Redraw
    // starts a new group whenever toName changes, so the field is the same throughout one group.
    if (!first.toName.empty()) {
        text += size == 1 ? u" Message for " : u" Messages for ";
        text += first.toName;
    } else {
        text += size == 1 ? u" Message from " : u" Messages from ";
        text += first.fromName;
    }
    return text;
}

} // namespace

void DrawListFrame(Bitmap16& picture, int frameWidth) {
    // A frame wider than the picture is cut to it, and a negative width becomes 0, so the clip
    // area stays within the pixels.
    const int w = std::clamp(frameWidth, 0, static_cast<int>(picture.width));
    const int h = picture.height;
    const Rect area{0, 0, w, h};
    const auto piece = [&](int index, int px, int py) {
        DrawGumpArtClipped(SpanCopy, static_cast<uint32_t>(kListFrameArt + index), area, px, py,
                           picture.Pixels(), picture.width, picture.height);
    };
    // Draws one row of three pieces starting at art index first: 0 for the top, 3 for the middle,
    // 6 for the bottom. The middle piece is repeated and may overshoot, so the right piece is
    // drawn last to cover the excess.
    const auto band = [&](int first, int py) {
        const int lw = ArtW(kListFrameArt + first);
        const int mw = ArtW(kListFrameArt + first + 1);
        const int rw = ArtW(kListFrameArt + first + 2);
        piece(first, 0, py);
        // A width of 0 would leave px where it is and the loop would not end.
        if (mw > 0) {
            for (int px = lw; px < w - rw; px += mw) {
                piece(first + 1, px, py);
            }
        }
        piece(first + 2, w - rw, py);
    };
    band(0, 0);
    const int bottomTop = h - ArtH(kListFrameArt + 6);
    // Stepping by the lowest of the three side pieces leaves no gap under any of them; taller ones
    // are overdrawn by the next band.
    const int step = std::min({ArtH(kListFrameArt + 3), ArtH(kListFrameArt + 4), ArtH(kListFrameArt + 5)});
    if (step > 0) {
        for (int py = ArtH(kListFrameArt); py < bottomTop; py += step) {
            band(3, py);
        }
    }
    // Drawn after the side bands, since the last of them may run past bottomTop and has to be
    // covered.
    band(6, bottomTop);
}

// Returns -1 when there is nothing to scale, which also keeps the division from a zero range.
// Otherwise the thumb is scaled and rounded down to a whole row: position 50 of 120 with a
// scrollRange of 378 gives 157, then 144.
int ListScrollFromThumb(int position, int range, int scrollRange) {
    if (scrollRange <= 0 || range <= 0) {
        return -1;
    }
    const int64_t p = static_cast<int64_t>(position) * scrollRange / range;
    const int clamped = static_cast<int>(std::clamp<int64_t>(p, 0, scrollRange));
    return clamped - clamped % kRowHeight;
}

// Rounding up lets the last row come wholly into view. With 30 rows, an inner height from 10 to
// 200 and 18 extra, the excess is 368 and the range 378; stopping at 360 would leave the last row
// ending at 208, below the edge. When everything fits the result is 1, which both scroll handlers
// round down to position 0.
int ListScrollRange(int rowCount, int innerTop, int innerBottom, int extra) {
    const int64_t range = static_cast<int64_t>(rowCount) * kRowHeight + innerTop - innerBottom + extra;
    if (range <= 0) {
        return 1;
    }
    return static_cast<int>((range + kRowHeight - 1) / kRowHeight * kRowHeight);
}

template <class RowList> void ScrolledRowList<RowList>::PlaceFrame(const Rect& r) {
    this->x = r.left;
    this->y = r.top;
    // At least one pixel each way, so an empty or inverted rectangle still gives the frame a
    // positive size.
    this->width = std::max(r.Width(), 1);
    this->height = std::max(r.Height(), 1);
    this->pitch = this->width;
    this->CreateFrame(0, this->width, this->height);
    const int barWidth = ArtW(kScrollArt);
    // The left and top border sizes are used again for the right and bottom edges, and the scroll
    // bar's width comes off the right. A very small control can give an inverted rectangle, in
    // which case the bar is not placed.
    inner = Rect{ArtW(kListFrameArt + 3), ArtH(kListFrameArt + 1),
                 this->width - barWidth - ArtW(kListFrameArt + 3), this->height - ArtH(kListFrameArt + 1)};
    if (inner.top < inner.bottom) {
        scrollBar->Place(this->width - barWidth, 0, this->height);
    }
}

template <class RowList> Bitmap16* ScrolledRowList<RowList>::FramedPicture() {
    Bitmap16* picture = this->Frame(0);
    if (!picture || picture->width < this->width || picture->height < this->height) {
        return nullptr;
    }
    // The picture is reused between redraws, so old text has to be wiped before the frame goes on.
    picture->Fill(0);
    DrawListFrame(*picture, this->width - ArtW(kScrollArt));
    return picture;
}

template <class RowList> void ScrolledRowList<RowList>::Draw(const Rect& clip) {
    if (!this->visible) {
        return;
    }
    if (const Bitmap16* picture = this->Frame(0)) {
        const Rect r = this->ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    // Children come after the picture, otherwise the opaque copy would cover them.
    this->DrawChildren(clip, drawMethod);
}

template <class RowList> void ScrolledRowList<RowList>::HandleKey(int code) {
    if (code == kKeyEscape) {
        CGumpManager::ClearFocus();
    }
}

template <class RowList>
void ScrolledRowList<RowList>::HandleScrollBarMoved(int position, int range, CGump*) {
    const int next = ListScrollFromThumb(position, range, scrollRange);
    if (next < 0) {
        return;
    }
    scrollPosition = next;
    // Puts the thumb on the snapped position instead of where it was dropped. scrollPosition is
    // stored before Redraw because the row tops are computed from it.
    scrollBar->SetThumb(scrollPosition, scrollRange);
    this->Redraw();
}

template <class RowList> void ScrolledRowList<RowList>::HandleScrollBarStep(bool down, CGump*) {
    int next = scrollPosition + (down ? kRowHeight : -kRowHeight);
    // The clamp may land on a value that is not a whole row, such as a range of 1, so the
    // remainder is taken off afterwards. At either end the position stays the same and no redraw
    // is made.
    next = std::clamp(next, 0, std::max(scrollRange, 0));
    next -= next % kRowHeight;
    if (next != scrollPosition) {
        scrollPosition = next;
        scrollBar->SetThumb(scrollPosition, scrollRange);
        this->Redraw();
    }
}

// The member templates are defined in this file and the header declares these instantiations
// extern, so users of either list link against these two lines.
template class ScrolledRowList<MessageRowList>;
template class ScrolledRowList<AddressRowList>;

MessageListBox::MessageListBox(CGump* parent) : ScrolledRowList("MessageListBox::Draw") {
    gumpName = "message list box";
    CGumpManager::AddGump(this, parent);
    // PlaceFrame and Redraw use scrollBar without a null test, so it has to exist before the first
    // SetRect.
    scrollBar = new ChatScrollBar(this);
}

void MessageListBox::SetRect(const Rect& r, int from, int subject, int date) {
    PlaceFrame(r);
    // A sample date with trailing spaces sets the width of the date column. For an inner span of
    // 10 to 410 and a width of 60, the defaults put Date at 350 and Subject at 180, halfway across
    // what is left.
    const int d = MessengerTextWidth(u"12/30/99    ", kDateStyle);
    fromX = from >= 0 ? from : inner.left;
    subjectX = subject >= 0 ? subject : std::max((inner.left + inner.right - d) / 2, 1);
    dateX = date >= 0 ? date : std::max(inner.right - d, 2);
    Redraw();
}

void MessageListBox::DeleteRows() {
    for (CGump* row : rows) {
        delete row;
    }
    rows.clear();
}

void MessageListBox::Redraw() {
    // Done before the picture is checked, so a missing picture leaves an empty list and not rows
    // from an earlier state of the store.
    DeleteRows();
    Bitmap16* picture = FramedPicture();
    if (!picture) {
        return;
    }
    if (!LinkUp()) {
        messengerStoreState = kMessengerNotAvailable;
    }
    const Rect statusClip{inner.left, inner.top, inner.right, std::min(inner.top + kRowHeight, inner.bottom)};
    // MessengerMessageCount takes the store lock itself, so it has to be called before the lock
    // below is taken.
    const int count = MessengerMessageCount();
    int rowCount = 0;
    switch (messengerStoreState) {
    case kMessengerNotAvailable:
        DrawMessengerText(*picture, u"Korvane Messenger not available", kStatusStyle, kRed, fromX + 2,
                          inner.top, statusClip);
        break;
    case kMessengerWaiting:
        DrawMessengerText(*picture, u"Waiting for messages...", kStatusStyle, kGrey, fromX + 2, inner.top,
                          statusClip);
        break;
    case kMessengerProcessing:
        DrawMessengerText(*picture, u"Processing...", kStatusStyle, kGrey, fromX + 2, inner.top, statusClip);
        break;
    default:
        if (count == 0) {
            DrawMessengerText(*picture, u"You have no messages.", kStatusStyle, 1, fromX + 2, inner.top,
                              statusClip);
            break;
        }
        DrawMessengerText(*picture, u"From", kTitleStyle, kGrey, fromX + 2, inner.top, statusClip);
        DrawMessengerText(*picture, u"Subject", kTitleStyle, kGrey, subjectX + 2, inner.top, statusClip);
        DrawMessengerText(*picture, u"Date", kTitleStyle, kGrey, dateX + 2, inner.top, statusClip);
        {
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            // Counted again under the lock, because the store may have changed since count was
            // read.
            const int n = LockedMessageCount();
            // The titles keep the first row of the inner area and do not scroll. With inner.top 10
            // and scrollPosition 36, firstTop is -8, so the third row, at 28, is the first one
            // visible.
            const int firstTop = inner.top + kRowHeight - scrollPosition;
            const auto visible = [&](int top) {
                return top >= inner.top + kRowHeight && top + kRowHeight <= inner.bottom;
            };
            const Rect rowSpan{inner.left, 0, inner.right, kRowHeight};
            int groupStart = 0;
            // Looks one message ahead to find where a group ends; at i == n there is no next
            // message and the last group is closed. Only neighbours are compared, so the grouping
            // depends on the store's order, and messages from one sender with another's between
            // them form separate groups.
            for (int i = 1; i <= n; ++i) {
                const MessengerMessage* previous = MessengerMessageAt(i - 1);
                const MessengerMessage* current = i < n ? MessengerMessageAt(i) : nullptr;
                const bool ends = !current || current->toName != previous->toName ||
                                  (previous->toName.empty() && current->fromName != previous->fromName);
                if (!ends) {
                    continue;
                }
                const MessengerMessage* first = MessengerMessageAt(groupStart);
                bool allRead = true;
                for (int k = groupStart; k < i; ++k) {
                    allRead = allRead && MessengerMessageAt(k)->readFlag != 0;
                }
                // The group holding selectionStart is the open one, so a negative selectionStart
                // opens none.
                const bool open = selectionStart >= groupStart && selectionStart < i;
                const int top = firstTop + kRowHeight * rowCount;
                if (visible(top) && static_cast<int>(rows.size()) < 3 * kListRowCap) {
                    auto* row = new TextRowBox(this, groupStart, GroupText(i - groupStart, *first), allRead);
                    row->headerRow = open;
                    row->SetRect(Rect{rowSpan.left, top, rowSpan.right, top + kRowHeight});
                    rows.push_back(row);
                }
                // Rows outside the view are counted too, because the tops of later rows and the
                // scroll range depend on the full number.
                ++rowCount;
                if (open) {
                    // The selection may run either way, and a negative selectionEnd means a single
                    // message: 7 and 4 give 4 to 7, while 7 and -1 give 7 to 7.
                    const int lo = std::min(selectionStart, selectionEnd < 0 ? selectionStart : selectionEnd);
                    const int hi = std::max(selectionStart, selectionEnd);
                    for (int k = groupStart; k < i; ++k) {
                        const int mtop = firstTop + kRowHeight * rowCount;
                        ++rowCount;
                        if (!visible(mtop) || static_cast<int>(rows.size()) >= 3 * kListRowCap) {
                            continue;
                        }
                        const MessengerMessage* m = MessengerMessageAt(k);
                        auto* row = new MessageRowBox(this, k, m->fromName, m->subject, m->dateText,
                                                      m->readFlag != 0);
                        row->selected = k >= lo && k <= hi;
                        // The rectangle is in the control's coordinates but the columns are
                        // offsets from the row's left edge, hence the subtraction of inner.left.
                        row->SetColumns(Rect{rowSpan.left, mtop, rowSpan.right, mtop + kRowHeight},
                                        fromX + kFromIndent - inner.left, subjectX - inner.left,
                                        dateX - inner.left);
                        rows.push_back(row);
                    }
                }
                groupStart = i;
            }
        }
        break;
    }
    // The extra row stands for the title line, which takes space from the messages.
    scrollRange = ListScrollRange(rowCount, inner.top, inner.bottom, kRowHeight);
    scrollBar->SetThumb(scrollPosition, scrollRange);
}
