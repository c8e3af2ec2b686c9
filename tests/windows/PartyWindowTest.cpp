// The party window: golden pictures with three members as the leader and as a member, the
// leader's buttons following the leadership, and each button's action (the messages of refused
// actions, the packets sent, the local table updated at once, the speech line put in party
// mode); the party chat window's opening rule, its lines and its 128-line limit.
#include "windows/PartyGump.h"

#include "gump/CButtonGump.h"
#include "gump/CInputWindow.h"
#include "gump/CToggleControlGump.h"
#include "gump/ChatTextBox.h"
#include "net/ClientSock.h"
#include "net/ExtendedBuilders.h"
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"
#include "windows/CParty.h"
#include "windows/CPartyChatGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CPlayerMobile.h"

#include <string>
#include <vector>

namespace {

// Packets carry a serial high byte first, so the player appears in the expected bytes as 0, 0, 0,
// 0x55 and the ally as 0, 0, 0x02, 0x00.
constexpr uint32_t kPlayer = 0x55;
constexpr uint32_t kAlly = 0x200;
constexpr uint32_t kFriend = 0x201;

class PartyWindowTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetPartyForTests();
        pClientSock = new CClientSock();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        // The hook reads the fixture's flag at each call, so a test can raise the target cursor
        // after its window is open. It holds a pointer to the fixture, which is why TearDown has
        // to drop the hooks.
        GetSharedHandlerHooks().targeting = [this] { return targeting; };
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        // Deleting null does nothing, so the tests that never make a speech line need no check
        // here.
        delete pInputWindow;
        pInputWindow = nullptr;
        ResetInputLineHooks();
        delete pClientSock;
        pClientSock = nullptr;
        worldtest::ReleaseEverything();
        ResetSharedHandlerHooks();
        ResetPartyForTests();
        windowstest::WindowsTest::TearDown();
    }
    // Writes the slots from 0 up and leaves the later ones alone: two members filled in over three
    // keep the third. Call ResetPartyForTests first when the new list is shorter. The list must
    // not be empty or longer than the table.
    static void Fill(std::vector<std::pair<uint32_t, const char*>> members) {
        for (size_t i = 0; i < members.size(); ++i) {
            party.members[i].serial = members[i].first;
            // SetName is given the serial and not the slot, so the serial has to be in the table
            // first.
            party.SetName(members[i].first, members[i].second);
        }
        // The leader is whoever sits in slot 0, so the order of the list decides whether the
        // player leads.
        party.isLeader = party.members[0].serial == kPlayer;
    }
    // Takes the queued bytes and empties the queue, so each call returns only what was sent since
    // the one before.
    static std::vector<uint8_t> Sent() {
        std::vector<uint8_t> out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    static std::string LastMessage() { return SystemBarkList ? SystemBarkList->text : std::string("(none)"); }
    static void Picture(const std::string& name, PartyGump* window) {
        // One known colour under the window keeps the pixels it leaves untouched the same in every
        // run.
        std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
        window->Draw(Rect{0, 0, 640, 480}); // the lines and texts are drawn for the next frame
        window->Draw(Rect{0, 0, 640, 480});
        gumptest::ExpectGoldenScreen(name, window->ScreenRect());
    }
    bool targeting = false;
};

TEST_F(PartyWindowTest, GoldenWindowWithThreeMembersAsLeaderAndAsMember) {
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}, {kFriend, "A friend with a very long name cut"}});
    PartyGump* leader = OpenPartyGump();
    EXPECT_EQ(leader->x, (640 - leader->width) / 2);
    Picture("party_window_leader.txt", leader);
    // OpenPartyGump returns the window that is already open, so the leader's has to go before one
    // can be built for a plain member.
    delete leader;

    // Three members replace three, so no slot is left over and no reset is needed. With the ally
    // in slot 0 the player no longer leads, and the window is built without the kick and add
    // buttons.
    Fill({{kAlly, "Ally"}, {kPlayer, "Myself"}, {kFriend, "Friend"}});
    PartyGump* member = OpenPartyGump();
    EXPECT_EQ(member->kickButtons[0], nullptr);
    EXPECT_EQ(member->addButton, nullptr);
    Picture("party_window_member.txt", member);
}

