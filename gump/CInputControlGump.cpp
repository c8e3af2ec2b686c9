/*
 * Implements the field's events and its drawing, while caret, scroll, focus and click logic comes
 * from the shared inputfield::Editing template, which works directly on the field's members. Keys
 * go first to the template's editing keys, then to digit entry or character filtering. Drawing has
 * two stages, a background picture and then the text in a given hue, and the selectable line
 * replaces the first stage with its own frame. A field that picks a mobile starts a target cursor,
 * and its name arrives later through the static pendingNameField.
 */
#include "gump/CInputControlGump.h"

#include "gump/CGumpManager.h"
#include "gump/ControlHooks.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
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

const char* const kSelectPlayer = "Select a player.";
const char* const kNotAMobile = "Not a mobile.";
const char* const kMobileText = "(mobile)";
constexpr int kPickMessageFont = 3;

// Measures a fixed sample, so the baseline stays the same whatever text the field holds.
int Ascent(int font) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, "Aq", w, h, baseline);
    return baseline;
}

int TextWidth(int font, const char* s) {
    return inputfield::AsciiMeasure{font}.Width(s);
}

using Editing = inputfield::Editing<CInputControlGump>;

} // namespace

// Set when a pick starts and read by both the target callback and SetPendingName, so one field at
// a time can wait for a name; a newer pick takes the place of the older one.
CInputControlGump* CInputControlGump::pendingNameField = nullptr;

void CInputControlGump::CommonInit(int kindValue, int maximumValue, int fontValue, int hueValue,
                                   bool focusableValue, bool comboValue) {
    Editing::Init(*this, kindValue, maximumValue, fontValue, hueValue, focusableValue, comboValue);
}

CInputControlGump::CInputControlGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                     int maximumValue, int fontValue, int hueValue, bool focusableValue,
                                     bool comboValue, bool framed)
    : CGump(x, y, parent, nullptr, 1, w, h) {
    CommonInit(kindValue, maximumValue, fontValue, hueValue, focusableValue, comboValue);
    // Makes RedrawBackground stop at the cleared picture, so no art is drawn behind the text.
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
    // A negative art number is looked up as 0. Art of 100 by 20 gives a field of 100 by 21; with a
    // width override of 250 the field becomes 250 by 21 and the art is drawn in three parts to
    // fill that width.
    GetGumpArtSize(static_cast<uint32_t>(std::max(art, 0)), &w, &h);
    width = w;
    height = h + 1;
    if (widthOverride != 0) {
        width = widthOverride;
        framedBackground = 1;
    }
    pitch = width;
    // Comes last because the picture depends on the size, the art and the frame flag set above.
    Redraw();
}

CInputControlGump::~CInputControlGump() {
    // Without this, a target or name reply that comes after the field is gone would find a pointer
    // to a deleted object.
    if (pendingNameField == this) {
        pendingNameField = nullptr;
    }
    Editing::DropFocus(*this);
}

int CInputControlGump::Length() const {
    return inputfield::TextLength(text, kMaxCharacters);
}

void CInputControlGump::SetText(const char* newText) {
    Editing::SetText(*this, newText);
}

// Only the output is masked for a password; the stored text is unchanged. A number field is
// handled first, so its value is shown in digits even when password is set. Length stops at
// kMaxCharacters, which leaves room for the terminator in a buffer of kTextBytes.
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
    Editing::Draw(*this, clip);
}

bool CInputControlGump::HitTest(int px, int py) {
    return HitTestFrameRect(this, px, py);
}

void CInputControlGump::HandleLButtonDown(int px, int py) {
    if (Editing::Press(*this, px, py)) {
        pressX = px;
        pressY = py;
    }
}

void CInputControlGump::HandleMouseTick() {
    Editing::ResolveClick(*this);
}

