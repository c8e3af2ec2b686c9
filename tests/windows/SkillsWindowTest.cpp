// The skill groups and their file (exact bytes written, hostile files read, per-character
// places), the group operations, and the skills window: the list by groups, locks, the use
// request, dragging a skill between groups, renaming, deleting, resizing, and a golden picture.
#include "WindowsTestSupport.h"

#include "app/CDHDCache.h"
#include "app/CharacterFolder.h"
#include "gump/CButtonGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CToggleControlGump.h"
#include "net/ClientSock.h"
#include "platform/UserFolders.h"
#include "windows/CSkillGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/SkillGroups.h"
#include "world/SkillTable.h"
#include "world/SkillValues.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the skill group table, the file that holds it, and the window that edits both. The group
// operations work on one global table and save it as they go, so a test can change a group and
// then read the file's bytes or reset the table and load it again. The window tests add a fake
// install, a client socket whose buffer is read in place of a network, and clicks placed by line
// number. Clicks depend on the fake clock: a header click is settled by a mouse tick after the
// double-click time.
constexpr uint32_t kDoubleClick = 500;

void Put32(Bytes& b, uint32_t v) {
    // Low byte first, whatever the host's own order: 2 becomes 02 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// A file of `count` groups with the given names (17-byte slots) and every skill in `group`.
Bytes GroupFile(uint32_t count, const std::vector<std::string>& names, uint32_t group) {
    // The count is written as given and is not checked against the names, which lets a test build
    // files that contradict themselves. A sound file has one name less than its count, because
    // group 0 has no slot: two groups give 4 + 17 + 200 = 221 bytes.
    Bytes b;
    Put32(b, count);
    for (const std::string& name : names) {
        Bytes slot(17, 0);
        // A name of 17 characters fills the slot and leaves no terminating zero; shorter names
        // keep the zeros after them.
        std::memcpy(slot.data(), name.data(), std::min<size_t>(name.size(), 17));
        b.insert(b.end(), slot.begin(), slot.end());
    }
    for (int i = 0; i < 50; ++i) {
        Put32(b, group);
    }
    return b;
}

// Resets the table and the character folder on both sides of a test, since both are global.
// Without a character folder, saves go to the file in the configuration folder.
class SkillGroupsTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        CharacterFolder::ResetForTests();
        ResetSkillGroupsForTests();
        // One less than the fifty indices in the file: the file's size does not follow the number
        // of skills.
        SkillCount = 49;
    }
    void TearDown() override {
        // The windows go first, while the skill groups they show are still in place.
        CGumpManager::ResetForTests();
        ResetSkillGroupsForTests();
        CharacterFolder::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }
    static std::filesystem::path UserFile() { return platform::ConfigDir() / "skillgrp.mul"; }
    // The message windows open (each refusal opens one).
    static int MessageWindows() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsWaitingGump();
        }
        return n;
    }
};

TEST_F(SkillGroupsTest, OneGroupIsTheCountAndTheFiftyIndices) {
    skillGroups.groupOfSkill[3] = 0;
    const std::string bytes = SerializeSkillGroups(skillGroups);
    // Four bytes of count and fifty indices of four bytes. The single group's name is not stored.
    ASSERT_EQ(bytes.size(), 204u);
    // The length is given because the text contains zero bytes, which would otherwise end it.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(4), std::string(200, '\0'));
}

TEST_F(SkillGroupsTest, SavedFileHoldsTheNamesAfterGroupZeroAndEverySkillsGroup) {
    ASSERT_TRUE(AddSkillGroup());
    RenameSkillGroup(1, "Crafting");
    MoveSkillToGroup(0, 1);
    // The first and the last of the fifty indices are moved, so a loop that stops at the 49 known
    // skills would show up in the file.
    MoveSkillToGroup(49, 1);
    Bytes expected;
    Put32(expected, 2);
    const char slot[17] = "Crafting";
    expected.insert(expected.end(), slot, slot + 17);
    for (int i = 0; i < 50; ++i) {
        Put32(expected, i == 0 || i == 49 ? 1 : 0);
    }
    // No save is called here: the operations above have already written the file.
    EXPECT_EQ(testsupport::ReadFileBytes(UserFile()), expected);
    EXPECT_EQ(expected.size(), SkillGroupFileSize(2));
    // Read back.
    ResetSkillGroupsForTests();
    LoadSkillGroups();
    EXPECT_EQ(skillGroups.count, 2);
    // Group 0 gets its name back without the file, which has no slot for it.
    EXPECT_STREQ(skillGroups.names[0], "Miscellaneous");
    EXPECT_STREQ(skillGroups.names[1], "Crafting");
    EXPECT_EQ(skillGroups.groupOfSkill[49], 1);
}

