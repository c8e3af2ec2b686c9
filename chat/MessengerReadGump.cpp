#include "chat/MessengerReadGump.h"

#include "app/Settings.h"
#include "chat/GMSCommands.h"
#include "chat/MessageListBox.h"
#include "chat/MessageStore.h"
#include "chat/MessengerDialogGump.h"
#include "chat/MessengerListGump.h"
#include "gump/HTMLBox.h"

#include <mutex>

namespace {

constexpr int kLinkDelete = 8;
constexpr int kLinkList = 9;
// Read-only with links off: a letter's text never opens anything.
constexpr uint32_t kBodyFlags = 66;

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

MessengerReadGump::MessengerReadGump(MessengerGump*, int newX, int newY, int newWidth, int newHeight,
                                     int index)
    : messageIndex(index) {
    gumpName = "messenger read gump";
    MessengerWindows& open = OpenMessengerWindows();
    if (open.read) {
        delete open.read;
    }
    open.read = this;
    PendingBodyRequest().byRead = false;
    SetBounds(newX, newY, newWidth, newHeight, 450, 300);
    title = u"Read Message";
    showTo = showFrom = showDate = showSubject = true;
    std::u16string body;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        if (const MessengerMessage* m = MessengerMessageAt(index)) {
            found = true;
            toText = m->toName;
            fromText = m->fromName;
            dateText = m->dateText;
            subjectText = m->subject;
            if (m->body) {
                body = *m->body;
            }
        }
    }
    if (toText.empty()) {
        toText = Field(Widen(settings.AcctID));
    }
    contentBox = new HTMLBox(this, 0, kBodyFlags, false, true);
    contentBox->clearOnFirstEdit = false;
    contentBox->SetText(body.c_str(), 1);
    AddToolbarButton(kMsgMinimize, 0);
    AddToolbarButton(kMsgClose, 0);
    AddToolbarButton(kMsgResize, 0);
    AddToolbarButton(kMsgReply, 1);
    AddToolbarButton(kMsgForward, 3);
    AddToolbarButton(kMsgDelete, 4);
    AddToolbarButton(kMsgDeleteCard, 5);
    FinishConstruction(nullptr);
    if (found) {
        MessengerMarkRead(index);
    }
}

MessengerReadGump::~MessengerReadGump() {
    ReleaseWindowSlot(OpenMessengerWindows().read);
    PendingBodyRequest().byRead = false;
}

void MessengerReadGump::HandleButtonPress(int kind) {
    switch (kind) {
    case kMsgReply:
    case kMsgForward:
        MessengerOpenOrFetch(this, kind, messageIndex, true);
        break;
    case kMsgDelete:
        MessengerAsk(this, kMsgDelete, u"Are you sure you want to delete this message?");
        break;
    case kMsgDeleteCard:
        MessengerAsk(this, kMsgDeleteCard,
                     u"This will permanently delete the greeting card you gave " + fromText +
                         u". Are you sure you want to do this?");
        break;
    default:
        break;
    }
}

bool MessengerReadGump::HandleToolbarCommand(int command, const char16_t*, int) {
    if (command == kMsgDelete) {
        int32_t id = -1;
        {
            std::lock_guard<std::mutex> lock(MessengerStoreLock());
            if (const MessengerMessage* m = MessengerMessageAt(messageIndex)) {
                id = m->messageId;
            }
        }
        if (id >= 0) {
            SendGMSCommand(kLinkDelete, MessengerDecimal(id));
            MessengerDeleteMessage(messageIndex);
            MessengerRefreshWindows();
        }
    } else if (command == kMsgDeleteCard) {
        MessengerDeleteCard(messageIndex);
        SendGMSCommand(kLinkList, u"");
    } else {
        return true;
    }
    // The indexes after the deleted letter moved: the list's selection would name another one.
    if (MessengerGump* list = OpenMessengerWindows().list) {
        if (list->messageList) {
            list->messageList->selectionStart = -1;
            list->messageList->selectionEnd = -1;
        }
        list->Layout();
    }
    delete this;
    return false;
}

void MessengerReadGump::UpdateToolbar() {
    const bool composing = OpenMessengerWindows().composeOrSend != nullptr;
    EnableButton(kMsgReply, !composing);
    EnableButton(kMsgForward, !composing);
}
