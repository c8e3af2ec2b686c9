/*
 * Runs the two questions asked over the character list: one takes a password before playing, the
 * other confirms a deletion. Each constructor paints its window once into a frame and adds buttons
 * whose callbacks do the work; Enter goes to the same callback as OK. Those callbacks look the
 * list up afresh and use its selected row, not the name the dialog was opened with. Deleting a
 * dialog brings the list back, because each destructor shows and focuses it, so the follow-up work
 * on the list comes after the delete.
 */
#include "screens/CharacterDialogs.h"

#include "app/KVReport.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "screens/CLoginGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "windows/SharedWindowHandlers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kTextFont = 2;
constexpr int kTextHue = 902;
constexpr int kQuestionX = 60;
constexpr int kQuestionY = 50;
// Taken off the dialog's width to get the question's width: 60 on the left, matching kQuestionX,
// and 60 on the right.
constexpr int kQuestionMargin = 120;
constexpr int kLineHeight = 30;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyTab = 9;

// The password dialog (its positions relative to the dialog, which sits at kPlayX, kPlayY).
constexpr int kPlayArt = 1140;
constexpr int kPlayX = 121;
constexpr int kPlayY = 102;
constexpr const char* kPlayQuestion = "Play as %s?";
constexpr const char* kPasswordLabel = "Password";
// The label sits just above its field, where the player reads it as the field's caption.
constexpr int kPasswordLabelY = 100;
constexpr int kFieldX = 60;
constexpr int kFieldY = 130;
constexpr int kFieldArt = 1141;
constexpr int kFieldHoverArt = 1142;
constexpr int kFieldSelectedArt = 1143;
constexpr int kFieldMaxChars = 30;
constexpr int kFieldFont = 1;
constexpr int kFieldLeftMargin = 12;
constexpr int kFieldTopMargin = 5;
// Button places are written as screen positions less the dialog's origin, so OK lands at 238 - 121
// = 117 inside the window. Changing kPlayX alone moves the dialog but leaves the buttons where
// they were on the screen.
constexpr int kPlayOkX = 238 - kPlayX;
constexpr int kPlayCancelX = 325 - kPlayX;
constexpr int kPlayButtonsY = 292 - kPlayY;
constexpr int kPlayOkArt = 1147;
constexpr int kPlayOkPressedArt = 1148;
constexpr int kPlayOkHoverArt = 1149;
constexpr int kPlayCancelArt = 1144;
constexpr int kPlayCancelPressedArt = 1145;
constexpr int kPlayCancelHoverArt = 1146;

// The delete dialog.
constexpr int kDeleteFrameArt = 2600;
constexpr int kDeleteInnerWidth = 268;
constexpr int kDeleteInnerHeight = 124;
constexpr const char* kDeleteQuestion = "Permanently delete %s?";
constexpr int kDeleteButtonArt = 1150; // its size places both buttons
constexpr int kDeleteOkArt = 1153;
constexpr int kDeleteOkHoverArt = 1154;
// These buttons number hover before pressed, while the play buttons number pressed before hover.
// AddButton takes the pressed art first, so pass the constants by name and don't count up from the
// normal art.
constexpr int kDeleteOkPressedArt = 1155;
constexpr int kDeleteCancelArt = 1150;
constexpr int kDeleteCancelHoverArt = 1151;
constexpr int kDeleteCancelPressedArt = 1152;

constexpr const char* kNoCharacterToPlayText = "No character to login with.";
constexpr const char* kNoCharacterToDeleteText = "No character to delete.";
constexpr const char* kDeletingText = "Deleting character... ";

// The constructor takes the normal and pressed art but not the hover art, which is set on the
// button before it joins the window.
CButtonGump* AddButton(CGump* window, int x, int y, int art, int pressedArt, int hoverArt,
                       ButtonCallback callback) {
    auto* button =
        new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, callback, art, pressedArt, 0);
    button->hoverArt = hoverArt;
    CGumpManager::AddGump(button, window);
    return button;
}

// A question over up to two lines, broken at the last blank that fits.
void DrawQuestion(const std::string& text, int x, int y, int width, Bitmap16& picture, bool centred) {
    std::string first = text;
    std::string second;
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(kTextFont, first.c_str(), w, h, baseline);
    if (w > width) {
        const int fit = FontManager::GetFitCount(kTextFont, text.c_str(), width);
        // Index fit is the first character that no longer fits, so a blank right there still
        // counts as a break. For "Play as Bob?" with 9 characters fitting, the search goes back
        // from index 9 to the blank at 7 and gives "Play as" and "Bob?".
        size_t cut = text.rfind(' ', static_cast<size_t>(std::max(fit, 1)));
        // Without a usable blank the text is cut inside a word. At least one character goes on the
        // first line, even when the fit count is 0.
        if (cut == std::string::npos || cut == 0) {
            cut = static_cast<size_t>(std::max(fit, 1));
        }
        first = text.substr(0, cut);
        // The blank at the break is dropped so that the second line doesn't start indented; a cut
        // inside a word drops nothing.
        second = text.substr(cut + (text[cut] == ' ' ? 1 : 0));
    }
    int line = 0;
    for (const std::string* part : {&first, &second}) {
        if (part->empty()) {
            continue;
        }
        int lx = x;
        if (centred) {
            FontManager::GetStringInfo(kTextFont, part->c_str(), w, h, baseline);
            // A part wider than the area starts at x instead of to the left of it.
            lx = x + std::max(0, (width - w) / 2);
        }
        DrawLabelInto(part->c_str(), lx, y + line * kLineHeight, width, kLineHeight, kTextFont, kTextHue,
                      picture);
        ++line;
    }
}

