/*
 * Binds the shared input field editing to a UTF-16 buffer and renders the field into a cached
 * picture. Most handlers hand straight over to Editing, which works on this object's public
 * fields; what is decided here is which characters are accepted and how the picture looks. Redraw
 * rebuilds the picture from the text or value, scroll, caret, hue, focus and background flags.
 * Code that changes one of those fields directly has to call Redraw afterwards, as the edit list
 * does after setting a hue or caret.
 */
#include "gump/CUnicodeInputControlGump.h"

#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCaretHue = 902;
// The colour of a hue is entry 1 of its ramp.
constexpr int kRampEntry = 1;
constexpr int kComboFieldArt = 2445;
constexpr int kWideComboFieldArt = 2446;
constexpr int kSmallArrowArt = 2437;
constexpr int kComboArrowArt = 5009;
// Keys from here up are the extended keys, never characters.
constexpr int kFirstExtendedKey = 0xE000;
constexpr int kLastExtendedKey = 0xE0FF;

uint16_t HueColour(int hue) {
    // Hues count from 1 and the records from 0, so hue 902 reads record 901.
    return HueManager::Record(hue - 1).colors[kRampEntry];
}

int Len(const char16_t* s) {
    return inputfield::TextLength(s, CUnicodeInputControlGump::kTextUnits - 1);
}

int Width(const char16_t* s) {
    return inputfield::UnicodeMeasure{}.Width(s);
}

using Editing = inputfield::Editing<CUnicodeInputControlGump>;

} // namespace

CUnicodeInputControlGump::CUnicodeInputControlGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                                   int maximumValue, int fontValue, int hueValue,
                                                   bool focusableValue, bool comboValue, bool framed)
    : CGump(x, y, parent, nullptr, 1, w, h) {
    // Init has to precede Redraw, which reads the fields it is given. With clearBackground set,
    // the first picture has no background art; a creator that wants some clears the flag and calls
    // Redraw again.
    Editing::Init(*this, kindValue, maximumValue, fontValue, hueValue, focusableValue, comboValue);
    clearBackground = 1;
    framedBackground = framed ? 1 : 0;
    Redraw();
}

CUnicodeInputControlGump::~CUnicodeInputControlGump() {
    Editing::DropFocus(*this);
}

int CUnicodeInputControlGump::Length() const {
    return inputfield::TextLength(text, kMaxCharacters);
}

void CUnicodeInputControlGump::SetText(const char16_t* newText) {
    Editing::SetText(*this, newText);
}

void CUnicodeInputControlGump::ShownText(char16_t* out) const {
    // A number field shows its value, not its text buffer, and ignores the password flag. The
    // longest result, "-2147483648", takes 12 units with its terminator, and the loop runs to n
    // inclusive to copy that terminator.
    if (kind == kKindNumber) {
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%d", value);
        for (int i = 0; i <= n; ++i) {
            out[i] = static_cast<char16_t>(digits[i]);
        }
        return;
    }
    const int n = Length();
    for (int i = 0; i < n; ++i) {
        out[i] = password ? u'*' : text[i];
    }
    out[n] = 0;
}

bool CUnicodeInputControlGump::IsFocused() const {
    return CGumpManager::pFocus == this;
}

void CUnicodeInputControlGump::Draw(const Rect& clip) {
    Editing::Draw(*this, clip);
}

bool CUnicodeInputControlGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CUnicodeInputControlGump::HandleLButtonDown(int px, int py) {
    Editing::Press(*this, px, py);
}

void CUnicodeInputControlGump::HandleMouseTick() {
    Editing::ResolveClick(*this);
}

