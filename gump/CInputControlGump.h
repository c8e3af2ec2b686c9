#pragma once
// CInputControlGump: the single-line (optionally word-wrapped) field of every window: a text
// field, a number field, or a read-only field that looks like a field and tells its parent when it
// is clicked (the drop-down look). It edits 8-bit text in one 8-bit font, keeps a caret and a
// horizontal scroll offset, filters characters, limits the length and reports edits, tab, enter,
// escape and clicks to its parent. CSelectableLineGump is the selectable line of a list: framed
// background, hover and highlight hues and an optional icon.
#include "gump/CGump.h"
#include "gump/InputFieldEditing.h"

#include <cstdint>

class CObj;

class CInputControlGump : public CGump {
public:
    static constexpr int kKindText = 0;
    static constexpr int kKindNumber = 1;
    static constexpr int kKindReadOnly = 2;
    // The text buffer holds at most this many characters and the terminator.
    static constexpr int kTextBytes = 184;
    static constexpr int kMaxCharacters = kTextBytes - 1;
    // The editing shared with the Unicode field: 8-bit characters in the field's font.
    using Char = char;
    static constexpr int kBufferSize = kTextBytes;
    inputfield::AsciiMeasure Measure() const { return inputfield::AsciiMeasure{font}; }

    // A field of the given size with a transparent background; the parent is not stored (the
    // caller adds the control to its window).
    CInputControlGump(int x, int y, CGump* parent, int width, int height, int kind, int maximum, int font,
                      int hue, bool focusable, bool comboLook, bool framed);
    // A field the size of the art (height + 1); a non-zero width override replaces the width and
    // turns on the framed background.
    CInputControlGump(int x, int y, CGump* parent, int art, int lockedArt, int kind, int maximum, int font,
                      int hue, bool focusable, bool comboLook, int widthOverride);
    ~CInputControlGump() override;

    // The picture with colour key 0, no children.
    void Draw(const Rect& clip) override;
    // Inside the picture.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Releases the capture and passes the release to the parent.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    // Click resolution.
    void HandleMouseTick() override;
    void HandleKey(int code) override;
    bool IsInputControlGump() const override { return true; }

    // 93: re-renders the picture.
    virtual void Redraw();
    // Moves the scroll offset so that the caret is visible.
    void ScrollToCaret();

    // The text, held to the maximum and the buffer (a longer text is cut); the caret is kept
    // within it.
    void SetText(const char* newText);
    const char* GetText() const { return text; }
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
    int nameCharactersOnly = 0;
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
    char text[kTextBytes] = {};
    int lockedArt = 0;
    int maximum = 0;
    int caret = 0;
    int scroll = 0;
    uint16_t font = 0;
    uint16_t hue = 0;
    int pressX = 0;
    int pressY = 0;

    // The field that asked for a mobile's name (packet 0x98), or null.
    static CInputControlGump* pendingNameField;
    // The answer to the name request replaces the pending field's text.
    static void SetPendingName(const char* name);

protected:
    friend struct inputfield::Editing<CInputControlGump>;
    // The text as shown: the decimal value of a number field, asterisks for a password.
    void ShownText(char* out) const; // out holds kTextBytes
    // The background art the state picks (0 for none).
    int BackgroundArt() const;
    // Steps 1-2 of the redraw: the picture, cleared or drawn from the art.
    Bitmap16* RedrawBackground();
    // The texts of steps 3-6 in this hue.
    void RedrawText(Bitmap16& picture, int textHue);
    bool IsFocused() const;
    bool IsCharacterAccepted(unsigned c) const;
    void RemoveAtCaret(bool deleteKey);
    void ApplyLeftScrollRule();
    // Whether hovering changes the look (a hover art; lines also a hover hue).
    virtual bool HasHoverLook() const { return hoverArt != 0; }
    void CommonInit(int kindValue, int maximumValue, int fontValue, int hueValue, bool focusableValue,
                    bool comboValue);
};

// The target callback of a mobile-picking field: fills the pending field with the mobile and asks
// for its name, or says "Not a mobile."; the target cursor ends in every case.
void MobilePickTargetCallback(CObj* object);

class CSelectableLineGump : public CInputControlGump {
public:
    CSelectableLineGump(int x, int y, CGump* parent, int width, int height, int kind, int maximum, int font,
                        int hue, bool focusable, bool comboLook, bool framed);

    // The texts over a decorated frame of art 3000 in the state's hue, then the icon.
    void Redraw() override;

    int iconArt = -1;
    uint16_t hoverHue = 0;
    uint16_t highlightHue = 0;

protected:
    bool HasHoverLook() const override { return hoverArt != 0 || hoverHue != 0; }
};
