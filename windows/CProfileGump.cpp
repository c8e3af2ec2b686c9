/*
 * Paints a scroll window with a title, a profile text and an optional fixed text, and lets the
 * player edit the text of their own profile. Keys, scrolling, resizing and focus changes alter the
 * texts, caret, scroll or size and then call Redraw, which lays everything out again and repaints
 * frame 0; Draw only shows the current frame. Edits stay in the window until the destructor
 * compares the text with the received copy and sends it if it changed.
 */
#include "windows/CProfileGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/ProfileBuilders.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "windows/MinimizedWindows.h"
#include "windows/ScrollBackground.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kName = "profile gump";
constexpr int kBackgroundArt = 2080;
constexpr int kMiddlePieces = 2;
constexpr int kSmallFormArt = 2516;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeGripArt = 2094;
constexpr int kResizeGripHoverArt = 2095;
constexpr int kThumbArt = 31;
// Frame 0 is repainted by Redraw, while frame 1 is painted once in the constructor.
constexpr int kWindowFrame = 0;
constexpr int kSmallFormFrame = 1;
constexpr int kThumbX = 256;
constexpr int kThumbY = 72;
constexpr int kThumbTrackEndAboveGrip = 56;
constexpr int kMinimiseX = 137;
constexpr int kGripX = 137;
constexpr int kGripAboveBottom = 3;
constexpr int kMinimumHeight = 220;
constexpr int kBottomGap = 20;
// Text: the Unicode font, the clip rectangle's insets, the places of the three texts.
constexpr int kUnicodeFont = 1;
constexpr int kClipLeft = 90;
constexpr int kClipTop = 60;
constexpr int kClipRightInset = 70;
constexpr int kClipBottomInset = 70;
constexpr int kTitleX = 90;
constexpr int kTitleTop = 56;
constexpr int kTitleWrapInset = 160;
constexpr uint16_t kTitleColour = 2144;
constexpr int kDividerBelowTitle = 30;
constexpr int kTextX = 40;
constexpr int kTextWrapInset = 90;
constexpr int kProfileBelowDivider = 44;
constexpr int kFixedBelowDivider = 26;
constexpr int kDividerX = 40;
constexpr int kDividerWidthInset = 85;
constexpr int kUpperDivider = 92; // left end, middle, right end
constexpr int kLowerDivider = 95;
constexpr int kLowerMiddleDrop = 9;
constexpr int kScrollReserve = 80;
constexpr char16_t kCaret = u'_';
constexpr int kEscape = 27;
// The special keys lie above 0xE000, outside the range HandleKey accepts as characters, so they
// are never inserted as text.
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyUp = 0xE026;
constexpr int kKeyRight = 0xE027;
constexpr int kKeyDown = 0xE028;
constexpr int kKeyDelete = 0xE02E;

void DrawArt(int art, int x, int y, Bitmap16& picture) {
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

// A divider of three arts (left end, middle repeated, right end) over the width.
void DrawDivider(int firstArt, int x, int y, int dividerWidth, int middleDrop, Bitmap16& picture) {
    const int leftWidth = GumpArtWidth(static_cast<uint32_t>(firstArt));
    // At least 1, or the loop below would never advance when the middle art has no width.
    const int middleWidth = std::max(GumpArtWidth(static_cast<uint32_t>(firstArt + 1)), 1);
    const int rightWidth = GumpArtWidth(static_cast<uint32_t>(firstArt + 2));
    DrawArt(firstArt, x, y, picture);
    // The middle pieces may run past this point, and the right end is drawn last over the overrun.
    // With x 40, width 100, ends 10 wide and a middle of 30, the middles start at 50, 80 and 110
    // and the right end at 130.
    const int end = x + dividerWidth - rightWidth;
    for (int at = x + leftWidth; at < end; at += middleWidth) {
        DrawArt(firstArt + 1, at, y + middleDrop, picture);
    }
    DrawArt(firstArt + 2, end, y, picture);
}

int WrappedHeight(const std::u16string& text, int wrapWidth) {
    int widest = 0;
    int h = 0;
    int zero = 0;
    UnicodeCalcInfoWrap(text.c_str(), wrapWidth, widest, h, zero);
    return h;
}

void ProfileResizeCallback(CGump* window) {
    if (!window || !IsLiveGump(window) || window->minimized) {
        return;
    }
    // The outline gets the present width for both width limits, so only the height can change. The
    // lowest height is 220 and the highest leaves 20 pixels under the window: a client height of
    // 600 and a window at y 90 give 490.
    auto* outline =
        new CResizeGump(window->x, window->y, window->width, window->height, window->width, kMinimumHeight,
                        window->width, GraphicManager::GetClientHeight() - window->y - kBottomGap, window, 0);
    CGumpManager::AddGump(outline, nullptr);
}

std::u16string Cut(const std::u16string& text) {
    return text.substr(0, std::min(text.size(), CProfileGump::kMaxUnits));
}

} // namespace

