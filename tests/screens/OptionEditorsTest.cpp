// The editors of the options window's fixed pages: the ignore list's edit list, the macro step
// rows and their list, and the two pages with them on the forged install (editing, Apply, the
// files written, and their pictures).
#include "tests/gump/GumpTestSupport.h"

#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "app/WordLists.h"
#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CUnicodeEditListGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/Macros.h"
#include "platform/KeyCodes.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "screens/CEditListGump.h"
#include "screens/CMacroCmdGump.h"
#include "screens/CMacroListGump.h"
#include "screens/OptionItems.h"
#include "screens/OptionKeys.h"
#include "screens/OptionsGump.h"
#include "screens/OptionsScrollBar.h"
#include "world/SkillTable.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Lies above the 0 to 255 range that Type can send, so no typed text can stand for it. Backspace,
// with the value 8, lies inside that range.
constexpr int kKeyDelete = 0xE02E;
constexpr int kKeyBackspace = 8;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test fresh global state (settings, option keys, macros, word lists, folders) and the
// fixture install with its fonts, hues, skills and spells. The helpers drive the controls through
// their own handlers, so a test goes through the same list and window code as real input.
class OptionEditorsTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        ResetSettingsForTests();
        ResetOptionKeysForTests();
        ResetMacrosForTests();
        ResetWordListsForTests();
        CharacterFolder::ResetForTests();
        // Stored before FileManager::startup, so that the start already finds the fixture
        // install's path. A failed store stops the set-up here.
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
        FileManager::ResetForTests();
        FileManager::startup();
        LoadUnicodeFont();
        const auto fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        std::string names;
        // Each scan code gives exactly one line, even when its name is empty. Leaving a line out
        // would shift the names after it, and the test that captures a key expects the name "F2"
        // for scan code 0x3C.
        for (int code = 0; code < KEY_NAME_COUNT; ++code) {
            names += platform::KeyNameForScanCode(static_cast<uint16_t>(code)) + "\n";
        }
        SetKeyNames(names);
        // Three skills, the middle one not usable; sorted by name.
        SkillCount = 3;
        std::strcpy(SkillNames[0], "Alchemy");
        std::strcpy(SkillNames[1], "Blacksmithy");
        std::strcpy(SkillNames[2], "Anatomy");
        SkillUsable[0] = 1;
        SkillUsable[1] = 0;
        SkillUsable[2] = 1;
        // Maps a position in the name order to a skill index. Position 1 holds index 2, so Anatomy
        // comes before Blacksmithy although it stands after it in SkillNames.
        SkillSortOrder[0] = 0;
        SkillSortOrder[1] = 2;
        SkillSortOrder[2] = 1;
        // The names carry their words of power in brackets. The picker is expected to cut them off
        // and offer "Clumsy" and "Magic Arrow".
        SetMacroSpellNames({"Clumsy (Uus Jux)", "Magic Arrow (In Por Ylem)"});
    }
    // The base fixture is torn down first, then the globals are put back. inGameFlag and the skill
    // table have no reset function here, so they are cleared by hand; otherwise later tests in the
    // same process would start with them set.
    void TearDown() override {
        GumpTest::TearDown();
        SkillCount = 0;
        std::memset(SkillUsable, 0, sizeof SkillUsable);
        inGameFlag = false;
        ResetMacrosForTests();
        ResetWordListsForTests();
        ResetOptionKeysForTests();
        ResetSettingsForTests();
        CharacterFolder::ResetForTests();
        FileManager::ResetForTests();
    }

    // The null parent makes the options window a top-level gump. Tests reach its pages through the
    // returned pointer.
    OptionsGump* Open() {
        auto* window = OpenOptionsGump();
        CGumpManager::AddGump(window, nullptr);
        return window;
    }

    // Sends the text key by key instead of calling SetText, so the effects of typing happen too,
    // such as the list adding a new line. The cast keeps characters above 127 from reaching
    // HandleKey as negative numbers.
    static void Type(CInputControlGump* field, const char* text) {
        for (const char* c = text; *c; ++c) {
            field->HandleKey(static_cast<unsigned char>(*c));
        }
    }

    // A click on a line: the first selects it, a second edits it.
    static void Click(CInputControlGump* line) {
        // Press and release fall on the same point inside the line, so the pair counts as a click
        // and not as a drag.
        line->HandleLButtonDown(2, 2);
        line->HandleLButtonUp(2, 2);
    }

    // Counts from 0 along the linked lines and returns null once the index passes the end. Click
    // does not check for null, so callers must pass an index that exists or test the result first.
    static CInputControlGump* LineAt(CEditListGump* list, int index) {
        EditListLine* line = list->head;
        for (int i = 0; i < index && line; ++i) {
            line = line->next;
        }
        return line ? line->control : nullptr;
    }

    // A step row as the player makes it: the action picked from the list, then the parameter.
    static void Choose(CInputControlGump* field, int value, const std::string& text) {
        // The value and the text are set separately because the step is built from the number
        // while the field shows the text. They must match: for Walk, 3 goes with "E
        // (bottomright)".
        field->value = value;
        field->SetText(text.c_str());
        field->Redraw();
        // Comes last because the parent may rebuild the parameter field or remove the whole row in
        // response. Callers should fetch controls from the list again afterwards and not keep the
        // old pointer.
        field->pParent->HandleChildChanged(field);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the resets in both run
    // while the test's own user folders are in place.
    testsupport::ScopedUserFolders folders;
};

