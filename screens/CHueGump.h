#pragma once
// CHueGump: the free-floating hue window: 200 swatches of hues 2-1001 in steps of 5, a
// brightness slider choosing one of five neighbouring hues, a preview and an OK button. This
// window has two forms: the one an options colour row opens, whose closing hands the chosen hue
// (or -1 after a right-button close) to its receiver, and the dye form the server asks for with
// the dyeing item in the preview, whose closing (in any way but the right button, which it
// ignores) sends the dye reply with the hue.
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
    // The dye form: centred on the screen, hue 3, brightness 1, the dyeing item as the preview.
    // The serial and value go back unchanged in the reply.
    CHueGump(uint32_t serial, uint16_t value, uint16_t itemGraphic);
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
    // The dye form's request: the item's serial, the value to hand back and the item graphic.
    bool forDye = false;
    uint32_t dyeSerial = 0;
    uint16_t dyeValue = 0;
    uint16_t itemGraphic = 0;
    bool pressed = false;
    bool picking = false;
    int pressX = 0;
    int pressY = 0;
    CThumbGump* thumb = nullptr;

private:
    void Build();
    void DrawItemPreview(Bitmap16& picture);
    void PickAt(int x, int y);
    std::function<void(int hue)> onClose;
};

// Set by a right-button close; every hue window's destructor clears it.
extern bool hueGumpCancelled;
