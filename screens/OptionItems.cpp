/*
 * Builds the rows of the options window, one class for each kind of control. A row reads its
 * starting value from the option store by key when it is built; clicks and resets change the row's
 * own copy, and Apply hands that copy to the setters of OptionKeys. Measure, Draw and Click share
 * one geometry: for sliders, fonts and radio lists the controls are placed by counting back from
 * the row's measured bottom, so a change in one of the three must be matched in the others. A
 * click that changes a value redraws the owner, while a reset marks it dirty.
 */
#include "screens/OptionItems.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "render/Bitmap16.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "screens/LoginScreenButtons.h"
#include "screens/OptionKeys.h"
#include "screens/OptionsGump.h"

#include <algorithm>

namespace {

constexpr int kItemX = 70;
constexpr int kLabelX = 96;
constexpr int kCheckLabelWidth = 434;
constexpr int kWideLabelWidth = 460;
constexpr int kCheckOff = 210;
constexpr int kCheckOn = 211;
constexpr int kSwatch = 212;
constexpr int kSliderLeft = 213;
constexpr int kSliderMiddle = 214;
constexpr int kSliderRight = 215;
constexpr int kSliderKnob = 216;
constexpr int kRadioOff = 208;
constexpr int kRadioOn = 209;
// The part of a slider row below its label. Measure adds it and Draw takes it off again to find
// the top of the bar.
constexpr int kSliderRow = 21;
// Three font rows of kRowStep and one pixel more: 3 * 25 + 1 = 76. It does not follow kRowStep by
// itself, so both must be changed together.
constexpr int kFontRows = 76;
constexpr int kRowStep = 25;
constexpr int kHueRampMiddle = 16;

int ArtWidth(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return w;
}

// The rectangle is half open: art 20 pixels wide at ax 70 is hit from x 70 to 89 and missed at 90.
// Art of size 0 is never hit.
bool InsideArt(int art, int ax, int ay, int x, int y) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return x >= ax && y >= ay && x < ax + w && y < ay + h;
}

// Folds only the letters A to Z, so the result does not depend on the locale; bytes above 127 must
// match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

CUnicodeString Widen(const std::string& text) {
    return CUnicodeString(text.c_str());
}

