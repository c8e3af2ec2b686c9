#pragma once
// CAcctLoginGump: the account panel inside the main menu: account name, password, Save Password
// and the OK arrow, over the bottom row of the login screens with its log-out button.
#include "gump/CGump.h"
#include "gump/CInputControlGump.h"
#include "screens/LoginControls.h"

class CButtonGump;

class CAcctLoginGump : public CGump {
public:
    // Only the main menu makes one.
    CAcctLoginGump();
    ~CAcctLoginGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleChildChanged(CGump*) override {}
    // Moves the focus between the two fields.
    void HandleTab() override;
    // As the OK arrow.
    void HandleEnter() override;
    // Back to a fresh main menu, the connection closed.
    void HandleEscape() override;
    void HandleChildSelected(CGump* child) override;
    // The OK arrow blinks while both fields hold text.
    void Update() override;
    void HandleChildClicked(CGump*) override {}
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }
    bool IsAcctLoginGump() const override { return true; }

    CButtonGump* okButton = nullptr;
    CSelectableLineGump* accountField = nullptr;
    CSelectableLineGump* passwordField = nullptr;
    CLoginCheckGump* rememberBox = nullptr;
};

// The OK action of the panel (the arrow and Enter).
void AccountLoginCallback(CGump* panel);
// Reconnects to the login server and sends the account login again with the stored name and
// password; writes no settings.
void ConnectAndLogin(CGump* caller);
