#pragma once
// CUnicodeInputControlGump: the UTF-16 twin of CInputControlGump, with the same kinds, filters
// (but no name-characters filter), keys, reports and backgrounds; the text is measured and drawn
// in the current Unicode font. A line of a CUnicodeEditListGump keeps its list node here.
#include "gump/CGump.h"
#include "gump/InputFieldEditing.h"

#include <cstdint>

struct UnicodeEditLine;

class CUnicodeInputControlGump : public CGump {
public:
    static constexpr int kKindText = 0;
    static constexpr int kKindNumber = 1;
    static constexpr int kKindReadOnly = 2;
    // The text buffer holds at most this many characters and the terminator.
    static constexpr int kTextUnits = 182;
    static constexpr int kMaxCharacters = kTextUnits - 1;
    // The editing shared with the 8-bit field: UTF-16 characters in the current Unicode font.
    using Char = char16_t;
    static constexpr int kBufferSize = kTextUnits;
    inputfield::UnicodeMeasure Measure() const { return inputfield::UnicodeMeasure{}; }

    CUnicodeInputControlGump(int x, int y, CGump* parent, int width, int height, int kind, int maximum,
                             int font, int hue, bool focusable, bool comboLook, bool framed);
    ~CUnicodeInputControlGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // A double click reports HandleChildActivated; there is no mobile picking.
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int x, int y) override {
        (void)x;
        (void)y;
    }
    void HandleMouseTick() override;
    void HandleKey(int code) override;
    bool IsUnicodeInputControlGump() const override { return true; }

    // Not a table slot: the picture is re-rendered by this plain function.
    void Redraw();
    void ScrollToCaret();

    // The text, held to the maximum and the buffer; the caret is kept within it.
    void SetText(const char16_t* newText);
    const char16_t* GetText() const { return text; }
    int Length() const;

    int singleClickResolved = 0;
    int pressed = 0;
    uint32_t pressTick = 0;
    int clickState = 0;
    int focusable = 0;
    int password = 0;
    int locked = 0;
    int comboLook = 0;
    int alphanumericOnly = 0;
    int framedBackground = 0;
    int clearBackground = 0;
    int wrap = 0;
    int fitToBox = 0;
    int pickMobile = 0;
    int hovered = 0;
    int highlighted = 0;
    uint16_t emptyArt = 0;
    uint16_t hoverArt = 0;
    uint16_t highlightArt = 0;
    uint8_t leftMargin = 3;
    uint8_t topMargin = 2;
    uint8_t kind = 0;
    int32_t value = 0;
    char16_t text[kTextUnits] = {};
    int lockedArt = 0;
    int maximum = 0;
    int caret = 0;
    int scroll = 0;
    uint16_t font = 0;
    uint16_t hue = 0;
    UnicodeEditLine* listNode = nullptr;

private:
    friend struct inputfield::Editing<CUnicodeInputControlGump>;
    void ShownText(char16_t* out) const; // out holds kTextUnits
    int BackgroundArt() const;
    bool IsFocused() const;
    void RemoveAtCaret(bool deleteKey);
    void ApplyLeftScrollRule();
};
