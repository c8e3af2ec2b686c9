#include "gump/CInputControlGump.h"

#include "gump/CGumpManager.h"
#include "gump/ControlHooks.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "gump/NameRequestPacket.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCaretHue = 902;
// The combo look's arrow: beside the two field arts that have room for the small arrow, else the
// plain drop-down arrow.
constexpr int kComboFieldArt = 2445;
constexpr int kWideComboFieldArt = 2446;
constexpr int kSmallArrowArt = 2437;
constexpr int kComboArrowArt = 5009;
constexpr int kSelectableLineFrame = 3000;
// The scroll offset steps back this many characters when the caret passes its left end.
constexpr int kScrollBackStep = 8;
// Pixels left free beside the text when measuring for the caret.
constexpr int kFitSlack = 6;
constexpr int kScrollSlack = 12;
// Keys.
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

const char* const kSelectPlayer = "Select a player.";
const char* const kNotAMobile = "Not a mobile.";
const char* const kMobileText = "(mobile)";
constexpr int kPickMessageFont = 3;

int Ascent(int font) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, "Aq", w, h, baseline);
    return baseline;
}

int TextWidth(int font, const char* s) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, s, w, h, baseline);
    return w;
}

} // namespace

CInputControlGump* CInputControlGump::pendingNameField = nullptr;

void CInputControlGump::CommonInit(int kindValue, int maximumValue, int fontValue, int hueValue,
                                   bool focusableValue, bool comboValue) {
    gumpName = "InputControl gump";
    kind = static_cast<uint8_t>(kindValue);
    maximum = kindValue == kKindNumber ? maximumValue : std::clamp(maximumValue, 0, kMaxCharacters);
    font = static_cast<uint16_t>(fontValue);
    hue = static_cast<uint16_t>(hueValue);
    focusable = focusableValue ? 1 : 0;
    comboLook = comboValue ? 1 : 0;
    caret = kindValue == kKindNumber ? 1 : 0;
}

CInputControlGump::CInputControlGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                     int maximumValue, int fontValue, int hueValue, bool focusableValue,
                                     bool comboValue, bool framed)
    : CGump(x, y, parent, nullptr, 1, w, h) {
    CommonInit(kindValue, maximumValue, fontValue, hueValue, focusableValue, comboValue);
    clearBackground = 1;
    framedBackground = framed ? 1 : 0;
    Redraw();
}

CInputControlGump::CInputControlGump(int x, int y, CGump* parent, int art, int lockedArtValue, int kindValue,
                                     int maximumValue, int fontValue, int hueValue, bool focusableValue,
                                     bool comboValue, int widthOverride)
    : CGump(x, y, parent, nullptr, 1, 0, 0) {
    CommonInit(kindValue, maximumValue, fontValue, hueValue, focusableValue, comboValue);
    gumpArt = art;
    lockedArt = lockedArtValue;
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(std::max(art, 0)), &w, &h);
    width = w;
    height = h + 1;
    if (widthOverride != 0) {
        width = widthOverride;
        framedBackground = 1;
    }
    pitch = width;
    Redraw();
}

CInputControlGump::~CInputControlGump() {
    if (pendingNameField == this) {
        pendingNameField = nullptr;
    }
    if (CGumpManager::pFocus == this) {
        CGumpManager::ClearFocus();
    }
}

int CInputControlGump::Length() const {
    return static_cast<int>(strnlen(text, kMaxCharacters));
}

void CInputControlGump::SetText(const char* newText) {
    const int limit = kind == kKindNumber ? kMaxCharacters : std::min(maximum, kMaxCharacters);
    const size_t n = newText ? strnlen(newText, static_cast<size_t>(limit)) : 0;
    std::memcpy(text, newText ? newText : "", n);
    text[n] = '\0';
    caret = std::clamp(caret, 0, static_cast<int>(n));
    scroll = std::clamp(scroll, 0, std::max(static_cast<int>(n) - 1, 0));
}

void CInputControlGump::ShownText(char* out) const {
    if (kind == kKindNumber) {
        std::snprintf(out, kTextBytes, "%d", value);
        return;
    }
    const int n = Length();
    if (password) {
        std::memset(out, '*', static_cast<size_t>(n));
        out[n] = '\0';
        return;
    }
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = '\0';
}

bool CInputControlGump::IsFocused() const {
    return CGumpManager::pFocus == this;
}

void CInputControlGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    if (!RectsOverlap(r, clip)) {
        return;
    }
    BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
}

bool CInputControlGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CInputControlGump::HandleLButtonDown(int px, int py) {
    // 1. The window comes forward and learns which field was pressed.
    if (pParent) {
        pParent->BringToFront(false);
        pParent->HandleChildSelected(this);
        if (!IsLiveGump(this)) {
            return;
        }
    }
    // 2. Focus and caret, or 3. the read-only field's click.
    if (focusable && !locked) {
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(this);
        char shown[kTextBytes];
        ShownText(shown);
        if (kind == kKindNumber) {
            caret = static_cast<int>(std::strlen(shown));
        } else {
            const int n = static_cast<int>(std::strlen(shown));
            const int from = std::min(scroll, n);
            if (wrap) {
                caret = from + FontManager::TrimToFit(font, shown + from, width - kFitSlack, px - 1, py);
            } else {
                caret = from + FontManager::GetFitCount(font, shown + from, px - 1);
            }
            caret = std::clamp(caret, 0, n);
        }
        Redraw();
    } else if (kind == kKindReadOnly && !locked && pParent) {
        pParent->HandleChildClicked(this);
        if (!IsLiveGump(this)) {
            return;
        }
    }
    // 4. Click state.
    pressed = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        pressTick = platform::GetClock().TickCount();
    }
    pressX = px;
    pressY = py;
}

void CInputControlGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - pressTick > platform::DoubleClickTime()) {
        clickState = 0;
        if (pressed) {
            singleClickResolved = 1;
        }
    }
}

void CInputControlGump::HandleLButtonUp(int, int) {
    pressed = 0;
    if (singleClickResolved) {
        singleClickResolved = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        const ControlHooks& hooks = GetControlHooks();
        const bool targeting = hooks.isTargeting && hooks.isTargeting();
        if (pickMobile && !targeting) {
            if (hooks.systemMessage) {
                hooks.systemMessage(0, kPickMessageFont, kSelectPlayer);
            }
            pendingNameField = this;
            if (hooks.beginObjectTarget) {
                hooks.beginObjectTarget(MobilePickTargetCallback);
            }
        }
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

void CInputControlGump::HandleRButtonUp(int px, int py) {
    MouseManager::ReleaseCaptureOf(this);
    if (pParent) {
        pParent->HandleRButtonUp(px, py);
    }
}

void CInputControlGump::HandleMouseMove(int, int) {
    RestoreDefaultCursor(0);
    if (!hovered) {
        hovered = 1;
        if (HasHoverLook()) {
            Redraw();
        }
    }
}

void CInputControlGump::HandleMouseMoveAway() {
    hovered = 0;
    if (HasHoverLook()) {
        Redraw();
    }
}

bool CInputControlGump::IsCharacterAccepted(unsigned c) const {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (nameCharactersOnly && !(letter || digit || c == ' ' || c == '\'' || c == '-' || c == '.')) {
        return false;
    }
    if (alphanumericOnly && !(letter || digit)) {
        return false;
    }
    return true;
}

void CInputControlGump::ApplyLeftScrollRule() {
    if (caret < scroll) {
        scroll = std::max(scroll - kScrollBackStep, 0);
    }
}

void CInputControlGump::RemoveAtCaret(bool deleteKey) {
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
        text[n - 1] = '\0';
        caret = n - 1;
    } else if (caret > 0) {
        std::memmove(text + caret - 1, text + caret, static_cast<size_t>(n - caret + 1));
        --caret;
    }
    ApplyLeftScrollRule();
    Redraw();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CInputControlGump::HandleKey(int code) {
    // 1. A locked field ignores keys.
    if (locked) {
        return;
    }
    // 2. Tab, enter and escape belong to the window.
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
        char shown[kTextBytes];
        ShownText(shown);
        const int n = isNumber ? static_cast<int>(std::strlen(shown)) : Length();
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
    if (code < 0 || code > 0xFF) {
        return;
    }
    const unsigned c = static_cast<unsigned>(code);
    // 10. Digits of a number field.
    if (isNumber) {
        if (c < '0' || c > '9') {
            return;
        }
        const int64_t next = static_cast<int64_t>(value) * 10 + (c - '0');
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
    // 9. Characters of text and read-only fields.
    if (!FontManager::HasGlyph(font, c) || !IsCharacterAccepted(c)) {
        return;
    }
    const int n = Length();
    if (n >= std::min(maximum, kMaxCharacters)) {
        return;
    }
    const int at = std::clamp(caret, 0, n);
    std::memmove(text + at + 1, text + at, static_cast<size_t>(n - at + 1));
    text[at] = static_cast<char>(c);
    caret = at + 1;
    ScrollToCaret();
    if (wrap || fitToBox) {
        char probe[kTextBytes + 1];
        ShownText(probe);
        std::strcat(probe, "_");
        bool fits = true;
        if (wrap) {
            int largest = 0;
            int total = 0;
            int first = 0;
            FontManager::CalcInfoWrap(font, probe, width - kFitSlack, largest, total, first, 0);
            fits = total < height;
        } else {
            fits = TextWidth(font, probe) < width - kFitSlack;
        }
        if (!fits) {
            // Undone by the backspace rule, which tells the parent.
            RemoveAtCaret(false);
            return;
        }
    }
    Redraw();
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}

void CInputControlGump::ScrollToCaret() {
    if (fitToBox) {
        return;
    }
    char shown[kTextBytes];
    ShownText(shown);
    const int n = static_cast<int>(std::strlen(shown));
    scroll = std::clamp(scroll, 0, std::max(n - 1, 0));
    const int room = width - kScrollSlack;
    const int fit = FontManager::GetFitCount(font, shown + scroll, room);
    if (caret - scroll <= fit) {
        return;
    }
    int overflow = FontManager::GetStringWidthN(font, caret - scroll, shown + scroll) - room;
    while (overflow > 0 && scroll < n - 1) {
        overflow -= FontManager::GetCharWidth(font, static_cast<unsigned char>(shown[scroll]));
        ++scroll;
    }
}

int CInputControlGump::BackgroundArt() const {
    if (highlighted && highlightArt != 0) {
        return highlightArt;
    }
    if (hovered && hoverArt != 0) {
        return hoverArt;
    }
    if (text[0] == '\0' && kind != kKindNumber && emptyArt != 0) {
        return emptyArt;
    }
    return locked ? lockedArt : gumpArt;
}

Bitmap16* CInputControlGump::RedrawBackground() {
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, std::max(width, 0), std::max(height, 0));
    }
    picture->Fill(0);
    if (clearBackground) {
        return picture;
    }
    const int art = BackgroundArt();
    if (art <= 0) {
        return picture;
    }
    if (framedBackground) {
        DrawHorizontalThreePart(art, *picture);
    } else {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(art), 0, 0, picture->Pixels(), picture->width,
                    picture->height);
    }
    return picture;
}

