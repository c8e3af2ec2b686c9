/*
 * Shows a question over a fixed background and sends back what the user typed. The constructor
 * paints the texts into the frame, adds an input field for the two known styles, gives it the
 * focus, adds the buttons and takes over the modal state. Enter and the OK button share one
 * callback, as do Escape and Cancel, and both callbacks end in Answer, which reads the field,
 * sends the reply and deletes the dialog. Code that triggers an answer must therefore not use the
 * dialog afterwards.
 */
#include "windows/CStringQueryGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "net/LoginBuilders.h"
#include "net/SpeechBuilders.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "windows/SharedWindowHandlers.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int kTextFont = 2;
constexpr int kTextHue = 902;
constexpr int kQuestionX = 60;
constexpr int kQuestionY = 50;
constexpr int kQuestionMargin = 120; // the question wraps at the width less this
constexpr int kDescriptionX = 60;
constexpr int kDescriptionBaseline = 125;
constexpr int kFieldX = 60;
constexpr int kFieldY = 130;
constexpr int kFieldArt = 1141;
constexpr int kFieldHoverArt = 1142;
constexpr int kFieldSelectedArt = 1143;
constexpr int kFieldFont = 1;
constexpr uint8_t kFieldLeftMargin = 12;
constexpr uint8_t kFieldTopMargin = 5;
// Buttons, at screen positions.
constexpr int kButtonsY = 292;
constexpr int kOkX = 238;
constexpr int kCancelX = 325;
constexpr int kLoneOkX = 282;
constexpr int kOkArt = 1147;
constexpr int kOkPressedArt = 1148;
constexpr int kOkHoverArt = 1149;
constexpr int kCancelArt = 1144;
constexpr int kCancelPressedArt = 1145;
constexpr int kCancelHoverArt = 1146;
// Type, length, serial, id, flag, text length: the reply's bytes before its text.
constexpr size_t kReplyHeaderLength = 12;
constexpr uint8_t kFlagOk = 1;
constexpr uint8_t kFlagCancel = 0;

// Takes a screen x and turns it into a child position relative to the dialog. With the dialog at
// 121, 102 the OK button at 238, 292 becomes a child at 117, 190.
CButtonGump* AddButton(CGump* dialog, int screenX, int normal, int pressed, int hover,
                       ButtonCallback callback) {
    auto* b = new CButtonGump(screenX - dialog->x, kButtonsY - dialog->y, dialog,
                              static_cast<int>(ButtonMode::Push), 0, callback, normal, pressed, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, dialog);
    return b;
}

// A deleted dialog yields null, so its late callbacks do nothing. The type is not checked by the
// cast.
CStringQueryGump* AsQuery(CGump* gump) {
    return gump && IsLiveGump(gump) ? static_cast<CStringQueryGump*>(gump) : nullptr;
}

} // namespace

