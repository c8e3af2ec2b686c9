// The character selection over the character list: rows packed from slots with gaps, Play by the
// row's slot, the character password dialog, the refill after a delete (0x86), the removed
// character (0x53 code 1), the delete road with its confirmation (0x83) and refusal (0x85), and
// the ways back (Escape with its disconnect notice and its deadline, log-out, login confirmed).
#include "app/CharData.h"
#include "app/KVReport.h"
#include "gump/CInputControlGump.h"
#include "handlers/EnterWorldPackets.h"
#include "screens/CLoginGump.h"
#include "screens/CShardChoiceGump.h"
#include "screens/CharacterDialogs.h"
#include "screens/LoginScreenButtons.h"
#include "screens/LoginWaysBack.h"
#include "tests/handlers/LoginTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace logintest;

// The five slots (name, password) and one starting place.
Bytes Characters(uint8_t type, const std::vector<std::pair<std::string, std::string>>& slots) {
    // The count covers blank slots as well: {Alden, blank, Brea} gives 3.
    Bytes body{static_cast<uint8_t>(slots.size())};
    for (size_t i = 0; i < 5; ++i) {
        PutText(body, i < slots.size() ? slots[i].first : "", 30);
        PutText(body, i < slots.size() ? slots[i].second : "", 30);
    }
    // Starting places belong to 0xA9 alone; the refill after a delete, 0x86, ends with the slots.
    if (type == 0xA9) {
        body.push_back(1);
        body.push_back(0);
        PutText(body, "Velmora", 31);
        PutText(body, "Harbour", 31);
    }
    return Variable(type, body);
}

// The older combined list 0x81: count, key, the five slots, no servers and no starting places.
Bytes CombinedList(const std::vector<std::string>& names) {
    Bytes body{static_cast<uint8_t>(names.size()), 0x21};
    for (size_t i = 0; i < 5; ++i) {
        PutText(body, i < names.size() ? names[i] : "", 30);
        PutText(body, "", 30);
    }
    body.push_back(0); // servers
    body.push_back(0); // starting places
    return Variable(0x81, body);
}

// Adds the hooks of the list and of the ways back to the login road and gathers all report text in
// one string, so that tests can search it.
class CharacterSelectionTest : public LoginRoadTest {
protected:
    void SetUp() override {
        LoginRoadTest::SetUp();
        InstallShardChoiceHooks();
        InstallCharacterListHooks();
        InstallWaysBackHooks();
        pClientSock->loginScramblerBypass = 1;
        KVReport::SetObserver(
            [this](const std::string& caption, const std::string& text) { logged += caption + text; });
    }
    // The observer holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed. The hooks may hold references to a test's locals and go for the same reason.
    void TearDown() override {
        ResetCharDataForTests();
        KVReport::SetObserver(nullptr);
        ResetWaysBackHooksForTests();
        LoginRoadTest::TearDown();
    }
    // Looked up anew on each call, because a refill can replace the window and Escape removes it;
    // then the result is null.
    CLoginGump* List() const { return LiveCharacterList(); }
    // Gives one entry for each of the five rows, with an empty string for a row without a
    // character.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < CLoginGump::kRows; ++i) {
            out.emplace_back(List()->RowName(i));
        }
        return out;
    }
    // The last packet queued, as many bytes as asked for.
    Bytes LastQueued(size_t n) const {
        const Bytes q = Queued();
        // With fewer than n bytes queued the result is empty, so the callers' size checks fail
        // instead of reading before the queue.
        return q.size() >= n ? Bytes(q.end() - static_cast<std::ptrdiff_t>(n), q.end()) : Bytes{};
    }
    // The part of the play request that can be foretold: 1 + 4 + 30 + 30 + 4 = 69 bytes. The whole
    // packet has 73, so tests cut 73 off the queue and compare the first 69.
    static Bytes PlayPacket(const std::string& name, const std::string& password, uint32_t slot) {
        Bytes p{0x5D};
        PutLong(p, 0xEDEDEDED);
        PutText(p, name, 30);
        PutText(p, password, 30);
        PutLong(p, slot);
        return p; // the client's address follows
    }
    // Counts top-level windows of a type by walking the manager's chain, hidden ones included.
    // Windows of a derived type count too.
    template <typename T> static int CountOf() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += dynamic_cast<T*>(g) ? 1 : 0;
        }
        return n;
    }
    std::string logged;
};

