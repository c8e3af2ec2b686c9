/*
 * Asks, informs or edits one line on behalf of another messenger window, and reports the result as
 * a command number. On OK the dialog calls the parent's HandleToolbarCommand, and the returned
 * bool says whether the dialog still exists and has to delete itself. A parent that discards
 * itself returns false, and from then on the dialog must not be touched. Cancel closes the dialog
 * without a report.
 */
#include "chat/MessengerDialogGump.h"

#include "chat/GMChatGump.h"
#include "gump/CGumpManager.h"
#include "gump/HTMLBox.h"

namespace {

constexpr uint32_t kEditBoxFlags = 309;

// The OK of a dialog with a parent: true when the dialog may delete itself.
bool Report(CGump* dialog, int command, const char16_t* text) {
    CGump* parent = dialog->pParent;
    if (!parent || !IsLiveGump(parent) || !parent->IsMessengerGump()) {
        return true;
    }
    return static_cast<MessengerGump*>(parent)->HandleToolbarCommand(command, text, 0);
}

} // namespace

void MessengerAsk(MessengerGump* owner, int command, const std::u16string& question, int height) {
    // Centres the dialog on the owner. For a 450 by 300 owner and the default height of 190 that
    // gives x 225 - 130 = 95 and y 150 - 95 = 55.
    new MessengerQuestionGump(owner, owner->width / 2 - 130, owner->height / 2 - height / 2, 260, height,
                              command, question);
}

MessengerQuestionGump::MessengerQuestionGump(MessengerGump* parent, int newX, int newY, int newWidth,
                                             int newHeight, int value, const std::u16string& question)
    : command(value) {
    gumpName = "messenger question gump";
    SetBounds(newX, newY, newWidth, newHeight, 150, 100);
    // The question is stored as the description, which DrawHeaderLines wraps across the window, so
    // no text box is needed. It must be set before FinishConstruction draws the picture.
    description = Field(question);
    AddToolbarButton(kMsgOK, 1);
    AddToolbarButton(kMsgCancel, 5);
    FinishConstruction(parent);
}

void MessengerQuestionGump::HandleButtonPress(int kind) {
    if (kind == kMsgOK) {
        if (pParent) {
            // False means the parent deleted itself while handling the command, so the dialog
            // leaves without touching its members.
            if (Report(this, command, nullptr)) {
                delete this;
            }
            return;
        }
        // Read before the delete, since command is a member and is gone afterwards. The chat opens
        // only once the question has closed.
        const bool openChat = command == kMsgCommandGMChat;
        delete this;
        if (openChat) {
            ToggleGMChatGump();
        }
    } else if (kind == kMsgCancel) {
        delete this;
    }
}

MessengerNoticeGump::MessengerNoticeGump(MessengerGump* parent, int newX, int newY, int newWidth,
                                         int newHeight, int value, const std::u16string& notice)
    : command(value) {
    gumpName = "messenger notice gump";
    SetBounds(newX, newY, newWidth, newHeight, 150, 100);
    description = Field(notice);
    AddToolbarButton(kMsgOK, 2);
    FinishConstruction(parent);
}

void MessengerNoticeGump::HandleButtonPress(int kind) {
    if (kind != kMsgOK) {
        return;
    }
    // Without a parent the test stops at the first half, so nothing is reported and the notice
    // just closes.
    if (!pParent || Report(this, command, nullptr)) {
        delete this;
    }
}

MessengerEditDescriptionGump::MessengerEditDescriptionGump(MessengerGump* parent, int newX, int newY,
                                                           int newWidth, int newHeight, int value,
                                                           const std::u16string& label,
                                                           const std::u16string& text)
    : command(value) {
    gumpName = "messenger edit description gump";
    SetBounds(newX, newY, newWidth, newHeight, 150, 75);
    title = u"Edit Description";
    titleCentred = true;
    // Makes Layout give the box the height of one field instead of the whole content area.
    singleLineContent = true;
    description = Field(label);
    contentBox = new HTMLBox(this, 0, kEditBoxFlags, false, true);
    // The existing description is there to be changed, so the first key must not wipe it.
    contentBox->clearOnFirstEdit = false;
    contentBox->SetText(Field(text).c_str(), 1);
    AddToolbarButton(kMsgOK, 1);
    AddToolbarButton(kMsgCancel, 5);
    FinishConstruction(parent);
}

void MessengerEditDescriptionGump::HandleButtonPress(int kind) {
    if (kind == kMsgOK) {
        // A local copy keeps the pointer passed to Report valid for the whole call, whatever the
        // parent does with its children.
        const std::u16string text = contentBox ? contentBox->Text() : std::u16string();
        if (Report(this, command, text.c_str())) {
            delete this;
        }
    } else if (kind == kMsgCancel) {
        delete this;
    }
}
