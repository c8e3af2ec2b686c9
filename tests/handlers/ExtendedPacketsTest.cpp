// The extended command 0xBF from its bytes to the player, the login session, the server gumps,
// the map number and the party: the walk keys for the current and another connection, the help
// e-mail form, a server gump closed by the server, the party list, removal, messages and
// invitation, and the short and lying packets that are dropped with a log line.
#include "handlers/ExtendedPackets.h"

#include "gump/GenericGump.h"
#include "handlers/GumpPackets.h"
#include "net/ClientSock.h"
#include "net/ExtendedBuilders.h"
#include "net/LoginConnect.h"
#include "tests/support/ReportLog.h"
#include "tests/windows/StatusTestSupport.h"
#include "windows/CBarkGump.h"
#include "windows/CParty.h"
#include "windows/CPartyChatGump.h"
#include "windows/PartyGump.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using statustest::kPlayerSerial;

// SetUp creates mobiles for kAlly and kFriend. kStranger has none, which gives the tests a party
// member that the client does not know.
constexpr uint32_t kAlly = 0x200;
constexpr uint32_t kFriend = 0x201;
constexpr uint32_t kStranger = 0x777;

// A 0xBF packet as the dispatch hands it over: the length in host order at bytes 1-2.
struct Extended {
    // The two zero bytes hold the place of the length until Done fills it in. The constructor adds
    // the subcommand at offsets 3 and 4, so data starts at offset 5.
    std::vector<uint8_t> b = {0xBF, 0, 0};
    explicit Extended(uint16_t sub) { U16(sub); }
    Extended& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Extended& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Extended& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // Writes a field of fixed width: a shorter string is padded with zeros and a longer one is
    // cut. A string that fills the width gets no terminator.
    Extended& Text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    // Appends 16-bit units high byte first without a length or a terminator, so a caller that
    // wants the text ended adds U16(0).
    Extended& Wide(const std::u16string& s) {
        for (char16_t c : s) {
            U16(c);
        }
        return *this;
    }
    std::vector<uint8_t> Done() {
        const uint16_t n = static_cast<uint16_t>(b.size());
        // The length is copied in the machine's own byte order, unlike the other numbers here,
        // which go high byte first. It is written last because it counts the whole packet.
        std::memcpy(&b[1], &n, 2);
        return b;
    }
};

// Party commands share subcommand 6. The command byte is at offset 5 and its data starts at offset
// 6.
Extended Party(uint8_t command) {
    Extended e(6);
    e.U8(command);
    return e;
}

// A negative count means the true number of serials. Any other value is written as given, so a
// test can claim more members than the packet holds.
std::vector<uint8_t> List(const std::vector<uint32_t>& serials, int count = -1) {
    Extended e = Party(1);
    e.U8(count < 0 ? serials.size() : static_cast<size_t>(count));
    for (uint32_t s : serials) {
        e.U32(s);
    }
    return e.Done();
}

std::vector<uint8_t> Removal(uint32_t removed, const std::vector<uint32_t>& remaining) {
    Extended e = Party(2);
    // The count covers only the members who remain; the removed serial stands between the count
    // and their list.
    e.U8(remaining.size()).U32(removed);
    for (uint32_t s : remaining) {
        e.U32(s);
    }
    return e.Done();
}