TEST_F(SkillGroupsTest, HostileFilesAreRefusedOrMendedWithALogLine) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
        const char* logged;
    };
    Bytes unterminated = GroupFile(2, {std::string(17, 'A')}, 1);
    Bytes huge = GroupFile(2, {"Two"}, 1);
    // A count of 0xFFFFFFFF must be refused as a count, before a file size is worked out from it.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    Bytes shortFile = GroupFile(3, {"One", "Two"}, 0);
    // Three groups need 4 + 34 + 200 = 238 bytes; this file ends after 237.
    shortFile.resize(shortFile.size() - 1);
    const Case cases[] = {
        {"empty", {}, false, "no group count"},
        {"three bytes", {1, 0, 0}, false, "no group count"},
        {"count zero", GroupFile(0, {}, 0), false, "no group count"},
        {"count thirteen", GroupFile(13, std::vector<std::string>(12, "G"), 0), false, "no group count"},
        {"huge count", huge, false, "no group count"},
        {"one byte short", shortFile, false, "is shorter than"},
        {"group index past the count", GroupFile(2, {"Two"}, 7), true, "name a group that does not exist"},
        {"unterminated name", unterminated, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the reports of the case before, so a match below belongs to this one.
        reports.Clear();
        SkillGroupTable table;
        table.count = 5; // any refused file leaves the table as it was
        EXPECT_EQ(ParseSkillGroups(c.bytes, table), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(table.count, 5);
        }
        // A null text means the case makes no claim about the log.
        if (c.logged) {
            EXPECT_TRUE(Reported(c.logged));
        }
    }
    SkillGroupTable table;
    ASSERT_TRUE(ParseSkillGroups(unterminated, table));
    // The seventeenth letter gives way to the terminator, and the index after the slot is still
    // read from the right place.
    EXPECT_EQ(std::string(table.names[1]), std::string(16, 'A'));
    EXPECT_EQ(table.groupOfSkill[0], 1);
    ASSERT_TRUE(ParseSkillGroups(GroupFile(2, {"Two"}, 7), table));
    // Group 7 does not exist in a table of two, so the skill falls back to group 0 and the rest of
    // the file is kept.
    EXPECT_EQ(table.groupOfSkill[10], 0);
}

TEST_F(SkillGroupsTest, AddingStopsAtTwelveGroups) {
    // The table starts with one group, so eleven additions fill the twelve places.
    for (int i = 1; i < 12; ++i) {
        ASSERT_TRUE(AddSkillGroup()) << i;
    }
    EXPECT_STREQ(skillGroups.names[11], "New Group");
    EXPECT_EQ(MessageWindows(), 0);
    EXPECT_FALSE(AddSkillGroup());
    EXPECT_EQ(skillGroups.count, 12);
    // The refusal opens the one message window; the successful additions opened none.
    EXPECT_EQ(MessageWindows(), 1);
}

TEST_F(SkillGroupsTest, DeletingAGroupMovesTheGroupsAboveDownAndItsSkillsToTheFirst) {
    for (int i = 1; i < 4; ++i) {
        AddSkillGroup();
    }
    RenameSkillGroup(1, "One");
    RenameSkillGroup(2, "Two");
    RenameSkillGroup(3, "Three");
    MoveSkillToGroup(5, 2);
    MoveSkillToGroup(6, 3);
    MoveSkillToGroup(7, 1);
    // Skill 5 was in the deleted group and falls to group 0. Skill 6 follows its group from index
    // 3 down to 2, and skill 7 in group 1 is untouched.
    ASSERT_TRUE(DeleteSkillGroup(2));
    EXPECT_EQ(skillGroups.count, 3);
    EXPECT_STREQ(skillGroups.names[2], "Three");
    EXPECT_EQ(skillGroups.groupOfSkill[5], 0);
    EXPECT_EQ(skillGroups.groupOfSkill[6], 2);
    EXPECT_EQ(skillGroups.groupOfSkill[7], 1);
    ASSERT_NE(TextManager::JournalTail(), nullptr);
    EXPECT_EQ(TextManager::JournalTail()->text, "Skills moved to Miscellaneous.");
    EXPECT_EQ(testsupport::ReadFileBytes(UserFile()).size(), SkillGroupFileSize(3));
    // Group 0 stays.
    EXPECT_FALSE(DeleteSkillGroup(0));
    EXPECT_EQ(skillGroups.count, 3);
    EXPECT_EQ(MessageWindows(), 1);
}

