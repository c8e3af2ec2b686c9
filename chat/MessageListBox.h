#pragma once
// MessageListBox: the Messages window's list of the message store, grouped by correspondent with
// one group opened to show its messages in From, Subject and Date columns. It scrolls by whole
// 18-pixel rows and rebuilds its rows from the store at every redraw; only wholly visible rows
// get controls, so a mailbox of thousands of messages costs a screenful of rows.
#include "gump/HTMLRowBoxes.h"

#include <vector>

class ChatScrollBar;

// The frame arts of the lists, top-left first.
constexpr int kListFrameArt = 3500;
constexpr int kListRowCap = 500;

// The nine-piece frame of the lists over a width (the picture's own size otherwise).
void DrawListFrame(Bitmap16& picture, int width);
// Scroll position after a thumb drag: a multiple of 18 within the range.
int ListScrollFromThumb(int position, int range, int scrollRange);
// Scroll range for a count of rows in an inner height: a positive excess rounded up to a whole
// row, else 1.
int ListScrollRange(int rows, int innerTop, int innerBottom, int extra);

// What the message and address lists share over their row-list base: the framed picture with a
// scroll bar at the right, scrolling by whole rows, Escape giving up the focus.
template <class RowList> class ScrolledRowList : public RowList {
public:
    void Draw(const Rect& clip) override;
    void HandleKey(int code) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    Rect inner;
    int scrollRange = 1;
    int scrollPosition = 0;
    ChatScrollBar* scrollBar = nullptr;

protected:
    // The name the child drawing reports under.
    explicit ScrolledRowList(const char* drawMethod) : drawMethod(drawMethod) {}
    // The control at the rectangle: its picture, the inner rectangle and the scroll bar's place.
    void PlaceFrame(const Rect& rect);
    // The picture cleared with the frame drawn; null while it is missing or smaller than the control.
    Bitmap16* FramedPicture();

private:
    const char* drawMethod;
};

extern template class ScrolledRowList<MessageRowList>;
extern template class ScrolledRowList<AddressRowList>;

class MessageListBox : public ScrolledRowList<MessageRowList> {
public:
    explicit MessageListBox(CGump* parent);

    // The control at the rectangle (window coordinates); columns -1 take their defaults.
    void SetRect(const Rect& rect, int fromX, int subjectX, int dateX);
    void Redraw() override;

    // The rows now shown, in order (group rows and the open group's message rows).
    std::vector<CGump*> rows;
    int fromX = 0;
    int subjectX = 0;
    int dateX = 0;

private:
    void DeleteRows();
};