CStringQueryGump::CStringQueryGump(uint32_t serialValue, uint16_t id, const char* question,
                                   uint8_t flagsValue, uint8_t styleValue, uint32_t maximum,
                                   const char* description)
    : CGump(kScreenX, kScreenY, nullptr, nullptr, 1, 0, 0), serial(serialValue), queryId(id),
      style(styleValue), flags(flagsValue) {
    gumpName = "Stringquery gump";
    gumpArt = kArt;
    // The base was given size 0, 0; the real size comes from the background art. The picture is
    // made at least 1 by 1, so a size of 0 still leaves something to draw into.
    GetGumpArtSize(kArt, &width, &height);
    restoreX = miniX = x;
    restoreY = miniY = y;
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    DrawGumpArt(SpanCopyOpaque, kArt, 0, 0, picture->Pixels(), picture->width, picture->height);
    const Rect all{0, 0, picture->width, picture->height};
    FontManager::DrawstringBuf(kQuestionX, kQuestionY, kTextFont, kTextHue, question ? question : "",
                               std::max(width - kQuestionMargin, 1), picture->Pixels(), picture->width, all,
                               0, 0, false);
    // One line standing on y 125, just above the field.
    if (description && *description) {
        FontManager::DrawString(kDescriptionX, kDescriptionBaseline, kTextFont, kTextHue, description,
                                picture->Pixels(), picture->width, all);
    }

    // With another style there is no field, the focus stays where it was and the reply carries an
    // empty text.
    if (style == kStyleText || style == kStyleNumber) {
        const int kind =
            style == kStyleNumber ? CInputControlGump::kKindNumber : CInputControlGump::kKindText;
        // The maximum arrives unsigned and the field takes an int, so larger values are capped:
        // 4294967295 becomes 2147483647 instead of turning negative.
        const int limit = static_cast<int>(std::min<uint32_t>(maximum, std::numeric_limits<int32_t>::max()));
        field = new CInputControlGump(kFieldX, kFieldY, this, kFieldArt, 0, kind, limit, kFieldFont, kTextHue,
                                      true, false, 0);
        field->hoverArt = kFieldHoverArt;
        field->highlightArt = kFieldSelectedArt;
        field->leftMargin = kFieldLeftMargin;
        field->topMargin = kFieldTopMargin;
        field->highlighted = 1;
        // Comes after the arts, margins and highlight are set, so that the field is drawn with
        // them.
        field->Redraw();
        CGumpManager::AddGump(field, this);
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(field);
    }
    // Without the cancel flag OK stands alone at its own place and cancelButton stays null.
    if (CancelAllowed()) {
        okButton = AddButton(this, kOkX, kOkArt, kOkPressedArt, kOkHoverArt, StringQueryOkCallback);
        cancelButton = AddButton(this, kCancelX, kCancelArt, kCancelPressedArt, kCancelHoverArt,
                                 StringQueryCancelCallback);
    } else {
        okButton = AddButton(this, kLoneOkX, kOkArt, kOkPressedArt, kOkHoverArt, StringQueryOkCallback);
    }
    pPrevModal = CGumpManager::pModal && IsLiveGump(CGumpManager::pModal) ? CGumpManager::pModal : nullptr;
    CGumpManager::pModal = this;
}

CStringQueryGump::~CStringQueryGump() {
    // Restores the covered window only while this dialog still holds the modal state, and only if
    // that window is still live.
    if (CGumpManager::pModal == this) {
        CGumpManager::pModal = pPrevModal && IsLiveGump(pPrevModal) ? pPrevModal : nullptr;
    }
    // The field is a child: the base destructor deletes it.
}

void CStringQueryGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CStringQueryGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CStringQueryGump::HandleLButtonDown(int px, int py) {
    BeginWindowDrag(this, dragging, px, py);
}

void CStringQueryGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CStringQueryGump::HandleRButtonUp(int, int) {
    ReleaseCaptureHandler();
}

void CStringQueryGump::HandleEnter() {
    StringQueryOkCallback(this);
}

// When the server demands an answer Escape does nothing, and the dialog waits for OK or Enter.
void CStringQueryGump::HandleEscape() {
    if (CancelAllowed()) {
        StringQueryCancelCallback(this);
    }
}

std::string CStringQueryGump::AnswerText() const {
    if (!field) {
        return std::string();
    }
    if (field->kind == CInputControlGump::kKindNumber) {
        // The longest 32-bit value, -2147483648, needs 11 characters and a closing zero, so 16
        // bytes hold them all.
        char number[16];
        std::snprintf(number, sizeof number, "%d", field->value);
        return number;
    }
    return field->GetText();
}

void CStringQueryGump::Answer(uint8_t flag) {
    const std::string text = AnswerText();
    if (field && field->kind == CInputControlGump::kKindNumber) {
        // Writes the value that is being sent back into the field, so its text agrees with the
        // reply.
        field->SetText(text.c_str());
    }
    // The size follows the text: "abc" gives 12 + 3 + 1 = 16 bytes. The length in bytes counts
    // here, not the number of characters shown.
    std::vector<uint8_t> packet(kReplyHeaderLength + text.size() + 1);
    BuildTextEntryReplyPacket(packet, serial, queryId, flag, text);
    SendOnClientSock(packet);
    // Must stay last, since the packet is built from the members.
    delete this;
}

void StringQueryOkCallback(CGump* dialog) {
    if (CStringQueryGump* q = AsQuery(dialog)) {
        q->Answer(kFlagOk);
    }
}

void StringQueryCancelCallback(CGump* dialog) {
    if (CStringQueryGump* q = AsQuery(dialog)) {
        q->Answer(kFlagCancel);
    }
}