TEST_F(SkillGroupsTest, RenamingWithAnEmptyTextKeepsTheNameAndLongNamesAreCut) {
    AddSkillGroup();
    RenameSkillGroup(1, "");
    EXPECT_STREQ(skillGroups.names[1], "New Group");
    RenameSkillGroup(1, "A very long group name");
    // The name is cut to 16 characters, which leaves the seventeenth byte of the slot for the
    // terminator.
    EXPECT_STREQ(skillGroups.names[1], "A very long grou");
}

TEST_F(SkillGroupsTest, TwoCharactersOfOneAccountKeepTheirOwnFiles) {
    // Neither character has a folder yet: the first save makes it.
    settings.AcctID = "account";
    CharacterFolder::setShardName("Shard");
    settings.PlayerName = "Alice";
    AddSkillGroup();
    // The path depends on the account, the shard and the player name, so Alice's is kept before
    // the name changes.
    const auto alice = *CharacterFolder::path("skillgrp.mul");
    settings.PlayerName = "Bob";
    LoadSkillGroups(); // Bob has no file of his own yet: the shared one (the install's) is read
    // Read and not assumed, because the starting count comes from the shared file and not from
    // this test.
    const int bobStart = skillGroups.count;
    AddSkillGroup();
    // Bob gets two groups more than he started with, so his file's size can be told from his
    // starting state.
    AddSkillGroup();
    EXPECT_EQ(testsupport::ReadFileBytes(alice).size(), SkillGroupFileSize(2));
    EXPECT_EQ(testsupport::ReadFileBytes(*CharacterFolder::path("skillgrp.mul")).size(),
              SkillGroupFileSize(bobStart + 2));
    settings.PlayerName = "Alice";
    LoadSkillGroups();
    EXPECT_EQ(skillGroups.count, 2);
    // Both characters saved into their own folders, so the file in the configuration folder must
    // not have been created.
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
}

TEST_F(SkillGroupsTest, AFolderLinkOutOfTheConfigFolderIsNotFollowed) {
    const auto outside = platform::ConfigDir().parent_path() / "elsewhere";
    std::filesystem::create_directories(outside);
    // The link stands where the character's folder would be made, and it leads out of the
    // configuration folder.
    std::filesystem::create_directory_symlink(outside, platform::ConfigDir() / "Desktop");
    settings.AcctID = "account";
    CharacterFolder::setShardName("Shard");
    settings.PlayerName = "Alice";
    AddSkillGroup();
    // Nothing may be written through the link; the save must still succeed, so it goes to the
    // shared file.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_EQ(testsupport::ReadFileBytes(UserFile()).size(), SkillGroupFileSize(2)); // the shared file
}

// ---- The window ----

