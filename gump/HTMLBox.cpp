/*
 * Shows an HTMLDocument in the box's own picture and turns mouse and key input into changes of its
 * text, selection, scroll position, place and size. Handlers change these fields and call Render,
 * which draws the picture again from them and measures the scroll range. Editing works on a copy
 * of the first run's text that ReplaceFirstRun puts back; ScrollToCaret then brings the caret into
 * view. selectionStart is the anchor and selectionEnd the moving end; equal values make a caret,
 * and -1 means there is none. The cut buffer, the last place and size and the hooks are shared
 * between boxes.
 */
#include "gump/HTMLBox.h"

#include "app/KVReport.h"
#include "app/ShellServices.h"
#include "gump/CGumpManager.h"
#include "gump/ChatWidgets.h"
#include "gump/MouseManager.h"
#include "platform/KeyCodes.h"
#include "platform/Spawn.h"
#include "platform/Utf16.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeFont.h"

#include <algorithm>

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// Keys without a character are moved up to 0xE000 and above, so HandleKey can tell them from typed
// characters, which it accepts only below this value.
constexpr int kExtended = 0xE000;
constexpr int kKeyEnd = kExtended + platform::vk::END;
constexpr int kKeyHome = kExtended + platform::vk::HOME;
constexpr int kKeyLeft = kExtended + platform::vk::LEFT;
constexpr int kKeyUp = kExtended + 0x26;
constexpr int kKeyRight = kExtended + 0x27;
constexpr int kKeyDown = kExtended + 0x28;
constexpr int kKeyInsert = kExtended + platform::vk::INSERT;
constexpr int kKeyDelete = kExtended + platform::vk::DELETE;
constexpr char16_t kTabBlanks[] = u"    ";

bool ShiftHeld() {
    HTMLBoxShared& shared = GetHTMLBoxShared();
    if (shared.shiftHeld) {
        return shared.shiftHeld();
    }
    return platform::IsKeyDown(platform::vk::SHIFT) && !platform::IsKeyDown(platform::vk::CONTROL) &&
           !platform::IsKeyDown(platform::vk::MENU);
}

} // namespace

HTMLBoxShared& GetHTMLBoxShared() {
    static HTMLBoxShared shared;
    return shared;
}

void ResetHTMLBoxSharedForTests() {
    GetHTMLBoxShared() = HTMLBoxShared{};
}

HTMLBox::HTMLBox(CGump* parent, int id, uint32_t boxFlags, bool tab, bool addToParent)
    : userId(id), tabToParent(tab), flags(boxFlags) {
    gumpName = "html box";
    // A single-line box takes the small frame even without kHtmlBoxSmallFrame: arts 3000 to 3008
    // instead of 3500 to 3508.
    const int base =
        (flags & (kHtmlSingleLine | kHtmlBoxSmallFrame)) ? kHtmlBoxSmallFrameArt : kHtmlBoxFrameArt;
    for (int i = 0; i < 9; ++i) {
        frameArts[static_cast<size_t>(i)] = base + i;
    }
    // A 1 by 1 picture stands in until SetRect gives the real size.
    CreateFrame(0, 1, 1);
    if (addToParent && parent) {
        CGumpManager::AddGump(this, parent);
    }
    if (HasScrollBar()) {
        scrollBar = new ChatScrollBar(this);
    }
}

// Sets place and size, makes a new picture of that size and works out the text area. The left
// edge's width and the top edge's height serve as margins on both sides, and the scroll bar's
// width comes off the right: width 300, edge 10 and arrow 15 leave columns 10 to 274 for text.
void HTMLBox::SetRect(int newX, int newY, int newWidth, int newHeight) {
    x = newX;
    y = newY;
    width = std::clamp(newWidth, 1, 0xFFFF);
    height = std::clamp(newHeight, 1, 0xFFFF);
    CreateFrame(0, width, height);
    textRect = Rect{0, 0, width, height};
    if (Framed()) {
        textRect.left = GumpArtWidth(frameArts[3]);
        textRect.top = GumpArtHeight(frameArts[1]);
        textRect.right = width - textRect.left;
        textRect.bottom = height - textRect.top;
    }
    if (HasScrollBar()) {
        textRect.right -= GumpArtWidth(kHtmlBoxArrowArt);
    }
    // In a box smaller than its margins the right or bottom would fall before the left or top; the
    // text area then becomes empty instead of negative.
    textRect.right = std::max(textRect.right, textRect.left);
    textRect.bottom = std::max(textRect.bottom, textRect.top);
    if (scrollBar) {
        scrollBar->Place(width - GumpArtWidth(kHtmlBoxArrowArt), 0, height);
    }
    Render();
}