// The received copies are made from the texts after cutting, so a text that was only shortened
// does not count as changed. They rely on the member order in the class, where each text is
// declared before its copy.
CProfileGump::CProfileGump(const std::u16string& titleText, const std::u16string& fixed,
                           const std::u16string& profile, bool ownProfile, uint32_t serialValue)
    : CGump(kX, kY, nullptr, nullptr, 2, RoundUpTo8(GumpArtWidth(kBackgroundArt)), kHeight),
      own(ownProfile ? 1 : 0), serial(serialValue), title(Cut(titleText)), fixedText(Cut(fixed)),
      fixedReceived(fixedText), profileText(Cut(profile)), profileReceived(profileText) {
    gumpName = kName;
    gumpArt = kBackgroundArt;
    pitch = width;
    // The caret starts behind the last unit. EditText chooses by own, which the initialiser list
    // has already set.
    caret = EditText().size();
    CreateFrame(kWindowFrame, width, height);
    GetGumpArtSize(kSmallFormArt, &miniWidth, &miniHeight);
    if (Bitmap16* small = CreateFrame(kSmallFormFrame, std::max(miniWidth, 1), std::max(miniHeight, 1))) {
        DrawArt(kSmallFormArt, 0, 0, *small);
    }
    const int h94 = GumpArtHeight(kResizeGripArt);
    // The track ends 56 pixels above the top of the resize grip art, so its length follows from
    // the window height.
    thumb = new CThumbGump(kThumbX, kThumbY, true, height - h94 - kThumbTrackEndAboveGrip, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(new CButtonGump(kMinimiseX, 0, this, static_cast<int>(ButtonMode::Push), 0,
                                          MinimizeWindow, kMinimiseArt, kMinimiseArt, 0),
                          this);
    auto* grip =
        new CButtonGump(kGripX, height - h94 - kGripAboveBottom, this, static_cast<int>(ButtonMode::Push), 0,
                        ProfileResizeCallback, kResizeGripArt, kResizeGripArt, 0);
    grip->hoverArt = kResizeGripHoverArt;
    CGumpManager::AddGump(grip, this);
    Redraw();
}

CProfileGump::~CProfileGump() {
    // Without a client socket the edit is dropped. The packet has a fixed header and two bytes for
    // each unit, so 10 units add 20 bytes.
    if (own && pClientSock && profileText != profileReceived) {
        std::vector<uint8_t> packet(kProfileUpdateHeader + 2 * profileText.size());
        BuildProfileUpdatePacket(packet, serial, profileText);
        SendOnClientSock(packet);
    }
}

void CProfileGump::Redraw() {
    Bitmap16* picture = Frame(kWindowFrame);
    if (!picture) {
        return;
    }
    // The current font is shared by all text drawing and measuring, so it is put back at the end.
    // The early return above comes before the change and needs no restore.
    const int savedFont = GetUnicodeFont();
    SetUnicodeFont(kUnicodeFont);
    const Rect clip{kClipLeft, kClipTop, std::max(width - kClipRightInset, kClipLeft),
                    std::max(height - kClipBottomInset, kClipTop)};
    // Only the top and bottom of the clip limit the texts. Across, the whole picture is allowed,
    // because the body texts begin at x 40, left of the clip's own left edge at 90.
    const Rect textClip{0, clip.top, picture->width, clip.bottom};
    const int h93 = GumpArtHeight(kMinimiseArt);
    const int h94 = GumpArtHeight(kResizeGripArt);
    // 1. The layout, which the scroll only moves up and down: the heights of the texts, where
    // each begins when nothing is scrolled, and the caret's place in the text it edits.
    const int titleWrap = std::max(width - kTitleWrapInset, 1);
    const int textWrap = std::max(width - kTextWrapInset, 1);
    const bool hasFixed = !fixedText.empty();
    // Each top builds on the height of the text above it. A title 20 high puts the upper divider
    // at 56 + 20 + 30 = 106 and the profile text at 150; a profile text 60 high then puts the
    // lower divider at 210 and the fixed text at 236.
    const int upperDividerTop = kTitleTop + WrappedHeight(title, titleWrap) + kDividerBelowTitle;
    const int profileTop = upperDividerTop + kProfileBelowDivider;
    const int lowerDividerTop = profileTop + WrappedHeight(profileText, textWrap);
    const int fixedTop = lowerDividerTop + kFixedBelowDivider;
    const int textsBottom = hasFixed ? fixedTop + WrappedHeight(fixedText, textWrap) : lowerDividerTop;
    const bool caretInProfile = editing && own;
    const bool caretInFixed = editing && !own && hasFixed;
    int caretX = 0;
    int caretY = 0;
    if (caretInProfile || caretInFixed) {
        // The position comes back relative to the text's own start, so the top of that text is
        // added below.
        UnicodeGetWrapEndXY(static_cast<int>(caret), (caretInProfile ? profileText : fixedText).c_str(),
                            textWrap, caretX, caretY);
        caretY += caretInProfile ? profileTop : fixedTop;
    }
    // 2. The scroll: the caret stays in sight while it is typed past the bottom, and the texts
    // scroll no further than their end. It takes a few steps at most, each moving the scroll
    // towards its final place; the picture shows the texts at the last step's scroll.
    int shownScroll = scroll;
    // The limit of four steps matters when the caret asks for more scroll than maxScroll allows:
    // one step raises the scroll, the next lowers it, and they would go on undoing each other. In
    // that case shownScroll keeps the value from before the last change.
    for (int step = 0; step < 4; ++step) {
        shownScroll = scroll;
        const int caretBottom = caretY - scroll + UNICODE_LINE_HEIGHT;
        if ((caretInProfile || caretInFixed) && caretBottom > clip.bottom) {
            scroll += caretBottom - clip.bottom;
            continue;
        }
        // With the texts ending at 400 in a window 300 high, maxScroll is 400 - 300 + 80 = 180,
        // and a scroll of 200 drops to 180. Texts that fit give 0.
        maxScroll = std::max(textsBottom - height + kScrollReserve, 0);
        if (maxScroll < scroll) {
            scroll = maxScroll;
            continue;
        }
        break;
    }
    // 3. The picture: the scroll, kept from the last redraw while the size stays, then the texts.
    background.CopyTo(*picture, 0, [&](Bitmap16& scrollPicture) {
        DrawScrollBackground(kBackgroundArt, kMiddlePieces, scrollPicture, h93 - 1, h94);
    });
    const auto drawCaret = [&](uint16_t colour) {
        const char16_t mark[2] = {kCaret, 0};
        UnicodeDrawString(picture->Pixels(), picture->width, mark, kTextX + caretX, caretY - shownScroll,
                          colour, textClip);
    };
    // The title, the divider under it, the profile text with the caret while it is edited.
    UnicodeDrawStringWrap(picture->Pixels(), titleWrap, picture->width, title.c_str(), kTitleX,
                          kTitleTop - shownScroll, kTitleColour, textClip, false);
    const int y1 = upperDividerTop - shownScroll;
    // DrawArt clips to the whole picture only, so a divider scrolled out of the text area has to
    // be skipped here or it would be painted over the ends of the scroll.
    if (y1 >= clip.top && y1 < clip.bottom) {
        DrawDivider(kUpperDivider, kDividerX, y1, width - kDividerWidthInset, 0, *picture);
    }
    const uint16_t profileColour = static_cast<uint16_t>(settings.ProfileColor2);
    UnicodeDrawStringWrap(picture->Pixels(), textWrap, picture->width, profileText.c_str(), kTextX,
                          profileTop - shownScroll, profileColour, textClip, false);
    if (caretInProfile) {
        drawCaret(profileColour);
    }
    // The fixed text under its own divider.
    if (hasFixed) {
        const int y2 = lowerDividerTop - shownScroll;
        if (y2 >= clip.top && y2 < clip.bottom) {
            DrawDivider(kLowerDivider, kDividerX, y2, width - kDividerWidthInset, kLowerMiddleDrop, *picture);
        }
        const uint16_t fixedColour = static_cast<uint16_t>(settings.ProfileColor1);
        UnicodeDrawStringWrap(picture->Pixels(), textWrap, picture->width, fixedText.c_str(), kTextX,
                              fixedTop - shownScroll, fixedColour, textClip, false);
        if (caretInFixed) {
            drawCaret(fixedColour);
        }
    }
    SetUnicodeFont(savedFont);
}

void CProfileGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

bool CProfileGump::HitTest(int px, int py) {
    // The whole rectangle of the shown form counts as hit, transparent pixels included.
    const Bitmap16* picture = Frame(minimized ? kSmallFormFrame : kWindowFrame);
    return picture && px >= 0 && py >= 0 && px < picture->width && py < picture->height;
}

void CProfileGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, click, px, py);
}