class ExtendedPacketsTest : public statustest::StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        ResetExtendedPacketsForTests();
        ResetPartyForTests();
        GetWorldHooks().IsPartyMember = [](uint32_t serial) { return ::party.IsMember(serial); };
        // A new socket gives each test an empty send buffer, which Sent reads directly. The two
        // mobiles must exist before a member list arrives, because the list opens bars only for
        // members who have a mobile.
        pClientSock = new CClientSock();
        ally = Mobile(kAlly);
        friendly = Mobile(kFriend);
    }
    void TearDown() override {
        // The gumps are cleared first, while the socket, the session and the party data still
        // exist.
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        pLoginSession.reset();
        ResetPartyForTests();
        ResetExtendedPacketsForTests();
        StatusTest::TearDown();
    }
    // Taking the bytes by value gives the handler a writable buffer of its own, so a test's packet
    // stays unchanged.
    static void Run(std::vector<uint8_t> bytes) {
        HandleExtendedPacket(PacketSpan(bytes.data(), bytes.size()));
    }
    // The packets queued on the client socket since the last call: type, and for 0xBF the
    // subcommand and first data byte.
    std::vector<std::vector<uint8_t>> Sent() {
        std::vector<std::vector<uint8_t>> out;
        int at = 0;
        while (at < pClientSock->sendLen) {
            const uint8_t* p = pClientSock->sendBuf + at;
            // 0x34 carries no length field and has a fixed size of 10 bytes. Other types are read
            // as having their length at bytes 1 and 2, high byte first, so a test that makes the
            // client send another fixed-size packet needs a case here.
            const int length = p[0] == 0x34 ? 10 : (p[1] << 8 | p[2]);
            out.emplace_back(p, p + length);
            at += length;
        }
        // Emptying the buffer makes the next call return only later packets. Some tests call Sent
        // just for this and ignore the result.
        pClientSock->sendLen = 0;
        return out;
    }
    // Builds the expected request for one mobile's status: kind byte 4 at offset 5, then the
    // serial high byte first.
    static std::vector<uint8_t> StatusRequest(uint32_t serial) {
        return {0x34,
                0xED,
                0xED,
                0xED,
                0xED,
                4,
                static_cast<uint8_t>(serial >> 24),
                static_cast<uint8_t>(serial >> 16),
                static_cast<uint8_t>(serial >> 8),
                static_cast<uint8_t>(serial)};
    }
    // Counts the bars instead of merely finding one, so a second bar for the same mobile is
    // noticed.
    static int BarsOf(const CObj* mobile) {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsStatusGump() && g->pOwner == mobile;
        }
        return n;
    }
    // Reads the entry at the head of the list, which the tests take to be the newest. The text
    // (none) keeps a missing bark apart from a bark whose text is empty, a case the message test
    // checks.
    static std::u16string LastSystemBark() {
        return SystemBarkList && SystemBarkList->IsBarkGump()
                   ? static_cast<CUnicodeBarkGump*>(SystemBarkList)->wideText
                   : std::u16string(u"(none)");
    }

    CMobile* ally = nullptr;
    CMobile* friendly = nullptr;
    testsupport::ReportLog reports;
};

TEST_F(ExtendedPacketsTest, WalkKeysGoToThePlayerOrToTheSessionOfAnotherConnection) {
    Run(Extended(1).U32(11).U32(12).U32(13).U32(14).U32(15).Done());
    // The packet fills all five slots at once, in the order of its keys.
    EXPECT_EQ(std::vector<uint32_t>(pPlayerObject->walkKeys, pPlayerObject->walkKeys + 5),
              (std::vector<uint32_t>{11, 12, 13, 14, 15}));
    Run(Extended(2).U32(99).Done());
    // With the five slots already full, the single key 99 is still accepted and is the next one
    // taken. Slot 1 keeps 12, which a later check relies on.
    EXPECT_EQ(pPlayerObject->TakeWalkKey(), 99u);

    // Another connection than the current one: the session keeps the keys, the player is left.
    pLoginSession = std::make_unique<LoginSession>();
    pLoginSession->connection = nullptr;
    // The zero as second key leaves slot 1 of the session empty, and the end of the test fills
    // that slot.
    Run(Extended(1).U32(21).U32(0).U32(23).U32(24).U32(25).Done());
    EXPECT_EQ(pLoginSession->walkKeys[0], 21u);
    EXPECT_EQ(pLoginSession->walkKeys[4], 25u);
    EXPECT_EQ(pPlayerObject->walkKeys[1], 12u);
    Run(Extended(2).U32(77).Done()); // not current: nothing
    EXPECT_EQ(pLoginSession->walkKeys[1], 0u);

    // The current connection without a player: the session's first empty slot takes it.
    pLoginSession->connection = pClientSock;
    // The player is hidden only for this one call and put back before the checks, since the
    // fixture still needs it.
    CPlayerMobile* player = pPlayerObject;
    pPlayerObject = nullptr;
    Run(Extended(2).U32(77).Done());
    pPlayerObject = player;
    // The session held 21, 0, 23, 24 and 25, so the first slot with a zero is slot 1.
    EXPECT_EQ(pLoginSession->walkKeys[1], 77u);
}