void HTMLBox::SetText(const char16_t* text, int32_t colour) {
    textColour = colour;
    document = std::make_unique<HTMLDocument>(text, flags, colour);
    // Holds only until Render has measured the new document. The position goes back to the top
    // because the old one belonged to the replaced text.
    scrollRange = 100;
    scrollPosition = 0;
    Render();
}

// Returns a copy, so a caller's changes take effect only when handed to ReplaceFirstRun.
std::u16string HTMLBox::Text() const {
    if (!document || document->runs.empty()) {
        return std::u16string();
    }
    return document->runs[0].text;
}

int HTMLBox::TextLength() const {
    return static_cast<int>(Text().size());
}

// Builds the frame from nine pieces, three to a row: top, repeated middle and bottom. The pieces
// are clipped to the area left of the scroll bar.
void HTMLBox::DrawFrame(Bitmap16& picture) {
    const int right = width - (HasScrollBar() ? GumpArtWidth(kHtmlBoxArrowArt) : 0);
    const Rect area{0, 0, std::max(right, 0), height};
    const auto piece = [&](int index, int px, int py) {
        DrawGumpArtClipped(SpanCopy, static_cast<uint32_t>(frameArts[static_cast<size_t>(index)]), area, px,
                           py, picture.Pixels(), picture.width, picture.height);
    };
    const auto row = [&](int first, int py) {
        const int lw = GumpArtWidth(frameArts[static_cast<size_t>(first)]);
        const int mw = GumpArtWidth(frameArts[static_cast<size_t>(first + 1)]);
        const int rw = GumpArtWidth(frameArts[static_cast<size_t>(first + 2)]);
        piece(first, 0, py);
        // A middle piece of width 0 would never advance the loop. With right = 100, side pieces 10
        // wide and a middle 30 wide, the middle goes to 10, 40 and 70; the last one runs 10 pixels
        // too far and the right piece, drawn afterwards at 90, goes over it.
        if (mw > 0) {
            for (int px = lw; px < right - rw; px += mw) {
                piece(first + 1, px, py);
            }
        }
        piece(first + 2, right - rw, py);
    };
    row(0, 0);
    const int bottomTop = height - GumpArtHeight(frameArts[6]);
    // Rows advance by the shortest of the three pieces, so none of them leaves a gap: heights 20,
    // 24 and 18 give a step of 18. A row that runs into the bottom one is covered, since that is
    // drawn last.
    const int step =
        std::min({GumpArtHeight(frameArts[3]), GumpArtHeight(frameArts[4]), GumpArtHeight(frameArts[5])});
    if (step > 0) {
        for (int py = GumpArtHeight(frameArts[0]); py < bottomTop; py += step) {
            row(3, py);
        }
    }
    row(6, bottomTop);
}

void HTMLBox::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    if (Framed()) {
        DrawFrame(*picture);
    } else {
        picture->Fill(0);
    }
    if (document) {
        const int docHeight = document->Render(picture->Pixels(), picture->width, picture->height, &textRect,
                                               scrollPosition, selectionStart, selectionEnd, !Framed());
        // A document 500 high in a text area of 170 can scroll by 330. The minimum of 1 for short
        // documents keeps the range above zero, which HandleScrollBarMoved requires.
        scrollRange = std::max(docHeight - textRect.Height(), 1);
    }
    if (scrollBar) {
        scrollBar->SetThumb(scrollPosition, scrollRange);
    }
    // Comes last, so that the text is inverted together with its background.
    if (invertedLook) {
        InvertRect(textRect);
    }
}

void HTMLBox::BeginEditing() {
    // Starting text is dropped once, on the first edit, whether that begins here or with a mouse
    // press or drag in the text.
    if (clearOnFirstEdit) {
        clearOnFirstEdit = false;
        ReplaceFirstRun(std::u16string());
    }
    selectionStart = 0;
    selectionEnd = 0;
    Render();
    CGumpManager::ClearFocus();
    CGumpManager::SetFocus(this);
}

void HTMLBox::InvertRect(const Rect& r) {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    const int left = std::max(r.left, 0);
    const int top = std::max(r.top, 0);
    const int right = std::min<int>(r.right, picture->width);
    const int bottom = std::min<int>(r.bottom, picture->height);
    // The mask keeps the unused top bit of 15-bit pixels clear: 0x7C00 becomes 0x03FF.
    const uint16_t bits = GraphicManager::Use565() ? 0xFFFF : 0x7FFF;
    for (int py = top; py < bottom; ++py) {
        for (int px = left; px < right; ++px) {
            uint16_t& p = picture->At(px, py);
            // A 0 pixel turns into 1, not into the full mask. Inverting twice therefore does not
            // restore it: 1 becomes 0x7FFE with the 15-bit mask.
            p = p == 0 ? 1 : static_cast<uint16_t>(~p & bits);
        }
    }
}