void CInputControlGump::RedrawText(Bitmap16& picture, int textHue) {
    uint16_t* dst = picture.Pixels();
    const int p = picture.width;
    const Rect box{leftMargin, topMargin, width - leftMargin, height - topMargin};
    if (box.IsEmpty()) {
        return;
    }
    const int baseline = topMargin + Ascent(font);
    const bool focused = IsFocused();
    char shown[kTextBytes];
    ShownText(shown);
    const int n = static_cast<int>(std::strlen(shown));
    const int from = std::clamp(scroll, 0, n);
    const int caretAt = std::clamp(caret, from, n);

    if (kind == kKindNumber) {
        if (!focused && comboLook) {
            const int w = TextWidth(font, shown);
            FontManager::DrawString((width - w) / 2, baseline, font, textHue, shown, dst, p, box);
        } else {
            FontManager::DrawString(leftMargin, baseline, font, textHue, shown + from, dst, p, box);
        }
        if (focused) {
            const int cx = leftMargin + FontManager::GetStringWidthN(font, caretAt - from, shown + from);
            FontManager::DrawString(cx, baseline + 2, font, kCaretHue, "_", dst, p, box);
        }
        return;
    }
    if (focused) {
        if (wrap) {
            FontManager::DrawstringBuf(leftMargin, topMargin, font, textHue, shown + from,
                                       width - 2 * leftMargin, dst, p, box, 0, 0, false);
            int cx = 0;
            int cy = 0;
            FontManager::GetStringWrapEndXY(font, caretAt - from, shown + from, width - 2 * leftMargin, cx,
                                            cy);
            FontManager::DrawString(leftMargin + cx, baseline + 2 + cy, font, kCaretHue, "_", dst, p, box);
        } else {
            FontManager::DrawString(leftMargin, baseline, font, textHue, shown + from, dst, p, box);
            const int cx = leftMargin + FontManager::GetStringWidthN(font, caretAt - from, shown + from);
            FontManager::DrawString(cx, baseline + 2, font, kCaretHue, "_", dst, p, box);
        }
        return;
    }
    const int w = TextWidth(font, shown);
    if (comboLook && !locked) {
        if (w + 2 * leftMargin < width) {
            FontManager::DrawString((width - w) / 2, baseline, font, textHue, shown, dst, p, box);
        } else {
            FontManager::DrawStringBufEllips(leftMargin, baseline, font, textHue, shown, dst, p, box);
        }
        const Rect all{0, 0, width, height};
        if (gumpArt == kComboFieldArt) {
            DrawGumpArtClipped(SpanCopyOpaque, kSmallArrowArt, all, width - leftMargin - 11, topMargin + 2,
                               dst, picture.width, picture.height);
        } else if (gumpArt == kWideComboFieldArt) {
            DrawGumpArtClipped(SpanCopyOpaque, kSmallArrowArt, all, width - leftMargin - 15, topMargin + 2,
                               dst, picture.width, picture.height);
        } else {
            DrawGumpArtClipped(SpanCopyOpaque, kComboArrowArt, all, width - leftMargin - 9, 1, dst,
                               picture.width, picture.height);
        }
    } else if (comboLook) {
        if (w >= box.Width()) {
            FontManager::DrawStringBufEllips(leftMargin, baseline, font, textHue, shown, dst, p, box);
        } else {
            FontManager::DrawString((width - w) / 2, baseline, font, textHue, shown, dst, p, box);
        }
    } else if (wrap) {
        FontManager::DrawstringBuf(leftMargin, topMargin, font, textHue, shown + from, width - 2 * leftMargin,
                                   dst, p, box, 0, 0, false);
    } else {
        FontManager::DrawString(leftMargin, baseline, font, textHue, shown + from, dst, p, box);
    }
}