using Lines = std::vector<std::pair<std::string, int32_t>>;

} // namespace

// Runs each edit on a new window and list, so that no case sees the lines left by another. It then
// compares the texts with their numbers, and the position of each row.
TEST_F(OptionEditorsTest, EditListOperations) {
    // Each case starts from the lines "Ann" (7), "Bob" (8) and "(new)".
    struct Case {
        const char* name;
        std::function<void(CEditListGump*)> edit;
        Lines expected;
    };
    const std::string longName(40, 'x');
    const Case cases[] = {
        {"typing on the new line makes it real and adds another",
         [](CEditListGump* l) {
             // Index 2 is the "(new)" placeholder, the third of the three starting lines.
             CInputControlGump* last = LineAt(l, 2);
             Click(last);
             Click(last); // editing starts on an empty line
             // The result holds "Cy" and not "(new)Cy", because the second click cleared the
             // placeholder. A typed line has the number 0, unlike the 7 and 8 given to the first
             // two.
             Type(last, "Cy");
         },
         {{"Ann", 7}, {"Bob", 8}, {"Cy", 0}, {"(new)", 0}}},
        {"emptying an inner line removes it",
         [](CEditListGump* l) {
             CInputControlGump* first = LineAt(l, 0);
             Click(first);
             Click(first);
             // Puts the caret behind the last letter of "Ann", so three backspaces take all three
             // letters. The third one removes the line, and the pointer is not used after that.
             first->caret = 3;
             for (int i = 0; i < 3; ++i) {
                 first->HandleKey(kKeyBackspace);
             }
         },
         {{"Bob", 8}, {"(new)", 0}}},
        {"emptying the new line keeps it",
         [](CEditListGump* l) {
             CInputControlGump* last = LineAt(l, 2);
             Click(last);
             Click(last);
             // The "Z" turns index 2 into a real line and adds a placeholder at index 3. Taking
             // the letter away again must leave one "(new)" at the end, not two.
             Type(last, "Z");
             CInputControlGump* fresh = LineAt(l, 3);
             // Inside a lambda a failed ASSERT leaves only the lambda. The comparison and the
             // clean-up of the case still run after it.
             ASSERT_NE(fresh, nullptr);
             Click(LineAt(l, 2));
             LineAt(l, 2)->caret = 1;
             LineAt(l, 2)->HandleKey(kKeyBackspace);
         },
         {{"Ann", 7}, {"Bob", 8}, {"(new)", 0}}},
        {"delete removes the selected line",
         [](CEditListGump* l) {
             Click(LineAt(l, 1));
             // A single click gives the focus to the list and not to the line's control, which is
             // why the Delete key is sent to the list below.
             EXPECT_EQ(CGumpManager::pFocus, l);
             l->HandleKey(kKeyDelete);
         },
         {{"Ann", 7}, {"(new)", 0}}},
        {"delete on the new line does nothing",
         [](CEditListGump* l) {
             Click(LineAt(l, 2));
             l->HandleKey(kKeyDelete);
         },
         {{"Ann", 7}, {"Bob", 8}, {"(new)", 0}}},
        {"a long name is cut to 29 characters",
         [&](CEditListGump* l) { l->AddLine(longName.c_str(), 1); },
         {{"Ann", 7}, {"Bob", 8}, {"(new)", 0}, {std::string(29, 'x'), 1}}},
        {"a full list ignores more lines",
         [](CEditListGump* l) {
             // Three lines are there already, so only the first 17 of these 30 calls add one, with
             // the numbers 0 to 16. The other 13 change nothing.
             for (int i = 0; i < 30; ++i) {
                 l->AddLine("more", i);
             }
             EXPECT_EQ(l->lineCount, 20);
             // Trims from the tail down to four lines, so the expected table stays short. What
             // remains is the three starting lines and the first "more", with number 0.
             while (l->lineCount > 4) {
                 l->RemoveLine(l->tail);
             }
         },
         {{"Ann", 7}, {"Bob", 8}, {"(new)", 0}, {"more", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new CGump(0, 0, nullptr, nullptr, 1, 400, 300);
        CGumpManager::AddGump(window, nullptr);
        // The last argument, 20, is the count at which the full-list case expects adding to stop.
        auto* list = new CEditListGump(10, 10, 0, 0, 2433, 20);
        CGumpManager::AddGump(list, window);
        list->AddLine("Ann", 7);
        list->AddLine("Bob", 8);
        list->AddLine(CEditListGump::kNewLineText, 0);
        c.edit(list);
        EXPECT_EQ(list->Lines(), c.expected);
        // Rows stay where the ruled background has them.
        int row = 0;
        // Guards the layout after a removal: once "Ann" is gone, "Bob" must have moved up to
        // RowY(0), or the text would no longer sit on the ruled lines.
        for (EditListLine* line = list->head; line; line = line->next, ++row) {
            EXPECT_EQ(line->control->y, CEditListGump::RowY(row));
        }
        // The focus may still be on the list or on one of its lines, so it is cleared before the
        // window is deleted. Otherwise the manager could keep a pointer to a destroyed control.
        CGumpManager::ClearFocus();
        delete window;
    }
}

// Builds a row for each listed action and compares the kind of its parameter field, the text first
// shown and the choices offered. The second half covers the action picker itself and rows built
// from a stored step.
TEST_F(OptionEditorsTest, EachActionGetsItsParameterField) {
    struct Case {
        int action;
        const char* field; // "none", "text" or "choice"
        const char* shown; // the text the new field shows
        std::vector<std::string> choices;
    };
    const std::vector<std::string> windows = {"Configuration", "Paperdoll", "Status",        "Journal",
                                              "Skills",        "Spellbook", "Chat",          "Backpack",
                                              "Overview",      "Mail",      "PartyManifest", "PartyChat"};
    std::vector<std::string> sizable = windows;
    // Takes out positions 8 and 9, "Overview" and "Mail", which Minimize and Maximize do not
    // offer. The erase goes by position, so a change to the order of the names above must be
    // carried over here.
    sizable.erase(sizable.begin() + 8, sizable.begin() + 10);
    const Case cases[] = {
        {MACRO_SAY, "text", "", {}},
        {MACRO_EMOTE, "text", "", {}},
        {MACRO_WHISPER, "text", "", {}},
        {MACRO_YELL, "text", "", {}},
        {MACRO_DELAY, "text", "", {}},
        {MACRO_COMMAND, "text", "", {}},
        {MACRO_WALK,
         "choice",
         "NW (top)",
         {"NW (top)", "N (topright)", "NE (right)", "E (bottomright)", "SE (bottom)", "S (bottomleft)",
          "SW (left)", "W (topleft)"}},
        {MACRO_OPEN, "choice", "Configuration", windows},
        {MACRO_CLOSE, "choice", "Configuration", windows},
        {MACRO_MINIMIZE, "choice", "Configuration", sizable},
        {MACRO_MAXIMIZE, "choice", "Configuration", sizable},
        {MACRO_USE_SKILL, "choice", "Alchemy", {"Alchemy", "Anatomy"}},
        {MACRO_CAST_SPELL, "choice", "Clumsy", {"Clumsy", "Magic Arrow"}},
        {MACRO_ARM_DISARM, "choice", "", {"Left Hand", "Right Hand"}},
        {MACRO_WAR_PEACE, "none", "", {}},
        {MACRO_BOW, "none", "", {}},
        {MACRO_WAIT_FOR_TARGET, "none", "", {}},
        {MACRO_WRESTLE_STUN, "none", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MacroActionName(c.action));
        CMacroCmdGump row(10, 14, 270, 26, MACRO_NONE, 0, nullptr, 0, 0);
        EXPECT_EQ(row.paramControl, nullptr);
        // The row has no list around it, so the action is set directly and the field is built by
        // hand, where Choose would go through the parent.
        row.actionControl->value = c.action;
        row.BuildParamControls();
        // Any kind other than text is reported as "choice", so a further kind of field would need
        // its own word here.
        const std::string field = !row.paramControl                                        ? "none"
                                  : row.paramControl->kind == CInputControlGump::kKindText ? "text"
                                                                                           : "choice";
        EXPECT_EQ(field, c.field);
        if (row.paramControl) {
            EXPECT_STREQ(row.paramControl->GetText(), c.shown);
            std::vector<std::string> offered;
            // Only the texts are compared. For a text field the expected list is empty, so
            // ChoicesFor must offer nothing there.
            for (const auto& [value, text] : row.ChoicesFor(row.paramControl)) {
                offered.push_back(text);
            }
            EXPECT_EQ(offered, c.choices);
        }
    }
    // The action picker offers every action but the typed command, then "(NONE)".
    CMacroCmdGump row(10, 14, 270, 26, MACRO_NONE, 0, nullptr, 0, 0);
    const auto actions = row.ChoicesFor(row.actionControl);
    // The picker holds 35 actions and the "(NONE)" entry. This is an ASSERT because front() and
    // back() below are undefined on an empty list.
    ASSERT_EQ(actions.size(), 36u);
    EXPECT_EQ(actions.front(), std::make_pair(1, std::string("Say")));
    EXPECT_EQ(actions.back(), std::make_pair(99, std::string("(NONE)")));
    for (const auto& [value, text] : actions) {
        EXPECT_NE(value, MACRO_COMMAND);
    }
    // A step read from the file shows its parameter; a command keeps its text field.
    CMacroCmdGump skill(10, 14, 270, 26, MACRO_USE_SKILL, 1, nullptr, 0, 0);
    EXPECT_STREQ(skill.paramControl->GetText(), "Anatomy"); // the first usable from 1
    // Showing a step must not change it: the field reads "Anatomy", which is skill 2 in the set-up
    // table, but the step keeps the value 1 it was built with.
    EXPECT_EQ(skill.Step().value, 1);
    CMacroCmdGump command(10, 14, 270, 26, MACRO_COMMAND, 0, "where", 0, 0);
    EXPECT_EQ(command.Step(), (MacroAction{MACRO_COMMAND, 0, "where"}));
    // The hands count from 1, so 2 is the right hand. The value 0 means no hand is chosen, which
    // is why a new Arm/Disarm row shows an empty field.
    CMacroCmdGump hand(10, 14, 270, 26, MACRO_ARM_DISARM, 2, nullptr, 0, 0);
    EXPECT_STREQ(hand.paramControl->GetText(), "Right Hand");
}

TEST_F(OptionEditorsTest, StepListAddsAndDeletesSteps) {
    auto* window = new CGump(0, 0, nullptr, nullptr, 1, 600, 400);
    CGumpManager::AddGump(window, nullptr);
    auto* list = new CMacroListGump(130, 220, 314, 70, 0, 10);
    CGumpManager::AddGump(list, window);
    list->ShowSteps({});
    ASSERT_EQ(list->rows.size(), 1u); // the empty row

    // Picking an action on the empty row makes a step and a new empty row, kept in view.
    Choose(list->rows[0]->actionControl, MACRO_SAY, "Say");
    Type(list->rows[0]->paramControl, "hail");
    Choose(list->rows[1]->actionControl, MACRO_WALK, "Walk");
    // Directions count from 0 in the order of the picker: NW 0, N 1, NE 2, E 3.
    Choose(list->rows[1]->paramControl, 3, "E (bottomright)");
    Choose(list->rows[2]->actionControl, MACRO_ARM_DISARM, "Arm/Disarm");
    ASSERT_EQ(list->rows.size(), 4u);
    EXPECT_EQ(list->rows.back()->Action(), MACRO_NONE);
    EXPECT_TRUE(list->rows.back()->visible);
    // With four rows the list has scrolled down to show the empty one, so the up arrow must be
    // there to reach the first rows again.
    EXPECT_TRUE(list->upArrow->visible);
    // The empty row is not a step: four rows give three steps. Arm/Disarm has the value 0 because
    // no hand was picked.
    EXPECT_EQ(list->Steps(), (std::vector<MacroAction>{
                                 {MACRO_SAY, 0, "hail"}, {MACRO_WALK, 3, ""}, {MACRO_ARM_DISARM, 0, ""}}));
    // A new action on a step rebuilds its parameter field.
    Choose(list->rows[1]->actionControl, MACRO_YELL, "Yell");
    EXPECT_EQ(list->rows[1]->paramControl->kind, CInputControlGump::kKindText);

    // "(NONE)" deletes the step; the rows below move up.
    Choose(list->rows[0]->actionControl, CMacroCmdGump::kRemoveAction, "(NONE)");
    EXPECT_EQ(list->Steps(), (std::vector<MacroAction>{{MACRO_YELL, 0, ""}, {MACRO_ARM_DISARM, 0, ""}}));
    ASSERT_EQ(list->rows.size(), 3u);

    // Ten steps leave no empty row; removing the last step brings it back.
    std::vector<MacroAction> ten(10, MacroAction{MACRO_BOW, 0, ""});
    list->ShowSteps(ten);
    ASSERT_EQ(list->rows.size(), 10u);
    // Nine steps and the returning empty row make ten rows again, so the row count alone would not
    // show the removal. The action of the last row and the step count do.
    Choose(list->rows[9]->actionControl, CMacroCmdGump::kRemoveAction, "(NONE)");
    ASSERT_EQ(list->rows.size(), 10u);
    EXPECT_EQ(list->rows[9]->Action(), MACRO_NONE);
    EXPECT_EQ(list->Steps().size(), 9u);
    // No expectation follows; these calls only have to get through a list of ten rows without
    // failing.
    list->ScrollUp();
    list->ScrollDown();
    delete window;
}

// Follows an edit the whole way: from the text to the page, from the page to macroList on OK, from
// there to the character's macros.txt, and back through LoadMacros.
TEST_F(OptionEditorsTest, EditedMacrosAreAppliedSavedAndReadBackByteEqual) {
    // Account, shard and character name are set before the window opens, so that CharacterFolder
    // can give a path for this character's own macros.txt.
    settings.AcctID = "acct";
    settings.PlayerName = "Alden";
    CharacterFolder::setShardName("Demo");
    inGameFlag = true;
    macroList = ParseMacrosText("S 0 1 0\nSay Well met\n########\n");
    OptionsGump* window = Open();
    window->SelectTab(4);
    CMacroListGump* steps = window->stepList;
    ASSERT_EQ(steps->rows.size(), 2u);
    EXPECT_STREQ(steps->rows[0]->paramControl->GetText(), "Well met");
    Choose(steps->rows[1]->actionControl, MACRO_WALK, "Walk");
    Choose(steps->rows[1]->paramControl, 1, "N (topright)");
    Choose(steps->rows[2]->actionControl, MACRO_USE_SKILL, "UseSkill");
    Choose(steps->rows[2]->paramControl, 2, "Anatomy");
    EXPECT_EQ(macroList[0].actions.size(), 1u); // private until applied
    // A second macro with a captured key.
    window->HandleButtonPress(10);
    // The capture is imitated by filling in its two results and then reporting the change. The
    // code after F1 is F2.
    window->capturedKey = platform::vk::F1 + 1;
    // Laid out like the data of a Windows key message: the scan code 0x3C from bit 16 up and a
    // repeat count of 1 in the low word. The key's name is looked up by the scan code.
    window->capturedKeyData = (0x3Cu << 16) | 1;
    window->HandleChildChanged(window->pKeyCapture);
    // The same list now shows the new macro, so rows[0] is its empty first row and no longer the
    // "Say" step.
    Choose(steps->rows[0]->actionControl, MACRO_EMOTE, "Emote");
    Type(steps->rows[0]->paramControl, "bows");
    // Applies the private copy and writes the file. The old window pointer is not used after this;
    // the test opens another window below.
    window->HandleButtonPress(21); // OK

    // The file holds the short direction "N", not the "N (topright)" of the picker, and each macro
    // ends with its own row of hashes.
    const std::string expected = "S 0 1 0\nSay Well met\nWalk N\nUseSkill Anatomy\n########\n"
                                 "F2 0 0 0\nEmote bows\n########\n";
    EXPECT_EQ(WriteMacrosText(macroList), expected);
    auto own = CharacterFolder::path("macros.txt");
    ASSERT_TRUE(own);
    EXPECT_EQ(ReadFile(*own), expected);
    // Emptied first, so that whatever the next comparison finds can only have come from the file.
    macroList.clear();
    LoadMacros();
    EXPECT_EQ(WriteMacrosText(macroList), expected);
    // Reopened, the page shows the saved steps.
    window = Open();
    // The first macro's three steps and the empty row make four.
    ASSERT_EQ(window->stepList->rows.size(), 4u);
    EXPECT_STREQ(window->stepList->rows[2]->paramControl->GetText(), "Anatomy");
    delete window;
}

TEST_F(OptionEditorsTest, FilterListsAreEditedAndStored) {
    AddIgnoredPlayer("Griefer", 0x1234);
    AddObsceneWord(u"darn");
    OptionsGump* window = Open();
    window->SelectTab(9);
    EXPECT_EQ(window->ignoreEdit->Lines(), (Lines{{"Griefer", 0x1234}, {"(new)", 0}}));
    // The words stay hidden until the hot spot is clicked.
    EXPECT_EQ(window->profanityEdit->page, 99);
    window->HandleButtonPress(2);
    EXPECT_EQ(window->profanityEdit->page, 9);
    EXPECT_EQ(window->profanityHotSpot->page, 99);

    CInputControlGump* fresh = LineAt(window->ignoreEdit, 1);
    Click(fresh);
    Click(fresh);
    Type(fresh, "Pest");
    // The word list ends in an empty line, not in a "(new)" placeholder, so its keys can be sent
    // without clicking first.
    CUnicodeInputControlGump* word = window->profanityEdit->lastLine->control;
    word->HandleKey('h');
    word->HandleKey('e');
    word->HandleKey('c');
    word->HandleKey('k');
    window->HandleButtonPress(22); // Apply
    ASSERT_EQ(ignoreList.size(), 2u);
    EXPECT_EQ(ignoreList[1].name, "Pest");
    // A name typed by hand comes without a serial and is stored with 0, while "Griefer" was added
    // with one.
    EXPECT_EQ(ignoreList[1].serial, 0u);
    EXPECT_EQ(obscenityList, (std::vector<std::u16string>{u"darn", u"heck"}));
    EXPECT_TRUE(std::filesystem::exists(platform::ConfigDir() / "ignore.lst"));
    // Two records of 34 bytes each. The "(new)" line must not be written as a third.
    EXPECT_EQ(std::filesystem::file_size(platform::ConfigDir() / "ignore.lst"), 2u * 34u);
    ResetWordListsForTests();
    LoadLists();
    EXPECT_EQ(obscenityList, (std::vector<std::u16string>{u"darn", u"heck"}));
    ASSERT_EQ(ignoreList.size(), 2u);

    // Defaults empties the word list (one empty line stays) but keeps the ignore list.
    window->HandleButtonPress(23);
    EXPECT_EQ(window->profanityEdit->lineCount, 1);
    // Defaults changed only the window's copy, so Cancel leaves both stored words in place.
    window->HandleButtonPress(20); // Cancel
    EXPECT_EQ(obscenityList.size(), 2u);
}

TEST_F(OptionEditorsTest, FullListsKeepTheirLastEntryThroughApply) {
    // Without room for the "(new)" line or the empty line, the last line is a real entry.
    for (int i = 0; i < MAX_IGNORED_PLAYERS; ++i) {
        AddIgnoredPlayer("Name" + std::to_string(i), static_cast<uint32_t>(i + 1));
    }
    for (int i = 0; i < MAX_OBSCENE_WORDS; ++i) {
        // The two letters make each word different: i = 0 gives "waa", i = 26 gives "wab" and i =
        // 27 gives "wbb". A lost or moved word therefore shows up in the comparison.
        AddObsceneWord(u"w" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                       std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
    }
    const std::vector<std::u16string> words = obscenityList;
    OptionsGump* window = Open();
    EXPECT_EQ(window->ignoreEdit->lineCount, MAX_IGNORED_PLAYERS);
    EXPECT_EQ(window->ignoreEdit->Lines().back(), (std::pair<std::string, int32_t>{"Name19", 20}));
    // Applied without any edit. Code that dropped the last line on the belief that it is a
    // placeholder would lose "Name19" here.
    window->HandleButtonPress(22);
    ASSERT_EQ(ignoreList.size(), static_cast<size_t>(MAX_IGNORED_PLAYERS));
    EXPECT_EQ(ignoreList.back().name, "Name19");
    EXPECT_EQ(ignoreList.back().serial, 20u);
    EXPECT_EQ(obscenityList, words);
}

TEST_F(OptionEditorsTest, GoldenPicturesOfTheEditedPages) {
    macroList = ParseMacrosText("S 0 1 0\nSay Well met\n########\n");
    AddIgnoredPlayer("Griefer", 0x1234);
    AddIgnoredPlayer("Pest", 0);
    AddObsceneWord(u"darn");
    OptionsGump* window = Open();
    window->SelectTab(4);
    Choose(window->stepList->rows[1]->actionControl, MACRO_CAST_SPELL, "CastSpell");
    Choose(window->stepList->rows[1]->paramControl, 1, "Magic Arrow");
    // Clears the whole back buffer, so that pixels left from earlier drawing can't get into the
    // compared picture. The same is done before the second picture.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0);
    window->Draw(Rect{0, 0, 640, 480});
    gumptest::ExpectGoldenScreen("options_macro_edited.txt", window->ScreenRect());

    window->SelectTab(9);
    window->HandleButtonPress(2);
    // One click only, so the picture shows the line selected and not in editing.
    Click(LineAt(window->ignoreEdit, 1)); // selected
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0);
    window->Draw(Rect{0, 0, 640, 480});
    gumptest::ExpectGoldenScreen("options_filter_lists.txt", window->ScreenRect());
}

TEST_F(OptionEditorsTest, TheScrollBarShowsOnlyForLongTabsAndMovesByOneRow) {
    OptionsGump* window = Open();
    ASSERT_NE(window->scrollBar, nullptr);
    window->SelectTab(0);
    EXPECT_FALSE(window->scrollBar->visible); // the forged general tab fits
    // Twenty more rows make tab 1 longer than the window.
    for (int i = 0; i < 20; ++i) {
        // All twenty rows use the same key, since only their number matters here. The first
        // argument puts them on tab 1.
        window->AddItem(std::make_unique<CheckboxOptionItem>(1, CUnicodeString("More"), "Music", window));
    }
    int count = 0;
    for (const auto& item : window->items) {
        // Counts the tab's own rows together with the added ones, so the test does not depend on
        // how many the install defines.
        count += item->tab == 1;
    }
    window->SelectTab(1);
    EXPECT_TRUE(window->scrollBar->visible);
    // The offset counts rows, not pixels. With 25 rows the largest offset would be 24, which puts
    // the last row at the top.
    EXPECT_EQ(window->maxScroll, count - 1);
    window->scrollBar->HandleButtonPress(1);
    EXPECT_EQ(window->scrollOffset, 1);
    window->scrollBar->HandleButtonPress(0);
    // The second press comes when the offset is already 0 and must leave it there instead of going
    // to -1.
    window->scrollBar->HandleButtonPress(0);
    EXPECT_EQ(window->scrollOffset, 0);
    // The position equals the full range, which stands for the end of the bar. One more step down
    // must then change nothing.
    window->scrollBar->HandleScroll(100, 100, nullptr);
    EXPECT_EQ(window->scrollOffset, window->maxScroll); // the last row at the top
    window->scrollBar->HandleButtonPress(1);
    EXPECT_EQ(window->scrollOffset, window->maxScroll);
    window->SelectTab(4);
    EXPECT_FALSE(window->scrollBar->visible);
    // Changing tabs resets the offset; keeping the old one would open the next page already
    // scrolled.
    EXPECT_EQ(window->scrollOffset, 0);
    // The bar keeps clear of the right-hand tabs.
    EXPECT_LE(window->scrollBar->x + window->scrollBar->width, window->width - 57);
}
