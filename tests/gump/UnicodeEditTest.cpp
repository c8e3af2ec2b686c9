// The UTF-16 input field's key table and the edit list that grows and shrinks with its lines.
#include "ControlTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CUnicodeEditListGump.h"
#include "gump/CUnicodeInputControlGump.h"

#include <string>

namespace {

using namespace controltest;

constexpr int kEditListArt = 0x0341;

class UnicodeEditTest : public ControlTest {
protected:
    // The caret is written after SetText so that the test's own starting position is the one in
    // force. The field gets the focus last, once it belongs to the window.
    CUnicodeInputControlGump* Make(int kind, int maximum, const char16_t* text, int caret) {
        auto* c =
            new CUnicodeInputControlGump(10, 10, window, 300, 24, kind, maximum, 1, 902, true, false, false);
        c->SetText(text);
        c->caret = caret;
        CGumpManager::AddGump(c, window);
        CGumpManager::SetFocus(c);
        return c;
    }
    CUnicodeEditListGump* MakeList(int maxLines, int maxChars, bool newEntry) {
        list = new CUnicodeEditListGump(0, 0, 0, 0, kEditListArt, maxLines, maxChars);
        // The mode is set before any line is added, because it decides how lines behave: in
        // new-entry mode they cannot take the focus.
        list->newEntryMode = newEntry ? 1 : 0;
        CGumpManager::AddGump(list, window);
        return list;
    }
    static std::u16string TextOf(const UnicodeEditLine* line) { return line->control->GetText(); }
    // Follows the links from the first line, so a comparison checks the order and the linking of
    // the lines as well as their texts.
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> out;
        for (const UnicodeEditLine* l = list->firstLine; l; l = l->next) {
            out.push_back(TextOf(l));
        }
        return out;
    }
    CUnicodeEditListGump* list = nullptr;
};

TEST_F(UnicodeEditTest, KeyTable) {
    // Characters without a glyph are refused, so these two must have one; otherwise the insertion
    // cases would fail because of the font and not the key handling.
    ASSERT_TRUE(UnicodeHasGlyph(u'\u00E9'));
    ASSERT_TRUE(UnicodeHasGlyph(u'\u4E01'));
    const int T = CUnicodeInputControlGump::kKindText;
    // The last number is how many reports the parent gets. With Backspace then Delete on "abcd" at
    // caret 2, b goes first and the caret drops to 1, then c goes, leaving "ad" after two reports.
    // With a maximum of 3, only c fits after "ab", and the two refused characters report nothing.
    const struct {
        const char* what;
        int maximum;
        const char16_t* text;
        int caret;
        std::vector<int> keys;
        const char16_t* result;
        int resultCaret;
        int changed;
    } cases[] = {
        {"UTF-16 characters are inserted at the caret",
         40,
         u"ab",
         1,
         {0x00E9, 0x4E01},
         u"a\u00E9\u4E01b",
         3,
         2},
        {"movement keys move the caret", 40, u"abc", 3, {kLeft, kLeft, kHome, kRight}, u"abc", 1, 0},
        {"end", 40, u"abc", 0, {kEnd}, u"abc", 3, 0},
        {"movement keys are never characters", 40, u"", 0, {0xE021, 0xE022, 0xE02D, 0xE070}, u"", 0, 0},
        {"backspace and delete", 40, u"abcd", 2, {kBackspace, kDelete}, u"ad", 1, 2},
        {"delete at the end does nothing", 40, u"ab", 2, {kDelete}, u"ab", 2, 0},
        {"backspace at 0 reports without removing", 40, u"ab", 0, {kBackspace}, u"ab", 0, 1},
        {"a character without a glyph is refused", 40, u"", 0, {0x0416, 0x0001}, u"", 0, 0},
        {"the maximum holds", 3, u"ab", 2, {u'c', u'd', 0x4E02}, u"abc", 3, 1},
    };
    for (const auto& c : cases) {
        // All cases share one window, so its count is cleared before each one.
        window->changed = 0;
        CUnicodeInputControlGump* field = Make(T, c.maximum, c.text, c.caret);
        for (int k : c.keys) {
            field->HandleKey(k);
        }
        EXPECT_EQ(std::u16string(field->GetText()), std::u16string(c.result)) << c.what;
        EXPECT_EQ(field->caret, c.resultCaret) << c.what;
        EXPECT_EQ(window->changed, c.changed) << c.what;
        delete field;
    }
}

