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
constexpr int kScrollBackStep = 8;
constexpr int kFitSlack = 6;
constexpr int kScrollSlack = 12;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyUp = 0xE026;
constexpr int kKeyRight = 0xE027;
constexpr int kKeyDown = 0xE028;
constexpr int kKeyDelete = 0xE02E;
// Keys from here up are the extended keys, never characters.
constexpr int kFirstExtendedKey = 0xE000;
constexpr int kLastExtendedKey = 0xE0FF;

uint16_t HueColour(int hue) {
    return HueManager::Record(hue - 1).colors[kRampEntry];
}

int Len(const char16_t* s) {
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

int Width(const char16_t* s) {
    int w = 0;
    int h = 0;
    int zero = 0;
    UnicodeCalcInfo(s, w, h, zero);
    return w;
}

} // namespace

CUnicodeInputControlGump::CUnicodeInputControlGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                                   int maximumValue, int fontValue, int hueValue,
                                                   bool focusableValue, bool comboValue, bool framed)
    : CGump(x, y, parent, nullptr, 1, w, h) {
    gumpName = "InputControl gump";
    kind = static_cast<uint8_t>(kindValue);
    maximum = kindValue == kKindNumber ? maximumValue : std::clamp(maximumValue, 0, kMaxCharacters);
    font = static_cast<uint16_t>(fontValue);
    hue = static_cast<uint16_t>(hueValue);
    focusable = focusableValue ? 1 : 0;
    comboLook = comboValue ? 1 : 0;
    caret = kindValue == kKindNumber ? 1 : 0;
    clearBackground = 1;
    framedBackground = framed ? 1 : 0;
    Redraw();
}

CUnicodeInputControlGump::~CUnicodeInputControlGump() {
    if (CGumpManager::pFocus == this) {
        CGumpManager::ClearFocus();
    }
}

int CUnicodeInputControlGump::Length() const {
    int n = 0;
    while (n < kMaxCharacters && text[n] != 0) {
        ++n;
    }
    return n;
}

void CUnicodeInputControlGump::SetText(const char16_t* newText) {
    const int limit = kind == kKindNumber ? kMaxCharacters : std::min(maximum, kMaxCharacters);
    int n = 0;
    if (newText) {
        while (n < limit && newText[n] != 0) {
            text[n] = newText[n];
            ++n;
        }
    }
    text[n] = 0;
    caret = std::clamp(caret, 0, n);
    scroll = std::clamp(scroll, 0, std::max(n - 1, 0));
}

void CUnicodeInputControlGump::ShownText(char16_t* out) const {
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
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(0);
    const Rect r = ScreenRect();
    if (picture && RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CUnicodeInputControlGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CUnicodeInputControlGump::HandleLButtonDown(int px, int py) {
    if (pParent) {
        pParent->BringToFront(false);
        pParent->HandleChildSelected(this);
        if (!IsLiveGump(this)) {
            return;
        }
    }
    if (focusable && !locked) {
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(this);
        char16_t shown[kTextUnits];
        ShownText(shown);
        const int n = Len(shown);
        if (kind == kKindNumber) {
            caret = n;
        } else {
            const int from = std::min(scroll, n);
            caret = from + (wrap ? UnicodeTrimToFit(shown + from, width - kFitSlack, px - 1, py)
                                 : UnicodeGetFitCount(shown + from, px - 1));
            caret = std::clamp(caret, 0, n);
        }
        Redraw();
    } else if (kind == kKindReadOnly && !locked && pParent) {
        pParent->HandleChildClicked(this);
        if (!IsLiveGump(this)) {
            return;
        }
    }
    pressed = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTick = platform::GetClock().TickCount();
    }
}

void CUnicodeInputControlGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - pressTick > platform::DoubleClickTime()) {
        clickState = 0;
        if (pressed) {
            singleClickResolved = 1;
        }
    }
}

