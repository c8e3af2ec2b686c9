#pragma once
// The two dialogs of the character selection: CPlayCharGump asks for a character's password
// before it is played, CDeleteCharGump asks before a character is deleted. Both hide the list
// while they are up and show it again when they close.
#include "gump/CGump.h"

#include <string>

class CInputControlGump;

class CPlayCharGump : public CGump {
public:
    explicit CPlayCharGump(const char* characterName);
    ~CPlayCharGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // Dragged by its background; a right click closes it.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleEnter() override;
    // Escape closes the dialog.
    void HandleEscape() override;
    void HandleTab() override;
    bool IsDisposable() const override { return false; }

    CInputControlGump* passwordField = nullptr;
    int dragging = 0;
};

class CDeleteCharGump : public CGump {
public:
    explicit CDeleteCharGump(const char* characterName);
    ~CDeleteCharGump() override;

    void Draw(const Rect& clip) override;
    // The dialog takes every click.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleKey(int code) override;
    void HandleEnter() override;
    void HandleEscape() override;
    bool IsDisposable() const override { return false; }

    int dragging = 0;
};

void PlayCharPasswordOkCallback(CGump* dialog);
void DeleteCharacterConfirmCallback(CGump* dialog);
// The Cancel buttons: the dialog closes and the list shows again.
void CloseCharacterDialogCallback(CGump* dialog);