TEST_F(ExtendedPacketsTest, MapNumberIsGlobalForTheCurrentConnectionOnly) {
    // No session has been made yet, and the number goes to the global state.
    Run(Extended(8).U8(2).Done());
    EXPECT_EQ(GetExtendedState().mapNumber, 2);
    // This session's connection is not set to the client socket, so the next number is kept in the
    // session and the global one stays 2.
    pLoginSession = std::make_unique<LoginSession>();
    Run(Extended(8).U8(3).Done());
    EXPECT_EQ(GetExtendedState().mapNumber, 2);
    EXPECT_EQ(pLoginSession->mapNumber, 3);
}

TEST_F(ExtendedPacketsTest, HelpMailPrefillsTheMessengerOrLogsWithoutOne) {
    // No mail hook is set yet, so a well-formed request ends in one log line. The fields are 32
    // bytes each, and the last is filled completely.
    Run(Extended(3).Text("to", 32).Text("subject", 32).Text("", 32).Text(std::string(32, 'x'), 32).Done());
    EXPECT_EQ(reports.Count("HandleExtendedPacket: no messenger"), 1);

    std::u16string title;
    std::array<std::u16string, 4> got;
    // The hook writes to local variables of this test, so it must not be called after the test
    // body ends.
    GetExtendedPacketHooks().sendMessengerMail = [&](const std::u16string& t,
                                                     const std::array<std::u16string, 4>& fields) {
        title = t;
        got = fields;
    };
    Run(Extended(3).Text("to", 32).Text("subject", 32).Text("", 32).Text(std::string(32, 'x'), 32).Done());
    EXPECT_EQ(title, u"Help Email");
    EXPECT_EQ(got[0], u"to");
    EXPECT_EQ(got[1], u"subject");
    EXPECT_EQ(got[2], u"");
    EXPECT_EQ(got[3], std::u16string(32, u'x')); // a full field has no terminator
}

TEST_F(ExtendedPacketsTest, TheHelpMailBodyRunsOnToItsLongerFieldWithinThePacket) {
    std::array<std::u16string, 4> got;
    GetExtendedPacketHooks().sendMessengerMail =
        [&](const std::u16string&, const std::array<std::u16string, 4>& fields) { got = fields; };
    // A body of 100 characters in its 128-byte field, then bytes beyond the field.
    Run(Extended(3)
            .Text("gm@kv", 32)
            .Text("Help", 32)
            .Text("stuck", 32)
            .Text(std::string(100, 'b'), 128)
            .Text("beyond", 16)
            .Done());
    EXPECT_EQ(got[3], std::u16string(100, u'b'));
    // This body has 200 characters and no terminator, so only the field's 128 are taken.
    Run(Extended(3)
            .Text("gm@kv", 32)
            .Text("Help", 32)
            .Text("stuck", 32)
            .Text(std::string(200, 'c'), 200)
            .Done());
    EXPECT_EQ(got[3], std::u16string(128, u'c'));
}

