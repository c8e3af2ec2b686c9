/*
 * Keeps a doubly linked list of text lines and paints them from the newest upwards into one
 * picture; the newest line doubles as the edit field. scrollRange is the sum of the line heights
 * less the box height, so it is negative while the text is shorter than the box, and the view is
 * at the end when scrollPos equals it. Adding or removing a line adjusts these by that line's
 * height, reports to the parent and calls Render, which repaints everything from the list. Keys
 * change the newest line, and Enter offers it to the parent before an empty line is begun.
 */
#include "gump/ChatTextBox.h"

#include "app/FindSubstringNoCase.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CHelpTextGump.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTextX = 2;
// Twice kTextX, the margin Render leaves on each side: a box 100 wide wraps at 96 and draws
// between 2 and 98.
constexpr int kWrapSlack = 4;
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
constexpr int kFirstExtendedKey = 0xE000;
constexpr int kLastExtendedKey = 0xE0FF;
constexpr size_t kLanguageLetters = 3;
constexpr size_t kTranslatedSlack = 8;

// Every measure and draw of a text box (but AddLine) runs in the chat font settings: the popup
// help font while the help window renders its text, else the chat font, space width and
// anti-aliasing.
class ChatFontScope {
public:
    ChatFontScope()
        : font(GetUnicodeFont()), space(UnicodeGetSpaceWidth()), antiAlias(UnicodeGetAntiAlias()) {
        if (helpTextRendering) {
            SetUnicodeFont(settings.PopupHelpTextFont);
        } else {
            SetUnicodeFont(settings.ChatFontNumber);
            if (settings.ChatSpaceWidth != space) {
                UnicodeSetSpaceWidth(settings.ChatSpaceWidth);
            }
            UnicodeSetAntiAlias(settings.ChatAntiAlias);
        }
    }
    // Restores all three settings whichever branch the constructor took, so scopes can nest. That
    // happens when a parent called from Relayout makes a text box render.
    ~ChatFontScope() {
        SetUnicodeFont(font);
        if (UnicodeGetSpaceWidth() != space) {
            UnicodeSetSpaceWidth(space);
        }
        UnicodeSetAntiAlias(antiAlias);
    }
    ChatFontScope(const ChatFontScope&) = delete;
    ChatFontScope& operator=(const ChatFontScope&) = delete;

private:
    int font;
    int space;
    bool antiAlias;
};

// Measures in whatever font is set at the moment, so a caller that wants the chat font must open a
// ChatFontScope first. The minimum height gives even an empty line some room.
int Measure(const std::u16string& text, bool wrap, int wrapWidth) {
    if (!wrap) {
        // An unwrapped line is one text line high, however wide it is.
        return std::max(UNICODE_LINE_HEIGHT, ChatTextBox::kMinLineHeight);
    }
    int w = 0;
    int h = 0;
    int zero = 0;
    UnicodeCalcInfoWrap(text.c_str(), wrapWidth, w, h, zero);
    return std::max(h, ChatTextBox::kMinLineHeight);
}

void CopyLanguage(char (&out)[4], const char* language) {
    // Clearing all four bytes and copying at most three letters keeps the terminator: "ABCD" is
    // stored as "ABC". A null language gives an empty code.
    std::memset(out, 0, sizeof out);
    if (language) {
        std::memcpy(out, language, strnlen(language, kLanguageLetters));
    }
}

} // namespace

ChatTextBox::ChatTextBox(CGump* parent, bool wrapOn, bool selectableOn, int maxLines, int id,
                         int backgroundValue)
    : userId(id), wrap(wrapOn ? 1 : 0), selectable(selectableOn ? 1 : 0), maximumLines(std::max(maxLines, 1)),
      background(backgroundValue) {
    gumpName = "chat text box";
    CreateFrame(0, 1, 1);
    // With no lines the sum of the heights is 0, so the range is minus the box height.
    scrollRange = -height;
    CGumpManager::AddGump(this, parent);
}

// The box owns its lines. The link to the next one is read before each delete.
ChatTextBox::~ChatTextBox() {
    for (ChatLine* line = oldest; line;) {
        ChatLine* next = line->next;
        delete line;
        line = next;
    }
    oldest = newest = nullptr;
}

