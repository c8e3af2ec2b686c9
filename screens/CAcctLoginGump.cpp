/*
 * Builds the account panel and carries out the login. The constructor paints the labels and
 * pictures into the panel's frame and adds the fields, the box and the buttons as children. The OK
 * action copies both fields into LoginFlow, connects if no connection is open, sends the login and
 * then writes the settings. ConnectAndLogin sends the same LoginFlow buffers again over a new
 * connection. Both connect through ConnectWithWaitingWindow, and connectWaiting turns away a
 * second login meanwhile.
 */
#include "screens/CAcctLoginGump.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/LoginConnect.h"
#include "screens/CMainMenuGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "screens/LoginWaysBack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kPanelArt = 1040;
constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 480;
// The background frame and the picture.
constexpr int kFrameX = 128;
constexpr int kFrameY = 288;
constexpr int kFrameWidth = 451;
constexpr int kFrameHeight = 157;
constexpr int kFrameArt = 5054;
constexpr int kPictureArt = 1418;
constexpr int kPictureX = 286;
constexpr int kPictureY = 45;
// Labels: text, position, size, font, hue.
struct Label {
    const char* text;
    int x;
    int y;
    int width;
    int height;
    int font;
    int hue;
};
constexpr Label kTitle{"Log in to Korvane", 250, 303, 320, 30, 2, 847};
constexpr const char* kVersionFormat = "KV Version %s.";
constexpr const char* kClientVersion = "2.0.0a";
// The text is null because the constructor formats the version string and passes it to DrawLabel
// separately.
constexpr Label kVersion{nullptr, 283, 453, 360, 30, 9, 846};
constexpr Label kAccountLabel{"Account Name", 180, 343, 160, 30, 2, 847};
constexpr Label kPasswordLabel{"Password", 180, 383, 140, 30, 2, 847};
constexpr Label kSaveLabel{"Save Password", 348, 419, 320, 30, 9, 902};
constexpr int kSaveLabelLockedHue = 995;
// The fields.
constexpr int kFieldX = 328;
constexpr int kAccountFieldY = 343;
constexpr int kPasswordFieldY = 383;
constexpr int kFieldWidth = 210;
constexpr int kFieldHeight = 30;
constexpr int kFieldMaxChars = 16;
constexpr int kFieldFont = 5;
constexpr int kFieldHue = 847;
constexpr int kFieldHoverHue = 696;
constexpr int kFieldSelectedHue = 35;
constexpr int kFieldLeftMargin = 7;
constexpr int kPasswordTopMargin = 2;
constexpr int kAccountToolTip = 100009;
constexpr int kPasswordToolTip = 100010;
// The Save Password box.
constexpr int kBoxX = 328;
constexpr int kBoxY = 417;
constexpr int kBoxClearArt = 210;
constexpr int kBoxTickedArt = 211;
constexpr int kBoxToolTip = 1053;
// The OK arrow.
constexpr int kOkX = 610;
constexpr int kOkY = 445;
constexpr int kOkArt = 5540;
constexpr int kOkHoverArt = 5541;
constexpr int kOkPressedArt = 5542;
constexpr int kOkToolTip = 100008;
constexpr int kOkBlinkOff = 12;
constexpr int kOkBlinkOn = 6;

constexpr const char* kConnectingText = "Connecting... ";
constexpr const char* kConnectFailedText = "Couldn't connect to Korvane.  Please try again in a few moments.";

// Text and hue are passed apart from the label, since the version text is made at run time and the
// Save Password hue depends on the lock.
void DrawLabel(const Label& label, const char* text, int hue, Bitmap16& picture) {
    DrawLabelInto(text, label.x, label.y, label.width, label.height, label.font, hue, picture);
}

// The whole buffer is zeroed first, so a short text leaves no tail of a longer earlier one. At
// most size - 1 bytes are copied, which keeps the last byte as terminator; a longer text is cut.
void CopyToBuffer(std::array<char, LoginFlowState::kBufferBytes>& buffer, const std::string& text) {
    buffer.fill('\0');
    const size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
}