TEST_F(ExtendedPacketsTest, TheServerClosesItsGumpWithAButton) {
    std::vector<uint8_t> gump = {0xB0, 0, 0};
    // Serial, gump id, x and y, each as four bytes with the high byte first. The id 77 is what the
    // close command must match.
    for (uint32_t v : {0x1234u, 77u, 10u, 10u}) {
        for (int s = 24; s >= 0; s -= 8) {
            gump.push_back(static_cast<uint8_t>(v >> s));
        }
    }
    const std::string layout = "{gumppic 0 0 17}";
    // The layout length is two bytes and counts the terminator: 16 characters give 0 and 17.
    gump.push_back(0);
    gump.push_back(static_cast<uint8_t>(layout.size() + 1));
    gump.insert(gump.end(), layout.begin(), layout.end());
    gump.push_back(0);
    // These two zero bytes are the count of text lines, so the gump has none.
    gump.push_back(0);
    gump.push_back(0);
    const uint16_t n = static_cast<uint16_t>(gump.size());
    std::memcpy(&gump[1], &n, 2);
    HandleGenericGumpPacket(PacketSpan(gump));
    auto generic = [] {
        int count = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            count += g->IsGenericGump();
        }
        return count;
    };
    ASSERT_EQ(generic(), 1);
    Run(Extended(4).U32(78).U32(5).Done()); // another gump id
    EXPECT_EQ(generic(), 1);
    // Empties the send buffer so that the next reading holds only what closing the gump sends.
    Sent();
    Run(Extended(4).U32(77).U32(5).Done());
    EXPECT_EQ(generic(), 0);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xB1); // the reply with button 5
    // The reply has the type, a two-byte length, and then the serial, gump id and button as four
    // bytes each. Offset 14 is the low byte of the button.
    EXPECT_EQ(sent[0][14], 5);
}

TEST_F(ExtendedPacketsTest, AMemberListAsLeaderOpensBarsAsksForStatusAndGivesTheLeadersButtons) {
    OpenPartyGump();
    ::party.isLeader = 0;
    // The leader's buttons are removed first, so finding them after the list proves that the
    // handler put them back.
    pPartyGump->RemoveKickButtons();
    pPartyGump->RemoveAddButton();
    // The player is first in the list, and the first entry is the leader.
    Run(List({kPlayerSerial, kAlly, kStranger, kFriend}));
    EXPECT_EQ(::party.Count(), 4);
    EXPECT_EQ(::party.members[1].serial, kAlly);
    EXPECT_STREQ(::party.members[2].name, "<Not Online>");
    EXPECT_STREQ(::party.members[1].name, ""); // named by its status packet
    EXPECT_EQ(::party.isLeader, 1);
    // Index 9 is the last of the ten slots, so the kick buttons do not depend on there being only
    // four members.
    EXPECT_NE(pPartyGump->kickButtons[9], nullptr);
    EXPECT_NE(pPartyGump->addButton, nullptr);
    // Every listed serial is asked for its status in list order, including the player and the
    // stranger without a mobile.
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{StatusRequest(kPlayerSerial), StatusRequest(kAlly),
                                                         StatusRequest(kStranger), StatusRequest(kFriend)}));
    // The known members' small bars stand in the first column, one bar height apart, with the
    // party buttons.
    CStatusGump* allyBar = FindStatusGump(ally);
    CStatusGump* friendBar = FindStatusGump(friendly);
    ASSERT_NE(allyBar, nullptr);
    ASSERT_NE(friendBar, nullptr);
    // The player gets no bar from the list, although the player's status is requested.
    EXPECT_EQ(BarsOf(pPlayerObject), 0);
    EXPECT_EQ(allyBar->x, -1); // placed at 0, then moved by (-1, -1)
    EXPECT_EQ(allyBar->y, allyBar->miniHeight - 1);
    // A bar's height on screen follows its slot in the list. With a bar height of H, the ally in
    // slot 1 stands at H - 1 and the friend in slot 3 at 3H - 1; the stranger's slot 2 stays as a
    // gap of one bar.
    EXPECT_EQ(friendBar->y - allyBar->y, 2 * allyBar->miniHeight);
    EXPECT_NE(allyBar->partyButtons[0], nullptr);

    // Another mobile leads: the leader's buttons go; a second list keeps the open bars.
    Run(List({kAlly, kPlayerSerial}));
    EXPECT_EQ(::party.isLeader, 0);
    EXPECT_EQ(pPartyGump->kickButtons[0], nullptr);
    EXPECT_EQ(pPartyGump->addButton, nullptr);
    // The ally's bar was already open, so the second list must not add another.
    EXPECT_EQ(BarsOf(ally), 1);
    EXPECT_FALSE(::party.IsMember(kFriend));
}

