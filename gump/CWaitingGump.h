#pragma once
// CWaitingGump: the message box with one button. A blocking box is large, catches every click
// wherever it lands and cannot be dragged; a small box can be dragged. The box takes the
// keyboard focus and gives it back to the gump that had it when it goes.
#include "gump/CGump.h"

#include <array>
#include <cstdint>

class CWaitingGump : public CGump {
public:
    static constexpr int kFrameArt = 2600;
    static constexpr int kWaitButtonArt = 1150;  // normal, hover, pressed: 1150, 1151, 1152
    static constexpr int kPlainButtonArt = 1153; // 1153, 1154, 1155
    static constexpr size_t kTextBytes = 512;

    // x and y are replaced by the centring (callers pass -1, -1). waitMode picks the button art
    // and, for a blocking box, the wait cursor.
    CWaitingGump(int x, int y, const void* text, CGump* showAgain, bool waitMode, bool blocking,
                 bool resetOnClose, bool unicode);
    ~CWaitingGump() override;

    // Frame 0 clipped to the box, then the children clipped to the box.
    void Draw(const Rect& clip) override;
    // Always true while blocking.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // Enter closes the box as its button does.
    void HandleKey(int code) override;
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }
    bool IsWaitingGump() const override { return true; }

    // A gump this box remembers is going away.
    void ForgetGump(const CGump* gump);
    // How many boxes exist (a dying gump looks for boxes that name it only when there are any).
    static int LiveCount() { return liveCount; }
    // The button and Enter: shows the hidden gump again and closes the box (or resets to the
    // main menu).
    void Close();

    int dragging = 0;
    int blocking = 0;
    int resetOnClose = 0;
    std::array<uint8_t, kTextBytes> text{};
    CGump* pShowAgain = nullptr;
    CGump* pPrevFocus = nullptr;
    int waitCursorShown = 0;
    uint8_t isUnicode = 0;

private:
    void ComposeText();
    static int liveCount;
};

// The button of every waiting box.
void WaitingGumpCancelCallback(CGump* box);