// Margins, hues and the password flag are set before Redraw, so that the field's first picture
// already shows them.
CSelectableLineGump* MakeField(CGump* panel, int y, int topMargin, bool password, int toolTip) {
    auto* field =
        new CSelectableLineGump(kFieldX, y, panel, kFieldWidth, kFieldHeight, CInputControlGump::kKindText,
                                kFieldMaxChars, kFieldFont, kFieldHue, true, false, false);
    field->leftMargin = kFieldLeftMargin;
    field->topMargin = static_cast<uint8_t>(topMargin);
    field->hoverHue = kFieldHoverHue;
    field->highlightHue = kFieldSelectedHue;
    field->password = password ? 1 : 0;
    field->toolTipId = toolTip;
    field->Redraw();
    CGumpManager::AddGump(field, panel);
    return field;
}

void SetSelected(CSelectableLineGump* field, bool on) {
    field->highlighted = on ? 1 : 0;
    field->Redraw();
}

bool ConnectionOpen() {
    // A null socket counts as closed.
    return pClientSock && pClientSock->IsOpen();
}

// While a connection is waited for (this panel's own, or the lost-connection handling's
// reconnect) the window is serviced: Enter closes "Connecting... " and the focus goes back to the
// password field, so another OK or Enter must not start a second connection on the socket that
// is still connecting.
bool connectWaiting = false;

// Both login functions ask this before they touch the socket or the LoginFlow buffers.
bool LoginBusy() {
    return connectWaiting || ConnectionUnderWay();
}

// Hides the caller, connects to the login server with "Connecting... " showing; false (after the
// failure message over the caller) when no server answered.
bool ConnectWithWaitingWindow(CGump* caller) {
    if (caller && IsLiveGump(caller)) {
        caller->visible = 0;
    }
    // A main menu that is gone must not be handed on, so the waiting window then gets null.
    CGump* menu = LoginFlow.mainMenu && IsLiveGump(LoginFlow.mainMenu) ? LoginFlow.mainMenu : nullptr;
    OpenLoginWaitingGump(kConnectingText, menu, true, true, false);
    // The connection attempt follows at once, so the waiting window is painted here, if a hook for
    // it is set.
    if (GetLoginFlowHooks().drawScreenNow) {
        GetLoginFlowHooks().drawScreenNow();
    }
    connectWaiting = true;
    // Only a result of 1 counts as connected.
    const bool connected = ConnectToLoginServer() == 1;
    // Cleared before the result is looked at, so that a failed attempt does not block the next
    // one.
    connectWaiting = false;
    DeleteLoginWaitingGump();
    if (!connected) {
        // The caller is checked a second time because it may have been deleted during the wait;
        // the message then opens without it.
        OpenLoginMessage(kConnectFailedText, caller && IsLiveGump(caller) ? caller : nullptr, false);
        return false;
    }
    return true;
}

} // namespace