TEST_F(ExtendedPacketsTest, AListOfTenWithThePlayerInSlotFourLeavesNoLeadersButtons) {
    std::vector<uint32_t> serials;
    for (uint32_t i = 0; i < 10; ++i) {
        // Index 3 is the fourth entry, so 0x300 holds the leader's slot. The other serials have no
        // mobiles.
        serials.push_back(i == 3 ? kPlayerSerial : 0x300 + i);
    }
    OpenPartyGump();
    Run(List(serials));
    EXPECT_EQ(::party.Count(), 10);
    EXPECT_EQ(::party.isLeader, 0);
    EXPECT_EQ(pPartyGump->kickButtons[0], nullptr);
}

TEST_F(ExtendedPacketsTest, CountsAreCutAtTenAndAListLongerThanItsBytesIsDropped) {
    std::vector<uint32_t> twelve;
    for (uint32_t i = 0; i < 12; ++i) {
        twelve.push_back(0x400 + i);
    }
    // Serials 0x400 to 0x40B are sent and the table takes the first ten, so the last one kept is
    // 0x409. Only those ten are asked for their status.
    Run(List(twelve));
    EXPECT_EQ(::party.Count(), 10);
    EXPECT_EQ(::party.members[9].serial, 0x409u);
    EXPECT_EQ(Sent().size(), 10u);

    // Three members need 12 bytes, but only 8 follow. The list is refused before the table
    // changes, so the old members stay and no status request goes out.
    Run(List({kPlayerSerial, kAlly}, 3));
    EXPECT_EQ(reports.Count("HandlePartyPacket: member list of 3"), 1);
    EXPECT_EQ(::party.members[0].serial, 0x400u); // unchanged
    EXPECT_TRUE(Sent().empty());

    std::vector<uint8_t> removal = Removal(kAlly, {kPlayerSerial});
    // One byte is cut after the packet was built, which leaves three of the four bytes of the
    // remaining serial.
    removal.pop_back();
    Run(removal);
    EXPECT_EQ(reports.Count("HandlePartyPacket: removal of 1"), 1);
    EXPECT_EQ(::party.Count(), 10);
}

TEST_F(ExtendedPacketsTest, RemovingAnotherMemberRebuildsTheTableAndClosesItsBar) {
    Run(List({kPlayerSerial, kAlly, kFriend}));
    // Drops the three requests caused by the list, so the last check sees only those that follow
    // the removal.
    Sent();
    ASSERT_EQ(BarsOf(ally), 1);
    Run(Removal(kAlly, {kPlayerSerial, kFriend}));
    EXPECT_EQ(BarsOf(ally), 0);
    EXPECT_EQ(BarsOf(friendly), 1);
    // The friend moves up from slot 2 to slot 1, because the table is filled again from the
    // packet's list. The player stays first and remains leader.
    EXPECT_EQ(::party.members[1].serial, kFriend);
    EXPECT_EQ(::party.Count(), 2);
    EXPECT_EQ(::party.isLeader, 1);
    EXPECT_EQ(Sent(),
              (std::vector<std::vector<uint8_t>>{StatusRequest(kPlayerSerial), StatusRequest(kFriend)}));
}

