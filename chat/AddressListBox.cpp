/*
 * Keeps one row gump for each stored address that fits whole inside the frame. Both placing the
 * box and redrawing it throw away the old rows and build new ones from the store, so a row pointer
 * is good only until the next Redraw. The scroll position and selected index carry over.
 */
#include "chat/AddressListBox.h"

#include "chat/MessageStore.h"
#include "chat/MessengerGump.h"
#include "gump/CGumpManager.h"
#include "gump/ChatWidgets.h"

#include <mutex>

std::u16string AddressDisplay(const MessengerAddress& address) {
    std::u16string text = address.name;
    if (!address.description.empty() && address.description[0] > 5) {
        text += u" (" + address.description + u")";
    }
    return text;
}

AddressListBox::AddressListBox(CGump* parent) : ScrolledRowList("AddressListBox::Draw") {
    gumpName = "address list box";
    CGumpManager::AddGump(this, parent);
    scrollBar = new ChatScrollBar(this);
}

void AddressListBox::SetRect(const Rect& r) {
    PlaceFrame(r);
    Redraw();
}

void AddressListBox::DeleteRows() {
    for (AddressRowBox* row : rows) {
        delete row;
    }
    rows.clear();
}

void AddressListBox::Redraw() {
    DeleteRows();
    if (!FramedPicture()) {
        return;
    }
    int count = 0;
    {
        // Held across the count and the reads, so the indexes stay valid for the whole pass.
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        count = LockedAddressCount();
        for (int i = 0; i < count; ++i) {
            const int top = inner.top - scrollPosition + kRowHeight * i;
            // With a scroll position of 36 and 18-pixel rows, addresses 0 and 1 fall above the
            // frame and address 2 lands on inner.top.
            if (top < inner.top || top + kRowHeight > inner.bottom ||
                static_cast<int>(rows.size()) >= kListRowCap) {
                continue;
            }
            auto* row = new AddressRowBox(this, i, AddressDisplay(*MessengerAddressAt(i)));
            row->selected = i == selectedIndex;
            row->SetRect(Rect{inner.left, top, inner.right, top + kRowHeight});
            rows.push_back(row);
        }
    }
    scrollRange = ListScrollRange(count, inner.top, inner.bottom, 0);
    scrollBar->SetThumb(scrollPosition, scrollRange);
}
