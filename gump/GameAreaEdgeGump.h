#pragma once
// The frame around a game area smaller than the window: four strips (above, below, left and
// right) tiled from gump art. Dragging any of them moves the whole game area inside the window.
#include "gump/CGump.h"

class GameAreaEdgeGump : public CGump {
public:
    enum Which { Top = 0, Bottom = 1, Left = 2, Right = 3 };
    static constexpr int kHorizontalArt = 2700;
    static constexpr int kVerticalArt = 2701;

    explicit GameAreaEdgeGump(int which);
    ~GameAreaEdgeGump() override;

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    bool IsGameViewRelative() const override { return true; }
    bool IsGameAreaEdgeGump() const override { return true; }
    bool IsColorKeyed() const override { return false; } // the strip is drawn opaque

    // Makes the four edges.
    static void BuildAll();
    // Deletes the four and makes them again for the current game-area size.
    static void RebuildAll();
    static void DeleteAll();

    int32_t dragging = 0;
    int32_t areaGrabX = 0;
    int32_t areaGrabY = 0;
};

extern GameAreaEdgeGump* pEdgeTop;
extern GameAreaEdgeGump* pEdgeBottom;
extern GameAreaEdgeGump* pEdgeLeft;
extern GameAreaEdgeGump* pEdgeRight;
