#pragma once
// ChatWindowGump: what the conference chat window and the GM chat window share. Minimised, the
// window is its picture (frame 1): drawn as it is, hit where it is not transparent, restored by a
// double-click. Either way a press raises it and a drag moves it.
#include "gump/CButtonGump.h"
#include "gump/ChatControl.h"

#include <cstdint>

class ChatWindowGump : public ChatControl {
public:
    CGump* GetGumpAt(int x, int y, CGump* exclude) override;
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;

    int pressed = 0;
    int clickState = 0;
    uint32_t firstClickTick = 0;
    int dragging = 0;

    // A push button child of the window with its art and pressed art.
    static CButtonGump* AddButton(CGump* parent, int art, int pressedArt, ButtonCallback callback);
    // The title strip's minimise and close buttons.
    static void MinimizePressed(CGump* parent);
    static void ClosePressed(CGump* parent);

protected:
    // drawMethod names the window in the child checks of Draw.
    explicit ChatWindowGump(const char* drawMethod);
    // The start of a button release: drops the press and the capture and ends a drag. True when
    // the window is minimised (the release ends there); restore then says the release completed
    // a double-click, which it consumes.
    bool EndPressMinimized(bool& restore);

private:
    const char* drawMethod;
};