TEST_F(UnicodeEditTest, FiltersNumbersAndLimits) {
    CUnicodeInputControlGump* alnum = Make(CUnicodeInputControlGump::kKindText, 40, u"", 0);
    alnum->alphanumericOnly = 1;
    Type(alnum, u"a-\u00E9 Z9");
    // The accented letter is dropped along with the hyphen and the space, although it has a glyph:
    // the filter lets only plain letters and digits through.
    EXPECT_EQ(std::u16string(alnum->GetText()), u"aZ9");

    // For a number field the maximum limits the value, not the length. Typing 1 and 0 gives 10,
    // and the 5 is refused because 105 is above 100.
    CUnicodeInputControlGump* number = Make(CUnicodeInputControlGump::kKindNumber, 100, u"", 1);
    Type(number, u"105");
    EXPECT_EQ(number->value, 10);
    Keys(number, {kBackspace, kBackspace, kBackspace});
    // A number field with its digits erased has the value 0, and the Backspace beyond the two
    // digits does no harm.
    EXPECT_EQ(number->value, 0);

    // Typing past the buffer, as a long paste does, stops at 181 characters.
    CUnicodeInputControlGump* big = Make(CUnicodeInputControlGump::kKindText, 1000, u"", 0);
    // A maximum larger than the buffer can hold is lowered at construction, so the limit checked
    // while typing also protects the buffer.
    EXPECT_EQ(big->maximum, CUnicodeInputControlGump::kMaxCharacters);
    for (int i = 0; i < 400; ++i) {
        big->HandleKey(0x4E00 + i % 0x40);
    }
    EXPECT_EQ(big->Length(), CUnicodeInputControlGump::kMaxCharacters);
    // The last unit is kept for the terminator even when the field is full.
    EXPECT_EQ(big->text[CUnicodeInputControlGump::kTextUnits - 1], 0);

    // Fit to box: the character that would overflow is taken back.
    auto* narrow = new CUnicodeInputControlGump(0, 0, window, 40, 24, 0, 40, 1, 902, true, false, false);
    CGumpManager::AddGump(narrow, window);
    // The character maximum is 40 and only 20 are typed, so the width of the box is what stops the
    // typing here.
    narrow->fitToBox = 1;
    Type(narrow, u"WWWWWWWWWWWWWWWWWWWW");
    int w = 0;
    int h = 0;
    int z = 0;
    // The fit is measured with an underscore after the text, and that total must stay below the
    // 40-pixel box less 6, so 34.
    std::u16string probe = std::u16string(narrow->GetText()) + u"_";
    UnicodeCalcInfo(probe.c_str(), w, h, z);
    EXPECT_LT(w, 40 - 6);
    EXPECT_GT(narrow->Length(), 0);
    EXPECT_LT(narrow->Length(), 20);
}

TEST_F(UnicodeEditTest, ClearingTheMiddleLineRemovesItAndFocusesTheLineBefore) {
    MakeList(10, 30, false);
    list->AddLine(u"one", 1);
    list->AddLine(u"two", 2);
    list->AddLine(u"three", 3);
    UnicodeEditLine* second = list->firstLine->next;
    UnicodeEditLine* third = second->next;
    const int thirdY = third->control->y;
    window->changed = 0;
    CGumpManager::SetFocus(second->control);
    // The caret goes to the end of "two", so that three Backspaces remove all its letters and the
    // last one empties the line.
    second->control->caret = 3;
    Keys(second->control, {kBackspace, kBackspace, kBackspace});
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"one", u"three"}));
    EXPECT_EQ(list->lineCount, 2);
    // The lines below a removed one move up by one line height to close the gap. The second line
    // has left the list, so the checks go through the first and third lines only.
    EXPECT_EQ(third->control->y, thirdY - CUnicodeEditListGump::kLineHeight);
    EXPECT_EQ(CGumpManager::pFocus, list->firstLine->control);
    // The caret lands at the end of "one", where further typing or erasing carries on naturally.
    EXPECT_EQ(list->firstLine->control->caret, 3);
    EXPECT_GT(window->changed, 0);
}