CAcctLoginGump::CAcctLoginGump() : CGump(0, 0, nullptr, nullptr, 1, kPanelWidth, kPanelHeight) {
    gumpName = "AcctLogin gump";
    gumpArt = kPanelArt;
    toolTipId = -1;
    // Frame and pictures, title and version.
    Bitmap16* picture = CreateFrame(0, kPanelWidth, kPanelHeight);
    DrawFramedBackgroundAt(kFrameX, kFrameY, kFrameWidth, kFrameHeight, kFrameArt, *picture, 1);
    DrawGumpArtInto(kPictureArt, kPictureX, kPictureY, *picture);
    DrawLabel(kTitle, kTitle.text, kTitle.hue, *picture);
    char version[64];
    std::snprintf(version, sizeof version, kVersionFormat, kClientVersion);
    DrawLabel(kVersion, version, kVersion.hue, *picture);
    // The two fields with their labels.
    DrawLabel(kAccountLabel, kAccountLabel.text, kAccountLabel.hue, *picture);
    accountField = MakeField(this, kAccountFieldY, 0, false, kAccountToolTip);
    DrawLabel(kPasswordLabel, kPasswordLabel.text, kPasswordLabel.hue, *picture);
    passwordField = MakeField(this, kPasswordFieldY, kPasswordTopMargin, true, kPasswordToolTip);
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(passwordField);
    // The saved-password state: a panel made while it is off cannot switch it on.
    int saveHue = kSaveLabel.hue;
    // With saving off, the lock is set and the configuration is rewritten as soon as the panel is
    // made, before any login. The lock also changes the label's hue and disables the box below,
    // and AccountLoginCallback takes a locked panel as unticked.
    if (LoginFlow.rememberPassword) {
        LoginFlow.PasswordSavingLocked = 0;
    } else {
        LoginFlow.PasswordSavingLocked = 1;
        saveMainConfigDirective(ConfigKey::RememberAcctPW, "no");
        saveMainConfigDirective(ConfigKey::AcctPassword, "");
        saveMainConfigDirective(ConfigKey::NumPassTries, "-1");
        saveHue = kSaveLabelLockedHue;
    }
    DrawLabel(kSaveLabel, kSaveLabel.text, saveHue, *picture);
    rememberBox = new CLoginCheckGump(kBoxX, kBoxY, kBoxClearArt, kBoxTickedArt,
                                      LoginFlow.rememberPassword != 0, kBoxToolTip);
    rememberBox->disabled = LoginFlow.PasswordSavingLocked;
    CGumpManager::AddGump(rememberBox, this);
    // The OK arrow and the bottom row.
    okButton = new CButtonGump(kOkX, kOkY, this, static_cast<int>(ButtonMode::Push), 0, AccountLoginCallback,
                               kOkArt, kOkPressedArt, 0);
    okButton->hoverArt = kOkHoverArt;
    okButton->toolTipId = kOkToolTip;
    okButton->blinkPeriod = kOkBlinkOff;
    okButton->blinkDuration = kOkBlinkOn;
    CGumpManager::AddGump(okButton, this);
    AddLoginScreenButtons(this);
}

CAcctLoginGump::~CAcctLoginGump() {
    ForgetLoginWindow(this);
}

void CAcctLoginGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CAcctLoginGump::HitTest(int px, int py) {
    // The login callbacks hide the panel while they work, and a hidden panel takes no hits.
    return visible && HitTestFrameRect(this, px, py);
}

void CAcctLoginGump::HandleLButtonDown(int, int) {
    BringToFront(false);
}

void CAcctLoginGump::HandleLButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
}

void CAcctLoginGump::HandleRButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
}

void CAcctLoginGump::HandleTab() {
    BringToFront(false);
    // The old focus is read before ClearFocus, since the choice of the next field depends on it.
    // Unless the account field had the focus, Tab goes to the account field.
    CGump* had = CGumpManager::pFocus;
    CGumpManager::ClearFocus();
    CSelectableLineGump* next = had == accountField ? passwordField : accountField;
    CSelectableLineGump* other = next == accountField ? passwordField : accountField;
    SetSelected(other, false);
    SetSelected(next, true);
    CGumpManager::SetFocus(next);
    // Drawn once more because SetSelected drew the field before it had the focus.
    next->Redraw();
}

void CAcctLoginGump::HandleEnter() {
    AccountLoginCallback(this);
}

void CAcctLoginGump::HandleEscape() {
    CancelToMainMenuCallback(this);
}

void CAcctLoginGump::HandleChildSelected(CGump* child) {
    if (child != accountField && child != passwordField) {
        return;
    }
    auto* field = static_cast<CSelectableLineGump*>(child);
    // A field that is already highlighted needs no change, which saves redrawing both fields.
    if (field->highlighted) {
        return;
    }
    CSelectableLineGump* other = field == accountField ? passwordField : accountField;
    SetSelected(field, true);
    SetSelected(other, false);
}

