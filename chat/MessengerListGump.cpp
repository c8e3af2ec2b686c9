/*
 * Runs the window that lists the messages: it turns toolbar presses into windows, questions and
 * link commands. A press goes to HandleButtonPress; deletions first ask through a dialog, whose
 * answer comes back to HandleToolbarCommand and acts on the list box's selection. Reading,
 * replying and forwarding need a message's body, so MessengerOpenOrFetch either opens the window
 * at once or records one pending request, which MessengerOpenRequestedBody later completes. The
 * message table is read under the store lock, which is released before a window is opened or a
 * command sent.
 */
#include "chat/MessengerListGump.h"

#include "chat/GMSCommands.h"
#include "chat/MessageListBox.h"
#include "chat/MessageStore.h"
#include "chat/MessengerAddressBookGump.h"
#include "chat/MessengerComposeGump.h"
#include "chat/MessengerDialogGump.h"
#include "chat/MessengerReadGump.h"
#include "gump/CGumpManager.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <mutex>

namespace {

// These numbers go to the link and are a separate set from the toolbar kinds: 9 asks for the list
// here, but is kMsgDeleteCard on the toolbar.
constexpr int kLinkList = 9;
constexpr int kLinkBody = 6;
constexpr int kLinkDelete = 8;
constexpr int kLinkClosed = 13;
// 47 and 48 fall outside the toolbar kinds (0 to 14) and the message commands (49 to 51), so one
// switch in HandleToolbarCommand can tell a range from a single deletion.
constexpr int kCommandDeleteRange = 47;
constexpr int kCommandDeleteCardRange = 48;

// The slot is shared, so an open send window also counts and keeps New, Reply and Forward
// disabled.
bool ComposeOpen() {
    return OpenMessengerWindows().composeOrSend != nullptr;
}

// Gives -1 when the index has no message. It takes the store lock itself, so a caller must not
// already hold it.
int32_t MessageId(int index) {
    std::lock_guard<std::mutex> lock(MessengerStoreLock());
    const MessengerMessage* m = MessengerMessageAt(index);
    return m ? m->messageId : -1;
}

} // namespace

MessengerGeometry MessengerListGump::savedGeometry;

// There is a single slot: a second fetch replaces the first. A negative action means nothing is
// waiting.
MessengerBodyRequest& PendingBodyRequest() {
    static MessengerBodyRequest request;
    return request;
}

MessengerListGump::MessengerListGump(int newX, int newY, int newWidth, int newHeight) {
    gumpName = "messenger list gump";
    OpenMessengerWindows().list = this;
    CGumpManager::pMessageListGump = this;
    PendingBodyRequest() = MessengerBodyRequest{};
    SetBounds(newX, newY, newWidth, newHeight, 400, 300);
    title = u"Messages";
    messageList = new MessageListBox(this);
    AddToolbarButton(kMsgMinimize, 0);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgNew, 1);
    AddToolbarButton(kMsgReply, 6);
    AddToolbarButton(kMsgDeleteCard, 7);
    AddToolbarButton(kMsgForward, 8);
    AddToolbarButton(kMsgDelete, 9);
    AddToolbarButton(kMsgAddressBook, 5);
    if (GetWorldHooks().PlaySound) {
        GetWorldHooks().PlaySound(kMsgOpenSound);
    }
    // Comes last because it lays out the buttons and list box made above. It also raises a size
    // below the 400 by 300 minimum.
    FinishConstruction(nullptr);
}