// A closed window's pictures serve the next one: it starts from the same pictures a window
// opened on the same party had, with nothing left over of what the closed one drew.
TEST_F(PartyWindowTest, AReopenedWindowTakesBackItsPicturesClearedOfWhatTheLastOneDrew) {
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    PartyGump* first = OpenPartyGump();
    // Both pictures are copied by value, since the originals are about to be drawn over. Of the
    // first one the address is noted too; it is compared later and never read through.
    const std::vector<uint16_t> background = first->Frame(0)->pixels;
    const std::vector<uint16_t> text = first->Frame(1)->pixels;
    const uint16_t* kept = first->Frame(0)->Pixels();
    // Other names and a third member give the old window something different to draw before it
    // closes.
    Fill({{kPlayer, "Somebody else entirely"}, {kAlly, "Another ally"}, {kFriend, "Friend"}});
    first->Draw(Rect{0, 0, 640, 480});
    first->Frame(0)->Fill(0x7C00); // and anything else drawn over the whole of both pictures
    first->Frame(1)->Fill(0x03E0);
    delete first;

    // Without this reset the friend would stay in slot 2 and the new window would rightly differ
    // from the first.
    ResetPartyForTests();
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    PartyGump* again = OpenPartyGump();
    // The same address shows that the storage was reused; the two comparisons after it show that
    // its contents were built afresh.
    EXPECT_EQ(again->Frame(0)->Pixels(), kept);
    EXPECT_EQ(again->Frame(0)->pixels, background);
    EXPECT_EQ(again->Frame(1)->pixels, text);
    delete again;
}

TEST_F(PartyWindowTest, OpenRaisesTheOneWindowAndTheLeadersButtonsFollowTheLeadership) {
    PartyGump* window = OpenPartyGump();
    EXPECT_EQ(OpenPartyGump(), window);
    EXPECT_NE(window->kickButtons[9], nullptr); // out of a party the player may lead
    party.isLeader = 0;
    // Asked to add while the buttons exist and the leadership is gone, then to remove: none may be
    // left.
    window->AddKickButtons();
    window->RemoveKickButtons();
    window->RemoveAddButton();
    EXPECT_EQ(window->kickButtons[0], nullptr);
    window->AddKickButtons(); // only while leading
    EXPECT_EQ(window->kickButtons[0], nullptr);
    party.isLeader = 1;
    window->AddKickButtons();
    window->AddAddButton();
    EXPECT_NE(window->kickButtons[0], nullptr);
    EXPECT_NE(window->addButton, nullptr);
    delete window;
    EXPECT_EQ(pPartyGump, nullptr);
}

TEST_F(PartyWindowTest, RefusedActionsSayWhyAndSendNothing) {
    // A button's number is its base plus the slot. Slot 4 is empty in a party of two, while slot 1
    // is taken, so the third case can be refused only for the missing leadership.
    struct Case {
        int param;
        bool inParty;
        bool leader;
        const char* message;
    } cases[] = {
        {PartyGump::kTellParam + 4, true, true, "There is no one in that party slot."},
        {PartyGump::kKickParam + 4, true, true, "There is no one in that party slot."},
        {PartyGump::kKickParam + 1, true, false,
         "You are not the party leader. You shouldn't have this button."},
        {PartyGump::kMessageParam, false, true, "You are not in a party."},
        {PartyGump::kLeaveParam, false, true, "You are not in a party."},
    };
    for (const Case& c : cases) {
        ResetPartyForTests();
        if (c.inParty) {
            // The player goes to slot 0 when the case wants a leader and to slot 1 otherwise,
            // because Fill takes the leadership from slot 0.
            Fill({{c.leader ? kPlayer : kAlly, "A"}, {c.leader ? kAlly : kPlayer, "B"}});
        }
        PartyGump* window = OpenPartyGump();
        window->HandleButtonPress(c.param);
        EXPECT_EQ(LastMessage(), c.message) << c.param;
        EXPECT_TRUE(Sent().empty()) << c.param;
        delete window;
    }
}

