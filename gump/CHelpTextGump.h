#pragma once
// CHelpTextGump: the popup help window that shows the server's help text for an object: a small
// framed, scrollable text box that the player may drag, and that can come back where the player
// left it. At most one exists (CGumpManager::helpTextGump).
#include "gump/ChatControl.h"

#include <cstdint>

class ChatBorder;
class ChatScrollBar;
class ChatTextBox;

// Where the help window was last left (kept in the desktop file).
extern int32_t helpWindowX;
extern int32_t helpWindowY;
// Set while the help window adds or scrolls its text, so that its text box uses the popup help
// font and colour.
extern bool helpTextRendering;
// Tests: the popup help's once-flag and the three values above back at their start.
void ResetPopupHelpForTests();

class CHelpTextGump : public ChatControl {
public:
    CHelpTextGump(int x, int y, int width, int height, const char16_t* text);
    ~CHelpTextGump() override;

    // The children only, back-most first.
    void Draw(const Rect& clip) override;
    // True when any child answers true.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // Passed on to the parent (none for a top-level window).
    void HandleMouseTick() override;
    bool IsColorKeyed() const override { return false; }
    bool IsChatControl() const override { return true; }

    void HandleLineSelected(const char16_t* text, CGump* source) override;
    void HandleTextScrolled(int position, int range, int userId) override;
    bool HandleTextEntered(const char16_t* text, CGump* source) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    ChatTextBox* pTextBox = nullptr;
    ChatScrollBar* pScrollBar = nullptr;
    ChatBorder* pTopBorder = nullptr;
    ChatBorder* pBottomBorder = nullptr;
    ChatBorder* pLeftBorder = nullptr;
    ChatBorder* pRightBorder = nullptr;
    uint8_t dragging = 0;
    int32_t pressX = 0;
    int32_t pressY = 0;
};
