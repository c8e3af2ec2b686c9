// The options window on the forged install: its layout, each page's picture, the rows' mouse
// handling, Apply, Cancel and Defaults, and the macro page's editing and key capture.
#include "tests/gump/GumpTestSupport.h"

#include "app/FileManager.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "gump/CInputControlGump.h"
#include "gump/CToggleControlGump.h"
#include "gump/Macros.h"
#include "platform/KeyCodes.h"
#include "platform/Registry.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "screens/CHueGump.h"
#include "screens/OptionItems.h"
#include "screens/OptionKeys.h"
#include "screens/OptionsGump.h"

namespace {

using gumptest::ExpectGolden;

// Settings, key names, macros and the file table are program-wide state, so each test starts by
// resetting them and then loads the fonts, hues and key names that the options pages draw with. A
// test normally changes `settings` or `macroList`, calls Open(), works on the rows through Item()
// or on the window through its button numbers, and then looks at the globals again.
class OptionsGumpTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        ResetSettingsForTests();
        ResetOptionKeysForTests();
        ResetMacrosForTests();
        // The value names a file inside the fixture folder, because the install folder is the part
        // before the last separator. It has to be set before FileManager::startup().
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
        FileManager::ResetForTests();
        FileManager::startup();
        LoadUnicodeFont();
        const auto fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        // One line per scan code, in code order, so a name's line index is its code. The key
        // capture test relies on this when scan code 0x3B comes back as "F1".
        std::string names;
        for (int code = 0; code < KEY_NAME_COUNT; ++code) {
            names += platform::KeyNameForScanCode(static_cast<uint16_t>(code)) + "\n";
        }
        SetKeyNames(names);
    }
    // The same globals outlive the test object, so they are put back here too; otherwise another
    // fixture in the same program would start with this test's settings and macros.
    void TearDown() override {
        GumpTest::TearDown();
        ResetMacrosForTests();
        ResetOptionKeysForTests();
        ResetSettingsForTests();
        FileManager::ResetForTests();
    }

    // The window takes its own copy of the settings and macros as it opens, so a test must change
    // them before calling this, or delete the window and open it again.
    OptionsGump* Open() {
        auto* window = OpenOptionsGump();
        CGumpManager::AddGump(window, nullptr);
        return window;
    }

    // The item of the current tab with this key.
    template <class T> static T* Item(OptionsGump* window, const char* key) {
        // Goes through the rows of every tab, not just the one on show, so a test can reach a row
        // without selecting its tab. The cast gives null when the row is of another kind, so a
        // non-null result proves both the key and the type.
        for (const auto& item : window->items) {
            if (item->key == key) {
                return dynamic_cast<T*>(item.get());
            }
        }
        return nullptr;
    }

    // Being a member, this is set up before SetUp() runs and released only after TearDown().
    testsupport::ScopedUserFolders folders;
};

} // namespace

TEST_F(OptionsGumpTest, TheForgedLayoutGivesTenTabsAndTheirRows) {
    OptionsGump* window = Open();
    EXPECT_EQ(window->width, 555 + 21 + 21);
    EXPECT_EQ(window->currentTab, 0);
    // Indexed by the row's tab, so a tab number must lie between 0 and 9.
    int perTab[10] = {};
    for (const auto& item : window->items) {
        ++perTab[item->tab];
    }
    EXPECT_EQ(perTab[0], 6);
    EXPECT_EQ(perTab[4], 6); // the macro page's labels
    EXPECT_NE(Item<CheckboxOptionItem>(window, "Music"), nullptr);
    EXPECT_NE(Item<SliderOptionItem>(window, "SoundVol"), nullptr);
    EXPECT_NE(Item<RadioOptionItem>(window, "GamePlayWindowSize"), nullptr);
    EXPECT_NE(Item<CheckboxOptionItem>(window, "Use565$"), nullptr);
    EXPECT_EQ(Item<SliderOptionItem>(window, "CircleTransRadius")->minimum, 2);
    EXPECT_EQ(Item<SliderOptionItem>(window, "CircleTransRadius")->maximum, 256);
}