TEST_F(PartyWindowTest, KickLeaveAndAddSendTheirPacketsAndTheKickEmptiesTheSlotAtOnce) {
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    PartyGump* window = OpenPartyGump();
    window->HandleButtonPress(PartyGump::kKickParam + 1);
    // Ten bytes in all, which is the length in the second and third; the last four are the serial
    // of the ally in slot 1.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 10, 0, 6, 2, 0, 0, 0x02, 0x00}));
    // No reply from the server is played here, so the slot was emptied by the button press itself.
    EXPECT_EQ(party.members[1].serial, 0u);
    EXPECT_STREQ(party.members[1].name, "");

    window->HandleButtonPress(PartyGump::kLeaveParam);
    // Leaving sends the same message as a kick, with the player's own serial in it.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 10, 0, 6, 2, 0, 0, 0, 0x55}));

    window->HandleButtonPress(PartyGump::kAddParam);
    // Adding names nobody: the serial is 0.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 10, 0, 6, 1, 0, 0, 0, 0}));
    targeting = true; // the server's target cursor is already up
    window->HandleButtonPress(PartyGump::kAddParam);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PartyWindowTest, OkSendsTheLootSettingOnlyWhenChangedInAParty) {
    // Unchanged: nothing.
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    // OK deletes the window, so the pointer returned here is not kept.
    OpenPartyGump()->HandleButtonPress(PartyGump::kOkParam);
    EXPECT_EQ(pPartyGump, nullptr);
    EXPECT_TRUE(Sent().empty());
    // Changed: the new byte.
    PartyGump* window = OpenPartyGump();
    // The box is set directly, without a click; the window compares it with the party's setting
    // when OK is pressed.
    window->canLootBox->state = 0;
    window->HandleButtonPress(PartyGump::kOkParam);
    EXPECT_EQ(party.canLoot, 0);
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xBF, 0, 7, 0, 6, 6, 0}));
    // Out of a party: the local setting only.
    ResetPartyForTests();
    window = OpenPartyGump();
    window->canLootBox->state = 0;
    window->HandleButtonPress(PartyGump::kOkParam);
    EXPECT_EQ(party.canLoot, 0);
    EXPECT_TRUE(Sent().empty());
    // Cancel keeps the setting.
    window = OpenPartyGump();
    // The setting is 0 from the step before, so a ticked box is a real change that Cancel has to
    // drop.
    window->canLootBox->state = 1;
    window->HandleButtonPress(PartyGump::kCancelParam);
    EXPECT_EQ(party.canLoot, 0);
    EXPECT_EQ(pPartyGump, nullptr);
}

TEST_F(PartyWindowTest, TellAndMessageStartAPartyLineInTheSpeechLine) {
    pInputWindow = new CInputWindow();
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    PartyGump* window = OpenPartyGump();
    window->HandleButtonPress(PartyGump::kTellParam + 1);
    // Slots count from 0 but the speech line numbers members from 1, so slot 1 gives "2 ".
    EXPECT_EQ(pInputWindow->WideLine(), u"2 ");
    EXPECT_EQ(pInputWindow->Mode(), CInputWindow::kParty);
    window->HandleButtonPress(PartyGump::kMessageParam);
    // A message to the whole party has no number, and it replaces the line the tell had started.
    EXPECT_EQ(pInputWindow->WideLine(), u" ");
    EXPECT_EQ(pInputWindow->Mode(), CInputWindow::kParty);
}

TEST_F(PartyWindowTest, GoldenPartyChatWithItsTitleAndTwoLines) {
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    CPartyChatGump* chat = OpenPartyChat();
    // Stops the test here, as the lines below use the pointer.
    ASSERT_NE(chat, nullptr);
    chat->AddLine(u"[Ally]: Glad to travel with you!");
    chat->AddLine(u"[Myself]: hello");
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    chat->Draw(Rect{0, 0, 640, 480});
    gumptest::ExpectGoldenScreen("party_chat_window.txt", chat->ScreenRect());
}

TEST_F(PartyWindowTest, PartyChatOpensOnlyInAPartyAndKeepsTheNewest128Lines) {
    EXPECT_EQ(OpenPartyChat(), nullptr);
    Fill({{kPlayer, "Myself"}, {kAlly, "Ally"}});
    CPartyChatGump* chat = OpenPartyChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(OpenPartyChat(), chat);
    EXPECT_EQ(chat->x, 1);
    EXPECT_EQ(chat->width, 200);
    EXPECT_EQ(chat->height, 100);
    // The title already takes one line, so adding kMaxLines more goes one over the limit and
    // pushes out the oldest.
    for (int i = 0; i < CPartyChatGump::kMaxLines; ++i) {
        chat->AddLine(u"[Ally]: line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    }
    EXPECT_EQ(chat->pTextBox->lineCount, CPartyChatGump::kMaxLines);
    ASSERT_NE(chat->pTextBox->oldest, nullptr);
    EXPECT_NE(chat->pTextBox->oldest->text, u"Party Chat"); // the title went first
    // The close-all commands keep it; a right click closes it.
    CGumpManager::CloseAllButPartyChat();
    EXPECT_EQ(PartyChatWindow(), chat);
    chat->HandleRButtonUp(5, 5);
    EXPECT_EQ(PartyChatWindow(), nullptr);
}

} // namespace