void ChatTextBox::ReportScroll() {
    if (ChatControl* parent = ChatParent()) {
        parent->HandleTextScrolled(scrollPos, scrollRange, userId);
    }
}

int ChatTextBox::MeasureLine(const ChatLine& line) const {
    return Measure(line.text, wrap != 0, width - kWrapSlack);
}

// The bounds come first because Relayout wraps to the new width. The view ends up at the newest
// line.
void ChatTextBox::Place(int newX, int newY, int newWidth, int newHeight) {
    SetBounds(newX, newY, newWidth, newHeight);
    Relayout();
    Render();
}

// Relayout jumps to the end and reports that, so the wanted position must be set after it. The
// parent therefore gets two reports.
void ChatTextBox::PlaceScrolled(int newX, int newY, int newWidth, int newHeight, int position) {
    SetBounds(newX, newY, newWidth, newHeight);
    Relayout();
    SetScrollPos(position);
}

// Leaves the line heights and the scroll range as they were for the old size, so Relayout has to
// follow.
void ChatTextBox::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    // Render sizes the picture to match and paints all of it.
    x = newX;
    y = newY;
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    pitch = width;
}

// Only takes the line out of the list. Deleting or reusing it, and correcting lineCount,
// scrollRange and scrollPos, is left to the caller.
void ChatTextBox::Unlink(ChatLine* line) {
    if (line->previous) {
        line->previous->next = line->next;
    } else {
        oldest = line->next;
    }
    if (line->next) {
        line->next->previous = line->previous;
    } else {
        newest = line->previous;
    }
    line->next = line->previous = nullptr;
}

void ChatTextBox::AddLine(const char16_t* text, uint16_t colour, uint16_t colour2, int start, int end,
                          const char* language) {
    // 1. At the maximum the oldest line's record is reused.
    ChatLine* line = nullptr;
    if (lineCount >= maximumLines && oldest) {
        line = oldest;
        Unlink(line);
        scrollRange -= line->height;
        scrollPos = std::max(scrollPos - line->height, 0);
        line->text.clear();
    } else {
        line = new ChatLine;
        ++lineCount;
    }
    // 2. The copy, colours, range and language.
    line->text = text ? text : u"";
    line->colour = colour;
    line->colour2 = colour2;
    line->start2 = start;
    line->end2 = end;
    CopyLanguage(line->language, language);
    // 3. The height in the current font.
    line->height = Measure(line->text, wrap != 0, width - kWrapSlack);
    // 4. The newest line; a view at the end follows it.
    line->previous = newest;
    line->next = nullptr;
    if (newest) {
        newest->next = line;
    } else {
        oldest = line;
    }
    newest = line;
    // Must be tested before the range grows; afterwards a view at the end would look like one
    // scrolled back. A view that is not at the end keeps its position.
    if (scrollPos == scrollRange) {
        scrollPos += line->height;
    }
    scrollRange += line->height;
    // 5.
    ReportScroll();
    Render();
}

void ChatTextBox::UpdateLine(const char16_t* text, uint16_t colour, uint16_t colour2, int start, int end,
                             const char* language) {
    const std::u16string wanted = text ? text : u"";
    for (ChatLine* line = oldest; line; line = line->next) {
        // Only the first match, counted from the oldest line, is changed. Its text stays the same,
        // so its height and the scrolling do not change.
        if (line->text == wanted) {
            line->colour = colour;
            line->colour2 = colour2;
            line->start2 = start;
            line->end2 = end;
            CopyLanguage(line->language, language);
            Render();
            return;
        }
    }
    AddLine(text, colour, colour2, start, end, nullptr);
}

// Removes one line, the oldest that matches exactly, and does nothing if there is none.
void ChatTextBox::RemoveLine(const char16_t* text) {
    const std::u16string wanted = text ? text : u"";
    for (ChatLine* line = oldest; line; line = line->next) {
        if (line->text != wanted) {
            continue;
        }
        Unlink(line);
        if (scrollPos == scrollRange) {
            scrollPos -= line->height;
        }
        scrollRange -= line->height;
        --lineCount;
        delete line;
        ReportScroll();
        Render();
        return;
    }
}