// Draws the ten pages one after another from a single window and compares each with its stored
// picture, so everything that shows on a page has to be fixed before the loop.
TEST_F(OptionsGumpTest, GoldenPicturesOfEachPage) {
    settings.ChatColorText = 0x7C00;
    OptionsGump* window = Open();
    const char* names[10] = {"options_general.txt", "options_sound.txt",  "options_chat.txt",
                             "options_display.txt", "options_macros.txt", "options_help.txt",
                             "options_fonts.txt",   "options_hues.txt",   "options_misc.txt",
                             "options_filter.txt"};
    // The first window has already copied the empty macro list, so it is deleted and a new one
    // opened to get this macro onto page 4. The text holds a key name with three modifier flags,
    // then one action per line, then a row of # that ends the macro.
    macroList = ParseMacrosText("S 0 1 0\nSay Well met\nWalk N\n########\n");
    delete window;
    window = Open();
    for (int tab = 0; tab < 10; ++tab) {
        SCOPED_TRACE(tab);
        window->SelectTab(tab);
        // The buffer is cleared between pages, or pixels of the page before would show wherever
        // the new one draws nothing.
        std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0);
        window->Draw(Rect{0, 0, 640, 480});
        gumptest::ExpectGoldenScreen(names[tab], window->ScreenRect());
    }
}

TEST_F(OptionsGumpTest, CancelDropsTheEditsAndOkAppliesThem) {
    OptionsGump* window = Open();
    auto* music = Item<CheckboxOptionItem>(window, "Music");
    ASSERT_NE(music, nullptr);
    // The Music row is the second of tab 0: its box at (70, 104 + height of the first row).
    int top = 104 + Item<CheckboxOptionItem>(window, "Sound")->Measure();
    // A click is a press and a release on the same spot. x = 75 is five pixels into the box that
    // starts at 70.
    window->HandleLButtonDown(75, top + 5);
    window->HandleLButtonUp(75, top + 5);
    EXPECT_EQ(music->value, 0);
    EXPECT_TRUE(settings.Music); // private until applied
    window->HandleButtonPress(20);
    EXPECT_TRUE(settings.Music);

    window = Open();
    music = Item<CheckboxOptionItem>(window, "Music");
    // Rows may also be changed directly: OK reads each row's value, however it came to be set.
    music->value = 0;
    Item<SliderOptionItem>(window, "SoundVol")->value = 40;
    window->HandleButtonPress(21);
    EXPECT_FALSE(settings.Music);
    EXPECT_EQ(settings.SoundVol, 40);
}

// A stored value outside a row's range is pulled to the nearer end when the window opens (999
// becomes 256, -5 becomes 0), and a click beyond either end of the bar does the same.
TEST_F(OptionsGumpTest, SlidersClampStoredValuesAndDrags) {
    settings.CircleTransRadius = 999; // above the row's range
    settings.ToolTipPreDelay = -5;
    OptionsGump* window = Open();
    auto* radius = Item<SliderOptionItem>(window, "CircleTransRadius");
    EXPECT_EQ(radius->value, 256);
    EXPECT_EQ(Item<SliderOptionItem>(window, "ToolTipPreDelay")->value, 0);
    radius->Click(10, 0, 0);
    EXPECT_EQ(radius->value, 2);
    radius->Click(1000, 0, 0);
    EXPECT_EQ(radius->value, 256);
    // The bar starts 70 pixels into the row, so half its width further on is the middle of the
    // range 2 to 256: 2 + 254 / 2 = 129.
    radius->Click(70 + radius->BarWidth() / 2, 0, 0);
    EXPECT_EQ(radius->value, 2 + 254 / 2);
}

// Button 23 works on the tab on show. Footsteps is on the first tab and goes back to 1, while
// SoundVol belongs to another tab and keeps its 10.
TEST_F(OptionsGumpTest, DefaultsResetOnlyTheCurrentTab) {
    settings.Footsteps = false;
    settings.SoundVol = 10;
    OptionsGump* window = Open();
    window->HandleButtonPress(23);
    EXPECT_EQ(Item<CheckboxOptionItem>(window, "Footsteps")->value, 1);
    EXPECT_EQ(Item<SliderOptionItem>(window, "SoundVol")->value, 10);
    window->SelectTab(9);
    // The obscenity box is a control of the window rather than a row in `items`, and Defaults has
    // to cover it as well.
    window->obscenityBox->state = 1;
    window->HandleButtonPress(23);
    EXPECT_EQ(window->obscenityBox->state, 0);
}

TEST_F(OptionsGumpTest, RadioRowsAndUnknownValues) {
    settings.GamePlayWindowSize = "1024x768"; // not a choice: the first is shown
    OptionsGump* window = Open();
    auto* size = Item<RadioOptionItem>(window, "GamePlayWindowSize");
    EXPECT_EQ(size->choices, (std::vector<std::string>{"640x480", "800x600"}));
    EXPECT_EQ(size->current, "640x480");
    size->Click(0, -50, 0); // above the rows: the first choice
    EXPECT_EQ(size->current, "640x480");
    // Two pixels above the row's lower edge is inside the last choice. Only y picks the choice; x
    // plays no part here.
    size->Click(0, size->Measure() - 2, 0);
    EXPECT_EQ(size->current, "800x600");
}

