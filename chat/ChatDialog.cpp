/*
 * Builds a prompt of fixed width whose height follows from its title, its button art and the
 * number of fields, then waits for an answer. The ways out shown here all end in the destructor,
 * which looks at the cancelled flag to choose what to report. Accept clears that flag before
 * deleting the dialog, while a right click or the Cancel button deletes it with the flag still
 * set. The dialog itself holds the keyboard focus and passes keys to whichever field was focused
 * last.
 */
#include "chat/ChatDialog.h"

#include "app/Settings.h"
#include "chat/ChatFont.h"
#include "chat/ChatSend.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeText.h"

#include <algorithm>

namespace {

constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kCancelArt = 2708;
constexpr int kCancelPressedArt = 2709;
constexpr int kOKArt = 2714;
constexpr int kOKPressedArt = 2715;
constexpr int kScreenCentreX = 320;
constexpr int kScreenCentreY = 240;
// The text's width and 4, and the text box's own wrapping slack, so a label stays on one line.
constexpr int kLabelMargin = 8;

// Null text still adds an empty line, and only an editable box gets a caret. The font scope has to
// cover AddLine.
ChatTextBox* OneLineBox(ChatDialog* dialog, const char16_t* text, uint16_t colour, bool edit) {
    auto* box = new ChatTextBox(dialog, true, false, 1, 0, settings.ChatColorDialogBackground);
    ChatFontSelection font;
    box->AddLine(text ? text : u"", colour, colour, -1, -1, nullptr);
    if (edit) {
        box->caret = 0;
    }
    return box;
}

} // namespace

ChatDialog::ChatDialog(ChatControl* parent, int dialogId, const char16_t* titleText,
                       const char16_t* label1Text, const char16_t* label2Text)
    : id(dialogId) {
    gumpName = "chat dialog";
    const int edgeH = GumpArtHeight(kHorizontalEdgeArt);
    const int edgeV = GumpArtWidth(kVerticalEdgeArt);
    int cancelW = 0;
    int cancelH = 0;
    GetGumpArtSize(kCancelArt, &cancelW, &cancelH);
    const int okW = GumpArtWidth(kOKArt);
    const int okH = GumpArtHeight(kOKArt);
    width = kWidth;
    pitch = width;

    title = OneLineBox(this, titleText, kTitleColour, false);
    title->Place(edgeV, edgeH, kWidth - 2 * edgeV, kFieldHeight);
    title->Relayout();
    const int titleH = std::max(title->newest ? title->newest->height : 0, kFieldHeight);
    title->Place(edgeV, edgeH, kWidth - 2 * edgeV, titleH);

    const bool two = label2Text != nullptr;
    // The four edges are the top, the one under the title, the one under field 1 and the bottom.
    // With a title of 18 and edges of 4, field 1 starts at 26, its edge at 44 and field 2 at 48.
    height = titleH + cancelH + 4 * edgeH + kFieldHeight + (two ? edgeH + kFieldHeight : 0);

    auto labelWidth = [](const char16_t* text) {
        int w = 0;
        int h = 0;
        int zero = 0;
        if (text && *text) {
            ChatFontSelection font;
            UnicodeCalcInfo(text, w, h, zero);
        }
        return w + kLabelMargin;
    };
    const int row1 = titleH + 2 * edgeH;
    // The cap leaves at least 20 pixels for the field, however long the label is.
    const int label1W = std::min(labelWidth(label1Text), kWidth - 2 * edgeV - 20);
    label1 = OneLineBox(this, label1Text, kLabelColour, false);
    label1->Place(edgeV, row1, label1W, kFieldHeight);
    field1 = OneLineBox(this, u"", kFieldColour, true);
    field1->Place(edgeV + label1W, row1, kWidth - 2 * edgeV - label1W, kFieldHeight);
    if (two) {
        const int row2 = height - 2 * edgeH - cancelH - kFieldHeight;
        const int label2W = std::min(labelWidth(label2Text), kWidth - 2 * edgeV - 20);
        label2 = OneLineBox(this, label2Text, kLabelColour, false);
        label2->Place(edgeV, row2, label2W, kFieldHeight);
        field2 = OneLineBox(this, u"", kFieldColour, true);
        field2->Place(edgeV + label2W, row2, kWidth - 2 * edgeV - label2W, kFieldHeight);
    }

    const int pieces = two ? 7 : 6;
    for (int i = 0; i < pieces; ++i) {
        borders[i] = new ChatBorder(this);
    }
    DrawChatBorderEdge(borders[0], false, kHorizontalEdgeArt, 0, 0, width);
    DrawChatBorderEdge(borders[1], false, kHorizontalEdgeArt, 0, height - edgeH, width);
    DrawChatBorderEdge(borders[2], true, kVerticalEdgeArt, 0, edgeH, height - 2 * edgeH);
    DrawChatBorderEdge(borders[3], true, kVerticalEdgeArt, width - edgeV, edgeH, height - 2 * edgeH);
    DrawChatBorderEdge(borders[4], false, kHorizontalEdgeArt, edgeV, titleH + edgeH, width - 2 * edgeV);
    DrawChatBorderEdge(borders[5], false, kHorizontalEdgeArt, edgeV, row1 + kFieldHeight, width - 2 * edgeV);
    if (two) {
        DrawChatBorderEdge(borders[6], false, kHorizontalEdgeArt, edgeV, height - 2 * edgeH - cancelH,
                           width - 2 * edgeV);
    }

    cancelButton = new CButtonGump(width - edgeV - cancelW, height - edgeH - cancelH, this,
                                   static_cast<int>(ButtonMode::Push), 0, NotifyParentCallback, kCancelArt,
                                   kCancelPressedArt, 0);
    cancelButton->parameter = kCancel;
    cancelButton->hasParameter = 1;
    CGumpManager::AddGump(cancelButton, this);
    okButton = new CButtonGump(width - edgeV - cancelW - okW, height - edgeH - okH, this,
                               static_cast<int>(ButtonMode::Push), 0, NotifyParentCallback, kOKArt,
                               kOKPressedArt, 0);
    okButton->parameter = kOK;
    okButton->hasParameter = 1;
    CGumpManager::AddGump(okButton, this);

    CreateFrame(0, width, height)->Fill(static_cast<uint16_t>(settings.ChatColorDialogBackground));
    // With a parent the position is relative to it: a parent 400 wide puts the dialog at x 100.
    // Without one, x is 320 - 100 = 220.
    if (parent) {
        x = (parent->width - width) / 2;
        y = (parent->height - height) / 2;
    } else {
        x = kScreenCentreX - width / 2;
        y = kScreenCentreY - height / 2;
    }
    CGumpManager::AddGump(this, parent);
    Focus(field1);
}

