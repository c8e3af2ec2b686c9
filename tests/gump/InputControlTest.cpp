// The 8-bit input field: the key table (text, caret and reports), filters, limits, fit to box,
// number fields, clicks and the mobile pick.
#include "ControlTestSupport.h"

#include "gump/CInputControlGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "platform/Cursor.h"

#include <cstring>
#include <string>

namespace {

using namespace controltest;

// The fields are built with this font and the tests measure expected widths with it, so pixel
// limits and click positions follow the real glyphs instead of fixed numbers.
constexpr int kFont = 1;
constexpr int kHue = 1153;

// Settings for one field under test, with defaults for whatever a case leaves out. The cases use
// designated initializers, which must follow the declaration order, so moving a member here breaks
// those that name several.
struct Field {
    int kind = CInputControlGump::kKindText;
    // For a text field this limits the number of characters, for a number field the value itself.
    int maximum = 40;
    const char* text = "";
    int caret = 0;
    int width = 300;
    bool nameOnly = false;
    bool alphanumeric = false;
    bool locked = false;
    bool fitToBox = false;
    int value = 0;
};

class InputControlTest : public ControlTest {
protected:
    // Builds a field, attaches it to the fixture's window and gives it the focus. The settings go
    // straight into the members after construction, so whatever the constructor chose for the
    // caret or value is replaced by what the case asks for.
    CInputControlGump* Make(const Field& f) {
        auto* c = new CInputControlGump(10, 10, window, f.width, 24, f.kind, f.maximum, kFont, kHue, true,
                                        false, false);
        c->SetText(f.text);
        // Set after the text, so the case's caret holds whatever SetText does to it.
        c->caret = f.caret;
        c->nameCharactersOnly = f.nameOnly;
        c->alphanumericOnly = f.alphanumeric;
        c->locked = f.locked;
        c->fitToBox = f.fitToBox;
        c->value = f.value;
        CGumpManager::AddGump(c, window);
        CGumpManager::SetFocus(c);
        return c;
    }
};

// Guards the key table below: a character without a glyph is refused, so a gap in the font would
// look like a filter failure. The underscore matters too, because the name filter must be what
// refuses it there, not the font.
TEST_F(InputControlTest, FontHasTheGlyphsTheTableTypes) {
    for (char c : std::string("abcXYZ019 '-._")) {
        EXPECT_TRUE(FontManager::HasGlyph(kFont, static_cast<unsigned char>(c))) << c;
    }
}

// Each row starts a fresh field, feeds it the keys and compares text, caret and number of change
// reports. Accepted characters and removals report once each, caret moves and refused keys do not.
// In the name filter row seven keys arrive, the underscore is dropped, and six characters make six
// reports.
TEST_F(InputControlTest, TextKeyTable) {
    const struct {
        const char* what;
        Field field;
        // Plain ints, so that characters and the special key codes can share one sequence.
        std::vector<int> keys;
        const char* text;
        int caret;
        int changed;
    } cases[] = {
        {"typing inserts at the caret", {.text = "ac", .caret = 1}, {'b'}, "abc", 2, 1},
        {"typing at the end", {.text = "ab", .caret = 2}, {'c', 'd'}, "abcd", 4, 2},
        {"left and right move within the text",
         {.text = "abc", .caret = 3},
         {kLeft, kLeft, kRight},
         "abc",
         2,
         0},
        {"left stops at 0", {.text = "ab", .caret = 0}, {kLeft}, "ab", 0, 0},
        {"right stops at the end", {.text = "ab", .caret = 2}, {kRight}, "ab", 2, 0},
        {"home and end", {.text = "abc", .caret = 1}, {kEnd}, "abc", 3, 0},
        {"home", {.text = "abc", .caret = 2}, {kHome}, "abc", 0, 0},
        {"up and down are ignored", {.text = "abc", .caret = 1}, {kUp, kDown}, "abc", 1, 0},
        {"backspace removes before the caret", {.text = "abc", .caret = 2}, {kBackspace}, "ac", 1, 1},
        {"backspace at the end removes the last", {.text = "abc", .caret = 3}, {kBackspace}, "ab", 2, 1},
        {"backspace at 0 removes nothing but reports",
         {.text = "abc", .caret = 0},
         {kBackspace},
         "abc",
         0,
         1},
        {"backspace on an empty field does nothing", {.text = "", .caret = 0}, {kBackspace}, "", 0, 0},
        {"delete removes at the caret", {.text = "abc", .caret = 1}, {kDelete}, "ac", 1, 1},
        {"delete at the end does nothing", {.text = "abc", .caret = 3}, {kDelete}, "abc", 3, 0},
        {"name filter takes letters, digits and . ' - blank",
         {.text = "", .nameOnly = true},
         {'A', '1', ' ', '\'', '-', '.', '_'},
         "A1 '-.",
         6,
         6},
        {"alphanumeric filter", {.text = "", .alphanumeric = true}, {'a', ' ', 'Z', '-', '9'}, "aZ9", 3, 3},
        {"the maximum refuses more", {.maximum = 3, .text = "ab", .caret = 2}, {'c', 'd'}, "abc", 3, 1},
        {"a locked field ignores keys",
         {.text = "ab", .caret = 2, .locked = true},
         {'c', kBackspace},
         "ab",
         2,
         0},
        {"tab, enter and escape change nothing",
         {.text = "ab", .caret = 1},
         {kTab, kEnter, kEscape},
         "ab",
         1,
         0},
        {"characters without a glyph are refused", {.text = "", .caret = 0}, {0x01, 0x1F}, "", 0, 0},
        {"read-only fields take characters too",
         {.kind = CInputControlGump::kKindReadOnly, .text = "x", .caret = 1},
         {'y'},
         "xy",
         2,
         1},
        {"read-only fields ignore left, right and home",
         {.kind = CInputControlGump::kKindReadOnly, .text = "xy", .caret = 1},
         {kLeft, kRight, kHome},
         "xy",
         1,
         0},
    };
    for (const auto& c : cases) {
        // Cleared before the field is made, so the rows that expect 0 also show that building the
        // field and setting its text report nothing.
        window->changed = 0;
        CInputControlGump* field = Make(c.field);
        for (int k : c.keys) {
            field->HandleKey(k);
        }
        EXPECT_STREQ(field->GetText(), c.text) << c.what;
        EXPECT_EQ(field->caret, c.caret) << c.what;
        EXPECT_EQ(window->changed, c.changed) << c.what;
        delete field;
    }
}

// These keys leave the text alone but each press is passed on: two enters in the sequence must
// give two calls, not one.
TEST_F(InputControlTest, TabEnterAndEscapeGoToTheWindow) {
    CInputControlGump* field = Make({.text = "ab"});
    Keys(field, {kTab, kEnter, kEnter, kEscape});
    EXPECT_EQ(window->tabs, 1);
    EXPECT_EQ(window->enters, 2);
    EXPECT_EQ(window->escapes, 1);
}

// A digit is appended as value * 10 + digit and taken if the result stays within the maximum: 10
// then 5 would be 105, over 100, while 10 then 0 gives exactly 100. Backspace and delete both
// divide by ten, so 123 becomes 12 and 7 becomes 0. In the last row 2147483640 + 8 is one more
// than an int holds, so the check must not wrap around.
TEST_F(InputControlTest, NumberKeyTable) {
    const struct {
        const char* what;
        int maximum;
        int value;
        std::vector<int> keys;
        int resultValue;
        int changed;
    } cases[] = {
        {"a digit that would pass the maximum is refused", 100, 10, {'5'}, 10, 0},
        {"a digit that reaches the maximum is taken", 100, 10, {'0'}, 100, 1},
        {"backspace drops the last digit", 100, 7, {kBackspace}, 0, 1},
        {"backspace at 0 does nothing", 100, 0, {kBackspace}, 0, 0},
        {"delete works as backspace", 1000, 123, {kDelete}, 12, 1},
        {"letters are refused", 1000, 1, {'a', ' '}, 1, 0},
        {"a large maximum does not overflow", 2147483647, 214748364, {'8', '9'}, 214748364, 0},
    };
    for (const auto& c : cases) {
        window->changed = 0;
        CInputControlGump* field = Make({.kind = CInputControlGump::kKindNumber, .maximum = c.maximum});
        // Written after Make, which has just stored the default 0 there.
        field->value = c.value;
        for (int k : c.keys) {
            field->HandleKey(k);
        }
        EXPECT_EQ(field->value, c.resultValue) << c.what;
        EXPECT_EQ(window->changed, c.changed) << c.what;
        delete field;
    }
    // A new number field has its caret after the "0".
    CInputControlGump* fresh = Make({.kind = CInputControlGump::kKindNumber, .maximum = 9});
    // Constructed directly because Make would overwrite the caret with the case's 0. This
    // temporary has no parent window, is never added to the manager and is gone at the end of the
    // statement.
    EXPECT_EQ(CInputControlGump(0, 0, nullptr, 50, 20, 1, 9, kFont, kHue, true, false, false).caret, 1);
    delete fresh;
}

// Types wide letters until the length stops growing, then measures the text to confirm that the
// refusal came at the box edge.
TEST_F(InputControlTest, FitToBoxInsertsTheOverflowingCharacterAndTakesItBackWithAReport) {
    CInputControlGump* field = Make({.width = 40, .fitToBox = true});
    int accepted = 0;
    for (int i = 0; i < 40; ++i) {
        const int before = field->Length();
        // Cleared for every key, so the refused one is seen to give exactly one report rather than
        // one for the insertion and another for the removal.
        window->changed = 0;
        field->HandleKey('W');
        if (field->Length() == before) {
            // Inserted, then undone by the backspace rule, whose report is the one the window gets.
            EXPECT_EQ(window->changed, 1);
            break;
        }
        ++accepted;
        EXPECT_EQ(window->changed, 1);
    }
    ASSERT_GT(accepted, 0);
    // The default maximum is also 40, so a count below 40 proves that the box stopped the typing
    // and not the character limit.
    ASSERT_LT(accepted, 40);
    EXPECT_EQ(field->Length(), accepted);
    EXPECT_EQ(field->caret, accepted);
    std::string probe(static_cast<size_t>(accepted), 'W');
    int w = 0;
    int h = 0;
    int b = 0;
    // The fit is judged with a trailing underscore and 6 pixels of margin: the accepted text plus
    // "_" must be under 34 pixels, and one more W must reach or pass that.
    FontManager::GetStringInfo(kFont, (probe + "_").c_str(), w, h, b);
    EXPECT_LT(w, 40 - 6);
    FontManager::GetStringInfo(kFont, (probe + "W_").c_str(), w, h, b);
    EXPECT_GE(w, 40 - 6);
    // A field that fits its text to the box has no reason to scroll.
    EXPECT_EQ(field->scroll, 0);
}

TEST_F(InputControlTest, TypedAndSetTextIsHeldToTheLimitAndTheBuffer) {
    // Typing one character at a time, as a paste does, stops at the limit.
    CInputControlGump* field = Make({.maximum = 10});
    for (int i = 0; i < 300; ++i) {
        field->HandleKey('a' + i % 26);
    }
    EXPECT_EQ(field->Length(), 10);
    // A maximum above the buffer is held to 183 characters.
    CInputControlGump* big = Make({.maximum = 5000});
    // The limit is already lowered at construction, before a key is typed, so later checks against
    // it cannot run past the buffer.
    EXPECT_EQ(big->maximum, CInputControlGump::kMaxCharacters);
    for (int i = 0; i < 300; ++i) {
        big->HandleKey('x');
    }
    EXPECT_EQ(big->Length(), CInputControlGump::kMaxCharacters);
    // The last byte stays reserved for the terminator even when the field is full.
    EXPECT_EQ(big->text[CInputControlGump::kTextBytes - 1], '\0');
    // So is a text set from outside.
    const std::string longText(500, 'q');
    big->SetText(longText.c_str());
    EXPECT_EQ(big->Length(), CInputControlGump::kMaxCharacters);
    field->SetText(longText.c_str());
    // The field's own limit of 10 applies here, not the larger buffer limit, and the caret must
    // not be left beyond the shortened text.
    EXPECT_EQ(field->Length(), 10);
    EXPECT_LE(field->caret, 10);
}

// Thirty letters stay under the default limit of 40 but overflow a 60 pixel box, which forces the
// text to scroll.
TEST_F(InputControlTest, ScrollFollowsTheCaretAndStepsBackByEight) {
    CInputControlGump* field = Make({.width = 60});
    for (int i = 0; i < 30; ++i) {
        field->HandleKey('m');
    }
    EXPECT_GT(field->scroll, 0);
    // Measures just the part between the first visible character and the caret. It may exceed the
    // 48 pixel text area by at most one letter.
    const int w =
        FontManager::GetStringWidthN(kFont, field->caret - field->scroll, field->text + field->scroll);
    EXPECT_LE(w, 60 - 12 + FontManager::GetCharWidth(kFont, 'm'));
    const int scrolled = field->scroll;
    // Stops with the caret one place before the first visible character, which is the moment the
    // scroll has to give way. The scroll is above 0 at this point, so the caret can get there.
    // With a scroll of 20 the caret would end at 19 and the scroll at 12.
    while (field->caret >= scrolled) {
        field->HandleKey(kLeft);
    }
    EXPECT_EQ(field->scroll, std::max(scrolled - 8, 0));
    field->HandleKey(kHome);
    EXPECT_EQ(field->scroll, 0);
    EXPECT_EQ(field->caret, 0);
}

// The 8-bit and the Unicode field share their editing: one script gives both the same text,
// caret, scroll and reports, also where the scroll-back rule and removal at the caret act.
TEST_F(InputControlTest, BothFieldKindsEditAlike) {
    // Two rows start with the caret on the scroll position. Left from 12 puts the caret at 11 and
    // the scroll at 12 - 8 = 4; backspace from 3 puts the caret at 2 and the scroll at 0, since 3
    // - 8 is held at 0.
    const struct {
        const char* what;
        const char* text;
        int caret;
        int scroll;
        std::vector<int> keys;
    } cases[] = {
        {"insert in the middle", "abcd", 2, 0, {'x', 'y'}},
        {"backspace at the start does nothing", "abcd", 0, 0, {kBackspace}},
        {"delete before the end", "abcd", 1, 0, {kDelete, kDelete}},
        {"delete at the end does nothing", "abcd", 4, 0, {kDelete}},
        {"backspace at the end", "abcd", 4, 0, {kBackspace, kBackspace}},
        {"left past the scroll steps it back by eight", "abcdefghijklmnopqrst", 12, 12, {kLeft}},
        {"backspace past the scroll steps it back", "abcdefghijklmnopqrst", 3, 3, {kBackspace}},
        {"home then end", "abcdefghij", 5, 0, {kHome, kEnd, kLeft}},
    };
    for (const auto& c : cases) {
        window->changed = 0;
        CInputControlGump* ascii = Make({.text = c.text, .caret = c.caret, .width = 400});
        ascii->scroll = c.scroll;
        for (int k : c.keys) {
            ascii->HandleKey(k);
        }
        // Both fields report to the same window, so the first count is saved and the counter
        // cleared before the second field runs.
        const int asciiChanged = window->changed;
        window->changed = 0;
        // Given the same width, height and character limit as the 8-bit field, so a difference in
        // the results comes from the editing.
        auto* wide = new CUnicodeInputControlGump(
            10, 40, window, 400, 24, CUnicodeInputControlGump::kKindText, 40, 1, kHue, true, false, false);
        CGumpManager::AddGump(wide, window);
        // Widening char by char is exact because the scripts are plain ASCII, and so is the
        // narrowing in the comparison below.
        const std::u16string wideText(c.text, c.text + std::strlen(c.text));
        wide->SetText(wideText.c_str());
        wide->caret = c.caret;
        wide->scroll = c.scroll;
        CGumpManager::SetFocus(wide);
        for (int k : c.keys) {
            wide->HandleKey(k);
        }
        const std::u16string got = wide->GetText();
        EXPECT_EQ(std::string(got.begin(), got.end()), ascii->GetText()) << c.what;
        EXPECT_EQ(wide->caret, ascii->caret) << c.what;
        EXPECT_EQ(wide->scroll, ascii->scroll) << c.what;
        EXPECT_EQ(window->changed, asciiChanged) << c.what;
        delete ascii;
        delete wide;
    }
}

TEST_F(InputControlTest, PressFocusesAndPutsTheCaretUnderThePoint) {
    CInputControlGump* field = Make({.text = "abcdef"});
    // Make has already focused the field, so the focus is dropped first to show that the press
    // itself brings it back.
    CGumpManager::ClearFocus();
    const int twoChars = FontManager::GetStringWidthN(kFont, 2, "ab");
    // The point lies two pixels past the width of "ab", which must put the caret after the second
    // character.
    field->HandleLButtonDown(twoChars + 1 + 1, 5);
    EXPECT_EQ(CGumpManager::pFocus, field);
    EXPECT_EQ(field->caret, 2);
    EXPECT_EQ(window->selected, 1);
    // A password places the caret by its asterisks.
    field->password = 1;
    // The stored text is still "abcdef", but the click is measured against the asterisks shown, so
    // the width of three stars gives caret 3.
    const int threeStars = FontManager::GetStringWidthN(kFont, 3, "***");
    field->HandleLButtonDown(threeStars + 1 + 1, 5);
    EXPECT_EQ(field->caret, 3);
}

TEST_F(InputControlTest, ReadOnlyUnfocusableFieldReportsItsClickAndDoubleClickActivates) {
    // Built directly because Make passes different constructor flags. Each release counts as a
    // click, and the second one within the double-click time also activates, so a double click
    // gives two clicks and one activation.
    auto* combo = new CInputControlGump(10, 40, window, 120, 24, CInputControlGump::kKindReadOnly, 20, kFont,
                                        kHue, false, true, false);
    CGumpManager::AddGump(combo, window);
    combo->HandleLButtonDown(5, 5);
    combo->HandleLButtonUp(5, 5);
    EXPECT_EQ(window->clicked, 1);
    EXPECT_EQ(window->activated, 0);
    combo->HandleLButtonDown(5, 5);
    combo->HandleLButtonUp(5, 5);
    EXPECT_EQ(window->clicked, 2);
    EXPECT_EQ(window->activated, 1);
    // A press that outlives the double-click time is a single click.
    combo->HandleLButtonDown(5, 5);
    // The test clock moves past the limit while the button is still down, and the tick lets the
    // field see it. That release and the quick click after it must therefore not pair up, and the
    // activation count stays at 1.
    clock.Advance(platform::DoubleClickTime() + 1);
    combo->HandleMouseTick();
    combo->HandleLButtonUp(5, 5);
    combo->HandleLButtonDown(5, 5);
    combo->HandleLButtonUp(5, 5);
    EXPECT_EQ(window->activated, 1);
    // A right release reaches the window.
    combo->HandleRButtonUp(3, 4);
    EXPECT_EQ(window->rightUps, 1);
}

// Follows the pick from the double click, through the armed target callback, to the name that
// arrives later. The callback is a plain function pointer and cannot carry the field, so the field
// waits in the static pendingNameField.
TEST_F(InputControlTest, DoubleClickOnAPickFieldStartsTheMobilePick) {
    std::vector<std::string> messages;
    void (*armed)(CObj*) = nullptr;
    bool targeting = false;
    int ended = 0;
    // The hooks capture this test's locals by reference, so they may be called only while the test
    // body runs.
    ControlHooks& hooks = GetControlHooks();
    hooks.systemMessage = [&](int, int, const char* text) { messages.push_back(text); };
    hooks.isTargeting = [&] { return targeting; };
    hooks.beginObjectTarget = [&](void (*callback)(CObj*)) { armed = callback; };
    hooks.endTargeting = [&] { ++ended; };
    // Serial 0 stands for "not a mobile", which is how the null object further down is turned
    // away.
    hooks.mobileSerial = [](const CObj* o) { return o ? 0x1234u : 0u; };
    CInputControlGump* field = Make({.text = "Bob"});
    field->pickMobile = 1;
    field->HandleLButtonDown(2, 2);
    field->HandleLButtonUp(2, 2);
    field->HandleLButtonDown(2, 2);
    field->HandleLButtonUp(2, 2);
    ASSERT_EQ(messages, std::vector<std::string>{"Select a player."});
    // Stops the test here if nothing was armed, since the pointer is called below.
    ASSERT_EQ(armed, &MobilePickTargetCallback);
    EXPECT_EQ(CInputControlGump::pendingNameField, field);
    EXPECT_EQ(window->activated, 1);
    // A mobile fills the field; the window hears of it.
    window->changed = 0;
    armed(reinterpret_cast<CObj*>(field)); // any non-null object; the hook answers its serial
    EXPECT_STREQ(field->GetText(), "(mobile)");
    EXPECT_EQ(field->value, 0x1234);
    EXPECT_EQ(window->changed, 1);
    EXPECT_EQ(ended, 1);
    // The field is still pending after the callback, so a name that comes later replaces the
    // "(mobile)" placeholder.
    CInputControlGump::SetPendingName("Zed");
    EXPECT_STREQ(field->GetText(), "Zed");
    // Anything else is "Not a mobile.".
    MobilePickTargetCallback(nullptr);
    EXPECT_EQ(messages.back(), "Not a mobile.");
    EXPECT_EQ(ended, 2);
    // While targeting is already on, a double click only reports.
    targeting = true;
    messages.clear();
    field->HandleLButtonDown(2, 2);
    field->HandleLButtonUp(2, 2);
    field->HandleLButtonDown(2, 2);
    field->HandleLButtonUp(2, 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->activated, 2);
    // The pending field forgets a deleted control.
    delete field;
    EXPECT_EQ(CInputControlGump::pendingNameField, nullptr);
    // Nothing is checked afterwards: with no field pending, the call simply has to return without
    // writing anywhere.
    CInputControlGump::SetPendingName("nobody");
}

// The manager holds a raw pointer to the focused gump, so the deletion must clear it or the next
// use would reach freed memory.
TEST_F(InputControlTest, DeletingTheFocusedFieldDropsTheFocus) {
    CInputControlGump* field = Make({.text = "x"});
    ASSERT_EQ(CGumpManager::pFocus, field);
    delete field;
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
}

} // namespace