void ChatTextBox::Clear() {
    for (ChatLine* line = oldest; line;) {
        ChatLine* next = line->next;
        // Taking off the heights one by one ends at minus the box height, the value for an empty
        // list. Two lines of 20 in a box of 30 go from 10 to -10 to -30.
        scrollRange -= line->height;
        delete line;
        line = next;
    }
    oldest = newest = nullptr;
    scrollPos = 0;
    lineCount = 0;
    if (ChatControl* parent = ChatParent()) {
        parent->HandleTextScrolled(0, scrollRange, userId);
    }
    Render();
}

// Stores the position as given, without limiting it to the range.
void ChatTextBox::SetScrollPos(int position) {
    scrollPos = position;
    ReportScroll();
    Render();
}

void ChatTextBox::ScrollToThumb(int position, int range) {
    // A range of 0 or less on either side leaves the position: nothing is divided by it.
    if (scrollRange > 0 && range > 0) {
        // Scales a position on the scroll bar to the text: 50 of 100 with a scrollRange of 240
        // gives 120. The 64-bit product cannot overflow. The parent gets no report from here,
        // unlike in SetScrollPos.
        scrollPos = static_cast<int>(static_cast<int64_t>(position) * scrollRange / range);
    }
    Render();
}

void ChatTextBox::ScrollLine(bool down) {
    int position = scrollPos + (down ? kScrollStep : -kScrollStep);
    // The order of the two limits matters. With a range of -10 the first gives at least 0 and the
    // second then gives -10, which puts short text against the bottom of the box.
    position = std::max(position, 0);
    position = std::min(position, scrollRange); // a negative range wins
    if (position != scrollPos) {
        scrollPos = position;
        ReportScroll();
        Render();
    }
}

// Measures every line again and always moves the view to the end. Three lines of 20 in a box of 50
// give a range and position of 10. The parent's handler runs inside the font scope, and painting
// is left to the caller.
void ChatTextBox::Relayout() {
    ChatFontScope fontScope;
    int total = 0;
    for (ChatLine* line = oldest; line; line = line->next) {
        line->height = MeasureLine(*line);
        total += line->height;
    }
    scrollRange = total - height;
    scrollPos = scrollRange;
    if (ChatControl* parent = ChatParent()) {
        parent->HandleTextScrolled(scrollRange, scrollRange, userId);
    }
}

// Must follow each change to the newest line's text, or the range no longer matches the heights.
// Only that line is measured and the range moves by the difference: growing from 20 to 40 adds 20.
// The view goes to the end, and the inner block restores the font before the parent is called.
void ChatTextBox::RemeasureEditLine() {
    if (!newest) {
        return;
    }
    int old = 0;
    {
        ChatFontScope fontScope;
        old = newest->height;
        newest->height = MeasureLine(*newest);
    }
    scrollRange += newest->height - old;
    scrollPos = scrollRange;
    ReportScroll();
}

// Asks for the current mouse position rather than taking an event's point, so Render can call it
// at any time. top is written only when a line is found.
ChatLine* ChatTextBox::GetLineAtMouse(int* top) {
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    ScreenToGumpCoords(this, mx, my);
    if (mx < 0 || my < 0 || mx >= width || my >= height) {
        return nullptr;
    }
    // The lower edge of the newest line in box coordinates. Three lines of 20 in a box of 50 have
    // range 10: at position 10 the edge is 50, the bottom of the box, and at position 0 it is 60,
    // so the newest line is half hidden.
    int bottom = scrollRange + height - scrollPos;
    for (ChatLine* line = newest; line; line = line->previous) {
        const int lineTop = bottom - line->height;
        if (my >= lineTop && my < bottom) {
            if (top) {
                *top = lineTop;
            }
            return line;
        }
        // Older lines lie wholly above the box once a line starts above it.
        if (lineTop < 0) {
            break;
        }
        bottom = lineTop;
    }
    return nullptr;
}