// Makes sure that there is a document with a first run and replaces that run's text. It neither
// redraws nor moves the selection; both are left to the caller.
void HTMLBox::ReplaceFirstRun(std::u16string text) {
    if (!document) {
        document = std::make_unique<HTMLDocument>(u"", flags | kHtmlPlainText, textColour);
    }
    if (document->runs.empty()) {
        // AddRun refuses null pointers, so an empty run needs a real address as both its first and
        // its last.
        const char16_t none = 0;
        document->AddRun(&none, &none, 0, -1, -1, 0);
    }
    document->runs[0].text = std::move(text);
}

void HTMLBox::InsertText(std::u16string_view text) {
    if (ReadOnly() || selectionStart < 0) {
        return;
    }
    std::u16string current = Text();
    const size_t limit = (flags & kHtmlSingleLine) ? kHtmlBoxSingleLineLimit : kHtmlBoxTextLimit;
    if (current.size() > limit) {
        return;
    }
    // The text may have become shorter since the caret was set, as SetText leaves the selection
    // alone; insert would throw for a position past the end.
    const size_t caret = std::min<size_t>(static_cast<size_t>(selectionStart), current.size());
    current.insert(caret, text);
    ReplaceFirstRun(std::move(current));
    selectionStart = static_cast<int>(caret + text.size());
    selectionEnd = selectionStart;
    // Render must come before ScrollToCaret, which clamps the position to the scroll range
    // measured there.
    Render();
    ScrollToCaret();
}

// Removes the selected characters and leaves the caret where they began. The selection may run
// either way: start 7 and end 3 remove characters 3 to 6. Without a valid selection nothing
// happens, so HandleKey can call this before inserting without testing first.
void HTMLBox::DeleteSelection(bool copy) {
    if (ReadOnly()) {
        return;
    }
    const int length = TextLength();
    if (selectionStart == selectionEnd || selectionStart < 0 || selectionEnd < 0 || selectionStart > length ||
        selectionEnd > length) {
        return;
    }
    const int lo = std::min(selectionStart, selectionEnd);
    const int hi = std::max(selectionStart, selectionEnd);
    selectionStart = lo;
    selectionEnd = lo;
    std::u16string current = Text();
    if (copy) {
        GetHTMLBoxShared().cutBuffer = current.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    }
    current.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    ReplaceFirstRun(std::move(current));
    Render();
    ScrollToCaret();
}

// Leaves the selection as it is, so a caller deleting before the caret must move it back first.
void HTMLBox::DeleteCharAt(int index) {
    if (ReadOnly() || index < 0 || index >= TextLength()) {
        return;
    }
    std::u16string current = Text();
    current.erase(static_cast<size_t>(index), 1);
    ReplaceFirstRun(std::move(current));
    Render();
}

// Scrolls just far enough to show the line of selectionEnd, the end that moves while selecting. If
// that line and the bottom margin reach 12 pixels below the text area, the position grows by 12; a
// line above the area lowers it in the same way.
void HTMLBox::ScrollToCaret() {
    if (ReadOnly() || !document) {
        return;
    }
    int cx = 0;
    int cy = 0;
    if (!document->CharPosition(selectionEnd, cx, cy, &textRect, scrollPosition)) {
        return;
    }
    const int top = textRect.top + document->topMargin;
    if (cy < top) {
        scrollPosition -= top - cy;
    } else if (cy + kHtmlLineHeight + document->bottomMargin > textRect.bottom) {
        scrollPosition += cy + kHtmlLineHeight + document->bottomMargin - textRect.bottom;
    }
    scrollPosition = std::clamp(scrollPosition, 0, scrollRange);
    Render();
}

void HTMLBox::HandleScrollBarMoved(int position, int range, CGump*) {
    if (scrollRange <= 0 || range <= 0) {
        return;
    }
    // Scales the bar's position to the document's range: position 50 of 200 with a scrollRange of
    // 330 gives 82. The product is formed in 64 bits because it may not fit an int.
    scrollPosition =
        std::clamp(static_cast<int>(static_cast<int64_t>(position) * scrollRange / range), 0, scrollRange);
    Render();
}

void HTMLBox::HandleScrollBarStep(bool down, CGump*) {
    const int old = scrollPosition;
    scrollPosition =
        std::clamp(scrollPosition + (down ? kHtmlBoxScrollStep : -kHtmlBoxScrollStep), 0, scrollRange);
    if (scrollPosition != old) {
        Render();
    }
}