class SkillsWindowTest : public SkillGroupsTest {
protected:
    void SetUp() override {
        SkillGroupsTest::SetUp();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        // The fixture folder has to be set before the cache starts, since that is where the art
        // and skill data come from.
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        ClearSkillValues();
        ResetSharedHandlerHooks();
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClick; };
        inGameFlag = true;
        // The window's requests end up in this socket's buffer, where TakeSent reads them.
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        // The skills window goes before the socket is deleted, and the pointer is then cleared so
        // that nothing is left referring to it.
        ResetSkillsWindowForTests();
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetSharedHandlerHooks();
        ClearSkillValues();
        CDHDCache::ResetForTests();
        SkillGroupsTest::TearDown();
    }
    static Bytes TakeSent() {
        // Copies what has gathered since the last call and empties the buffer. Several packets
        // come back run together, so a call whose result is ignored serves to drop earlier
        // traffic.
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    CSkillGump* Open() {
        auto* window = new CSkillGump(100, 100);
        // The manager holds the window from here on; tests do not delete it.
        CGumpManager::AddGump(window, nullptr);
        return window;
    }
    // Walks the direct children. The cast is unchecked, so the test function passed in must be
    // true for objects of type T and no others.
    template <typename T> static std::vector<T*> Children(CGump* window, bool (CGump::*is)() const) {
        std::vector<T*> out;
        for (CGump* c = window->pFirstChild; c; c = c->pNext) {
            if ((c->*is)()) {
                out.push_back(static_cast<T*>(c));
            }
        }
        return out;
    }
    static std::vector<SkillStateButton*> LockButtons(CGump* window) {
        return Children<SkillStateButton>(window, &CGump::IsSkillStateButton);
    }
    static std::vector<CButtonGump*> UseButtons(CGump* window) {
        std::vector<CButtonGump*> out;
        for (CButtonGump* b : Children<CButtonGump>(window, &CGump::IsButtonGump)) {
            // The window has other buttons too; the callback tells a use button from them.
            if (b->callback == UseSkillCallback) {
                out.push_back(b);
            }
        }
        return out;
    }
    // A click on a window point that resolves at once (headers) or after the double-click time.
    void Click(CSkillGump* w, int x, int y) {
        w->HandleLButtonDown(x, y);
        w->HandleLButtonUp(x, y);
        // 501 ms take the click past the double-click time, so the tick settles it as a single
        // click and the next Click cannot pair with it.
        clock.Advance(kDoubleClick + 1);
        w->HandleMouseTick();
    }
    // The y of line i of the window counted from the top line.
    static int LineY(int i) { return 76 + 17 * i + 5; }
};

TEST_F(SkillsWindowTest, AllGroupsStartClosedAndAnOpenGroupListsItsSkillsByName) {
    AddSkillGroup();
    AddSkillGroup();
    MoveSkillToGroup(0, 1);  // Herbalism
    MoveSkillToGroup(1, 1);  // Appraising
    MoveSkillToGroup(30, 1); // Archery
    CSkillGump* w = Open();
    EXPECT_EQ(w->Lines().size(), 3u);
    EXPECT_TRUE(LockButtons(w).empty());
    Click(w, 30, LineY(1)); // group 1's arrow
    ASSERT_TRUE(w->open[1]);
    const auto lines = w->Lines();
    ASSERT_EQ(lines.size(), 6u);
    // Skills are listed by name and not by number: Appraising is 1, Archery 30 and Herbalism 0.
    EXPECT_EQ(lines[2].skill, 1);
    EXPECT_EQ(lines[3].skill, 30);
    EXPECT_EQ(lines[4].skill, 0);
    // Usable skills (every third in this install: 0 and 30) get a use button.
    EXPECT_EQ(LockButtons(w).size(), 3u);
    ASSERT_EQ(UseButtons(w).size(), 2u);
    // A group with no skill does not open.
    Click(w, 30, LineY(5));
    EXPECT_FALSE(w->open[2]);
}

TEST_F(SkillsWindowTest, ThreeLockClicksReturnToStateZeroAndSendThreeRequests) {
    AddSkillGroup();
    MoveSkillToGroup(5, 1);
    CSkillGump* w = Open();
    Click(w, 30, LineY(1));
    ASSERT_EQ(LockButtons(w).size(), 1u);
    SkillStateButton* lock = LockButtons(w)[0];
    EXPECT_EQ(lock->StateArt(), 2436);
    // Drops anything sent so far, so the bytes below come from the lock clicks.
    TakeSent();
    for (int i = 0; i < 3; ++i) {
        lock->HandleLButtonDown(1, 1);
        lock->HandleLButtonUp(1, 1);
    }
    // Three packets of six bytes, each ending in skill 5 and its new state: 1, 2, then back to 0.
    EXPECT_EQ(TakeSent(), (Bytes{0x3A, 0, 6, 0, 5, 1, 0x3A, 0, 6, 0, 5, 2, 0x3A, 0, 6, 0, 5, 0}));
    EXPECT_EQ(skillLock[5], 0);
    skillLock[5] = 7; // a state the server made up stays
    // A release without a press is enough to send the request. The state outside 0 to 2 is passed
    // on as it stands, without being advanced.
    lock->HandleLButtonUp(1, 1);
    EXPECT_EQ(skillLock[5], 7);
    EXPECT_EQ(TakeSent(), (Bytes{0x3A, 0, 6, 0, 5, 7}));
}