TEST_F(UnicodeEditTest, TypingIntoTheLastLineAddsANewOneUpToTheMaximum) {
    MakeList(3, 30, false);
    list->AddLine(u"", 0);
    Type(list->lastLine->control, u"a");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u""}));
    // The last line is looked up again for each key, since the previous one added a blank line
    // that has taken its place.
    Type(list->lastLine->control, u"b");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b", u""}));
    // At the maximum the last line fills but no line is added.
    Type(list->lastLine->control, u"c");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(list->lineCount, 3);
}

TEST_F(UnicodeEditTest, NewEntryModeSelectsAndDeletesButNeverTheLastLine) {
    MakeList(10, 30, true);
    list->AddLine(u"alpha", 0);
    list->AddLine(u"beta", 0);
    list->AddLine(u"(new)", 0);
    EXPECT_EQ(list->firstLine->control->focusable, 0);
    UnicodeEditLine* beta = list->firstLine->next;
    beta->control->HandleLButtonDown(3, 3);
    EXPECT_EQ(list->selectedLine, beta);
    EXPECT_EQ(beta->control->hue, CUnicodeEditListGump::kSelectedHue);
    // The lines cannot take the focus in this mode, so a click gives it to the list, which then
    // receives the Delete key.
    EXPECT_EQ(CGumpManager::pFocus, list);
    // Selecting another line gives the first its hue back.
    list->firstLine->control->HandleLButtonDown(3, 3);
    EXPECT_EQ(beta->control->hue, CUnicodeEditListGump::kLineHue);
    beta->control->HandleLButtonDown(3, 3);
    list->HandleKey(kDelete);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"alpha", u"(new)"}));
    // The selection must not keep pointing at the line that was just removed.
    EXPECT_EQ(list->selectedLine, nullptr);
    // The last line can be selected like the others, but Delete leaves it in place.
    list->lastLine->control->HandleLButtonDown(3, 3);
    list->HandleKey(kDelete);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"alpha", u"(new)"}));
}

TEST_F(UnicodeEditTest, AnEightBitLineShowsItsFirst181Characters) {
    MakeList(10, CUnicodeInputControlGump::kMaxCharacters, false);
    std::string bytes(2000, 'x');
    // As a plain char this byte may be negative. It has to widen to 0x00E9 and not be
    // sign-extended to 0xFFE9, which the check on the first character would catch.
    bytes[0] = static_cast<char>(0xE9);
    list->AddLineA(bytes.c_str(), 7);
    const std::u16string text = TextOf(list->firstLine);
    ASSERT_EQ(text.size(), 181u);
    EXPECT_EQ(text[0], u'\u00E9');
    // The number passed along with the text is kept as the value of the line's control.
    EXPECT_EQ(list->firstLine->control->value, 7);
}

TEST_F(UnicodeEditTest, ScrollingMovesLinesAndArrows) {
    MakeList(20, 30, false);
    for (int i = 0; i < 8; ++i) {
        list->AddLine(u"line", i);
    }
    EXPECT_TRUE(list->downArrow->visible);
    EXPECT_FALSE(list->upArrow->visible);
    list->ScrollUp(); // at the top: nothing
    EXPECT_EQ(list->topIndex, 0);
    const int y0 = list->firstLine->control->y;
    list->ScrollDown();
    EXPECT_EQ(list->topIndex, 1);
    // Scrolling moves the line controls themselves: each goes up by one line height, and the first
    // is hidden once it is above the top.
    EXPECT_EQ(list->firstLine->control->y, y0 - CUnicodeEditListGump::kLineHeight);
    EXPECT_FALSE(list->firstLine->control->visible);
    EXPECT_TRUE(list->upArrow->visible);
    for (int i = 0; i < 20; ++i) {
        list->ScrollDown();
    }
    // Scrolling stops with the last of the 8 lines at the top, index 7, however many more steps
    // are asked for, and the down arrow then disappears.
    EXPECT_EQ(list->topIndex, 7);
    EXPECT_FALSE(list->downArrow->visible);
}

} // namespace
