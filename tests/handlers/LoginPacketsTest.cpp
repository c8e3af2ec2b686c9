// The login server's packets against scripted bytes: each refusal's message and where its button
// leads, the server list with none, one and many servers, the relay (kept, reconnected, failed),
// the character lists and the error codes, and short packets.
#include "handlers/LoginPackets.h"
#include "app/Config.h"
#include "app/HWProfile.h"
#include "screens/ServerChoiceList.h"
#include "tests/handlers/LoginTestSupport.h"

#include <fstream>
#include <sstream>

namespace {

using namespace logintest;

// The whole text of the config file at the path it is written to. A file that does not exist reads
// as an empty string, so a search for a key in it simply finds nothing.
std::string MainConfigText() {
    std::ifstream in(MainConfigWritePath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using LoginPacketsTest = LoginRoadTest;

// Follows the manager's top-level chain from pHead through pNext, so a gump held as a child of
// another is not counted.
template <typename Pred> int CountTopLevel(Pred pred) {
    int n = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        n += pred(g) ? 1 : 0;
    }
    return n;
}

// The cases share one flow, so each denial must clear away the box left by the one before it.
// Reasons 4 and 200 expect the same text and the same reset.
TEST_F(LoginPacketsTest, EachLoginDenialShowsItsMessageOverThePanel) {
    // A box is already waiting before the first denial, so a count of one afterwards shows that
    // the denial replaced it and did not stack a second one on top.
    LoginFlow.waitingGump =
        CGumpManager::OpenMessageGump("Verifying Account... ", Panel(), true, false, false);
    // Spliced into the text for reason 2, so it has to be set before the loop reaches that case.
    GetLoginWebPages().accountPage = "http://accounts.example";
    const struct {
        uint8_t reason;
        const char* text;
        bool reset;
    } cases[] = {
        {0, "Either the Account Name or Password you provided were incorrect.", true},
        {1, "Someone is already using this account.", false},
        {2, "Your account has been blocked. Please visit http://accounts.example for information", false},
        {3, "Your account credentials are invalid.", false},
        {4, "There is some problem communicating with Quellbrook.", true},
        {200, "There is some problem communicating with Quellbrook.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Hidden again on each pass; otherwise the check for a visible panel would pass on what
        // the previous denial did.
        Panel()->visible = 0;
        Handle({0x82, c.reason});
        EXPECT_EQ(CountTopLevel([](CGump* g) { return g->IsWaitingGump(); }), 1); // the pending one went
        ASSERT_NE(LoginFlow.waitingGump, nullptr);
        auto* box = static_cast<CWaitingGump*>(LoginFlow.waitingGump);
        // rfind with a start position of 0 can match only at the very front, so this is a
        // starts-with test. Whatever follows the expected words in the box is not compared, and
        // the full text is printed on failure.
        EXPECT_EQ(BoxText(box).rfind(c.text, 0), 0u) << BoxText(box);
        EXPECT_EQ(box->resetOnClose != 0, c.reset);
        EXPECT_EQ(box->pShowAgain, Panel());
        EXPECT_EQ(CGumpManager::pModal, box);
        EXPECT_EQ(Panel()->visible, 1);
    }
}

// Reason 0 is one of the denials whose box has resetOnClose set. The cancel callback is called
// directly, in place of a press on the box's button, and must replace both the menu and the
// socket.
TEST_F(LoginPacketsTest, ClosingAResettingDenialReturnsToANewMainMenu) {
    Handle({0x82, 0});
    WaitingGumpCancelCallback(LoginFlow.waitingGump);
    EXPECT_EQ(CountTopLevel([](CGump* g) { return g->IsWaitingGump(); }), 0);
    EXPECT_EQ(CountTopLevel([](CGump* g) { return std::string(g->gumpName) == "MainMenu gump"; }), 1);
    ASSERT_NE(LoginFlow.mainMenu, nullptr);
    // A pointer that is not null could still name the old, deleted menu, so the new one is also
    // looked up among the live gumps.
    EXPECT_TRUE(IsLiveGump(LoginFlow.mainMenu));
    EXPECT_EQ(LoginFlow.waitingGump, nullptr);
    EXPECT_FALSE(pClientSock->IsOpen()); // a new, unconnected socket
    EXPECT_FALSE(loginConnected);
}

// The shard choice is placed in the flow by hand. Reason 254 must hide it and bring the account
// panel back, with no box to explain why.
TEST_F(LoginPacketsTest, DenialReason254ShowsNoMessageAndHidesTheShardChoice) {
    auto* shard = new CGump(0, 0, nullptr, nullptr, 0, 10, 10);
    CGumpManager::AddGump(shard, nullptr);
    LoginFlow.shardChoice = shard;
    Handle({0x82, 254});
    EXPECT_EQ(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(shard->visible, 0);
    EXPECT_EQ(Panel()->visible, 1);
}

// The body is just the key and a count of zero: 7, 0, 0. The key is still taken over although the
// list is empty and the connection is closed.
TEST_F(LoginPacketsTest, AServerListWithNoServersSaysTheyAreDownAndStopsReconnecting) {
    Handle(ServerList(7, {}));
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("The Korvane servers are currently down.", 0), 0u);
    // The panel is hidden while the box is up, and the box remembers it as the gump to show again
    // on closing.
    EXPECT_EQ(static_cast<CWaitingGump*>(LoginFlow.waitingGump)->pShowAgain, Panel());
    EXPECT_EQ(shardChoices, 0);
    EXPECT_EQ(Panel()->visible, 0);
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_EQ(LoginFlow.nextLoginKey, 7);
    // The lost-connection handling is disarmed: no reconnect and no second password.
    const int opens = fake.opens;
    // Plays a lost connection after the opens were counted. Had the handling still been armed, a
    // new socket would raise the count.
    CClientSock::ConnectionLost("closed");
    EXPECT_EQ(fake.opens, opens);
}

// With a single server the choice is still opened rather than skipped, and the pending
// verification box is taken down first.
TEST_F(LoginPacketsTest, AServerListOfOneOpensTheShardChoiceAndKeepsTheLoginKey) {
    settings.AcctLastName = "Smith";
    LoginFlow.waitingGump =
        CGumpManager::OpenMessageGump("Verifying Account... ", Panel(), true, false, false);
    Handle(ServerList(42, {{3, "Velmora", 10, 0}}));
    EXPECT_EQ(shardChoices, 1);
    ASSERT_EQ(LoginFlow.servers.size(), 1u);
    EXPECT_EQ(LoginFlow.servers[0].entryId, 3);
    EXPECT_EQ(LoginFlow.servers[0].entryText, "Velmora");
    EXPECT_EQ(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(Panel()->visible, 0);
    ASSERT_FALSE(titles.empty());
    // The first word is the account id the fixture puts in the settings, the second the last name
    // set above.
    EXPECT_EQ(titles.back(), "tester Smith");
    EXPECT_EQ(LoginFlow.nextLoginKey, 42);
    // The key must reach the written config file as well as the flow in memory.
    EXPECT_NE(MainConfigText().find("NextLoginKey=42"), std::string::npos);
}

// With a bias of 0 the distance is the row's own zone: Unknown Server 0, Near 1, Tie 1, Private 3,
// Far 11, with Status last. Near and Tie are equally far and keep the order they arrived in, so
// the sort must not swap equal rows.
TEST_F(LoginPacketsTest, AServerListOfManyIsSortedByTimeZoneDistance) {
    timeZoneBiasHours = 0; // the local zone is UTC
    Handle(ServerList(1, {
                             {0, "Far", 0, 11},
                             {1, "Status", 0, '2'}, // never moved forward
                             {2, "", 0, 0},         // nameless: "Unknown Server", distance 0
                             {3, "Near", 0, 1},
                             {0x85, "Private", 0, 3}, // bit 7 of the low byte
                             {5, "Tie", 0, 1},
                         }));
    std::vector<std::string> order;
    for (const ServerTableEntry& s : LoginFlow.servers) {
        order.push_back(s.entryText);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Unknown Server", "Near", "Tie", "Private", "Far", "Status"}));
    EXPECT_EQ(LoginFlow.servers[0].entryId, 2);
    // The index 0x85 is 133, so the id becomes 256 - 133 = 123. Such a row also gets the hue 995,
    // where an ordinary row has 0.
    EXPECT_EQ(LoginFlow.servers[3].entryId, 256 - 0x85);
    EXPECT_EQ(LoginFlow.servers[3].entryHue, 995);
    EXPECT_EQ(LoginFlow.servers[1].entryHue, 0);
}

// The 32-byte field holds all 26 letters, so the cut to A through O is made by the handler and not
// by the packet.
TEST_F(LoginPacketsTest, ServerNamesAreCutToFifteenCharacters) {
    Handle(ServerList(1, {{0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0}}));
    ASSERT_EQ(LoginFlow.servers.size(), 1u);
    EXPECT_EQ(LoginFlow.servers[0].name, "ABCDEFGHIJKLMNO");
}

TEST_F(LoginPacketsTest, ARelayToTheConnectedPeerKeepsTheConnection) {
    CClientSock* login = pClientSock;
    CopyTo(LoginFlow.AccountPasswordBuffer, "secret");
    const int opens = fake.opens;
    Handle(Relay(0x7F000001, 2593, 0x5EED1234));
    EXPECT_EQ(pClientSock, login);
    EXPECT_EQ(fake.opens, opens);
    EXPECT_EQ(loginSeed, 0x5EED1234u);
    EXPECT_EQ(pClientSock->gameMode, 1);
    // The test does not set this itself: the relay does, and that is why the queued login can be
    // compared as plain bytes.
    EXPECT_EQ(pClientSock->loginScramblerBypass, 1);
    EXPECT_EQ(LoginFlow.gameConnection, 1);
    ExpectGameLogin(Queued(), 0x5EED1234, "tester", "secret");
    EXPECT_EQ(titles.front(), "Connecting...");
}

// The address matches the connected peer but port 2594 does not, and one difference is enough to
// make a new connection.
TEST_F(LoginPacketsTest, ARelayToThisComputerOnAnotherPortReconnects) {
    CClientSock* login = pClientSock;
    CopyTo(LoginFlow.AccountPasswordBuffer, "secret");
    pLoginSession = std::make_unique<LoginSession>();
    // The session holds a plain pointer to the login socket. After the relay it must point at the
    // replacement, or it would be left with a deleted socket.
    pLoginSession->connection = login;
    Handle(Relay(0x7F000001, 2594, 0x01020304));
    ASSERT_NE(pClientSock, login); // the login socket was not dispatching: it is gone
    EXPECT_TRUE(pClientSock->IsOpen());
    EXPECT_EQ(pClientSock->peerPort, 2594);
    EXPECT_EQ(pLoginSession->connection, pClientSock);
    EXPECT_EQ(pClientSock->gameMode, 1);
    ExpectGameLogin(Queued(), 0x01020304, "tester", "secret");
    // The new connection was seeded with the key.
    const Bytes& seed = fake.Last().sent;
    ASSERT_GE(seed.size(), 4u);
    // The seed goes out high byte first, so the key 0x01020304 is sent as 1, 2, 3, 4.
    EXPECT_EQ(Bytes(seed.begin(), seed.begin() + 4), (Bytes{1, 2, 3, 4}));
}

// A relay with address 0 leads to the full-server message in place of a connection. The flow stays
// on the login side, with gameConnection still 0.
TEST_F(LoginPacketsTest, AFullServerShowsItsMessageAndClosesTheConnection) {
    Handle(Relay(0, 2593, 9));
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("The server you have selected is full", 0), 0u);
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_FALSE(loginConnected);
    EXPECT_EQ(LoginFlow.gameConnection, 0);
}

// Here the relay arrives through the socket's own poll and not through Handle, so its handler
// replaces the socket while that socket is still splitting its input. The old one has to last
// until the split is over.
TEST_F(LoginPacketsTest, AFailedRelayRetiresTheSocketWhoseInputIsBeingSplit) {
    testsupport::ReportLog log;
    CClientSock* login = pClientSock;
    // Set after the fixture's own connect has succeeded, so only the attempts made by the relay
    // fail. The address below differs from the connected peer, which forces a new connection.
    fake.connectFails = true;
    // The relay and a denial behind it in one read: the splitter must stop after the relay.
    Bytes input = Relay(0x0A000005, 2594, 0x77);
    input.push_back(0x82);
    input.push_back(1);
    fake.Feed(login->m_sock, input);
    // Forgets earlier packets, so the count further down covers this one poll.
    dispatched.clear();
    login->SelectPoll();
    // Three attempts, one message, a new unconnected socket in place; nothing after the relay ran.
    EXPECT_EQ(fake.connectAttempts, 4); // the login connect and three tries
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("The client could not attach to the game server.", 0), 0u);
    EXPECT_EQ(static_cast<CWaitingGump*>(LoginFlow.waitingGump)->resetOnClose, 1);
    // From here on the old pointer is compared as an address and not read through, because the
    // poll may have ended with the socket deleted.
    EXPECT_NE(pClientSock, login);
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_FALSE(loginConnected);
    EXPECT_EQ(LoginFlow.gameConnection, 0);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0][0], 0x8C);
    // The denial behind the relay had reason 1, whose message begins with these words.
    EXPECT_EQ(log.Count("Someone is already"), 0);
    // The lost-connection handling no longer reconnects.
    const int opens = fake.opens;
    CClientSock::ConnectionLost("closed");
    EXPECT_EQ(fake.opens, opens);
}

// An empty name keeps its slot: Brea stays at index 2 and does not move up to 1. A starting place
// without its first text stays in the list with hasText false, so the indexes of the places hold
// as well.
TEST_F(LoginPacketsTest, ACharacterListShowsTheSelectionOrStartsCreation) {
    Handle(CharacterList({"Alden", "", "Brea"}, {{"Velmora", "Harbour"}, {"", "Nowhere"}}));
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(newCharacters, 0);
    EXPECT_EQ(LoginFlow.characterNames[0], "Alden");
    EXPECT_EQ(LoginFlow.characterNames[2], "Brea");
    ASSERT_EQ(LoginFlow.startingPlaces.size(), 2u);
    EXPECT_EQ(LoginFlow.startingPlaces[0].text, "Velmora: Harbour");
    EXPECT_FALSE(LoginFlow.startingPlaces[1].hasText);
    EXPECT_EQ(Panel()->visible, 0);

    // No slot has a name now, so the character list hook reports zero listed and the flow starts a
    // new character. The selection shown before is not shown a second time.
    Handle(CharacterList({}, {}));
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(newCharacters, 1);
}

// The same packet type is sent before and after the character list arrives; only with a selection
// open does a refusal put up a box.
TEST_F(LoginPacketsTest, DeletionRefusalsNeedTheSelection) {
    Handle({0x85, 1});
    EXPECT_EQ(LoginFlow.waitingGump, nullptr); // no selection: ignored
    Handle(CharacterList({"Alden"}, {}));
    const struct {
        uint8_t reason;
        const char* text;
    } cases[] = {{0, "That character password is invalid."},
                 {3, "That character is not old enough to delete."},
                 {4, "That character is currently queued for backup"},
                 {9, "Couldn't carry out your request."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Handle({0x85, c.reason});
        ASSERT_NE(LoginFlow.waitingGump, nullptr);
        EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind(c.text, 0), 0u);
        // The box leads back to the character selection and not to the account panel.
        EXPECT_EQ(static_cast<CWaitingGump*>(LoginFlow.waitingGump)->pShowAgain, LoginFlow.characterList);
    }
}

// The cases without a list must come first: once a character list has been opened it stays in the
// flow for the rest of the loop. Codes 0 and 1 appear in both halves, with other words and no
// reset when the selection is open.
TEST_F(LoginPacketsTest, ErrorCodesShowTheirMessageAndNeverEndTheProgram) {
    const struct {
        uint8_t code;
        bool withList;
        const char* text;
        bool reset;
    } cases[] = {
        {0, false, "You entered an incorrect password.  Closing...", true},
        {1, false, "Character does not exist.\n Closing...", true},
        {7, false, "You have been idle for too long.", false},
        {3, false, "The client could not attach to the game server.", false},
        {0, true, "Incorrect password.", false},
        {1, true, "This character does not exist anymore.", false},
        {5, true, "Another character from this account is currently online", false},
    };
    for (const auto& c : cases) {
        // One number for both parts of the case: code 1 with a list traces as 11, without one as
        // 10.
        SCOPED_TRACE(static_cast<int>(c.code) * 10 + c.withList);
        if (c.withList && !LoginFlow.characterList) {
            // Two names fill slots 0 and 1, so the slot selected below is a filled one.
            Handle(CharacterList({"Alden", "Brea"}, {}));
        }
        // Set again on each pass, so a 0 found after code 1 was put there by the handler.
        LoginFlow.selectedSlot = 1;
        const int removed = removedRows;
        Handle({0x53, c.code});
        ASSERT_NE(LoginFlow.waitingGump, nullptr);
        auto* box = static_cast<CWaitingGump*>(LoginFlow.waitingGump);
        EXPECT_EQ(BoxText(box).rfind(c.text, 0), 0u) << BoxText(box);
        EXPECT_EQ(box->resetOnClose != 0, c.reset);
        EXPECT_EQ(box->pShowAgain, c.withList ? LoginFlow.characterList : Panel());
        // A character that no longer exists loses its row, and the selection falls back to slot 0.
        // The other codes leave the rows alone.
        if (c.code == 1 && c.withList) {
            EXPECT_EQ(removedRows, removed + 1);
            EXPECT_EQ(LoginFlow.selectedSlot, 0);
        }
    }
}

// Each packet ends before what its type or its own count calls for. The relay, for example, has 5
// of its 11 bytes, and the second server list announces two 40-byte rows and carries none. Exactly
// one report is expected per packet, with no box, no shard choice and no new socket.
TEST_F(LoginPacketsTest, ShortPacketsAreDroppedWithAReport) {
    const Bytes cases[] = {
        {0x82},
        Variable(0xA8, {1}),
        Variable(0xA8, {1, 0, 2, 0, 0}), // two servers announced, none there
        {0x8C, 0x7F, 0, 0, 1},
        Variable(0xA9, {1, 'A'}),
        {0x85},
        {0x53},
        Variable(0x86, {1}),
        Variable(0x81, {1, 2}),
    };
    for (const Bytes& packet : cases) {
        SCOPED_TRACE(packet[0]);
        testsupport::ReportLog log;
        const int opens = fake.opens;
        // The span handed to a handler needs bytes that may be written, and the cases are const.
        Bytes copy = packet;
        GetPacketHandler(copy[0])(PacketSpan(copy.data(), copy.size()));
        EXPECT_EQ(log.Count("dropped"), 1) << log.LastFull();
        EXPECT_EQ(LoginFlow.waitingGump, nullptr);
        EXPECT_EQ(shardChoices, 0);
        EXPECT_EQ(fake.opens, opens);
    }
}

} // namespace