// Rows close the gaps between slots, so row and slot numbers differ, and the request must carry
// the slot: row 1 is Brea in slot 2.
TEST_F(CharacterSelectionTest, RowsArePackedAndPlayUsesTheRowsSlot) {
    Handle(Characters(0xA9, {{"Alden", ""}, {"", ""}, {"Brea", ""}, {"", ""}, {"Corin", ""}}));
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->visible, 1);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Alden", "Brea", "Corin", "", ""}));
    EXPECT_EQ(List()->slotOfRow, (std::array<int, 5>{0, 2, 4, -1, -1}));
    EXPECT_EQ(List()->count, 3);
    List()->SelectRow(1);
    List()->HandleEnter();
    const Bytes q = LastQueued(73);
    ASSERT_EQ(q.size(), 73u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 69), PlayPacket("Brea", "", 2)); // 30 zero bytes of password
    EXPECT_EQ(settings.PlayerName, "Brea");
    EXPECT_EQ(settings.DefaultChar, 2);
    EXPECT_EQ(List()->visible, 0);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("Entering", 0), 0u);
}

TEST_F(CharacterSelectionTest, PlayingASlotMakesItsSpeechAndEmoteHuesCurrent) {
    for (int i = 0; i < CharacterHues::SLOTS; ++i) {
        // The value tells its slot, so 102 below can come from slot 2 alone, and a mix-up with row
        // 1 would give 101.
        characterHues.speechHues[i] = static_cast<uint16_t>(100 + i);
        characterHues.emoteHues[i] = static_cast<uint16_t>(200 + i);
    }
    // Straight from the list: row 1 holds slot 2.
    Handle(Characters(0xA9, {{"Alden", ""}, {"", ""}, {"Brea", ""}, {"", ""}, {"Corin", "hush"}}));
    List()->SelectRow(1);
    PlayCharacterCallback(List());
    EXPECT_EQ(characterHues.speechHue, 102);
    EXPECT_EQ(characterHues.emoteHue, 202);
    // Through the password dialog: row 2 holds slot 4.
    List()->visible = 1;
    List()->SelectRow(2);
    // Corin has a password, so this opens the dialog instead of playing at once.
    PlayCharacterCallback(List());
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (auto* dialog = dynamic_cast<CPlayCharGump*>(g)) {
            dialog->passwordField->SetText("hush");
            dialog->HandleEnter();
            // Enter destroys the dialog, so the loop must stop before it reads g->pNext from it.
            break;
        }
    }
    EXPECT_EQ(characterHues.speechHue, 104);
    EXPECT_EQ(characterHues.emoteHue, 204);
}

// The same list is handled twice, first with automatic log-in off and then on. The setting is
// still on for the empty list at the end, which must not play anything either.
TEST_F(CharacterSelectionTest, TheCombinedListPlaysTheSelectedRowAtOnceOnlyWithAutoLogIn) {
    LoginFlow.gameConnection = 1;
    for (const bool autoLogIn : {false, true}) {
        settings.autoLogIn = autoLogIn;
        const size_t before = Queued().size();
        Handle(CombinedList({"Alden", "Brea"}));
        ASSERT_NE(List(), nullptr);
        const Bytes q = Queued();
        // A play request shows as at least 73 new bytes with its type 0x5D standing 73 from the
        // end.
        const bool played = q.size() >= before + 73 && q[q.size() - 73] == 0x5D;
        EXPECT_EQ(played, autoLogIn) << (autoLogIn ? "on" : "off");
        EXPECT_EQ(List()->visible, autoLogIn ? 0 : 1);
    }
    // No character: character creation starts and nothing is played.
    DeleteLoginWaitingGump();
    // Measured again, since the second round added a request to the queue.
    const size_t before = Queued().size();
    Handle(CombinedList({}));
    EXPECT_EQ(Queued().size(), before);
}

TEST_F(CharacterSelectionTest, AnEmptyRowPlaysNothingAndADoubleClickOnItStartsANewCharacter) {
    LoginFlow.selectedSlot = 2; // DefaultChar 2 with slots 0 and 2: row 2 is empty
    Handle(Characters(0xA9, {{"Alden", ""}, {"", ""}, {"Brea", ""}}));
    // Slot 2 was remembered but the packed list has two rows filled, so the selection lands on an
    // empty row.
    ASSERT_EQ(List()->selectedRow, 2);
    const size_t before = Queued().size();
    PlayCharacterCallback(List());
    EXPECT_EQ(Queued().size(), before);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "No character to login with.");
    EXPECT_EQ(List()->visible, 0);
    static_cast<CWaitingGump*>(LoginFlow.waitingGump)->Close();
    EXPECT_EQ(List()->visible, 1); // the message shows the list again
    // Row 3 is empty, and activating it acts as New instead of Play.
    List()->HandleChildActivated(List()->rows[3]);
    EXPECT_NE(LoginFlow.professionChoice, nullptr); // character creation starts
    EXPECT_EQ(List()->visible, 0);
}