void CProfileGump::HandleLButtonUp(int, int) {
    // Both values are read before EndDragOrClick, which finishes the gesture and may reset them. A
    // double click or the end of a drag must not start editing.
    const bool doubleClick = click.clickState == 2;
    const bool dragged = click.dragging != 0;
    EndDragOrClick(this, click);
    if (doubleClick || dragged || minimized || !own || editing) {
        return;
    }
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(this);
    // Set after the focus calls, because LoseFocus clears it; the redraw then shows the caret.
    editing = 1;
    Redraw();
}

void CProfileGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CProfileGump::HandleMouseDrag(int px, int py) {
    DragAfterThreshold(this, click, px, py);
}

void CProfileGump::HandleMouseTick() {
    ResolveClickOrDrag(click);
}

void CProfileGump::HandleScroll(int position, int range, CGump*) {
    // Maps the thumb's place onto the scroll: position 50 of 200 with maxScroll 180 gives 45. The
    // product is taken in 64 bits so that it cannot overflow, and an empty range gives 0 instead
    // of a division by zero.
    const int wanted = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * maxScroll / range) : 0;
    if (wanted != scroll) {
        scroll = std::clamp(wanted, 0, maxScroll);
        Redraw();
    }
}

void CProfileGump::Resize(int newWidth, int newHeight, int) {
    newHeight = std::max(newHeight, 1);
    // Called while height still holds the old value, so the old and new edges can be compared.
    // Assigning height first would leave no difference to follow.
    FollowResizedEdges(*this, thumb, width, newHeight, "CProfileGump::Resize");
    (void)newWidth; // the width stays
    height = newHeight;
    // The picture needs a frame of the new height before Redraw, which takes its bounds from the
    // frame and also brings the scroll back within the new maxScroll.
    CreateFrame(kWindowFrame, width, height);
    Redraw();
}