std::u16string Wide(const std::string& text) {
    std::u16string out;
    for (char c : text) {
        // Through unsigned char, or a byte above 127 would be sign-extended where char is signed:
        // 0xE9 must become 0x00E9, not 0xFFE9. SetSavedRadioConfigOption keeps the low byte of
        // each character, so the text survives the round trip.
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace

// An empty text has height 0, so a check box without a label still measures 1 pixel.
int OptionTextHeight(const CUnicodeString& text, int wrapWidth) {
    const char16_t* buffer = text.GetBuffer();
    if (!buffer || !buffer[0]) {
        return 0;
    }
    // The current unicode font is shared by all text drawing. It is switched to font 0 for the
    // measurement and then put back, or the caller's next text would come out in the wrong font.
    int saved = GetUnicodeFont();
    SetUnicodeFont(0);
    int largest = 0;
    int height = 0;
    int zero = 0;
    UnicodeCalcInfoWrap(buffer, wrapWidth, largest, height, zero);
    SetUnicodeFont(saved);
    return height;
}

int OptionTextWidth(const CUnicodeString& text) {
    const char16_t* buffer = text.GetBuffer();
    if (!buffer || !buffer[0]) {
        return 0;
    }
    int saved = GetUnicodeFont();
    SetUnicodeFont(0);
    int w = UnicodeGetStringWidth(buffer);
    SetUnicodeFont(saved);
    return w;
}

// The wrap width must be the one the row gave to OptionTextHeight; with a narrower one the label
// could break into more lines than Measure reserved.
void DrawOptionText(Bitmap16& picture, const CUnicodeString& text, int x, int y, int wrapWidth,
                    const Rect& clip) {
    const char16_t* buffer = text.GetBuffer();
    if (!buffer || !buffer[0]) {
        return;
    }
    int saved = GetUnicodeFont();
    SetUnicodeFont(0);
    UnicodeDrawStringWrap(picture.Pixels(), wrapWidth, picture.width, buffer, x, y, kOptionTextColour, clip,
                          false);
    SetUnicodeFont(saved);
}

// --- Check box ---

CheckboxOptionItem::CheckboxOptionItem(int tab, const CUnicodeString& label, std::string key,
                                       OptionsGump* owner)
    : OptionItem(tab, label, std::move(key), owner) {
    // The parameter was moved into the base class, so the key has to be read from the member.
    value = GetBoolOption(this->key) ? 1 : 0;
}

int CheckboxOptionItem::Measure() {
    return OptionTextHeight(label, kCheckLabelWidth) + 1;
}

void CheckboxOptionItem::Draw(Bitmap16& picture, int top, const Rect& clip) {
    DrawGumpArtInto(value ? kCheckOn : kCheckOff, kItemX, top, picture);
    DrawOptionText(picture, label, kLabelX, top, kCheckLabelWidth, clip);
}

void CheckboxOptionItem::Apply() {
    KVReport::print("CheckboxOptionItem::Apply: begin.\n");
    SetBoolOption(key, value);
}

// Only the box itself reacts, not the label. The off picture gives the hit area in both states.
// Returning false declines the drags that follow, so holding the button does not keep flipping the
// box.
bool CheckboxOptionItem::Click(int x, int y, int top) {
    if (InsideArt(kCheckOff, kItemX, top, x, y)) {
        value = value ? 0 : 1;
        owner->Redraw();
    }
    return false;
}

// Changes the row's copy alone; the option keeps its old value until Apply.
void CheckboxOptionItem::ResetToDefault() {
    uint8_t def = GetBoolOptionDefault(key) ? 1 : 0;
    if (def != value) {
        value = def;
        owner->dirty = true;
    }
}

// --- Colour ---

ColorOptionItem::ColorOptionItem(int tab, const CUnicodeString& label, std::string key, bool isHue,
                                 OptionsGump* owner)
    : OptionItem(tab, label, std::move(key), owner), isHue(isHue) {
    value = GetColorOption(this->key);
}

int ColorOptionItem::Measure() {
    return OptionTextHeight(label, kCheckLabelWidth) + 1;
}

// A hue counts from 1 while the records count from 0, so hue 1 shows record 0, by the middle
// colour of its ramp. Other values are already 5:5:5 colours and lose only bit 15.
uint16_t ColorOptionItem::SwatchColour() const {
    uint16_t c =
        isHue ? HueManager::Record(value - 1).colors[kHueRampMiddle] : static_cast<uint16_t>(value & 0x7FFF);
    if (settings.use565) {
        // From 5:5:5 to 5:6:5: red and green move up one bit, blue stays, and the new lowest green
        // bit is 0. White 0x7FFF becomes 0xFFC0 | 0x1F = 0xFFDF.
        c = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
    }
    return c;
}

void ColorOptionItem::Draw(Bitmap16& picture, int top, const Rect& clip) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(kSwatch, &w, &h);
    // The swatch's transparent pixels take the colour, with bit 0 set so it never reads as clear.
    Bitmap16 swatch(static_cast<uint16_t>(std::max(w, 1)), static_cast<uint16_t>(std::max(h, 1)));
    // The art goes into a bitmap of its own first, so that its zero pixels can be told from the
    // art's colours and filled before anything reaches the window picture. The copy below then
    // checks each pixel against both the picture and the clip.
    DrawGumpArtInto(kSwatch, 0, 0, swatch);
    uint16_t fill = static_cast<uint16_t>(SwatchColour() | 1);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            uint16_t& p = swatch.Row(yy)[xx];
            if (p == 0) {
                p = fill;
            }
            int px = kItemX + xx;
            int py = top + yy;
            if (picture.Contains(px, py) && px >= clip.left && px < clip.right && py >= clip.top &&
                py < clip.bottom) {
                picture.Row(py)[px] = p;
            }
        }
    }
    DrawOptionText(picture, label, kLabelX, top, kCheckLabelWidth, clip);
}

void ColorOptionItem::Apply() {
    KVReport::print("ColorOptionItem::Apply: begin.\n");
    SetColorOption(key, value);
}

// The value does not change here; the row passes itself to the picker.
bool ColorOptionItem::Click(int x, int y, int top) {
    if (InsideArt(kSwatch, kItemX, top, x, y)) {
        owner->OpenHuePicker(this);
    }
    return false;
}

void ColorOptionItem::ResetToDefault() {
    int def = GetColorOptionDefault(key);
    if (def != value) {
        value = def;
        owner->dirty = true;
    }
}