TEST_F(SkillsWindowTest, UseButtonSendsTheTextCommandAndBecomesTheLastUsedSkill) {
    AddSkillGroup();
    MoveSkillToGroup(3, 1);
    CSkillGump* w = Open();
    Click(w, 30, LineY(1));
    ASSERT_EQ(UseButtons(w).size(), 1u);
    TakeSent();
    CButtonGump* use = UseButtons(w)[0];
    use->HandleLButtonDown(1, 1);
    use->HandleLButtonUp(1, 1);
    const std::string text = "3 0";
    // Three bytes of header, one of command, the text and its closing zero: 4 + 3 + 1 = 8.
    Bytes expected{0x12, 0, static_cast<uint8_t>(4 + text.size() + 1), 36};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_EQ(LastUsedSkill, 3);
}

TEST_F(SkillsWindowTest, ASkillDraggedIntoAClosedGroupLeavesTheListAndIsSaved) {
    AddSkillGroup();
    CSkillGump* w = Open();
    Click(w, 30, LineY(0)); // open group 0: 49 skills
    // The 49 skills of group 0 and the two headers.
    ASSERT_EQ(w->Lines().size(), 51u);
    const int skill = w->Lines()[1].skill; // the first by name
    w->HandleLButtonDown(60, LineY(1));
    // Ten pixels from the press are enough to turn it into a drag of the skill on that line.
    w->HandleMouseDrag(60, LineY(1) + 10);
    ASSERT_EQ(w->draggedSkill, skill);
    // Group 1's header is the last of 51 lines: the list is scrolled to it, then the skill is
    // dragged over it.
    w->top = CSkillGump::Line{true, 1, -1};
    w->HandleMouseDrag(60, LineY(0));
    EXPECT_EQ(w->dropGroup, 1);
    w->HandleLButtonUp(60, LineY(0));
    EXPECT_EQ(skillGroups.groupOfSkill[skill], 1);
    // Group 1 is closed, so the moved skill has no line there and the list loses one.
    EXPECT_EQ(w->Lines().size(), 50u);
    EXPECT_EQ(testsupport::ReadFileBytes(UserFile()).size(), SkillGroupFileSize(2));
}

TEST_F(SkillsWindowTest, DroppingOutsideAnyLineKeepsTheSkillsGroup) {
    CSkillGump* w = Open();
    Click(w, 30, LineY(0));
    const int skill = w->Lines()[1].skill;
    w->HandleLButtonDown(60, LineY(1));
    // The point lies above the first line at y 76, so the drop target stays the skill's own group,
    // 0.
    w->HandleMouseDrag(300, 20);
    EXPECT_EQ(w->dropGroup, 0);
    w->HandleLButtonUp(300, 20);
    EXPECT_EQ(skillGroups.groupOfSkill[skill], 0);
    EXPECT_EQ(w->draggedSkill, -1);
}

TEST_F(SkillsWindowTest, ClickingASelectedHeaderRenamesItOnEnter) {
    AddSkillGroup();
    CSkillGump* w = Open();
    Click(w, 60, LineY(1));
    EXPECT_EQ(w->selectedGroup, 1);
    // The first click only selected the header; the second one on the selected header opens the
    // field.
    Click(w, 60, LineY(1));
    ASSERT_NE(w->renameField, nullptr);
    EXPECT_STREQ(w->renameField->GetText(), "New Group");
    w->renameField->SetText("Magic");
    w->HandleEnter();
    // Enter removes the field and the selection, which is why the next rename needs two clicks
    // again.
    EXPECT_EQ(w->renameField, nullptr);
    EXPECT_STREQ(skillGroups.names[1], "Magic");
    EXPECT_EQ(w->selectedGroup, -1);
    // An emptied field keeps the name.
    Click(w, 60, LineY(1));
    Click(w, 60, LineY(1));
    ASSERT_NE(w->renameField, nullptr);
    w->renameField->SetText("");
    w->HandleEnter();
    EXPECT_STREQ(skillGroups.names[1], "Magic");
}