// The window is called while this object is still a ChatDialog, so it can read id, but it must not
// keep the pointer. A null second text tells it the dialog had one field, as opposed to a second
// field left empty. Nothing is sent when there is a parent but ChatParent finds no window.
ChatDialog::~ChatDialog() {
    ChatControl* window = ChatParent();
    if (cancelled == 0) {
        const std::u16string one = FieldText(1);
        const std::u16string two = FieldText(2);
        if (window) {
            window->HandleDialogOK(this, one.c_str(), field2 ? two.c_str() : nullptr);
        } else if (!pParent) {
            SendChatOpen(one);
        }
    } else if (window) {
        window->HandleDialogCancel(this);
    }
}

// A field that does not exist, or one without text, reads as empty.
std::u16string ChatDialog::FieldText(int field) const {
    const ChatTextBox* box = field == 1 ? field1 : field == 2 ? field2 : nullptr;
    const char16_t* text = box ? box->GetEditText() : nullptr;
    return text ? text : u"";
}

void ChatDialog::Focus(ChatTextBox* field) {
    if (!field) {
        return;
    }
    focused = field;
    field->caret = field->newest ? static_cast<int>(field->newest->text.size()) : 0;
    CGumpManager::SetFocus(this);
    field->Render();
}

// The flag must change before the delete, since the destructor acts on it. No caller may touch the
// dialog afterwards.
void ChatDialog::Accept() {
    cancelled = 0;
    delete this;
}

void ChatDialog::HandleLButtonDown(int, int) {
    BringToFront(true);
    pressed = 1;
}

// Only the height of the click matters: at or below the bottom of field 1 it picks field 2, and
// anywhere above, the title included, it picks field 1.
void ChatDialog::HandleLButtonUp(int, int py) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (field2 && field1 && py >= field1->y + field1->height) {
        Focus(field2);
    } else {
        Focus(field1);
    }
}

void ChatDialog::HandleRButtonUp(int, int) {
    delete this;
}

void ChatDialog::HandleMouseDrag(int, int) {}

void ChatDialog::HandleKey(int code) {
    if (focused && IsLiveGump(focused)) {
        focused->HandleKey(code);
    }
}

void ChatDialog::HandleButtonPress(int param) {
    if (param == kOK) {
        Accept();
    } else {
        delete this;
    }
}

// The text is ignored because the destructor reads both fields itself. The object is gone once
// Accept returns, so the result is a constant.
bool ChatDialog::HandleTextEntered(const char16_t*, CGump*) {
    Accept();
    return false;
}

// With focused cleared, keys are dropped until a click picks a field again.
void ChatDialog::KillFocus() {
    if (focused && IsLiveGump(focused)) {
        focused->KillFocus();
    }
    focused = nullptr;
}