// Follows the macro page's private list through stepping, New, key capture, Apply and Delete. The
// key field and modifier boxes show the macro at `currentMacro`, and `macroList` changes only when
// button 22 is pressed.
TEST_F(OptionsGumpTest, MacroPageEditsACopyAndCapturesKeys) {
    macroList = ParseMacrosText("S 0 1 0\nSay hi\n########\nW 0 1 0\nWalk N\n########\n");
    OptionsGump* window = Open();
    window->SelectTab(4);
    EXPECT_EQ(window->page, 4);
    // The window's key capture pointer is the macro page's key field. The same control serves
    // every macro, so `field` stays good while the test steps through them.
    auto* field = static_cast<CInputControlGump*>(window->pKeyCapture);
    EXPECT_STREQ(field->GetText(), "S");
    EXPECT_EQ(window->modifierBox[1]->state, 1); // Alt
    window->HandleButtonPress(12);               // previous on the first: nothing
    EXPECT_EQ(window->currentMacro, 0);
    window->HandleButtonPress(13);
    EXPECT_STREQ(field->GetText(), "W");
    window->HandleButtonPress(13); // next on the last: nothing
    EXPECT_EQ(window->currentMacro, 1);

    // New: no key yet; a key pressed in the field is captured with its forged name.
    window->HandleButtonPress(10);
    EXPECT_STREQ(field->GetText(), "");
    EXPECT_EQ(window->modifierBox[0]->state, 0);
    // No real key message arrives in a test, so the captured key is filled in by hand and the
    // field then reports a change, as it would after a key press.
    window->capturedKey = platform::vk::F1;
    // Laid out like a key message's data: a repeat count of 1 in the low word and scan code 0x3B
    // from bit 16 up. The name comes from the scan code, while the virtual key is what the macro
    // stores.
    window->capturedKeyData = (0x3Bu << 16) | 1;
    window->HandleChildChanged(field);
    EXPECT_STREQ(field->GetText(), "F1");
    window->modifierBox[0]->state = 1;
    // Setting the box's state is not enough: the window moves it into the current macro when told
    // that the child changed.
    window->HandleChildChanged(window->modifierBox[0]);
    EXPECT_EQ(macroList.size(), 2u); // nothing applied yet

    // Apply hands the edited copy to the program and leaves the window open, which is why the test
    // can go on using it below.
    window->HandleButtonPress(22);
    ASSERT_EQ(macroList.size(), 3u);
    EXPECT_EQ(macroList[2].virtualKey, platform::vk::F1);
    EXPECT_EQ(macroList[2].ctrl, 1);

    // Delete on every macro leaves none: the field empties and the boxes are off.
    for (int i = 0; i < 3; ++i) {
        window->HandleButtonPress(11);
    }
    // -1 stands for no current macro, so code that indexes the list with `currentMacro` must check
    // for it first.
    EXPECT_EQ(window->currentMacro, -1);
    EXPECT_STREQ(field->GetText(), "");
    window->HandleButtonPress(20); // cancel: the program's macros stay
    EXPECT_EQ(macroList.size(), 3u);
}

// A changed Use565$ row is not put into force by Apply: `settings.use565` still reads false, and
// the notice tells the player that a restart is needed.
TEST_F(OptionsGumpTest, ApplyWithAChangedPendingSettingShowsTheRestartNotice) {
    OptionsGump* window = Open();
    Item<CheckboxOptionItem>(window, "Use565$")->value = 1;
    window->HandleButtonPress(22);
    EXPECT_TRUE(optionRestartNotice);
    EXPECT_FALSE(settings.use565);
    bool shown = false;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // Any window in the list besides the options window counts as the notice.
        shown |= g != window;
    }
    EXPECT_TRUE(shown);
}