bool HTMLBox::InText(int px, int py) const {
    return px >= textRect.left && px < textRect.right && py >= textRect.top && py < textRect.bottom;
}

// One press starts one action: resizing with shift held, else moving, else placing the caret. A
// movable box therefore returns before it reaches the caret or the click report. The press point
// is kept for HandleMouseDrag to measure from.
void HTMLBox::HandleLButtonDown(int px, int py) {
    pressX = px;
    pressY = py;
    if (resizable && ShiftHeld()) {
        resizing = true;
        return;
    }
    if (movable) {
        moving = true;
        return;
    }
    if (!ReadOnly() && InText(px, py)) {
        if (clearOnFirstEdit) {
            clearOnFirstEdit = false;
            ReplaceFirstRun(std::u16string());
        }
        if (document) {
            const int index = document->CharIndexAt(px, py, &textRect, scrollPosition);
            // Where no character is found, the old selection stays.
            if (index != -1) {
                selectionStart = index;
                selectionEnd = index;
            }
        }
        Render();
        CGumpManager::SetFocus(this);
    }
    if ((flags & kHtmlBoxClickReport) && InText(px, py) && pParent) {
        // Set before the call, so that the parent already finds the box's id there when it handles
        // the press.
        pParent->lastButtonParam = userId;
        pParent->HandleButtonPress(userId);
    }
    if (ChatParent()) {
        ChatControl::HandleLButtonDown(px, py);
    }
}

void HTMLBox::HandleLButtonUp(int px, int py) {
    MouseManager::ReleaseCaptureOf(this);
    if (moving) {
        GetHTMLBoxShared().lastX = x;
        GetHTMLBoxShared().lastY = y;
    }
    moving = false;
    resizing = false;
    // FollowLinkAt uses the document without testing it, so the test belongs here.
    if (!(flags & (kHtmlPlainText | kHtmlLinksOff)) && document) {
        FollowLinkAt(px, py);
    }
    if (ChatParent()) {
        ChatControl::HandleLButtonUp(px, py);
    }
}

// Acts on the link at a point. With a target, result 1 asks for an internal page and other results
// go to the browser; without a target, a result of 0 or more is the scroll position of an anchor.
void HTMLBox::FollowLinkAt(int px, int py) {
    std::u16string target;
    const int result = document->GetLinkAt(px, py, target);
    if (!target.empty()) {
        selectionStart = -1;
        selectionEnd = -1;
        if (result == 1) {
            if (GetHTMLBoxShared().requestInternalPage) {
                GetHTMLBoxShared().requestInternalPage(target);
            }
        } else {
            const std::string address = platform::Utf16ToUtf8(target);
            // Targets that are not web addresses are logged, cut to 200 bytes, and not opened.
            if (platform::IsWebAddress(address)) {
                LeaveFullScreen();
                OpenWebPage(address);
            } else {
                KVReport::warning(
                    "HTMLBox::HandleLButtonUp: the link '%s' is not an http or https address and is "
                    "not opened.\n",
                    address.substr(0, 200).c_str());
            }
        }
        Render();
    } else if (result >= 0) {
        scrollPosition = std::clamp(result, 0, scrollRange);
        Render();
    }
}

void HTMLBox::HandleMouseDrag(int px, int py) {
    // Pressing or releasing shift during a drag switches between moving and resizing without a new
    // press.
    const bool shift = ShiftHeld();
    if (resizing && !shift) {
        resizing = false;
        moving = true;
    } else if (moving && shift && resizable) {
        moving = false;
        resizing = true;
    }
    if (moving) {
        Move(px - pressX, py - pressY, true);
        return;
    }
    if (resizing) {
        const int newWidth = width + px - pressX;
        const int newHeight = height + py - pressY;
        // The press point stays when the size would be too small, so the box grows again only once
        // the pointer has come back far enough.
        if (newWidth < kHtmlBoxMinSize || newHeight < kHtmlBoxMinSize) {
            return;
        }
        SetRect(x, y, newWidth, newHeight);
        // The point must follow the pointer, or the same distance would be added on each event: a
        // drag from 290 to 300 widens the box by 10 once.
        pressX = px;
        pressY = py;
        GetHTMLBoxShared().lastWidth = newWidth;
        GetHTMLBoxShared().lastHeight = newHeight;
        return;
    }
    if (!ReadOnly() && InText(px, py) && document) {
        if (clearOnFirstEdit) {
            clearOnFirstEdit = false;
            ReplaceFirstRun(std::u16string());
        }
        // Dragging extends a selection that already has a start; the anchor stays and the other
        // end follows the pointer.
        if (selectionStart >= 0) {
            const int index = document->CharIndexAt(px, py, &textRect, scrollPosition);
            if (index != -1) {
                selectionEnd = index;
            }
        }
        Render();
        CGumpManager::SetFocus(this);
    }
}

