#pragma once
// What the 8-bit and the Unicode entry fields (CInputControlGump, CUnicodeInputControlGump) share,
// written once for both: the press and its click resolution, the caret a click places, the
// left-scroll rule, removal at the caret, scrolling to the caret, the editing keys, the digits of
// a number field and the insertion of a character. The two differ only in their characters and
// how those are measured, which each field gives as its Measure: 8-bit text in the field's 8-bit
// font, or UTF-16 text in the current Unicode font.
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace inputfield {

// The scroll offset steps back this many characters when the caret passes its left end.
inline constexpr int kScrollBackStep = 8;
// Pixels left free beside the text when measuring for the caret.
inline constexpr int kFitSlack = 6;
inline constexpr int kScrollSlack = 12;
// Keys.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnd = 0xE023;
inline constexpr int kKeyHome = 0xE024;
inline constexpr int kKeyLeft = 0xE025;
inline constexpr int kKeyUp = 0xE026;
inline constexpr int kKeyRight = 0xE027;
inline constexpr int kKeyDown = 0xE028;
inline constexpr int kKeyDelete = 0xE02E;

// 8-bit text in one 8-bit font.
struct AsciiMeasure {
    using Char = char;
    int font = 0;

    int FitCount(const char* s, int room) const { return FontManager::GetFitCount(font, s, room); }
    int TrimToFit(const char* s, int wrapWidth, int x, int y) const {
        return FontManager::TrimToFit(font, s, wrapWidth, x, y);
    }
    int WidthN(int n, const char* s) const { return FontManager::GetStringWidthN(font, n, s); }
    int CharWidth(char c) const { return FontManager::GetCharWidth(font, static_cast<unsigned char>(c)); }
    int Width(const char* s) const {
        int w = 0;
        int h = 0;
        int baseline = 0;
        FontManager::GetStringInfo(font, s, w, h, baseline);
        return w;
    }
    int WrappedHeight(const char* s, int wrapWidth) const {
        int largest = 0;
        int total = 0;
        int first = 0;
        FontManager::CalcInfoWrap(font, s, wrapWidth, largest, total, first, 0);
        return total;
    }
};

// UTF-16 text in the current Unicode font.
struct UnicodeMeasure {
    using Char = char16_t;

    int FitCount(const char16_t* s, int room) const { return UnicodeGetFitCount(s, room); }
    int TrimToFit(const char16_t* s, int wrapWidth, int x, int y) const {
        return UnicodeTrimToFit(s, wrapWidth, x, y);
    }
    int WidthN(int n, const char16_t* s) const { return UnicodeGetWidthN(n, s); }
    int CharWidth(char16_t c) const { return UnicodeGetCharWidth(c); }
    int Width(const char16_t* s) const {
        int w = 0;
        int h = 0;
        int zero = 0;
        UnicodeCalcInfo(s, w, h, zero);
        return w;
    }
    int WrappedHeight(const char16_t* s, int wrapWidth) const {
        int largest = 0;
        int total = 0;
        int zero = 0;
        UnicodeCalcInfoWrap(s, wrapWidth, largest, total, zero);
        return total;
    }
};

template <typename Char> int TextLength(const Char* s, int limit) {
    int n = 0;
    while (n < limit && s[n] != 0) {
        ++n;
    }
    return n;
}

// The shared operations over a field of either class; each class names this as a friend. A
// field gives: Char, kBufferSize, Measure(), ShownText(out), Length() and Redraw(), and the
// members both classes hold under the same names.
template <typename Field> struct Editing {
    using Char = typename Field::Char;
    static constexpr int kBuffer = Field::kBufferSize;

    // The settings both constructors make.
    static void Init(Field& f, int kind, int maximum, int font, int hue, bool focusable, bool comboLook) {
        f.gumpName = "InputControl gump";
        f.kind = static_cast<uint8_t>(kind);
        f.maximum = kind == Field::kKindNumber ? maximum : std::clamp(maximum, 0, Field::kMaxCharacters);
        f.font = static_cast<uint16_t>(font);
        f.hue = static_cast<uint16_t>(hue);
        f.focusable = focusable ? 1 : 0;
        f.comboLook = comboLook ? 1 : 0;
        f.caret = kind == Field::kKindNumber ? 1 : 0;
    }

    // A field that goes takes the keyboard focus with it.
    static void DropFocus(Field& f) {
        if (CGumpManager::pFocus == &f) {
            CGumpManager::ClearFocus();
        }
    }

    // The picture, with colour key 0; no children.
    static void Draw(Field& f, const Rect& clip) {
        if (!f.visible) {
            return;
        }
        const Bitmap16* picture = f.Frame(0);
        const Rect r = f.ScreenRect();
        if (picture && RectsOverlap(r, clip)) {
            BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
        }
    }

    // The field's picture at its size, cleared.
    static Bitmap16* ClearedPicture(Field& f) {
        Bitmap16* picture = f.Frame(0);
        if (!picture || picture->width != f.width || picture->height != f.height) {
            picture = f.CreateFrame(0, std::max(f.width, 0), std::max(f.height, 0));
        }
        picture->Fill(0);
        return picture;
    }

    // The right button: the capture goes and the window hears of the release.
    static void ReleaseRight(Field& f, int px, int py) {
        MouseManager::ReleaseCaptureOf(&f);
        if (f.pParent) {
            f.pParent->HandleRButtonUp(px, py);
        }
    }

    // Hovering: the window cursor; a field with a hover look redraws when the hover changes.
    static void Hover(Field& f, bool hoverLook) {
        RestoreDefaultCursor(0);
        if (!f.hovered) {
            f.hovered = 1;
            if (hoverLook) {
                f.Redraw();
            }
        }
    }
    static void Unhover(Field& f, bool hoverLook) {
        f.hovered = 0;
        if (hoverLook) {
            f.Redraw();
        }
    }

    static int ShownLength(const Field& f, Char* shown) {
        f.ShownText(shown);
        return TextLength(shown, kBuffer - 1);
    }

    // The text, held to the maximum and the buffer; the caret and the scroll stay within it.
    static void SetText(Field& f, const Char* newText) {
        const int limit =
            f.kind == Field::kKindNumber ? Field::kMaxCharacters : std::min(f.maximum, Field::kMaxCharacters);
        const int n = newText ? TextLength(newText, limit) : 0;
        if (n > 0) {
            std::memcpy(f.text, newText, static_cast<size_t>(n) * sizeof(Char));
        }
        f.text[n] = 0;
        f.caret = std::clamp(f.caret, 0, n);
        f.scroll = std::clamp(f.scroll, 0, std::max(n - 1, 0));
    }

    // The background art the state picks (0 for none).
    static int BackgroundArt(const Field& f) {
        if (f.highlighted && f.highlightArt != 0) {
            return f.highlightArt;
        }
        if (f.hovered && f.hoverArt != 0) {
            return f.hoverArt;
        }
        if (f.text[0] == 0 && f.kind != Field::kKindNumber && f.emptyArt != 0) {
            return f.emptyArt;
        }
        return f.locked ? f.lockedArt : f.gumpArt;
    }

    // A press: the window comes forward and learns which field was pressed; a focusable field
    // takes the focus and places its caret at the point, a read-only one reports the click; then
    // the click state. False when the field went meanwhile.
    static bool Press(Field& f, int px, int py) {
        if (f.pParent) {
            f.pParent->BringToFront(false);
            f.pParent->HandleChildSelected(&f);
            if (!IsLiveGump(&f)) {
                return false;
            }
        }
        if (f.focusable && !f.locked) {
            CGumpManager::ClearFocus();
            CGumpManager::SetFocus(&f);
            PlaceCaretAt(f, px, py);
            f.Redraw();
        } else if (f.kind == Field::kKindReadOnly && !f.locked && f.pParent) {
            f.pParent->HandleChildClicked(&f);
            if (!IsLiveGump(&f)) {
                return false;
            }
        }
        f.pressed = 1;
        if (f.clickState == 1) {
            f.clickState = 2;
        } else {
            f.clickState = 1;
            f.pressTick = platform::GetClock().TickCount();
        }
        return true;
    }

    static void PlaceCaretAt(Field& f, int px, int py) {
        Char shown[kBuffer];
        const int n = ShownLength(f, shown);
        if (f.kind == Field::kKindNumber) {
            f.caret = n;
            return;
        }
        const auto m = f.Measure();
        const int from = std::min(f.scroll, n);
        f.caret = from + (f.wrap ? m.TrimToFit(shown + from, f.width - kFitSlack, px - 1, py)
                                 : m.FitCount(shown + from, px - 1));
        f.caret = std::clamp(f.caret, 0, n);
    }

    // Every tick: a lone press held past the double-click time is a resolved single click.
    static void ResolveClick(Field& f) {
        if (f.clickState == 1 &&
            platform::GetClock().TickCount() - f.pressTick > platform::DoubleClickTime()) {
            f.clickState = 0;
            if (f.pressed) {
                f.singleClickResolved = 1;
            }
        }
    }

    // The release: true when it ends a double click.
    static bool Release(Field& f) {
        f.pressed = 0;
        if (f.singleClickResolved) {
            f.singleClickResolved = 0;
            f.clickState = 0;
            return false;
        }
        if (f.clickState == 2) {
            f.clickState = 0;
            return true;
        }
        return false;
    }

    static void ApplyLeftScrollRule(Field& f) {
        if (f.caret < f.scroll) {
            f.scroll = std::max(f.scroll - kScrollBackStep, 0);
        }
    }

    // Backspace (or Delete, which first steps over the character after the caret) removes the
    // character before the caret and tells the parent.
    static void RemoveAtCaret(Field& f, bool deleteKey) {
        const int n = f.Length();
        if (n < 1) {
            return;
        }
        if (deleteKey) {
            if (f.caret >= n) {
                return;
            }
            ++f.caret;
        }
        if (f.caret >= n) {
            f.text[n - 1] = 0;
            f.caret = n - 1;
        } else if (f.caret > 0) {
            std::memmove(f.text + f.caret - 1, f.text + f.caret,
                         static_cast<size_t>(n - f.caret + 1) * sizeof(Char));
            --f.caret;
        }
        ApplyLeftScrollRule(f);
        f.Redraw();
        if (f.pParent) {
            f.pParent->HandleChildChanged(&f);
        }
    }

    // Moves the scroll offset so that the caret is visible.
    static void ScrollToCaret(Field& f) {
        if (f.fitToBox) {
            return;
        }
        Char shown[kBuffer];
        const int n = ShownLength(f, shown);
        f.scroll = std::clamp(f.scroll, 0, std::max(n - 1, 0));
        const auto m = f.Measure();
        const int room = f.width - kScrollSlack;
        const int fit = m.FitCount(shown + f.scroll, room);
        if (f.caret - f.scroll <= fit) {
            return;
        }
        int overflow = m.WidthN(f.caret - f.scroll, shown + f.scroll) - room;
        while (overflow > 0 && f.scroll < n - 1) {
            overflow -= m.CharWidth(shown[f.scroll]);
            ++f.scroll;
        }
    }

    // The keys that are not characters: a locked field ignores all keys; tab, enter and escape
    // belong to the window; home, end, left and right move the caret; backspace and delete
    // remove. True when the key was one of these (or the field is locked).
    static bool HandleEditingKey(Field& f, int code) {
        if (f.locked) {
            return true;
        }
        if (code == kKeyTab || code == kKeyEnter || code == kKeyEscape) {
            if (f.pParent) {
                if (code == kKeyTab) {
                    f.pParent->HandleTab();
                } else if (code == kKeyEnter) {
                    f.pParent->HandleEnter();
                } else {
                    f.pParent->HandleEscape();
                }
            }
            return true;
        }
        const bool isText = f.kind == Field::kKindText;
        const bool isNumber = f.kind == Field::kKindNumber;
        switch (code) {
        case kKeyHome:
            if (isText && f.caret > 0) {
                f.caret = 0;
                f.scroll = 0;
                f.Redraw();
            }
            return true;
        case kKeyEnd: {
            Char shown[kBuffer];
            const int shownLength = ShownLength(f, shown);
            const int n = isNumber ? shownLength : f.Length();
            if (n > f.caret) {
                f.caret = n;
                ScrollToCaret(f);
                f.Redraw();
            }
            return true;
        }
        case kKeyUp:
        case kKeyDown:
            return true;
        case kKeyLeft:
            if (isText && f.caret > 0) {
                --f.caret;
                ApplyLeftScrollRule(f);
                f.Redraw();
            }
            return true;
        case kKeyRight:
            if (isText && f.Length() > f.caret) {
                ++f.caret;
                ScrollToCaret(f);
                f.Redraw();
            }
            return true;
        case kKeyBackspace:
        case kKeyDelete:
            if (isNumber) {
                if (f.value == 0) {
                    return true;
                }
                f.value /= 10;
                if (f.caret > 1) {
                    --f.caret;
                }
                ApplyLeftScrollRule(f);
                f.Redraw();
                if (f.pParent) {
                    f.pParent->HandleChildChanged(&f);
                }
                return true;
            }
            RemoveAtCaret(f, code == kKeyDelete);
            return true;
        default:
            return false;
        }
    }

    // A digit typed into a number field, unless the value would pass the maximum.
    static void TypeDigit(Field& f, unsigned c) {
        if (c < '0' || c > '9') {
            return;
        }
        const int64_t next = static_cast<int64_t>(f.value) * 10 + (c - '0');
        if (next > f.maximum) {
            return;
        }
        f.value = static_cast<int32_t>(next);
        ++f.caret;
        f.Redraw();
        if (f.pParent) {
            f.pParent->HandleChildChanged(&f);
        }
    }

    // An accepted character of a text or read-only field goes in at the caret; a wrapped or
    // box-fitted field that would then overflow takes it out again.
    static void InsertAtCaret(Field& f, Char c) {
        const int n = f.Length();
        if (n >= std::min(f.maximum, Field::kMaxCharacters)) {
            return;
        }
        const int at = std::clamp(f.caret, 0, n);
        std::memmove(f.text + at + 1, f.text + at, static_cast<size_t>(n - at + 1) * sizeof(Char));
        f.text[at] = c;
        f.caret = at + 1;
        ScrollToCaret(f);
        if (f.wrap || f.fitToBox) {
            Char probe[kBuffer + 1];
            const int m = ShownLength(f, probe);
            probe[m] = static_cast<Char>('_');
            probe[m + 1] = 0;
            const auto measure = f.Measure();
            const bool fits = f.wrap ? measure.WrappedHeight(probe, f.width - kFitSlack) < f.height
                                     : measure.Width(probe) < f.width - kFitSlack;
            if (!fits) {
                // Undone by the backspace rule, which tells the parent.
                RemoveAtCaret(f, false);
                return;
            }
        }
        f.Redraw();
        if (f.pParent) {
            f.pParent->HandleChildChanged(&f);
        }
    }
};

} // namespace inputfield