// The list may already be gone when a dialog closes; then nothing is shown and the focus stays as
// it is.
void ShowListAgain() {
    if (CLoginGump* list = LiveCharacterList()) {
        list->visible = 1;
        CGumpManager::pFocus = list;
    }
}

// The buffer holds 127 characters and the terminator. snprintf cuts a longer result at its end,
// and a null name is put in as empty text.
std::string Format(const char* format, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, format, name ? name : "");
    return text;
}

} // namespace

// The base starts with a size of 0 by 0 because the size comes from the background art, which is
// measured in the body before the frame is created.
CPlayCharGump::CPlayCharGump(const char* characterName) : CGump(kPlayX, kPlayY, nullptr, nullptr, 1, 0, 0) {
    gumpName = "PlayChar gump";
    int w = 0;
    int h = 0;
    GetGumpArtSize(kPlayArt, &w, &h);
    width = w;
    height = h;
    Bitmap16* picture = CreateFrame(0, w, h);
    DrawGumpArtInto(kPlayArt, 0, 0, *picture);
    DrawQuestion(Format(kPlayQuestion, characterName), kQuestionX, kQuestionY, w - kQuestionMargin, *picture,
                 false);
    DrawLabelInto(kPasswordLabel, kFieldX, kPasswordLabelY, w - kFieldX, kLineHeight, kTextFont, kTextHue,
                  *picture);
    passwordField = new CInputControlGump(kFieldX, kFieldY, this, kFieldArt, 0, CInputControlGump::kKindText,
                                          kFieldMaxChars, kFieldFont, kTextHue, true, false, 0);
    passwordField->hoverArt = kFieldHoverArt;
    passwordField->highlightArt = kFieldSelectedArt;
    passwordField->leftMargin = kFieldLeftMargin;
    passwordField->topMargin = kFieldTopMargin;
    // The password flag and the art and margins above it are set before Redraw, so the field's
    // first picture already uses them.
    passwordField->password = 1;
    passwordField->highlighted = 1;
    passwordField->Redraw();
    CGumpManager::AddGump(passwordField, this);
    // The old focus is given up before the field takes it, so the player can type the password
    // without clicking first.
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(passwordField);
    AddButton(this, kPlayOkX, kPlayButtonsY, kPlayOkArt, kPlayOkPressedArt, kPlayOkHoverArt,
              PlayCharPasswordOkCallback);
    AddButton(this, kPlayCancelX, kPlayButtonsY, kPlayCancelArt, kPlayCancelPressedArt, kPlayCancelHoverArt,
              CloseCharacterDialogCallback);
}

CPlayCharGump::~CPlayCharGump() {
    // Sits in the destructor so that whoever deletes the dialog needn't show the list itself.
    ShowListAgain();
}

void CPlayCharGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CPlayCharGump::HitTest(int px, int py) {
    return visible && HitTestFrameRect(this, px, py);
}

void CPlayCharGump::HandleLButtonDown(int px, int py) {
    // The dragging member carries the drag's state from this press through the moves to the
    // release; the three shared helpers work on it.
    BeginWindowDrag(this, dragging, px, py);
}

void CPlayCharGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CPlayCharGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CPlayCharGump::HandleMouseDrag(int px, int py) {
    DragWindow(this, dragging, px, py);
}

void CPlayCharGump::HandleEnter() {
    // The callback can delete this dialog, so no member may be used after the call.
    PlayCharPasswordOkCallback(this);
}

void CPlayCharGump::HandleEscape() {
    CloseOnRButtonUp(this);
}

void CPlayCharGump::HandleTab() {
    // The key path hands Escape on as tab; the dialog has one field, so tab closes it too.
    CloseOnRButtonUp(this);
}

