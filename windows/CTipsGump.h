#pragma once
// CTipsGump: a server tip or notice shown on a scroll, its lines word-wrapped in font 6 with a
// scroll thumb, paging in the thumb's track, a minimise bar and a resize grip. A tip window also
// carries previous and next arrows, which ask the server for the neighbouring tip and close the
// window, and a "Don't show again" box whose state becomes the ShowTips setting when the window
// closes. A notice window touches no setting.
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <string>
#include <vector>

class CThumbGump;
class CToggleControlGump;

class CTipsGump : public CGump {
public:
    static constexpr int kMaxLines = 100;
    // Characters kept of a line (its 80-byte record with the terminator).
    static constexpr size_t kMaxLineLength = 79;

    // Lines past the first kMaxLines are dropped, and each is cut to kMaxLineLength.
    CTipsGump(const std::vector<std::string>& lines, bool isTip);
    // A tip window stores and saves ShowTips from its box.
    ~CTipsGump() override;

    // 3
    void Draw(const Rect& clip) override;
    // 4: anywhere inside the current frame (the small form while minimised).
    bool HitTest(int x, int y) override;
    // 5: the press-and-drag machine's press; paging starts with the next tick.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // 12: pages every second tick while the button is held; ends a single click in time.
    void HandleMouseTick() override;
    // 13: the thumb moved.
    void HandleScroll(int position, int range, CGump* source) override;
    // 15: the resize grip's outline finished; only the height changes.
    void Resize(int newWidth, int newHeight, int flag) override;

    // Recomposes the window picture (frame 0).
    void Redraw();
    // One step of paging for a press at (x, y) in the thumb's track: ten lines towards the
    // press, the thumb not passing it.
    void PageAt(int x, int y);
    // Asks for the next (1) or previous (0) tip after LastTip, then deletes the window.
    void RequestTip(int direction);

    int textLeft = 0;
    int textTop = 0;
    int textRight = 0; // inclusive
    int textBottom = 0;
    CThumbGump* thumb = nullptr;
    CToggleControlGump* checkBox = nullptr; // tips only
    DragClickState click;
    std::vector<std::string> lines;
    int firstLine = 0;
    int lineCount = 0;
    int repeatCounter = 0;
    int isTip = 0;

private:
    void PlaceTextArea();
};

// Makes the window for the tip packet's lines and links it at top level (the speech handlers'
// openTips).
CTipsGump* OpenTipsWindow(const std::vector<std::string>& lines, bool isTip);
