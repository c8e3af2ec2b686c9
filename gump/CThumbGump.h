#pragma once
// CThumbGump: the draggable thumb of a scroll bar. It moves on one axis between its minimum and
// maximum and reports its position to the parent's HandleScroll on every drag step and
// HandleScrollEnd on release, as (position - minimum, maximum - minimum, thumb).
#include "gump/CGump.h"

class CThumbGump : public CGump {
public:
    // A vertical thumb moves on y from y to trackEnd less its height, a horizontal one on x from
    // x to trackEnd less its width; trackEnd is a coordinate in the parent.
    CThumbGump(int x, int y, bool vertical, int trackEnd, CGump* parent, int art);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int x, int y) override;
    bool IsThumbGump() const override { return true; }

    // minimum + index x (maximum - minimum + 1) / count, at most the maximum; count below 1
    // counts as 1. Does not report to the parent.
    void SetPosition(int index, int count);

    int vertical = 0;
    int hovered = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    uint16_t hoverArt = 0;
    int dragging = 0;

private:
    int Position() const { return vertical ? y : x; }
    int Minimum() const { return vertical ? minY : minX; }
    int Maximum() const { return vertical ? maxY : maxX; }
};