void CUnicodeInputControlGump::HandleLButtonUp(int, int) {
    pressed = 0;
    if (singleClickResolved) {
        singleClickResolved = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (pParent) {
            CGump* self = this;
            pParent->HandleChildActivated(this);
            if (!IsLiveGump(self)) {
                return;
            }
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CUnicodeInputControlGump::HandleRButtonUp(int px, int py) {
    MouseManager::ReleaseCaptureOf(this);
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CUnicodeInputControlGump::HandleMouseMove(int, int) {
    RestoreDefaultCursor(0);
    if (!hovered) {
        hovered = 1;
        if (hoverArt != 0) {
            Redraw();
        }
    }
}

void CUnicodeInputControlGump::HandleMouseMoveAway() {
    hovered = 0;
    if (hoverArt != 0) {
        Redraw();
    }
}

void CUnicodeInputControlGump::ApplyLeftScrollRule() {
    if (caret < scroll) {
        scroll = std::max(scroll - kScrollBackStep, 0);
    }
}

void CUnicodeInputControlGump::RemoveAtCaret(bool deleteKey) {
    const int n = Length();
    if (n < 1) {
        return;
    }
    if (deleteKey) {
        if (caret >= n) {
            return;
        }
        ++caret;
    }
    if (caret >= n) {
        text[n - 1] = 0;
        caret = n - 1;
    } else if (caret > 0) {
        std::memmove(text + caret - 1, text + caret, static_cast<size_t>(n - caret + 1) * sizeof(char16_t));
        --caret;
    }
    ApplyLeftScrollRule();
    Redraw();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CUnicodeInputControlGump::HandleKey(int code) {
    if (locked) {
        return;
    }
    if (code == kKeyTab || code == kKeyEnter || code == kKeyEscape) {
        if (pParent) {
            if (code == kKeyTab) {
                pParent->HandleTab();
            } else if (code == kKeyEnter) {
                pParent->HandleEnter();
            } else {
                pParent->HandleEscape();
            }
        }
        return;
    }
    const bool isText = kind == kKindText;
    const bool isNumber = kind == kKindNumber;
    switch (code) {
    case kKeyHome:
        if (isText && caret > 0) {
            caret = 0;
            scroll = 0;
            Redraw();
        }
        return;
    case kKeyEnd: {
        char16_t shown[kTextUnits];
        ShownText(shown);
        const int n = isNumber ? Len(shown) : Length();
        if (n > caret) {
            caret = n;
            ScrollToCaret();
            Redraw();
        }
        return;
    }
    case kKeyUp:
    case kKeyDown:
        return;
    case kKeyLeft:
        if (isText && caret > 0) {
            --caret;
            ApplyLeftScrollRule();
            Redraw();
        }
        return;
    case kKeyRight:
        if (isText && Length() > caret) {
            ++caret;
            ScrollToCaret();
            Redraw();
        }
        return;
    case kKeyBackspace:
    case kKeyDelete:
        if (isNumber) {
            if (value == 0) {
                return;
            }
            value /= 10;
            if (caret > 1) {
                --caret;
            }
            ApplyLeftScrollRule();
            Redraw();
            if (pParent) {
                pParent->HandleChildChanged(this);
            }
            return;
        }
        RemoveAtCaret(code == kKeyDelete);
        return;
    default:
        break;
    }
    if (code < 0 || code > 0xFFFF || (code >= kFirstExtendedKey && code <= kLastExtendedKey)) {
        return;
    }
    const char16_t c = static_cast<char16_t>(code);
    if (isNumber) {
        if (c < u'0' || c > u'9') {
            return;
        }
        const int64_t next = static_cast<int64_t>(value) * 10 + (c - u'0');
        if (next > maximum) {
            return;
        }
        value = static_cast<int32_t>(next);
        ++caret;
        Redraw();
        if (pParent) {
            pParent->HandleChildChanged(this);
        }
        return;
    }
    if (!UnicodeHasGlyph(c)) {
        return;
    }
    if (alphanumericOnly &&
        !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
        return;
    }
    const int n = Length();
    if (n >= std::min(maximum, kMaxCharacters)) {
        return;
    }
    const int at = std::clamp(caret, 0, n);
    std::memmove(text + at + 1, text + at, static_cast<size_t>(n - at + 1) * sizeof(char16_t));
    text[at] = c;
    caret = at + 1;
    ScrollToCaret();
    if (wrap || fitToBox) {
        char16_t probe[kTextUnits + 1];
        ShownText(probe);
        const int m = Len(probe);
        probe[m] = u'_';
        probe[m + 1] = 0;
        bool fits = true;
        if (wrap) {
            int largest = 0;
            int total = 0;
            int zero = 0;
            UnicodeCalcInfoWrap(probe, width - kFitSlack, largest, total, zero);
            fits = total < height;
        } else {
            fits = Width(probe) < width - kFitSlack;
        }
        if (!fits) {
            RemoveAtCaret(false);
            return;
        }
    }
    Redraw();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CUnicodeInputControlGump::ScrollToCaret() {
    if (fitToBox) {
        return;
    }
    char16_t shown[kTextUnits];
    ShownText(shown);
    const int n = Len(shown);
    scroll = std::clamp(scroll, 0, std::max(n - 1, 0));
    const int room = width - kScrollSlack;
    const int fit = UnicodeGetFitCount(shown + scroll, room);
    if (caret - scroll <= fit) {
        return;
    }
    int overflow = UnicodeGetWidthN(caret - scroll, shown + scroll) - room;
    while (overflow > 0 && scroll < n - 1) {
        overflow -= UnicodeGetCharWidth(shown[scroll]);
        ++scroll;
    }
}

int CUnicodeInputControlGump::BackgroundArt() const {
    if (highlighted && highlightArt != 0) {
        return highlightArt;
    }
    if (hovered && hoverArt != 0) {
        return hoverArt;
    }
    if (text[0] == 0 && kind != kKindNumber && emptyArt != 0) {
        return emptyArt;
    }
    return locked ? lockedArt : gumpArt;
}

void CUnicodeInputControlGump::Redraw() {
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, width, height);
    }
    picture->Fill(0);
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
    const int caretAt = std::clamp(caret, from, n);
    const int wrapWidth = width - 2 * leftMargin;

    if (focused) {
        if (wrap) {
            UnicodeDrawStringWrap(dst, wrapWidth, p, shown + from, leftMargin, topMargin, colour, box, false);
            int cx = 0;
            int cy = 0;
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
        if (w + 2 * leftMargin < width) {
            UnicodeDrawString(dst, p, shown, (width - w) / 2, topMargin, colour, box);
        } else {
            int aw = 0;
            int ah = 0;
            int baseline = 0;
            FontManager::GetStringInfo(font, "Aq", aw, ah, baseline);
            FontManager::DrawWideStringBufEllips(leftMargin, topMargin + baseline, font, hue, shown, dst, p,
                                                 box);
        }
        if (!locked) {
            const Rect all{0, 0, width, height};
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
        UnicodeDrawStringWrap(dst, wrapWidth, p, shown + from, leftMargin, topMargin, colour, box, false);
    } else {
        UnicodeDrawString(dst, p, shown + from, leftMargin, topMargin, colour, box);
    }
}