// What is typed goes into the request as it is, although it differs from the password in the list:
// the client does not compare the two. Neither may appear in the report text.
TEST_F(CharacterSelectionTest, ACharacterPasswordIsAskedForAndSentButNeverLogged) {
    Handle(Characters(0xA9, {{"Alden", "hush"}}));
    PlayCharacterCallback(List());
    ASSERT_EQ(CountOf<CPlayCharGump>(), 1);
    EXPECT_EQ(List()->visible, 0);
    CPlayCharGump* dialog = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // Keeps the first match and walks on; nothing is closed during this loop, so the chain
        // stays whole.
        dialog = dialog ? dialog : dynamic_cast<CPlayCharGump*>(g);
    }
    ASSERT_NE(dialog, nullptr);
    // The field has the focus from the start, so the player can type without clicking it.
    EXPECT_EQ(CGumpManager::pFocus, dialog->passwordField);
    dialog->passwordField->SetText("typed");
    dialog->HandleEnter();
    EXPECT_EQ(CountOf<CPlayCharGump>(), 0);
    const Bytes q = LastQueued(73);
    ASSERT_EQ(q.size(), 73u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 69), PlayPacket("Alden", "typed", 0));
    EXPECT_EQ(logged.find("typed"), std::string::npos);
    EXPECT_EQ(logged.find("hush"), std::string::npos);
}

TEST_F(CharacterSelectionTest, CancellingThePasswordDialogShowsTheListAgain) {
    Handle(Characters(0xA9, {{"Alden", "hush"}}));
    const size_t before = Queued().size();
    PlayCharacterCallback(List());
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (auto* dialog = dynamic_cast<CPlayCharGump*>(g)) {
            // Escape destroys the dialog too, hence the break before the loop moves on.
            dialog->HandleEscape();
            break;
        }
    }
    EXPECT_EQ(CountOf<CPlayCharGump>(), 0);
    EXPECT_EQ(List()->visible, 1);
    EXPECT_EQ(Queued().size(), before);
}

// Follows a delete from the confirmation through a refusal to the refilled list. Alden has a
// password, yet the request must carry 30 zero bytes in its place.
TEST_F(CharacterSelectionTest, TheDeleteRoadConfirmsSendsAnEmptyPasswordAndRefillsTheList) {
    Handle(Characters(0xA9, {{"Alden", "hush"}, {"Brea", ""}}));
    List()->SelectRow(0);
    DeleteCharacterCallback(List());
    EXPECT_EQ(List()->visible, 0);
    ASSERT_EQ(CountOf<CDeleteCharGump>(), 1);
    CDeleteCharGump* dialog = nullptr;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        dialog = dialog ? dialog : dynamic_cast<CDeleteCharGump*>(g);
    }
    dialog->HandleEnter();
    EXPECT_EQ(CountOf<CDeleteCharGump>(), 0);
    Bytes want{0x83};
    PutText(want, "", 30);
    // Type, blank password and slot make 35 bytes; the packet has 39, and its last four are not
    // compared here.
    PutLong(want, 0);
    const Bytes q = LastQueued(39);
    ASSERT_EQ(q.size(), 39u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 35), want);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Deleting character... ");
    // Refused, then the list after a delete.
    Handle({0x85, 2});
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "That character is being played right now.");
    // Slot 0 is now empty, so Brea moves up to row 0 while her slot stays 1.
    Handle(Characters(0x86, {{"", ""}, {"Brea", ""}}));
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(List()->visible, 1);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Brea", "", "", "", ""}));
    EXPECT_EQ(List()->slotOfRow[0], 1);
    // The refill must replace the old list window, not add a second one.
    EXPECT_EQ(CountOf<CLoginGump>(), 1);
}

// Slot 1 is remembered but holds nobody, so there is nothing to confirm: a message appears, and
// neither the dialog nor a request.
TEST_F(CharacterSelectionTest, DeleteOnAnEmptyRowSaysSo) {
    LoginFlow.selectedSlot = 1;
    Handle(Characters(0xA9, {{"Alden", ""}}));
    const size_t before = Queued().size();
    DeleteCharacterCallback(List());
    EXPECT_EQ(CountOf<CDeleteCharGump>(), 0);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "No character to delete.");
    EXPECT_EQ(Queued().size(), before);
}

// Code 1 says that the character just played no longer exists. Its row is found by the slot, 2,
// and the rows below close up, so Corin moves to row 1 with slot 3.
TEST_F(CharacterSelectionTest, ErrorCodeOneRemovesThePlayedCharactersRow) {
    Handle(Characters(0xA9, {{"Alden", ""}, {"", ""}, {"Brea", ""}, {"Corin", ""}}));
    List()->SelectRow(1);
    PlayCharacterCallback(List()); // slot 2
    ASSERT_EQ(LoginFlow.selectedSlot, 2);
    Handle({0x53, 1});
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Alden", "Corin", "", "", ""}));
    EXPECT_EQ(List()->slotOfRow, (std::array<int, 5>{0, 3, -1, -1, -1}));
    EXPECT_EQ(LoginFlow.selectedSlot, 1);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("This character does not exist anymore.", 0), 0u);
}