TEST_F(ExtendedPacketsTest, RemovingThePlayerEndsThePartyAndClosesTheOtherMembersBars) {
    Run(List({kAlly, kPlayerSerial, kFriend}));
    OpenPartyGump();
    ASSERT_EQ(::party.isLeader, 0);
    // The packet still lists two remaining members, yet the table must end up empty, because the
    // removed serial is the player's own.
    Run(Removal(kPlayerSerial, {kAlly, kFriend}));
    EXPECT_EQ(::party.Count(), 0);
    EXPECT_EQ(BarsOf(ally), 0);
    EXPECT_EQ(BarsOf(friendly), 0);
    // Without a party the player counts as leader again, so the open party window gets back its
    // kick and add buttons.
    EXPECT_EQ(::party.isLeader, 1);
    EXPECT_NE(pPartyGump->kickButtons[0], nullptr);
    EXPECT_NE(pPartyGump->addButton, nullptr);
}

TEST_F(ExtendedPacketsTest, PartyMessagesNameTheirSenderInTheChatAndAsASystemBark) {
    // A name set by hand is needed here, since the list leaves a known member's name empty until a
    // status packet arrives.
    Run(List({kPlayerSerial, kAlly}));
    ::party.SetName(kAlly, "Ally");
    OpenPartyChat();
    ASSERT_NE(PartyChatWindow(), nullptr);
    // The three message commands must lead to the same line of text.
    for (uint8_t command : {3, 4, 5}) {
        Run(Party(command).U32(kAlly).Wide(u"hi").U16(0).Done());
        // The cast prints the command as a number; an uint8_t would be printed as a character.
        EXPECT_EQ(LastSystemBark(), u"[Ally]: hi") << int(command);
    }
    // A stranger's line is empty; a missing terminator ends the text at the packet's end.
    Run(Party(4).U32(kStranger).Wide(u"psst").U16(0).Done());
    EXPECT_EQ(LastSystemBark(), u"");
    Run(Party(4).U32(kAlly).Wide(u"cut").Done());
    EXPECT_EQ(LastSystemBark(), u"[Ally]: cut");
    // At most 2048 units are taken.
    Run(Party(4).U32(kAlly).Wide(std::u16string(3000, u'a')).U16(0).Done());
    // The limit applies to the message alone. The sender's prefix of 8 units comes on top of it,
    // which makes 8 + 2048 = 2056 units.
    EXPECT_EQ(LastSystemBark().size(), std::u16string(u"[Ally]: ").size() + kMaxPartyMessageUnits);
}

TEST_F(ExtendedPacketsTest, AnInvitationKeepsTheInviterForTheAnswer) {
    Run(Party(7).U32(kAlly).Done());
    // The inviter is kept in two places, the party table and the party state, and both must hold
    // the same serial.
    EXPECT_EQ(::party.inviterSerial, kAlly);
    EXPECT_EQ(::party.invitePending, 1);
    EXPECT_EQ(partyState.inviter, kAlly); // what the accept and decline packets carry
}

TEST_F(ExtendedPacketsTest, ShortPacketsAreDroppedWithALogLine) {
    // Each entry ends before its last needed value: no subcommand, two of five walk keys, half a
    // walk key, 40 bytes of mail fields, a gump id without a button, no map number, no party
    // command, and incomplete serials for a message and an invitation.
    const std::vector<std::vector<uint8_t>> shortOnes = {
        {0xBF, 0, 0},
        Extended(1).U32(1).U32(2).Done(),
        Extended(2).U16(1).Done(),
        Extended(3).Text("x", 40).Done(),
        Extended(4).U32(77).Done(),
        Extended(8).Done(),
        Extended(6).Done(),
        Party(3).U16(1).Done(),
        Party(7).U8(1).Done(),
    };
    for (const auto& bytes : shortOnes) {
        // Clearing inside the loop makes the count belong to one packet, so a silent drop or a
        // second line fails for the packet whose size is printed.
        reports.Clear();
        Run(bytes);
        EXPECT_EQ(reports.Size(), 1u) << bytes.size();
    }
    EXPECT_EQ(::party.Count(), 0);
    EXPECT_EQ(::party.invitePending, 0);
    // Unknown subcommands and party commands are accepted quietly.
    reports.Clear();
    Run(Extended(0x77).U32(1).Done());
    Run(Party(0x55).U32(1).Done());
    EXPECT_TRUE(reports.Empty());
}

} // namespace