// The pointer leads into the newest line itself, so it holds only until that text or line is
// changed or removed.
const char16_t* ChatTextBox::GetEditText() const {
    return newest ? newest->text.c_str() : u"";
}

int ChatTextBox::GetEditLineHeight() const {
    return newest ? newest->height : 0;
}

int ChatTextBox::MeasureEditLine() {
    if (!newest) {
        return 0;
    }
    ChatFontScope fontScope;
    int w = 0;
    int h = 0;
    int zero = 0;
    UnicodeCalcInfo(newest->text.c_str(), w, h, zero);
    // The added slack is what wrapping takes off again: text 50 wide gives 54, and a box of 54
    // wraps at 50. Text without width gives 0.
    return w == 0 ? 0 : w + kWrapSlack;
}

// Puts the caret after the last character and repaints; the box's width does not change.
void ChatTextBox::UpdateEditLineWidth() {
    caret = newest ? static_cast<int>(newest->text.size()) : 0;
    Render();
}

void ChatTextBox::EditTextChanged(const std::u16string& given) {
    if (!newest) {
        return;
    }
    // Looks at the text as it was given, not at the stored line, so a "$" cut off by the length
    // limit still submits.
    if (!given.empty() && given.back() == u'$') {
        // The "$" ends the text: it is taken away and the line is submitted.
        if (!newest->text.empty() && newest->text.back() == u'$') {
            newest->text.pop_back();
        }
        caret = std::min(caret, static_cast<int>(newest->text.size()));
        RemeasureEditLine();
        // Entering "hi$" offers "hi" to the parent. The parent may delete this box while it
        // handles that, so nothing of the box may be used after this call.
        HandleKey(kKeyEnter);
        return;
    }
    RemeasureEditLine();
    Render();
}

void ChatTextBox::SetEditText(const char16_t* text) {
    if (!newest) {
        return;
    }
    const std::u16string given = text ? text : u"";
    newest->text = given.substr(0, kMaxEditCharacters);
    // A caret of -1 means that none is shown and is kept; any other is held inside the new text.
    caret = caret < 0 ? caret : std::min(caret, static_cast<int>(newest->text.size()));
    EditTextChanged(given);
}

void ChatTextBox::AppendEditText(const char16_t* text) {
    if (!newest) {
        return;
    }
    const std::u16string given = text ? text : u"";
    // The inner minimum keeps the unsigned subtraction from wrapping: a line already at or over
    // the limit leaves room for 0 characters.
    const size_t room = kMaxEditCharacters - std::min<size_t>(newest->text.size(), kMaxEditCharacters);
    newest->text += given.substr(0, room);
    EditTextChanged(given);
}

void ChatTextBox::HandleKey(int code) {
    // Handled before the test for a line, so Escape gives up the focus of an empty box too.
    if (code == kKeyEscape) {
        CGumpManager::ClearFocus();
        return;
    }
    if (!newest || code == kKeyTab) {
        return;
    }
    std::u16string& text = newest->text;
    const int n = static_cast<int>(text.size());
    // The text may have been shortened since the last key, so the caret is brought back inside it.
    // A hidden caret of -1 becomes 0, so a handled key shows it again.
    caret = std::clamp(caret, 0, n);
    switch (code) {
    case kKeyBackspace:
        if (caret > 0) {
            --caret;
            text.erase(static_cast<size_t>(caret), 1);
            RemeasureEditLine();
        }
        break;
    case kKeyEnter: {
        // The parent gets a copy, because it may change or remove the line while it handles the
        // text. Without a parent the text counts as taken.
        const std::u16string entered = text;
        ChatControl* parent = ChatParent();
        CGump* self = this;
        const bool taken = parent ? parent->HandleTextEntered(entered.c_str(), this) : true;
        // The parent may have deleted this box, so only the saved address is used until the lookup
        // finds it alive.
        if (!IsLiveGump(self)) {
            return;
        }
        if (taken && newest) {
            caret = 0;
            // With a maximum of one line AddLine reuses this very record and clears its language
            // before copying the new one, so the values must come from a copy.
            const ChatLine old = *newest;
            AddLine(u"", old.colour, old.colour2, old.start2, old.end2, old.language);
        }
        break;
    }
    case kKeyEnd:
    case kKeyDown:
        caret = n;
        break;
    case kKeyHome:
    case kKeyUp:
        caret = 0;
        break;
    case kKeyLeft:
        if (caret > 0) {
            --caret;
        }
        break;
    case kKeyRight:
        if (caret < n) {
            ++caret;
        }
        break;
    case kKeyDelete:
        if (caret < n) {
            text.erase(static_cast<size_t>(caret), 1);
            RemeasureEditLine();
        }
        break;
    default: {
        // Codes in the extended range that have no case above are dropped here instead of being
        // typed as characters. So are codes that do not fit in 16 bits.
        if (code < 0 || code > 0xFFFF || (code >= kFirstExtendedKey && code <= kLastExtendedKey)) {
            return;
        }
        const char16_t c = static_cast<char16_t>(code);
        bool glyph = false;
        {
            // Whether a character can be typed depends on the chat font it will be drawn in, so
            // the test needs that font set.
            ChatFontScope fontScope;
            glyph = UnicodeHasGlyph(c);
        }
        if (!glyph || n >= kMaxEditCharacters) {
            return;
        }
        text.insert(static_cast<size_t>(caret), 1, c);
        ++caret;
        RemeasureEditLine();
        break;
    }
    }
    Render();
}

