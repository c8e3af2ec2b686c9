#pragma once
// ToolTipGump: the framed tooltip that the gump manager shows over a gump after a delay. Its size
// follows the text: as narrow as the widest word, widened in steps of 16 pixels until it is at
// least twice as wide as it is high. At most one exists (CGumpManager::pToolTip).
#include "gump/CGump.h"

#include <cstdint>

class ToolTipGump : public CGump {
public:
    // Measures, paints and links itself at the front of the top-level list; the manager places it.
    ToolTipGump(int x, int y, const char16_t* text);

    // Comes to the front without keeping the focus.
    void HandleLButtonDown(int x, int y) override;
    // Deletes the tooltip.
    void HandleRButtonUp(int x, int y) override;
    // Deletes the tooltip.
    void HandleMouseMoveAway() override;
    bool IsToolTipGump() const override { return true; }

    static constexpr int kWidenStep = 16;

    int32_t frameLeft = 4;
    int32_t frameTop = 4;
    int32_t innerWidth = 0;
    int32_t innerHeight = 0;
    int32_t textX = 4;
    int32_t textY = 4;
};

// Whether the nine tooltip arts have the sizes the tooltip is drawn for.
bool ToolTipArtSizesAreRight();

// The shared slot 8 and slot 10 handlers: each deletes the gump it is called on.
void DeleteOnRButtonUp(CGump* gump, int x, int y);
void DeleteOnMouseMoveAway(CGump* gump);

// Draws a one-pixel outline of the colour around the non-zero pixels of a picture.
void DrawTextOutline(uint16_t* pixels, int width, int height, uint16_t colour);

// Makes the tooltip window of a text for the gump manager (its createToolTip hook).
CGump* CreateToolTipGump(const char16_t* text);