void CUnicodeInputControlGump::HandleLButtonUp(int, int) {
    if (Editing::Release(*this) && pParent) {
        CGump* self = this;
        pParent->HandleChildActivated(this);
        // The parent's handler may delete this field, so the liveness test comes before any
        // further use of the object; it takes a pointer kept in a local.
        if (!IsLiveGump(self)) {
            return;
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CUnicodeInputControlGump::HandleRButtonUp(int px, int py) {
    Editing::ReleaseRight(*this, px, py);
}

void CUnicodeInputControlGump::HandleMouseMove(int, int) {
    Editing::Hover(*this, hoverArt != 0);
}

void CUnicodeInputControlGump::HandleMouseMoveAway() {
    Editing::Unhover(*this, hoverArt != 0);
}

void CUnicodeInputControlGump::ApplyLeftScrollRule() {
    Editing::ApplyLeftScrollRule(*this);
}

void CUnicodeInputControlGump::RemoveAtCaret(bool deleteKey) {
    Editing::RemoveAtCaret(*this, deleteKey);
}

// Editing keys are taken first, and what remains must be a character. Extended codes such as
// 0xE02E are dropped, number fields go to TypeDigit without the later tests, and other fields need
// a glyph in the font. alphanumericOnly accepts ASCII letters and digits, so an accented letter is
// refused even if the font has it.
void CUnicodeInputControlGump::HandleKey(int code) {
    if (Editing::HandleEditingKey(*this, code)) {
        return;
    }
    if (code < 0 || code > 0xFFFF || (code >= kFirstExtendedKey && code <= kLastExtendedKey)) {
        return;
    }
    const char16_t c = static_cast<char16_t>(code);
    if (kind == kKindNumber) {
        Editing::TypeDigit(*this, c);
        return;
    }
    if (!UnicodeHasGlyph(c)) {
        return;
    }
    if (alphanumericOnly &&
        !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
        return;
    }
    Editing::InsertAtCaret(*this, c);
}

void CUnicodeInputControlGump::ScrollToCaret() {
    Editing::ScrollToCaret(*this);
}

int CUnicodeInputControlGump::BackgroundArt() const {
    return Editing::BackgroundArt(*this);
}

void CUnicodeInputControlGump::Redraw() {
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = Editing::ClearedPicture(*this);
    if (!clearBackground) {
        const int art = BackgroundArt();
        if (art > 0 && framedBackground) {
            DrawHorizontalThreePart(art, *picture);
        } else if (art > 0) {
            DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(art), 0, 0, picture->Pixels(), picture->width,
                        picture->height);
        }
    }
    uint16_t* dst = picture->Pixels();
    const int p = picture->width;
    // A field of 136 by 29 with margins 3 and 2 gives a box from 3 to 133 and from 2 to 27; its
    // width of 130 equals wrapWidth below.
    const Rect box{leftMargin, topMargin, width - leftMargin, height - topMargin};
    if (box.IsEmpty()) {
        return;
    }
    const uint16_t colour = HueColour(hue);
    const uint16_t caretColour = HueColour(kCaretHue);
    const bool focused = IsFocused();
    char16_t shown[kTextUnits];
    ShownText(shown);
    const int n = Len(shown);
    const int from = std::clamp(scroll, 0, n);
    // The lower bound is the scroll position, so caretAt - from is never negative: with 10
    // characters, scroll 5 and caret 3, the caret is drawn at 5.
    const int caretAt = std::clamp(caret, from, n);
    const int wrapWidth = width - 2 * leftMargin;

    if (focused) {
        if (wrap) {
            UnicodeDrawStringWrap(dst, wrapWidth, p, shown + from, leftMargin, topMargin, colour, box, false);
            int cx = 0;
            int cy = 0;
            // The caret lookup takes the same start and wrap width as the drawing above; if they
            // differed, the underscore would stand away from its character.
            UnicodeGetWrapEndXY(caretAt - from, shown + from, wrapWidth, cx, cy);
            UnicodeDrawString(dst, p, u"_", leftMargin + cx, topMargin + cy, caretColour, box);
        } else {
            UnicodeDrawString(dst, p, shown + from, leftMargin, topMargin, colour, box);
            const int cx = leftMargin + UnicodeGetWidthN(caretAt - from, shown + from);
            UnicodeDrawString(dst, p, u"_", cx, topMargin, caretColour, box);
        }
        return;
    }
    const int w = Width(shown);
    if (comboLook) {
        // The text is centred while it fits between the margins: 50 wide in a field of 136 starts
        // at 43. Longer text starts at the left margin and is drawn by the ellipsis routine.
        // Neither path applies scroll.
        if (w + 2 * leftMargin < width) {
            UnicodeDrawString(dst, p, shown, (width - w) / 2, topMargin, colour, box);
        } else {
            int aw = 0;
            int ah = 0;
            int baseline = 0;
            // The sample string is measured for its baseline alone: this drawing call gets
            // topMargin plus the baseline as its y, where the Unicode calls get topMargin.
            FontManager::GetStringInfo(font, "Aq", aw, ah, baseline);
            FontManager::DrawWideStringBufEllips(leftMargin, topMargin + baseline, font, hue, shown, dst, p,
                                                 box);
        }
        if (!locked) {
            const Rect all{0, 0, width, height};
            // The arrow's distance from the right edge depends on the field art: at width 136 and
            // margin 3 it starts at 122, 118 or 124. A locked field has no arrow.
            const int arrowX = gumpArt == kComboFieldArt       ? width - leftMargin - 11
                               : gumpArt == kWideComboFieldArt ? width - leftMargin - 15
                                                               : width - leftMargin - 9;
            const int arrowArt =
                gumpArt == kComboFieldArt || gumpArt == kWideComboFieldArt ? kSmallArrowArt : kComboArrowArt;
            const int arrowY = arrowArt == kSmallArrowArt ? topMargin + 2 : 1;
            DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(arrowArt), all, arrowX, arrowY, dst,
                               picture->width, picture->height);
        }
    } else if (wrap) {
        // Without the focus the text keeps its scroll position, and no caret is drawn.
        UnicodeDrawStringWrap(dst, wrapWidth, p, shown + from, leftMargin, topMargin, colour, box, false);
    } else {
        UnicodeDrawString(dst, p, shown + from, leftMargin, topMargin, colour, box);
    }
}