void CProfileGump::LoseFocus() {
    // Ending the edit keeps the typed text and sends nothing.
    editing = 0;
    Redraw();
}

void CProfileGump::HandleKey(int code) {
    if (!editing) {
        return;
    }
    std::u16string& text = EditText();
    // Brings the caret back inside the text, since the erase and insert below need a valid place.
    caret = std::min(caret, text.size());
    const size_t before = caret;
    const std::u16string was = text;
    switch (code) {
    case 8:
        if (caret > 0) {
            --caret;
            text.erase(caret, 1);
        }
        break;
    // Tab is ignored and leaves the text and the caret as they are.
    case 9:
        return;
    case kEscape:
        CGumpManager::ClearFocus();
        // ClearFocus may already have ended the edit through LoseFocus; the test avoids a second
        // redraw.
        if (editing) {
            LoseFocus();
        }
        return;
    case kKeyEnd:
    // Down and Up do not move by line: they act as End and Home.
    case kKeyDown:
        caret = text.size();
        break;
    case kKeyHome:
    case kKeyUp:
        caret = 0;
        break;
    case kKeyLeft:
        caret = caret > 0 ? caret - 1 : 0;
        break;
    case kKeyRight:
        caret = std::min(caret + 1, text.size());
        break;
    case kKeyDelete:
        if (caret < text.size()) {
            text.erase(caret, 1);
        }
        break;
    default: {
        // Code 13 goes into the text as a unit of its own. Other codes need a glyph in the current
        // Unicode font and must lie from 32 to below 0xE000.
        const bool insertable =
            code == 13 || (code >= 32 && code < 0xE000 && UnicodeHasGlyph(static_cast<char16_t>(code)));
        // At 510 units one more is taken, at 511 none. A longer received text stays whole and can
        // be shortened, but takes no new characters until it is below 511.
        if (insertable && text.size() <= kMaxEditUnits - 1) {
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(caret), static_cast<char16_t>(code));
            ++caret;
        }
        break;
    }
    }
    // Keys that change nothing, such as Left at the start, cost no new layout.
    if (caret != before || text != was) {
        Redraw();
    }
}

CProfileGump* FindProfileWindow(uint32_t serial) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // Gumps that are no longer live are passed over, and the type is checked before the cast
        // that reads the serial.
        if (IsLiveGump(g) && g->IsProfileGump() && static_cast<CProfileGump*>(g)->serial == serial) {
            return static_cast<CProfileGump*>(g);
        }
    }
    return nullptr;
}