void ChatTextBox::KillFocus() {
    // -1 is the value Render takes as no caret.
    caret = -1;
    Render();
}

void ChatTextBox::HandleLButtonDown(int px, int py) {
    // A selectable box keeps the press to itself, so the window cannot be dragged by it.
    if (!selectable) {
        ChatControl::HandleLButtonDown(px, py);
    }
}

void ChatTextBox::HandleLButtonUp(int px, int py) {
    if (!selectable) {
        ChatControl::HandleLButtonUp(px, py);
        return;
    }
    MouseManager::ReleaseCaptureOf(this);
    if (ChatLine* line = GetLineAtMouse(nullptr)) {
        // Copied because the parent's handler may remove the line, or the whole box, while the
        // text is in use.
        const std::u16string text = line->text;
        if (ChatControl* parent = ChatParent()) {
            parent->HandleLineSelected(text.c_str(), this);
        }
    }
}

void ChatTextBox::HandleMouseMove(int px, int py) {
    CGump::HandleMouseMove(px, py);
    // The inverted line depends on where the mouse is, so a selectable box has to be painted again
    // whenever the mouse moves or leaves.
    if (selectable) {
        Render();
    }
}

void ChatTextBox::HandleMouseMoveAway() {
    CGump::HandleMouseMoveAway();
    if (selectable) {
        Render();
    }
}

void ChatTextBox::HandleMouseDrag(int px, int py) {
    // Keeps the inverted line under the mouse while the button is held, where a box that is not
    // selectable passes the drag to its parent.
    if (selectable) {
        Render();
    } else {
        ChatControl::HandleMouseDrag(px, py);
    }
}

