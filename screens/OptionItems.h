#pragma once
// The rows of the options window: each is bound by name to an option key and edits a private
// copy of its value until the window applies it. Every row measures and draws with the window's
// text settings (unicode font 0), so the rows the mouse walks equal those drawn.
#include "app/CUnicodeString.h"

#include <string>
#include <vector>

class Bitmap16;
class OptionsGump;
struct Rect;

// The text colour of the window and its rows (5:5:5).
constexpr uint16_t kOptionTextColour = 0x0842;

// The height of a text wrapped to this width (18 pixels a line), with the window's font.
int OptionTextHeight(const CUnicodeString& text, int wrapWidth);
int OptionTextWidth(const CUnicodeString& text);
void DrawOptionText(Bitmap16& picture, const CUnicodeString& text, int x, int y, int wrapWidth,
                    const Rect& clip);

class OptionItem {
public:
    OptionItem(int tab, const CUnicodeString& label, std::string key, OptionsGump* owner)
        : tab(tab), label(label), key(std::move(key)), owner(owner) {}
    virtual ~OptionItem() = default;
    virtual int Measure() = 0;
    virtual void Draw(Bitmap16& picture, int top, const Rect& clip) = 0;
    virtual void Apply() = 0;
    // True when the item wants the following mouse drags.
    virtual bool Click(int x, int y, int top) = 0;
    virtual void ResetToDefault() {}

    int tab;
    CUnicodeString label;
    std::string key;
    OptionsGump* owner;
};

class CheckboxOptionItem : public OptionItem {
public:
    CheckboxOptionItem(int tab, const CUnicodeString& label, std::string key, OptionsGump* owner);
    int Measure() override;
    void Draw(Bitmap16& picture, int top, const Rect& clip) override;
    void Apply() override;
    bool Click(int x, int y, int top) override;
    void ResetToDefault() override;
    uint8_t value = 0;
};

class ColorOptionItem : public OptionItem {
public:
    ColorOptionItem(int tab, const CUnicodeString& label, std::string key, bool isHue, OptionsGump* owner);
    int Measure() override;
    void Draw(Bitmap16& picture, int top, const Rect& clip) override;
    void Apply() override;
    bool Click(int x, int y, int top) override;
    void ResetToDefault() override;
    // The 5:5:5 colour the swatch shows.
    uint16_t SwatchColour() const;
    int value = 0;
    bool isHue = false;
};

class SliderOptionItem : public OptionItem {
public:
    // A maximum not above the minimum is raised to minimum + 1 (the bar divides by the range).
    SliderOptionItem(int tab, const CUnicodeString& label, std::string key, int minimum, int maximum,
                     OptionsGump* owner);
    int Measure() override;
    void Draw(Bitmap16& picture, int top, const Rect& clip) override;
    void Apply() override;
    bool Click(int x, int y, int top) override;
    void ResetToDefault() override;
    int BarWidth() const;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

class UnifontOptionItem : public OptionItem {
public:
    UnifontOptionItem(int tab, const CUnicodeString& label, std::string key, OptionsGump* owner);
    int Measure() override;
    void Draw(Bitmap16& picture, int top, const Rect& clip) override;
    void Apply() override;
    bool Click(int x, int y, int top) override;
    void ResetToDefault() override;
    int value = 0;
};

class RadioOptionItem : public OptionItem {
public:
    static constexpr int MAX_CHOICES = 12;
    RadioOptionItem(int tab, const CUnicodeString& label, std::string key, const std::string& keywordLine,
                    OptionsGump* owner);
    int Measure() override;
    void Draw(Bitmap16& picture, int top, const Rect& clip) override;
    void Apply() override;
    bool Click(int x, int y, int top) override;
    void ResetToDefault() override;
    std::string current;
    std::vector<std::string> choices;
};

class DummyOptionItem : public OptionItem {
public:
    using OptionItem::OptionItem;
    int Measure() override { return 0; }
    void Draw(Bitmap16&, int, const Rect&) override {}
    void Apply() override {}
    bool Click(int, int, int) override { return false; }
};