// Handles one key. Escape works in read-only boxes too. Editing keys redraw through the methods
// they call, while cursor keys leave navigation true and are redrawn and scrolled to at the end.
void HTMLBox::HandleKey(int code) {
    if (code == kKeyEscape) {
        CGumpManager::ClearFocus();
        selectionStart = -1;
        selectionEnd = -1;
        return;
    }
    if (ReadOnly()) {
        return;
    }
    const bool shift = ShiftHeld();
    const int length = TextLength();
    const bool singleLine = flags & kHtmlSingleLine;
    bool navigation = true;
    switch (code) {
    case kKeyBackspace:
        if (selectionStart != selectionEnd) {
            DeleteSelection(false);
        } else if (selectionStart > 0) {
            // The caret moves first, so the redraw in DeleteCharAt already shows it in place: at
            // caret 5, character 4 goes and the caret is at 4.
            --selectionStart;
            selectionEnd = selectionStart;
            DeleteCharAt(selectionStart);
        }
        navigation = false;
        break;
    case kKeyTab:
        if (tabToParent && pParent) {
            pParent->HandleTab();
        } else {
            DeleteSelection(false);
            InsertText(kTabBlanks);
        }
        navigation = false;
        break;
    case kKeyEnter:
        if (!singleLine) {
            DeleteSelection(false);
            InsertText(u"\n");
        }
        navigation = false;
        break;
    case kKeyLeft:
        // With shift only selectionEnd moves, which grows or shrinks the selection; without it
        // both ends meet at the new caret.
        if (shift) {
            selectionEnd = std::max(selectionEnd - 1, 0);
        } else {
            selectionStart = std::max(selectionStart - 1, 0);
            selectionEnd = selectionStart;
        }
        break;
    case kKeyRight:
        if (shift) {
            selectionEnd = std::min(selectionEnd + 1, length);
        } else {
            if (selectionStart < length) {
                ++selectionStart;
            }
            selectionEnd = selectionStart;
        }
        break;
    case kKeyUp:
    case kKeyDown: {
        if (singleLine || !document) {
            return;
        }
        int cx = 0;
        int cy = 0;
        // Finds the caret's pixel position, goes one line up or down and asks which character lies
        // there. If there is none, the selection shrinks to its start.
        if (!document->CharPosition(shift ? selectionEnd : selectionStart, cx, cy, &textRect,
                                    scrollPosition)) {
            return;
        }
        cy += code == kKeyUp ? -kHtmlLineHeight : kHtmlLineHeight;
        const int index = document->CharIndexAt(cx, cy, &textRect, scrollPosition);
        if (index < 0 || index > length) {
            selectionEnd = selectionStart;
        } else if (shift) {
            selectionEnd = index;
        } else {
            selectionStart = index;
            selectionEnd = index;
        }
        break;
    }
    case kKeyHome:
        selectionEnd = 0;
        if (!shift) {
            selectionStart = 0;
        }
        break;
    case kKeyEnd:
        selectionEnd = length;
        if (!shift) {
            selectionStart = length;
        }
        break;
    // Shift with Insert pastes the shared cut buffer over the selection; Insert alone changes
    // nothing.
    case kKeyInsert:
        if (shift) {
            DeleteSelection(false);
            InsertText(GetHTMLBoxShared().cutBuffer);
        }
        navigation = false;
        break;
    case kKeyDelete:
        if (selectionStart == selectionEnd) {
            DeleteCharAt(selectionStart);
        } else {
            // With shift the removed text goes to the cut buffer; without shift the buffer keeps
            // what it had.
            DeleteSelection(shift);
        }
        navigation = false;
        break;
    default:
        navigation = false;
        // The range test comes before the cast, which would cut a larger code down to some other
        // character.
        if (code > 0 && code < kExtended && UnicodeHasGlyph(static_cast<char16_t>(code))) {
            DeleteSelection(false);
            const char16_t c = static_cast<char16_t>(code);
            InsertText(std::u16string_view(&c, 1));
        }
        break;
    }
    if (navigation) {
        Render();
        ScrollToCaret();
    }
}

void HTMLBox::HandleRButtonDown(int px, int py) {
    if (GetHTMLBoxShared().rightButtonDown) {
        GetHTMLBoxShared().rightButtonDown(this, px, py);
    }
}