// --- Slider ---

SliderOptionItem::SliderOptionItem(int tab, const CUnicodeString& label, std::string key, int minimum,
                                   int maximum, OptionsGump* owner)
    : OptionItem(tab, label, std::move(key), owner), minimum(minimum),
      maximum(std::max(maximum, minimum + 1)) {
    // A stored value outside the bar's range is shown (and applied) at the nearest end.
    value = std::clamp(GetSliderOption(this->key), this->minimum, this->maximum);
}

// The bar is one left end, three middle pieces and one right end, the same pieces Draw lays side
// by side. Click scales by this width as well.
int SliderOptionItem::BarWidth() const {
    return ArtWidth(kSliderLeft) + 3 * ArtWidth(kSliderMiddle) + ArtWidth(kSliderRight);
}

int SliderOptionItem::Measure() {
    return OptionTextHeight(label, kWideLabelWidth) + kSliderRow;
}

void SliderOptionItem::Draw(Bitmap16& picture, int top, const Rect& clip) {
    DrawOptionText(picture, label, kItemX, top, kWideLabelWidth, clip);
    // Equals top plus the label's height, since Measure is that height plus kSliderRow.
    int barY = top + Measure() - kSliderRow;
    int x = kItemX;
    DrawGumpArtInto(kSliderLeft, x, barY, picture);
    x += ArtWidth(kSliderLeft);
    for (int i = 0; i < 3; ++i) {
        DrawGumpArtInto(kSliderMiddle, x, barY, picture);
        x += ArtWidth(kSliderMiddle);
    }
    DrawGumpArtInto(kSliderRight, x, barY, picture);
    int w = BarWidth();
    DrawOptionText(picture, CUnicodeString(std::to_string(value).c_str()), kItemX + w + 6, barY, 200, clip);
    // The knob travels the bar's width less its own, so at the maximum its right edge meets the
    // bar's end. With a bar of 200, a knob of 10 and a range of 0 to 255, value 127 puts it at 70
    // + 127 * 190 / 255 = 164. The constructor keeps the divisor at 1 or more.
    int knob = kItemX + (value - minimum) * (w - ArtWidth(kSliderKnob)) / (maximum - minimum);
    DrawGumpArtInto(kSliderKnob, knob, barY, picture);
}

void SliderOptionItem::Apply() {
    KVReport::print("SliderOptionItem::Apply: begin.\n");
    SetSliderOption(key, value);
}

// Ignores y and returns true, so a drag keeps moving the knob by x alone, even when the mouse
// leaves the bar.
bool SliderOptionItem::Click(int x, int, int) {
    int w = BarWidth();
    // Both ends are cut off, and between them the value is proportional and rounded down: with a
    // bar of 200 and a range of 0 to 255, x 170 gives 255 * 100 / 200 = 127.
    int next = x <= kItemX       ? minimum
               : x >= kItemX + w ? maximum
                                 : minimum + (maximum - minimum) * (x - kItemX) / w;
    if (next != value) {
        value = next;
        owner->Redraw();
    }
    return true;
}

void SliderOptionItem::ResetToDefault() {
    int def = GetSliderOptionDefault(key);
    if (def != value) {
        value = def;
        owner->dirty = true;
    }
}

// --- Unicode font ---

UnifontOptionItem::UnifontOptionItem(int tab, const CUnicodeString& label, std::string key,
                                     OptionsGump* owner)
    : OptionItem(tab, label, std::move(key), owner) {
    // Draw offers fonts 0 to 2, so a stored number outside them is shown, and applied, as the
    // nearest one.
    value = std::clamp(GetUnifontOption(this->key), 0, 2);
}

int UnifontOptionItem::Measure() {
    return OptionTextHeight(label, kWideLabelWidth) + kFontRows;
}

void UnifontOptionItem::Draw(Bitmap16& picture, int top, const Rect& clip) {
    DrawOptionText(picture, label, kItemX, top, kWideLabelWidth, clip);
    int rows = top + Measure() - kFontRows;
    static const char16_t kSample[] = u"This Font";
    for (int i = 0; i < 3; ++i) {
        int y = rows + kRowStep * i;
        DrawGumpArtInto(i == value ? kRadioOn : kRadioOff, kItemX, y, picture);
        // Each sample is drawn in the font it offers, so the font is set per row and restored
        // before the next label is drawn.
        int saved = GetUnicodeFont();
        SetUnicodeFont(i);
        UnicodeDrawString(picture.Pixels(), picture.width, kSample, ArtWidth(kRadioOff) + 76, y,
                          kOptionTextColour, clip);
        SetUnicodeFont(saved);
    }
}