void CInputControlGump::Redraw() {
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = RedrawBackground();
    RedrawText(*picture, hue);
}

void CInputControlGump::SetPendingName(const char* name) {
    CInputControlGump* field = pendingNameField;
    if (!field || !IsLiveGump(field)) {
        pendingNameField = nullptr;
        return;
    }
    field->SetText(name);
    field->Redraw();
}

void MobilePickTargetCallback(CObj* object) {
    const ControlHooks& hooks = GetControlHooks();
    const uint32_t serial = object && hooks.mobileSerial ? hooks.mobileSerial(object) : 0;
    CInputControlGump* field = CInputControlGump::pendingNameField;
    if (serial != 0 && field && IsLiveGump(field)) {
        field->value = static_cast<int32_t>(serial);
        field->SetText(kMobileText);
        field->Redraw();
        if (field->pParent) {
            field->pParent->HandleChildChanged(field);
        }
        SendNameRequest(serial);
    } else if (hooks.systemMessage) {
        hooks.systemMessage(0, kPickMessageFont, kNotAMobile);
    }
    if (hooks.endTargeting) {
        hooks.endTargeting();
    }
}

CSelectableLineGump::CSelectableLineGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                         int maximumValue, int fontValue, int hueValue, bool focusableValue,
                                         bool comboValue, bool framed)
    : CInputControlGump(x, y, parent, w, h, kindValue, maximumValue, fontValue, hueValue, focusableValue,
                        comboValue, framed) {
    Redraw();
}

void CSelectableLineGump::Redraw() {
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = Frame(0);
    if (!picture || picture->width != width || picture->height != height) {
        picture = CreateFrame(0, width, height);
    }
    picture->Fill(0);
    DrawFramedBackground(kSelectableLineFrame, *picture, 0);
    int lineHue = hue;
    if (highlighted && highlightHue != 0) {
        lineHue = highlightHue;
    } else if (hovered && hoverHue != 0) {
        lineHue = hoverHue;
    }
    RedrawText(*picture, lineHue);
    if (iconArt != -1) {
        int iw = 0;
        int ih = 0;
        GetGumpArtSize(static_cast<uint32_t>(iconArt), &iw, &ih);
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(iconArt), width - iw - 3, 2, picture->Pixels(),
                    picture->width, picture->height);
    }
}
