#pragma once
// CHueControlGump: a grid of hue swatches embedded in a window (skin tones, hair colours or
// clothing colours). A click picks a swatch, tells the owner and hides the grid; moving the mouse
// over it picks as it passes, so the owner can preview.
#include "gump/CGump.h"

#include <cstdint>
#include <vector>

class CHueControlGump : public CGump {
public:
    static constexpr int kModeSkin = 0;
    static constexpr int kModeHair = 1;
    static constexpr int kModeFacialHair = 2;
    static constexpr int kModeShirt = 3;
    static constexpr int kModePants = 4;

    CHueControlGump(int x, int y, int width, int height, int mode, CGump* owner, int backgroundArt,
                    bool randomStart);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    bool IsHueGump() const override { return true; }
    bool IsDisposable() const override { return false; }

    void Render();
    int HueAt(int row, int column) const;
    // Selects the cell under the point (clamped to the grid).
    void SelectAt(int x, int y);

    int mode = 0;
    int rows = 0;
    int columns = 0;
    int firstHue = 0;
    int lastHue = 0;
    std::vector<uint16_t> hues; // rows x columns, row-major
    int cellWidth = 1;
    int cellHeight = 1;
    int gridX = 0;
    int gridY = 0;
    int selectedRow = 0;
    int selectedColumn = 0;
    uint16_t value = 0;
    int backgroundArt = 0;
    CGump* owner = nullptr;
};

// The colour a swatch of this hue shows (the middle of its ramp, in the screen's pixel format).
uint16_t HueSwatchColour(int hue);
// The random source of the controls that start at a random colour (the program's by default).
void SetHueControlRandomSource(int (*source)(int n));