CDeleteCharGump::CDeleteCharGump(const char* characterName) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    gumpName = "DeleteChar gump";
    int cw = 0;
    int ch = 0;
    GetGumpArtSize(kDeleteFrameArt, &cw, &ch);
    // The frame art is measured once and counted on both sides. A piece of 30 by 30 would give 2 *
    // 30 + 268 = 328 wide and 2 * 30 + 124 = 184 high.
    width = 2 * cw + kDeleteInnerWidth;
    height = 2 * ch + kDeleteInnerHeight;
    x = GraphicManager::getGameplayWindowCenterX() - width / 2;
    y = GraphicManager::getGameplayWindowCenterY() - height / 2;
    Bitmap16* picture = CreateFrame(0, width, height);
    DrawFramedBackground(kDeleteFrameArt, *picture, 0);
    // The question, centred within the inner area.
    DrawQuestion(Format(kDeleteQuestion, characterName), cw, std::max(ch, kQuestionY / 2), kDeleteInnerWidth,
                 *picture, true);
    int bw = 0;
    int bh = 0;
    GetGumpArtSize(kDeleteButtonArt, &bw, &bh);
    // The row is four button widths long: OK, a gap of two, then Cancel. With a width of 328 and
    // buttons 60 wide, OK starts at 44 and Cancel at 224, which leaves 44 free on each side.
    const int okX = (width - 4 * bw) / 2;
    const int buttonsY = height - 2 * bh;
    AddButton(this, okX, buttonsY, kDeleteOkArt, kDeleteOkPressedArt, kDeleteOkHoverArt,
              DeleteCharacterConfirmCallback);
    AddButton(this, okX + 3 * bw, buttonsY, kDeleteCancelArt, kDeleteCancelPressedArt, kDeleteCancelHoverArt,
              CloseCharacterDialogCallback);
    // There is no input field here, so the dialog takes the focus itself to receive the keys.
    CGumpManager::pFocus = this;
}

CDeleteCharGump::~CDeleteCharGump() {
    // Clears the focus so that it can't point at a deleted dialog if there is no list to take it
    // over. Focus held by another window is left alone.
    if (CGumpManager::pFocus == this) {
        CGumpManager::pFocus = nullptr;
    }
    ShowListAgain();
}

void CDeleteCharGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CDeleteCharGump::HitTest(int, int) {
    return visible != 0;
}

void CDeleteCharGump::HandleLButtonDown(int px, int py) {
    BeginWindowDrag(this, dragging, px, py);
}

void CDeleteCharGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CDeleteCharGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CDeleteCharGump::HandleMouseDrag(int px, int py) {
    DragWindow(this, dragging, px, py);
}

void CDeleteCharGump::HandleKey(int code) {
    // The key path hands Escape on as tab.
    if (code == kKeyEnter) {
        HandleEnter();
    } else if (code == kKeyEscape || code == kKeyTab) {
        HandleEscape();
    }
}

void CDeleteCharGump::HandleEnter() {
    // As in the password dialog, the window may be deleted by this call, so nothing may follow it.
    DeleteCharacterConfirmCallback(this);
}

void CDeleteCharGump::HandleEscape() {
    CloseOnRButtonUp(this);
}

// Serves the OK button and Enter. The cast below is unchecked, so the window handed in must be a
// CPlayCharGump; one that is no longer live is ignored.
void PlayCharPasswordOkCallback(CGump* window) {
    if (!window || !IsLiveGump(window)) {
        return;
    }
    auto* dialog = static_cast<CPlayCharGump*>(window);
    CLoginGump* list = LiveCharacterList();
    // A selected row with an empty name counts as no character. The dialog is then hidden but kept
    // alive, because it is handed to the message.
    if (!list || list->RowName(list->selectedRow)[0] == '\0') {
        dialog->visible = 0;
        OpenLoginMessage(kNoCharacterToPlayText, dialog, false);
        return;
    }
    // The typed password is kept only for the packet; it is never logged or saved.
    const std::string password = dialog->passwordField->GetText();
    // The row and the password are copied out first, since the field can't be reached once the
    // dialog is deleted.
    const int row = list->selectedRow;
    delete dialog; // shows the list again
    PlayCharacterInRow(list, row, password.c_str());
}

void DeleteCharacterConfirmCallback(CGump* window) {
    if (!window || !IsLiveGump(window)) {
        return;
    }
    CLoginGump* list = LiveCharacterList();
    if (!list || list->RowName(list->selectedRow)[0] == '\0') {
        // The message gets no dialog here, as the window is deleted right after it.
        OpenLoginMessage(kNoCharacterToDeleteText, nullptr, false);
        delete window;
        return;
    }
    // The packet needs the character's slot, which can differ from the row it is listed in, so the
    // row is translated.
    const int slot = list->slotOfRow[static_cast<size_t>(list->selectedRow)];
    // An earlier waiting window is removed before the new one opens. The dialog is deleted in
    // between, so its destructor's change of focus to the list can't come after the new window has
    // opened.
    DeleteLoginWaitingGump();
    delete window; // shows the list again
    OpenLoginWaitingGump(kDeletingText, list, true, true, false);
    // No password is asked for; the packet's password field stays empty.
    uint8_t packet[kDeleteCharacterLength];
    BuildDeleteCharacterPacket(packet, static_cast<uint32_t>(slot), "");
    if (pClientSock) {
        pClientSock->SendPacket(packet);
    }
    KVReport::print("DeleteCharacterConfirmCallback: asked to delete the character in slot %d.\n", slot);
}

void CloseCharacterDialogCallback(CGump* window) {
    if (window && IsLiveGump(window)) {
        // The capture is released while the window still exists; otherwise the mouse manager could
        // keep a pointer to a deleted window.
        MouseManager::ReleaseCaptureOf(window);
        delete window;
    }
}