namespace {

using namespace logintest;

// 0x81 before a relay: five character slots, then 17-byte server rows and the starting places.
Bytes CombinedList(const std::vector<std::string>& servers) {
    // The second byte is the login key, which the flow is expected to hold as 9. Only the first of
    // the five slots gets a name.
    Bytes body{1, 9};
    for (int i = 0; i < 5; ++i) {
        PutText(body, i == 0 ? "Alden" : "", 30);
        PutText(body, "", 30);
    }
    body.push_back(static_cast<uint8_t>(servers.size()));
    for (size_t i = 0; i < servers.size(); ++i) {
        // One index byte and a 16-byte name make up the 17-byte row. There is no zone field, so a
        // zone can travel only inside the name.
        body.push_back(static_cast<uint8_t>(i));
        PutText(body, servers[i], 16);
    }
    // One starting place follows, with index 0 and two 31-byte texts.
    body.push_back(1);
    body.push_back(0);
    PutText(body, "Velmora", 31);
    PutText(body, "Harbour", 31);
    return Variable(0x81, body);
}

// The number at the end of a name is the zone and is cut from the shown text: "Far 9" becomes
// "Far" at distance 9. With a bias of 0 the order is therefore 0, 1, 9, the reverse of the order
// sent.
TEST_F(LoginRoadTest, TheCombinedListShowsAModalServerChoiceSortedByTheZoneInTheNames) {
    timeZoneBiasHours = 0;
    Handle(CombinedList({"Far 9", "Near 1", "Here 0"}));
    EXPECT_EQ(LoginFlow.nextLoginKey, 9);
    std::vector<std::string> order;
    for (const ServerTableEntry& s : LoginFlow.servers) {
        order.push_back(s.entryText);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Here", "Near", "Far"}));
    ASSERT_NE(LoginFlow.shardChoice, nullptr);
    EXPECT_EQ(CGumpManager::pModal, LoginFlow.shardChoice);
    EXPECT_EQ(LoginFlow.shardChoice->x, 100);
    ASSERT_EQ(LoginFlow.startingPlaces.size(), 1u);
    EXPECT_EQ(LoginFlow.startingPlaces[0].text, "Velmora: Harbour");
    EXPECT_EQ(Panel()->visible, 0);
}

TEST_F(LoginRoadTest, ChoosingAServerSendsTheChoiceAndWaitsForTheRelay) {
    Handle(CombinedList({"Velmora"}));
    pClientSock->loginScramblerBypass = 1; // the queued bytes stay readable
    // Empties the send buffer, so Queued holds the choice alone.
    pClientSock->sendLen = 0;
    ChooseServerEntry(0, "Velmora");
    // The packet type, then the chosen entry's index as two bytes, high byte first.
    EXPECT_EQ(Queued(), (Bytes{0xA0, 0, 0}));
    EXPECT_EQ(LoginFlow.CurrentShardName, "Velmora");
    EXPECT_EQ(LoginFlow.shardChoice, nullptr);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Connecting... ");
}

// The flag is set by hand in place of a relay. The same packet with the same server row must then
// fill the characters and open no server choice.
TEST_F(LoginRoadTest, AfterARelayTheCombinedListIsACharacterListOnly) {
    LoginFlow.gameConnection = 1;
    Handle(CombinedList({"Velmora"}));
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(LoginFlow.shardChoice, nullptr);
    EXPECT_EQ(LoginFlow.characterNames[0], "Alden");
}

} // namespace