MessengerListGump::~MessengerListGump() {
    // While minimised, x and y belong to the icon, so the window's own place is taken from
    // restoreX and restoreY.
    savedGeometry =
        MessengerGeometry{minimized ? restoreX : x, minimized ? restoreY : y, width, height, minimized != 0};
    MessengerWindows& open = OpenMessengerWindows();
    ReleaseWindowSlot(open.list);
    if (CGumpManager::pMessageListGump == this) {
        CGumpManager::pMessageListGump = nullptr;
    }
    PendingBodyRequest() = MessengerBodyRequest{};
    // The braces copy the four pointers before the first deletion. Deleting one window may take
    // another with it, so each copy is checked for life before use.
    for (MessengerGump* w : {open.composeOrSend, open.read, open.addressBook, open.picker}) {
        if (w && IsLiveGump(w)) {
            delete w;
        }
    }
    SendGMSCommand(kLinkClosed, u"");
}

// The new window takes its parent and size from the given window. byRead records whether the read
// window or the list asked, so that a late body opens under the right one.
void MessengerOpenOrFetch(MessengerGump* from, int action, int index, bool byRead) {
    bool loaded = false;
    int32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        const MessengerMessage* m = MessengerMessageAt(index);
        if (!m) {
            return;
        }
        loaded = m->bodyLoaded;
        id = m->messageId;
    }
    if (loaded) {
        if (action == kMsgCommandRead) {
            new MessengerReadGump(from, 0, 0, from->width, from->height, index);
        } else {
            new MessengerComposeGump(from, 5, 5, from->width, from->height, -1,
                                     action == kMsgReply ? index : -1, action == kMsgForward ? index : -1);
        }
        return;
    }
    // Recorded before the command is sent, so the request is in place whenever the body arrives.
    // Exactly one of the two origin flags is set.
    PendingBodyRequest() = MessengerBodyRequest{action, !byRead, byRead};
    SendGMSCommand(kLinkBody, MessengerDecimal(id));
}

void MessengerOpenRequestedBody(int index) {
    const MessengerBodyRequest request = PendingBodyRequest();
    MessengerWindows& open = OpenMessengerWindows();
    MessengerGump* list = open.list;
    if (request.action < 0 || index < 0) {
        return;
    }
    // Cleared before a window opens, so one request opens at most one window. It is used up even
    // if the window that asked has since closed.
    PendingBodyRequest() = MessengerBodyRequest{};
    if (request.byList && list) {
        if (request.action == kMsgCommandRead) {
            new MessengerReadGump(list, 0, 0, list->width, list->height, index);
        } else if (request.action == kMsgReply || request.action == kMsgForward) {
            new MessengerComposeGump(list, 0, 0, list->width, list->height, -1,
                                     request.action == kMsgReply ? index : -1,
                                     request.action == kMsgForward ? index : -1);
        }
    } else if (request.byRead && open.read &&
               (request.action == kMsgReply || request.action == kMsgForward)) {
        MessengerGump* read = open.read;
        new MessengerComposeGump(read, 0, 0, read->width, read->height, -1,
                                 request.action == kMsgReply ? index : -1,
                                 request.action == kMsgForward ? index : -1);
    }
}

void MessengerListGump::HandleButtonPress(int kind) {
    const int start = messageList ? messageList->selectionStart : -1;
    const int end = messageList ? messageList->selectionEnd : -1;
    // An end of -1 or equal to start means one message. Start 5 with end 2 is a range too, as a
    // selection may run upwards.
    const bool range = start >= 0 && end >= 0 && start != end;
    switch (kind) {
    case kMsgNew:
        new MessengerComposeGump(this, 5, 5, width, height, -1, -1, -1);
        break;
    case kMsgReply:
    case kMsgForward:
    case kMsgCommandRead:
        // Even with a range selected, only the message at its start is opened.
        if (start >= 0) {
            MessengerOpenOrFetch(this, kind, start, false);
        }
        break;
    case kMsgDelete:
        if (start >= 0) {
            MessengerAsk(this, range ? kCommandDeleteRange : kMsgDelete,
                         range ? u"Are you sure you want to delete these messages?"
                               : u"Are you sure you want to delete this message?");
        }
        break;
    case kMsgDeleteCard:
        if (start >= 0) {
            std::u16string from;
            {
                std::lock_guard<std::mutex> lock(MessengerStoreLock());
                if (const MessengerMessage* m = MessengerMessageAt(start)) {
                    from = m->fromName;
                }
            }
            MessengerAsk(this, range ? kCommandDeleteCardRange : kMsgDeleteCard,
                         range ? u"This will permanently delete all of these greeting cards"
                                 u". Are you sure you want to do this?"
                               : u"This will permanently delete the greeting card you gave " + from +
                                     u". Are you sure you want to do this?");
        }
        break;
    case kMsgAddressBook:
        new MessengerAddressBookGump(this, width / 4, height / 4, width / 2, height / 2);
        break;
    default:
        break;
    }
}

