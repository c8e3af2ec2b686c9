#pragma once
// CHueGump: the free-floating hue window: 200 swatches of hues 2-1001 in steps of 5, a
// brightness slider choosing one of five neighbouring hues, a preview and an OK button. This
// is the form an options colour row opens; closing it hands the chosen hue (or -1 after a
// right-button close) to its receiver.
#include "gump/CGump.h"

#include <cstdint>
#include <functional>

class CThumbGump;

class CHueGump : public CGump {
public:
    static constexpr int kSwatchLeft = 34;
    static constexpr int kSwatchTop = 34;
    static constexpr int kSwatchRight = 193; // inclusive
    static constexpr int kSwatchBottom = 113;

    // The options form: the preview art drawn in the hue; brightness starts as (hue - 2) mod 5.
    CHueGump(int x, int y, int previewArt, int initialHue, std::function<void(int hue)> onClose);
    ~CHueGump() override;

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleScroll(int position, int range, CGump* source) override;
    bool IsHueGump() const override { return true; }

    // The receiver goes away first: nothing is handed back.
    void Forget() { onClose = nullptr; }
    void Render();
    void BrightnessDown();
    void BrightnessUp();

    int hue = 3;
    int brightness = 1;
    int previewArt = 0;
    bool pressed = false;
    bool picking = false;
    int pressX = 0;
    int pressY = 0;
    CThumbGump* thumb = nullptr;

private:
    void PickAt(int x, int y);
    std::function<void(int hue)> onClose;
};

// Set by a right-button close; every hue window's destructor clears it.
extern bool hueGumpCancelled;