TEST_F(OptionsGumpTest, TheHuePickerHandsItsHueToTheWaitingRow) {
    OptionsGump* window = Open();
    window->SelectTab(7);
    auto* innocent = Item<ColorOptionItem>(window, "HighlightColorInnocent");
    ASSERT_NE(innocent, nullptr);
    window->OpenHuePicker(innocent);
    CHueGump* picker = window->huePicker;
    ASSERT_NE(picker, nullptr);
    window->OpenHuePicker(innocent); // a second click while one is open does nothing
    EXPECT_EQ(window->huePicker, picker);
    // A hue is 2 + 5 * swatch + brightness, so the row's starting hue of 3 gives brightness 1.
    EXPECT_EQ(picker->brightness, 1); // (3 - 2) mod 5
    ExpectGolden("hue_picker.txt", *picker->Frame(0));

    // Brightness 4 and the bottom-right swatch give 1001; brightness 0 and the top-left give 2.
    picker->BrightnessUp();
    picker->BrightnessUp();
    picker->BrightnessUp();
    picker->BrightnessUp(); // already at 4
    EXPECT_EQ(picker->brightness, 4);
    // The last swatch is number 199: 2 + 5 * 199 + 4 = 1001. The swatch edges are inclusive, so
    // this press still hits it.
    picker->HandleLButtonDown(CHueGump::kSwatchRight, CHueGump::kSwatchBottom);
    picker->HandleLButtonUp(0, 0);
    EXPECT_EQ(picker->hue, 1001);
    // Scrolling to 100 sets brightness 0. The swatch's base is 1001 - 4 = 997, and that becomes
    // the hue.
    picker->HandleScroll(0, 100, nullptr); // the slider keeps the swatch: hue - brightness stays
    EXPECT_EQ(picker->hue, 997);
    picker->HandleLButtonDown(CHueGump::kSwatchLeft, CHueGump::kSwatchTop);
    EXPECT_EQ(picker->hue, 2);
    picker->HandleLButtonUp(0, 0);
    // Deleting the picker is what accepts: on its way out it writes its hue to the waiting row and
    // clears the window's `huePicker`.
    delete picker; // OK
    EXPECT_EQ(innocent->value, 2);
    EXPECT_EQ(window->huePicker, nullptr);

    // A right-button close hands back nothing: the row keeps its colour.
    window->OpenHuePicker(innocent);
    window->huePicker->HandleLButtonDown(CHueGump::kSwatchLeft + 20, CHueGump::kSwatchTop);
    // The release deletes the picker, so it must not be touched afterwards. The cancel flag has to
    // be off again by then, so that it does not carry over to the next picker.
    window->huePicker->HandleRButtonUp(0, 0);
    EXPECT_EQ(innocent->value, 2);
    EXPECT_FALSE(hueGumpCancelled);

    // The window closing first takes its picker with it.
    window->OpenHuePicker(innocent);
    // The picker holds on to a row that dies with the window, so it may not outlive it. `innocent`
    // is dangling from here on.
    delete window;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        EXPECT_FALSE(g->IsHueGump());
    }
}

// Page 60 is the prompt shown in place of page 9. Button 1 checks the typed password and moves on
// only when it matches, and leaving the tab throws that answer away.
TEST_F(OptionsGumpTest, TheFilterPasswordGuardsTheFilterPage) {
    settings.FilterPWOn = true;
    settings.FilterPassword = "open";
    OptionsGump* window = Open();
    window->SelectTab(9);
    EXPECT_EQ(window->page, 60); // only the prompt
    window->passwordPrompt->SetText("wrong");
    window->HandleButtonPress(1);
    EXPECT_EQ(window->page, 60);
    window->passwordPrompt->SetText("open");
    window->HandleButtonPress(1);
    EXPECT_EQ(window->page, 9);
    window->SelectTab(0);
    window->SelectTab(9);
    EXPECT_EQ(window->page, 60); // asked again

    // Setting the page directly steps past the prompt, so the password change can be tested by
    // itself.
    window->page = 9;
    window->HandleButtonPress(3);
    EXPECT_EQ(window->page, 50);
    window->newPassword->SetText("abc");
    window->newPasswordAgain->SetText("abd");
    // Button 5 needs both fields to be equal. "abc" against "abd" leaves page and password as they
    // were; once they match, the new password goes straight into the settings without Apply.
    window->HandleButtonPress(5);
    EXPECT_EQ(window->page, 50);
    EXPECT_EQ(settings.FilterPassword, "open");
    window->newPasswordAgain->SetText("abc");
    window->HandleButtonPress(5);
    EXPECT_EQ(window->page, 9);
    EXPECT_EQ(settings.FilterPassword, "abc");

    // Without the password on at opening there is no prompt, even after it is switched on.
    delete window;
    settings.FilterPWOn = false;
    window = Open();
    window->passwordBox->state = 1;
    window->HandleButtonPress(22);
    EXPECT_TRUE(settings.FilterPWOn);
    window->SelectTab(9);
    EXPECT_EQ(window->page, 9);
}
