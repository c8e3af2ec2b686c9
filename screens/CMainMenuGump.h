#pragma once
// CMainMenuGump: the first screen of the program and the one every way back out of the world
// ends on: a full 640 x 480 picture holding the account panel and the bottom row of buttons.
#include "gump/CGump.h"

class CMainMenuGump : public CGump {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    // Builds the screen and its account panel. The caller stores it in LoginFlow.mainMenu and adds
    // it at top level (OpenMainMenu does both).
    CMainMenuGump();
    ~CMainMenuGump() override;

    // The frame with its transparent pixels left out, then the children; nothing while hidden.
    void Draw(const Rect& clip) override;
    // Visible and inside the frame.
    bool HitTest(int x, int y) override;
    // Brings the screen to front without keeping the focus elsewhere.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    // Every child's update.
    void Update() override;
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }
};

// The one main menu: deletes an old one, builds a new one, stores and adds it.
CMainMenuGump* OpenMainMenu();