void CAcctLoginGump::Update() {
    // This is set before the children are updated, so the arrow sees the new value in the same
    // pass. One empty field is enough to make it 0.
    okButton->blinkArt = accountField->Length() > 0 && passwordField->Length() > 0 ? kOkHoverArt : 0;
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        child->Update();
    }
}

void AccountLoginCallback(CGump* window) {
    // The order matters: null and liveness are tested before the virtual call on the window, and
    // the type before the cast below.
    if (!window || !IsLiveGump(window) || !window->IsAcctLoginGump() || LoginBusy()) {
        return;
    }
    auto* panel = static_cast<CAcctLoginGump*>(window);
    // 1. The account and password as typed.
    LoginFlow.acctLastName.clear();
    settings.AcctLastName.clear();
    const std::string account = panel->accountField->GetText();
    const std::string password = panel->passwordField->GetText();
    // The LoginFlow copies outlast the panel, so ConnectAndLogin can send the same name and
    // password without it.
    CopyToBuffer(LoginFlow.AccountNameBuffer, account);
    CopyToBuffer(LoginFlow.AccountPasswordBuffer, password);
    // 2. Whether the password is to be kept.
    const int remember = LoginFlow.PasswordSavingLocked ? 0 : panel->rememberBox->state;
    LoginFlow.rememberPassword = static_cast<uint8_t>(remember);
    LoginFlow.PasswordSavingLocked = remember == 0 ? 1 : 0;
    // 3. A connection to the login server when none is open.
    if (!ConnectionOpen()) {
        // On failure the function ends before anything is sent or the account name is saved;
        // ConnectWithWaitingWindow has already opened the message.
        if (!ConnectWithWaitingWindow(panel)) {
            return;
        }
        if (!IsLiveGump(panel)) {
            return; // the road was reset while the connection was waited for
        }
    }
    // 4. The account login with "Verifying Account... ".
    panel->visible = 0;
    // Sent from the buffers rather than the local strings, so an overlong text goes out cut to the
    // buffer's size.
    SendAccountLogin(LoginFlow.AccountNameBuffer.data(), LoginFlow.AccountPasswordBuffer.data(),
                     LoginFlow.nextLoginKey);
    // 5-6. The account name and, only in protected form and only when asked for, the password.
    settings.AcctID = LoginFlow.AccountNameBuffer.data();
    // The name and password directives are written after the send, so a failed connection leaves
    // the stored ones as they were before the OK.
    saveConfigDirective(ConfigKey::AcctID, LoginFlow.AccountNameBuffer.data());
    if (remember) {
        saveConfigDirective(ConfigKey::RememberAcctPW, "yes");
        saveConfigDirective(ConfigKey::AcctPassword, LoginFlow.AccountPasswordBuffer.data());
    } else {
        saveConfigDirective(ConfigKey::RememberAcctPW, "no");
        saveConfigDirective(ConfigKey::AcctPassword, "");
    }
    // 7. The box's state for the next panel.
    if (IsLiveGump(panel)) {
        LoginFlow.rememberPassword = static_cast<uint8_t>(panel->rememberBox->state);
    }
}

void ConnectAndLogin(CGump* caller) {
    if (LoginBusy()) {
        return;
    }
    if (pClientSock) {
        // An open connection is dropped too, so this login starts on a new one, while
        // AccountLoginCallback reuses an open connection.
        pClientSock->Close();
    }
    if (!ConnectWithWaitingWindow(caller)) {
        return;
    }
    // The caller is not touched after the wait, so it needs no second liveness check here.
    SendAccountLogin(LoginFlow.AccountNameBuffer.data(), LoginFlow.AccountPasswordBuffer.data(),
                     LoginFlow.nextLoginKey);
}