void CInputControlGump::HandleLButtonUp(int, int) {
    if (Editing::Release(*this)) {
        const ControlHooks& hooks = GetControlHooks();
        const bool targeting = hooks.isTargeting && hooks.isTargeting();
        // A pick does not start while another target cursor is active, but the parent is still
        // told of the click.
        if (pickMobile && !targeting) {
            if (hooks.systemMessage) {
                hooks.systemMessage(0, kPickMessageFont, kSelectPlayer);
            }
            // Set before targeting begins, so the callback can find the field that asked.
            pendingNameField = this;
            if (hooks.beginObjectTarget) {
                hooks.beginObjectTarget(MobilePickTargetCallback);
            }
        }
        if (pParent) {
            CGump* self = this;
            pParent->HandleChildActivated(this);
            // The parent may delete this field while handling the click, for example by closing
            // its window. Nothing of the object may be touched until the pointer is known to be
            // live, so a deleted field returns without reaching the capture release below.
            if (!IsLiveGump(self)) {
                return;
            }
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CInputControlGump::HandleRButtonUp(int px, int py) {
    Editing::ReleaseRight(*this, px, py);
}

void CInputControlGump::HandleMouseMove(int, int) {
    Editing::Hover(*this, HasHoverLook());
}

void CInputControlGump::HandleMouseMoveAway() {
    Editing::Unhover(*this, HasHoverLook());
}

// The two filters add up, and the alphanumeric one is the stricter. "O'Neil" passes the name
// filter, but its apostrophe fails once alphanumericOnly is set. Letters here are ASCII only, so
// accented characters fail either filter.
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
    Editing::ApplyLeftScrollRule(*this);
}

void CInputControlGump::RemoveAtCaret(bool deleteKey) {
    Editing::RemoveAtCaret(*this, deleteKey);
}

void CInputControlGump::HandleKey(int code) {
    // 1-8. The keys that are not characters.
    if (Editing::HandleEditingKey(*this, code)) {
        return;
    }
    // The font and buffer are 8-bit, so a larger code cannot be stored and is dropped.
    if (code < 0 || code > 0xFF) {
        return;
    }
    const unsigned c = static_cast<unsigned>(code);
    // 10. Digits of a number field.
    if (kind == kKindNumber) {
        Editing::TypeDigit(*this, c);
        return;
    }
    // 9. Characters of text and read-only fields.
    if (!FontManager::HasGlyph(font, c) || !IsCharacterAccepted(c)) {
        return;
    }
    Editing::InsertAtCaret(*this, static_cast<char>(c));
}

void CInputControlGump::ScrollToCaret() {
    Editing::ScrollToCaret(*this);
}

int CInputControlGump::BackgroundArt() const {
    return Editing::BackgroundArt(*this);
}

// Returns the picture for the text to be drawn on: left cleared when clearBackground is set or no
// art applies, otherwise covered with the art, either in three parts across the width or once at
// the top left.
Bitmap16* CInputControlGump::RedrawBackground() {
    Bitmap16* picture = Editing::ClearedPicture(*this);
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
    // The margins apply on both sides: a field of 100 by 20 with margins 3 and 2 gives a box from
    // (3, 2) to (97, 18). When the margins use up the whole field there is nothing to draw.
    const Rect box{leftMargin, topMargin, width - leftMargin, height - topMargin};
    if (box.IsEmpty()) {
        return;
    }
    const int baseline = topMargin + Ascent(font);
    const bool focused = IsFocused();
    char shown[kTextBytes];
    ShownText(shown);
    const int n = static_cast<int>(std::strlen(shown));
    // Both positions are held to the shown string, which can be shorter than the stored scroll.
    // For the value 42, n is 2, so a scroll of 5 becomes 2. Keeping the caret at or after the
    // scroll means the character counts below cannot be negative.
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
            // The caret follows the visible characters before it: with scroll 2 and caret 5, its
            // offset is the width of three characters. It is an underscore drawn 2 pixels below
            // the baseline.
            const int cx = leftMargin + FontManager::GetStringWidthN(font, caretAt - from, shown + from);
            FontManager::DrawString(cx, baseline + 2, font, kCaretHue, "_", dst, p, box);
        }
        return;
    }
    // A focused field leaves this branch before the combo code, so it shows scrolled text and a
    // caret, with no centring and no arrow.
    if (focused) {
        if (wrap) {
            FontManager::DrawstringBuf(leftMargin, topMargin, font, textHue, shown + from,
                                       width - 2 * leftMargin, dst, p, box, 0, 0, false);
            int cx = 0;
            int cy = 0;
            // In wrapped text the caret may be on a lower row, so its offset has a vertical part
            // as well, added to the first row's baseline.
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
        // Centred if the text fits between the margins, otherwise cut with an ellipsis. In a 100
        // pixel field with margin 3, a 60 pixel text starts at 20, while one of 94 pixels or more
        // is shortened.
        if (w + 2 * leftMargin < width) {
            FontManager::DrawString((width - w) / 2, baseline, font, textHue, shown, dst, p, box);
        } else {
            FontManager::DrawStringBufEllips(leftMargin, baseline, font, textHue, shown, dst, p, box);
        }
        // The arrow is clipped to the whole field, not the text box, so it can reach into the
        // margin. It is drawn after the text and covers whatever lies under it.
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
    // A field without area has no picture to draw on.
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = RedrawBackground();
    RedrawText(*picture, hue);
}

void CInputControlGump::SetPendingName(const char* name) {
    CInputControlGump* field = pendingNameField;
    // A field that is no longer live is forgotten, and the late name is dropped.
    if (!field || !IsLiveGump(field)) {
        pendingNameField = nullptr;
        return;
    }
    field->SetText(name);
    field->Redraw();
}

void MobilePickTargetCallback(CObj* object) {
    const ControlHooks& hooks = GetControlHooks();
    // A null object or a missing hook gives serial 0, which ends in the "Not a mobile." message.
    // The same message appears when the waiting field is gone.
    const uint32_t serial = object && hooks.mobileSerial ? hooks.mobileSerial(object) : 0;
    CInputControlGump* field = CInputControlGump::pendingNameField;
    if (serial != 0 && field && IsLiveGump(field)) {
        // The serial is stored at once and the text is a placeholder until SetPendingName puts in
        // the name. The parent hears of the change before the name request is sent.
        field->value = static_cast<int32_t>(serial);
        field->SetText(kMobileText);
        field->Redraw();
        if (field->pParent) {
            field->pParent->HandleChildChanged(field);
        }
        SendNameRequestPacket(serial);
    } else if (hooks.systemMessage) {
        hooks.systemMessage(0, kPickMessageFont, kNotAMobile);
    }
    // Runs after both outcomes, so a failed pick also ends the targeting.
    if (hooks.endTargeting) {
        hooks.endTargeting();
    }
}

CSelectableLineGump::CSelectableLineGump(int x, int y, CGump* parent, int w, int h, int kindValue,
                                         int maximumValue, int fontValue, int hueValue, bool focusableValue,
                                         bool comboValue, bool framed)
    : CInputControlGump(x, y, parent, w, h, kindValue, maximumValue, fontValue, hueValue, focusableValue,
                        comboValue, framed) {
    // The base constructor already called Redraw, but a virtual call made there runs the base
    // version. This second call draws the line's own frame and hue.
    Redraw();
}

// Clears the picture itself and skips RedrawBackground, so the background art and clearBackground
// have no effect on a line.
void CSelectableLineGump::Redraw() {
    if (width <= 0 || height <= 0) {
        return;
    }
    Bitmap16* picture = inputfield::Editing<CInputControlGump>::ClearedPicture(*this);
    DrawFramedBackground(kSelectableLineFrame, *picture, 0);
    int lineHue = hue;
    // Highlight wins over hover, and a hue of 0 means none is set: a line both highlighted and
    // hovered, with highlightHue 0, takes hoverHue if that is set and otherwise the plain hue.
    if (highlighted && highlightHue != 0) {
        lineHue = highlightHue;
    } else if (hovered && hoverHue != 0) {
        lineHue = hoverHue;
    }
    RedrawText(*picture, lineHue);
    // The icon goes at the right end, 3 pixels from the edge: a 16 pixel icon on a 200 pixel line
    // starts at 181. It is drawn last, so it covers any text that runs that far.
    if (iconArt != -1) {
        int iw = 0;
        int ih = 0;
        GetGumpArtSize(static_cast<uint32_t>(iconArt), &iw, &ih);
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(iconArt), width - iw - 3, 2, picture->Pixels(),
                    picture->width, picture->height);
    }
}