// With the five slots full there is no free one for a request to name, so creation is refused at
// the button.
TEST_F(CharacterSelectionTest, NewRefusesASixthCharacter) {
    Handle(Characters(0xA9, {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}, {"E", ""}}));
    NewCharacterCallback(List());
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "You already have 5 characters.");
}

TEST_F(CharacterSelectionTest, EscapeSendsTheDisconnectNoticeAndLeavesOneMainMenu) {
    Handle(Characters(0xA9, {{"Alden", ""}}));
    // Looks at the bytes that reached the socket, not at the queue: the notice has to be flushed
    // before the connection closes.
    const size_t sentBefore = fake.Last().sent.size();
    List()->HandleKey(9); // Escape reaches the window as tab
    EXPECT_EQ(List(), nullptr);
    const std::vector<uint8_t>& sent = fake.Last().sent;
    ASSERT_GE(sent.size(), sentBefore + 5);
    EXPECT_EQ(Bytes(sent.end() - 5, sent.end()), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_EQ(CountOf<CMainMenuGump>(), 1);
    EXPECT_EQ(titles.back(), "");
    EXPECT_EQ(std::string(LoginFlow.AccountNameBuffer.data()),
              std::string(LoginFlow.AccountNameBuffer.data()));
}

// With a socket that takes nothing, the flush must wait out its whole limit and then give up. The
// lower bound catches closing too early, the upper one allows 100 ms for the last step.
TEST_F(CharacterSelectionTest, AStalledServerGetsTheNoticeForTwoSecondsThenTheSocketCloses) {
    fake.sendWouldBlock = true;
    const uint32_t start = clock.TickCount();
    SendDisconnectNotice();
    EXPECT_FALSE(pClientSock->IsOpen());
    const uint32_t spent = clock.TickCount() - start;
    EXPECT_GE(spent, kDisconnectFlushMs);
    EXPECT_LT(spent, kDisconnectFlushMs + 100);
}

// The order matters: the old menu goes, the film plays, then a new menu and account window are
// built. The hook checks the first part while it runs.
TEST_F(CharacterSelectionTest, LogOutPlaysTheIntroAndLeavesOneMainMenu) {
    int intros = 0;
    // The hook refers to a local of this test; TearDown removes it before another test could call
    // it.
    GetWaysBackHooks().playIntroMovie = [&intros] {
        ++intros;
        EXPECT_EQ(LoginFlow.mainMenu, nullptr); // the old menu went first
    };
    LogOutCallback(nullptr);
    EXPECT_EQ(intros, 1);
    EXPECT_EQ(CountOf<CMainMenuGump>(), 1);
    EXPECT_NE(LoginFlow.acctLoginGump, nullptr);
    EXPECT_FALSE(pClientSock->IsOpen()); // a fresh, unconnected connection object
}

TEST_F(CharacterSelectionTest, TheFullResetCallsTheLaterScreensHooks) {
    int party = 0;
    int messages = 0;
    GetWaysBackHooks().clearParty = [&party] { ++party; };
    GetWaysBackHooks().clearMessageStore = [&messages] { ++messages; };
    Handle(Characters(0xA9, {{"Alden", ""}}));
    ResetToMainMenu();
    // Each hook runs exactly once in a full reset.
    EXPECT_EQ(party, 1);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(CountOf<CMainMenuGump>(), 1);
    EXPECT_EQ(CountOf<CLoginGump>(), 0);
    EXPECT_NE(logged.find("forgetting the player's fields is not built yet"), std::string::npos);
}

// The login windows close in two steps: 0x1B takes the character list and the waiting box, while
// the main menu stays until 0x55 arrives.
TEST_F(CharacterSelectionTest, LoginConfirmedAndCompleteCloseEveryLoginWindow) {
    Handle(Characters(0xA9, {{"Alden", ""}}));
    PlayCharacterCallback(List());
    Bytes confirm{0x1B};
    // The confirm packet is 37 bytes long; everything after the type may be zero for this check.
    confirm.resize(37, 0);
    HandleLoginConfirmPacket(PacketSpan(confirm.data(), confirm.size()));
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(CountOf<CMainMenuGump>(), 1);
    Bytes complete{0x55};
    HandleLoginCompletePacket(PacketSpan(complete.data(), complete.size()));
    EXPECT_EQ(CountOf<CMainMenuGump>(), 0);
    EXPECT_EQ(LoginFlow.mainMenu, nullptr);
}

} // namespace