void UnifontOptionItem::Apply() {
    KVReport::print("UnifontOptionItem::Apply: begin.\n");
    SetUnifontOption(key, value);
}

bool UnifontOptionItem::Click(int, int y, int top) {
    // With a label 18 high and top 100 the choices start at 118, so y 150 gives 32 / 25 = row 1. A
    // click on the label comes out at or below 0 and is clamped to the first font.
    int row = std::clamp((y - (top + Measure() - kFontRows)) / kRowStep, 0, 2);
    if (row != value) {
        value = row;
        owner->Redraw();
    }
    return true;
}

void UnifontOptionItem::ResetToDefault() {
    int def = GetUnifontOptionDefault(key);
    if (def != value) {
        value = def;
        owner->dirty = true;
    }
}

// --- Radio ---

RadioOptionItem::RadioOptionItem(int tab, const CUnicodeString& label, std::string key,
                                 const std::string& keywordLine, OptionsGump* owner)
    : OptionItem(tab, label, std::move(key), owner) {
    // Takes the choices from the bracketed part of the line: "[640x480|800x600]" gives "640x480"
    // and "800x600". Without a bracket there are no choices; without the closing one the last
    // choice runs to the end of the line.
    size_t open = keywordLine.find('[');
    if (open != std::string::npos) {
        size_t pos = open + 1;
        while (pos <= keywordLine.size()) {
            size_t end = keywordLine.find_first_of("|]", pos);
            std::string choice =
                keywordLine.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // Choices past MAX_CHOICES are still parsed but dropped.
            if (static_cast<int>(choices.size()) < MAX_CHOICES) {
                choices.push_back(choice);
            }
            if (end == std::string::npos || keywordLine[end] == ']') {
                break;
            }
            pos = end + 1;
        }
    }
    std::string stored = GetStringOption(this->key);
    // A stored text that matches no choice falls back to the first one. A match takes the choice's
    // spelling, not the stored one.
    current = choices.empty() ? std::string() : choices[0];
    for (const std::string& c : choices) {
        if (EqualsNoCase(c, stored)) {
            current = c;
        }
    }
}

int RadioOptionItem::Measure() {
    return OptionTextHeight(label, kWideLabelWidth) + kRowStep * static_cast<int>(choices.size()) + 1;
}

void RadioOptionItem::Draw(Bitmap16& picture, int top, const Rect& clip) {
    DrawOptionText(picture, label, kItemX, top, kWideLabelWidth, clip);
    int count = static_cast<int>(choices.size());
    for (int i = 0; i < count; ++i) {
        // Comes down to top plus the label's height plus 25 for each earlier choice; the 1 undoes
        // the extra pixel of Measure.
        int y = top + Measure() - kRowStep * count - 1 + kRowStep * i;
        DrawGumpArtInto(EqualsNoCase(choices[i], current) ? kRadioOn : kRadioOff, kItemX, y, picture);
        DrawOptionText(picture, Widen(choices[i]), ArtWidth(kRadioOff) + 76, y, 300, clip);
    }
}

void RadioOptionItem::Apply() {
    KVReport::print("RadioOptionItem::Apply: begin.\n");
    SetSavedRadioConfigOption(key, Wide(current));
}

bool RadioOptionItem::Click(int, int y, int top) {
    int count = static_cast<int>(choices.size());
    // With no choices the clamp below would get an upper bound of -1 and there would be no entry
    // to read.
    if (count == 0) {
        return true;
    }
    // The inverse of the y in Draw; clicks on the label or below the last row go to the nearest
    // choice.
    int row = std::clamp((y - top - Measure() + kRowStep * count + 1) / kRowStep, 0, count - 1);
    if (!EqualsNoCase(choices[row], current)) {
        current = choices[row];
        owner->Redraw();
    }
    return true;
}

void RadioOptionItem::ResetToDefault() {
    std::string def = GetStringOptionDefault(key);
    if (!EqualsNoCase(def, current)) {
        current = def;
        owner->dirty = true;
    }
}