bool MessengerListGump::HandleToolbarCommand(int command, const char16_t*, int) {
    // The selection is read when the answer arrives, not when the question was asked. Each path
    // returns true, which lets the dialog delete itself.
    if (!messageList || messageList->selectionStart < 0) {
        return true;
    }
    const int start = messageList->selectionStart;
    const int end = messageList->selectionEnd < 0 ? start : messageList->selectionEnd;
    const int lo = std::min(start, end);
    const int count = std::abs(end - start) + 1;
    switch (command) {
    case kMsgDelete:
        // The id is fetched first, since after the deletion this index no longer names the same
        // message.
        SendGMSCommand(kLinkDelete, MessengerDecimal(MessageId(start)));
        MessengerDeleteMessage(start);
        MessengerRefreshWindows();
        break;
    case kCommandDeleteRange:
        // Deletes at the same index each time, as the later messages move down. Start 5 and end 2
        // give lo 2 and count 4, removing the original messages 2 to 5. The count check stops the
        // loop if the table runs out.
        for (int k = 0; k < count && lo < MessengerMessageCount(); ++k) {
            SendGMSCommand(kLinkDelete, MessengerDecimal(MessageId(lo)));
            MessengerDeleteMessage(lo);
            MessengerRefreshWindows();
        }
        break;
    case kMsgDeleteCard:
        MessengerDeleteCard(start);
        SendGMSCommand(kLinkList, u"");
        break;
    case kCommandDeleteCardRange:
        for (int k = 0; k < count && lo < MessengerMessageCount(); ++k) {
            MessengerDeleteCard(lo);
        }
        SendGMSCommand(kLinkList, u"");
        break;
    default:
        return true;
    }
    // The old indices would now point at other messages, so the selection is dropped.
    messageList->selectionStart = -1;
    messageList->selectionEnd = -1;
    Layout();
    return true;
}

void MessengerListGump::UpdateToolbar() {
    // The upper bound disables the buttons when the table has shrunk below a selection that is
    // still set.
    const bool selected = messageList && messageList->selectionStart >= 0 &&
                          messageList->selectionStart < MessengerMessageCount();
    EnableButton(kMsgDelete, selected);
    EnableButton(kMsgDeleteCard, selected);
    EnableButton(kMsgReply, selected && !ComposeOpen());
    EnableButton(kMsgForward, selected && !ComposeOpen());
    EnableButton(kMsgNew, !ComposeOpen());
}

void OpenMessengerListWindow() {
    // A fresh list is requested even when the window is already open and is only brought forward.
    SendGMSCommand(kLinkList, u"");
    if (MessengerGump* list = OpenMessengerWindows().list) {
        if (list->minimized) {
            list->Restore();
        }
        list->BringToFront(false);
        return;
    }
    const MessengerGeometry& saved = MessengerListGump::savedGeometry;
    if (saved.x >= 0) {
        auto* list = new MessengerListGump(saved.x, saved.y, saved.width, saved.height);
        // The window is first built at its full saved place and size, then minimised.
        if (saved.minimized) {
            list->Minimize();
        }
    } else {
        new MessengerListGump(MessengerListGump::kDefaultX, MessengerListGump::kDefaultY,
                              MessengerListGump::kDefaultSize, MessengerListGump::kDefaultSize);
    }
}