void ChatTextBox::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        picture = CreateFrame(0, width, height);
    } else if (picture->width != width || picture->height != height) {
        // The old picture is reused at the new size (Render paints all of it).
        picture->Resize(static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)),
                        static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF)));
    }
    ChatFontScope fontScope;
    // 2. The background.
    if (background < 0) {
        int aw = 0;
        int ah = 0;
        // A negative background is the negated number of a gump art to tile: -2600 tiles art 2600.
        // If the art has no width, the picture stays filled with 0.
        GetGumpArtSize(static_cast<uint32_t>(-background), &aw, &ah);
        picture->Fill(0);
        if (aw != 0) {
            TileGumpArt(-background, *picture);
        }
    } else {
        uint16_t colour = static_cast<uint16_t>(background);
        if (GraphicManager::Use565()) {
            // Moves red and green up one bit to turn a 555 colour into 565, leaving blue alone:
            // 0x7C00 becomes 0xF800 and 0x03E0 becomes 0x07C0.
            colour = static_cast<uint16_t>(((colour >> 5) << 6) | (colour & 0x1F));
        }
        picture->Fill(colour);
    }
    // 3. The lines from the newest upwards.
    const Rect clip{kTextX, 0, width - kTextX, height};
    uint16_t* dst = picture->Pixels();
    const int p = picture->width;
    // The same sum as in GetLineAtMouse; the two must agree, or another line than the one under
    // the mouse is inverted or selected.
    int bottom = scrollRange + height - scrollPos;
    // Kept for the caret, because bottom moves up with every line the loop passes.
    int newestTop = bottom - (newest ? newest->height : 0);
    for (ChatLine* line = newest; line && !clip.IsEmpty(); line = line->previous) {
        const int top = bottom - line->height;
        bottom = top;
        // A line below the visible part is skipped, but bottom has already moved past it, so the
        // older lines still land in the right place.
        if (top >= height) {
            continue;
        }
        if (wrap) {
            UnicodeDrawStringWrapSelected(dst, width - kWrapSlack, p, line->text.c_str(), kTextX, top,
                                          line->colour, clip, line->colour2, line->start2, line->end2);
        } else {
            UnicodeDrawStringSelected(dst, p, line->text.c_str(), kTextX, top, line->colour, clip,
                                      line->colour2, line->start2, line->end2);
        }
        // This line was cut by the upper edge, so every older one lies outside the picture.
        if (top < 0) {
            break;
        }
    }
    // 4. The caret.
    if (caret != -1 && newest && newestTop < height && !clip.IsEmpty()) {
        int cx = 0;
        int cy = 0;
        // Turns the caret's character index into a pixel offset within the newest line, using the
        // wrap width the text is drawn with.
        UnicodeGetWrapEndXY(caret, newest->text.c_str(), width - kWrapSlack, cx, cy);
        UnicodeDrawString(dst, p, u"_", kTextX + cx, newestTop + cy, kCaretColour, clip);
    }
    // 5. The line under the mouse, inverted.
    if (selectable) {
        int top = 0;
        if (ChatLine* line = GetLineAtMouse(&top)) {
            // In 555 the top bit is unused and the mask keeps it 0: black 0x0000 becomes 0x7FFF,
            // while in 565 it becomes 0xFFFF.
            const uint16_t mask = GraphicManager::Use565() ? 0xFFFF : 0x7FFF;
            // A line can stick out above or below the picture, so the rows are limited to those
            // that exist.
            const int from = std::max(top, 0);
            const int to = std::min(top + line->height, static_cast<int>(picture->height));
            for (int row = from; row < to; ++row) {
                uint16_t* r = picture->Row(row);
                for (int col = kTextX; col < width - kTextX; ++col) {
                    r[col] = static_cast<uint16_t>(~r[col] & mask);
                }
            }
        }
    }
}

// Searches from the oldest line and returns the first that contains the word, or null. The line
// still belongs to the box, so the pointer holds only until the line is removed or reused.
const ChatLine* ChatTextBox::FindLineNoCase(const char16_t* word) const {
    const NoCaseSearchW search(word);
    for (const ChatLine* line = oldest; line; line = line->next) {
        if (search.Find(line->text.data(), line->text.size()) >= 0) {
            return line;
        }
    }
    return nullptr;
}

void AddTranslatedChatLine(ChatTextBox* box, int, const char16_t* name, const char16_t* text) {
    if (!box || !IsLiveGump(box)) {
        return;
    }
    const std::u16string n = name ? name : u"";
    const std::u16string t = text ? text : u"";
    if (n.empty() && t.empty()) {
        return;
    }
    // One buffer serves all calls, which works because AddLine copies the text into its line.
    static std::u16string buffer;
    const size_t needed = (name ? n.size() + 2 : 0) + t.size() + kTranslatedSlack;
    if (buffer.capacity() < needed) {
        buffer.reserve(needed);
    }
    // "Guard" and "halt" give "Guard: halt". A null name gives the text alone, while an empty one
    // still puts ": " in front.
    buffer = name ? n + u": " + t : t;
    box->AddLine(buffer.c_str(), static_cast<uint16_t>(settings.ChatColorText), 0, -1, -1,
                 LanguageManager::getUserLanguageCodeString());
}
