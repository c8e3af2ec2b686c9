#include "chat/AddressListBox.h"

#include "chat/MessageListBox.h"
#include "chat/MessageStore.h"
#include "chat/MessengerGump.h"
#include "gump/CGumpManager.h"
#include "gump/ChatWidgets.h"
#include "gump/GumpScreen.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int kScrollArt = 252;
constexpr int kKeyEscape = 27;

int ArtW(int art) {
    return GumpArtWidth(static_cast<uint32_t>(art));
}

int ArtH(int art) {
    return GumpArtHeight(static_cast<uint32_t>(art));
}

} // namespace

std::u16string AddressDisplay(const MessengerAddress& address) {
    std::u16string text = address.name;
    if (!address.description.empty() && address.description[0] > 5) {
        text += u" (" + address.description + u")";
    }
    return text;
}

AddressListBox::AddressListBox(CGump* parent) {
    gumpName = "address list box";
    CGumpManager::AddGump(this, parent);
    scrollBar = new ChatScrollBar(this);
}

void AddressListBox::SetRect(const Rect& r) {
    x = r.left;
    y = r.top;
    width = std::max(r.Width(), 1);
    height = std::max(r.Height(), 1);
    pitch = width;
    CreateFrame(0, width, height);
    const int barWidth = ArtW(kScrollArt);
    inner = Rect{ArtW(kListFrameArt + 3), ArtH(kListFrameArt + 1), width - barWidth - ArtW(kListFrameArt + 3),
                 height - ArtH(kListFrameArt + 1)};
    if (inner.top < inner.bottom) {
        scrollBar->Place(width - barWidth, 0, height);
    }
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
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width < width || picture->height < height) {
        return;
    }
    picture->Fill(0);
    DrawListFrame(*picture, width - ArtW(kScrollArt));
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        count = LockedAddressCount();
        for (int i = 0; i < count; ++i) {
            const int top = inner.top - scrollPosition + kRowHeight * i;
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

void AddressListBox::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "AddressListBox::Draw");
}

void AddressListBox::HandleKey(int code) {
    if (code == kKeyEscape) {
        CGumpManager::ClearFocus();
    }
}

void AddressListBox::HandleScrollBarMoved(int position, int range, CGump*) {
    const int next = ListScrollFromThumb(position, range, scrollRange);
    if (next < 0) {
        return;
    }
    scrollPosition = next;
    scrollBar->SetThumb(scrollPosition, scrollRange);
    Redraw();
}

void AddressListBox::HandleScrollBarStep(bool down, CGump*) {
    int next = scrollPosition + (down ? kRowHeight : -kRowHeight);
    next = std::clamp(next, 0, std::max(scrollRange, 0));
    next -= next % kRowHeight;
    if (next != scrollPosition) {
        scrollPosition = next;
        scrollBar->SetThumb(scrollPosition, scrollRange);
        Redraw();
    }
}