TEST_F(SkillsWindowTest, ClosingTheWindowKeepsAndSavesAPendingRename) {
    AddSkillGroup();
    CSkillGump* w = Open();
    Click(w, 60, LineY(1));
    Click(w, 60, LineY(1));
    ASSERT_NE(w->renameField, nullptr);
    w->renameField->SetText("Kept");
    // Deletes the window while the field is still open; w must not be used after this.
    w->HandleRButtonUp(10, 10);
    EXPECT_EQ(pSkillGump, nullptr);
    // Forgets the name in memory, so finding it again proves that closing wrote it to the file.
    ResetSkillGroupsForTests();
    LoadSkillGroups();
    EXPECT_STREQ(skillGroups.names[1], "Kept");
}

TEST_F(SkillsWindowTest, DeleteKeyRemovesTheSelectedGroupButNotTheFirst) {
    AddSkillGroup();
    AddSkillGroup();
    CSkillGump* w = Open();
    Click(w, 60, LineY(1));
    w->HandleKey(0xE02E);
    EXPECT_EQ(skillGroups.count, 2);
    EXPECT_EQ(w->Lines().size(), 2u);
    Click(w, 60, LineY(0));
    w->HandleKey(0xE02E);
    // Group 0 is selected this time and the count stays at 2.
    EXPECT_EQ(skillGroups.count, 2);
}

TEST_F(SkillsWindowTest, NewGroupBecomesTheTopLineAndScrollingWalksTheLines) {
    CSkillGump* w = Open();
    NewSkillGroupCallback(w);
    EXPECT_EQ(skillGroups.count, 2);
    // The new group is appended after group 0 and the list is scrolled to its header at index 1.
    EXPECT_EQ(w->TopIndex(), 1);
    SkillListScrollDownCallback(w); // the last line: nothing moves
    EXPECT_EQ(w->TopIndex(), 1);
    SkillListScrollUpCallback(w);
    EXPECT_EQ(w->TopIndex(), 0);
    // Opened directly on the field. The skills are in group 0, so the line after its header is the
    // first one in the sort order.
    w->open[0] = true;
    SkillListScrollDownCallback(w);
    EXPECT_FALSE(w->top.header);
    EXPECT_EQ(w->top.skill, SkillSortOrder[0]);
}

TEST_F(SkillsWindowTest, ResizingToAnOddWidthGivesTheNextMultipleOfEight) {
    CSkillGump* w = Open();
    w->Resize(353, 400, 0);
    // 353 lies between 44 * 8 = 352 and 45 * 8 = 360 and is rounded up; the height of 400 stays as
    // given.
    EXPECT_EQ(w->width, 360);
    EXPECT_EQ(w->height, 400);
    // The picture must have been made again at the new width, or drawing would not match the
    // window.
    EXPECT_EQ(w->Frame(0)->width, 360);
}

TEST_F(SkillsWindowTest, ShowRealSwitchesToBaseValues) {
    CSkillGump* w = Open();
    EXPECT_FALSE(w->showReal);
    // Calls the window's handler directly, as though the box had reported a change.
    w->HandleChildChanged(w->showRealBox);
    EXPECT_TRUE(w->showReal);
}

TEST_F(SkillsWindowTest, GoldenWindowWithAnOpenGroup) {
    AddSkillGroup();
    RenameSkillGroup(1, "Crafting");
    for (int s : {5, 8, 24}) {
        MoveSkillToGroup(s, 1);
    }
    SkillValues[5] = 1000; // 100.0
    SkillValues[8] = 7;    // 0.7
    SkillValues[24] = 523;
    SkillBaseValues[5] = 950;
    SkillBaseValues[8] = 7;
    SkillBaseValues[24] = 500;
    // With skill 5 left at 0, the three skills show three different lock states in one picture.
    skillLock[8] = 1;
    skillLock[24] = 2;
    CSkillGump* w = Open();
    Click(w, 30, LineY(1));
    Click(w, 60, LineY(0)); // group 0 selected
    gumptest::ExpectGolden("skills_window_open_group.txt", *w->Frame(0));
    // A background other than 0 makes transparent places in the window stand out from black pixels
    // in the screen picture.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("skills_window_open_group_screen.txt",
                                 Rect{100, 100, 100 + w->width, 100 + w->height});
}

} // namespace
