// Every client packet builder against the bytes it must produce, and the senders that queue
// their packets themselves.
#include "app/CharData.h"
#include "app/HWProfile.h"
#include "app/LanguageManager.h"
#include "net/ActionBuilders.h"
#include "net/BookBuilders.h"
#include "net/BuilderHooks.h"
#include "net/ExtendedBuilders.h"
#include "net/LoginBuilders.h"
#include "net/PacketLog.h"
#include "net/SpeechBuilders.h"
#include "net/TargetBuilders.h"
#include "net/TradeBuilders.h"
#include "platform/Registry.h"
#include "tests/net/NetTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pieces of an expected packet.
struct Expect {
    // The bytes so far. The piece methods below append here and return the object, so an expected
    // packet reads as one chain; a fixed-length packet takes this member as it stands, a variable
    // one goes through Var.
    Bytes b;
    Expect& B(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // High byte first: 0x0203 gives 02 03. The second cast drops the upper half, so no mask is
    // needed.
    Expect& S(uint16_t v) { return B(static_cast<uint8_t>(v >> 8)).B(static_cast<uint8_t>(v)); }
    // Two 16-bit halves, high one first, so 0x01020304 gives 01 02 03 04. Negative values are
    // passed as their 32-bit pattern, as with 0xFFFFFFC4 for -60.
    Expect& L(uint32_t v) { return S(static_cast<uint16_t>(v >> 16)).S(static_cast<uint16_t>(v)); }
    // A text field of exactly this width: shorter text is filled up with zeros and longer text is
    // cut. Text that fills the width gets no closing zero, which is what the rows with 30 and 31
    // letter account names rely on.
    Expect& T(const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            B(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
        return *this;
    }
    Expect& Z(size_t n) { return T("", n); }
    // One place wider than the text, so T adds a single closing zero: "Hi" gives 48 69 00.
    Expect& Text(const std::string& text) { return T(text, text.size() + 1); }
    // A variable packet: the length is filled in from the bytes.
    Bytes Var() const {
        // Works on a copy, so the pieces stay as they were. Bytes 1 and 2 are overwritten with the
        // total size, high byte first, so the chain must have started with V. V(0x98).L(0x1234) is
        // 7 bytes long and becomes 98 00 07 00 00 12 34.
        Bytes v = b;
        v[1] = static_cast<uint8_t>(v.size() >> 8);
        v[2] = static_cast<uint8_t>(v.size());
        return v;
    }
};

// Starts a packet whose length is not written in it: the first piece follows the type byte
// directly.
Expect P(uint8_t type) {
    Expect e;
    e.B(type);
    return e;
}
// Starts a packet that carries its own length. The two zero bytes only hold the place; without Var
// at the end of the chain they stay zero and the comparison fails.
Expect V(uint8_t type) {
    Expect e;
    e.B(type).S(0);
    return e;
}

// Builders and senders work on globals: the hooks, the target state, the party state, the language
// and the socket. The fixture puts these into a known state before each test, so that an expected
// packet depends only on what the test itself sets.
class BuilderTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ResetBuilderHooksForTests();
        ResetTargetStateForTests();
        // A test may leave a loot flag or an inviter behind in this global; clearing it here keeps
        // them out of the next test's packets.
        partyState = {};
        LanguageManager::ResetForTests();
        // The expected bytes of the popup help, unicode speech and unicode prompt packets contain
        // the letters e, n, u, so the language has to be fixed before any builder runs.
        LanguageManager::setUserLanguageCodeString("enu");
        pClientSock = new CClientSock();
        // Character creation, play and deletion end with or contain this number; the expected rows
        // repeat it as L(0x0A000002).
        pClientSock->localAddress = 0x0A000002;
    }
    // The hooks may hold references to local variables of the test that has just ended, so they
    // are dropped here before anything can call them. The base class goes last, the reverse of
    // SetUp.
    void TearDown() override {
        LanguageManager::ResetForTests();
        ResetBuilderHooksForTests();
        ResetTargetStateForTests();
        NetTest::TearDown();
    }
    // What the builder queues through CClientSock::SendPacket.
    Bytes Built(const std::function<void(PacketSpan)>& build, size_t bufferSize = 0x10000) {
        // The default size is 65536 bytes, one more than a 16-bit length can tell. In the tests
        // with overlong texts it is therefore the packet's limit that cuts the text, not the
        // buffer's end.
        Bytes buffer(bufferSize);
        build(buffer);
        int before = pClientSock->sendLen;
        // The whole buffer is handed over, not just the part the builder filled. How far sendLen
        // moves shows how long the socket takes the packet to be, so a wrong length word or table
        // entry shows up as a wrong size.
        pClientSock->SendPacket(buffer);
        Bytes out(pClientSock->sendBuf + before, pClientSock->sendBuf + pClientSock->sendLen);
        // Puts the queue back to where it was, so that many packets can be built in one test
        // without filling it, and a later Queued does not see them.
        pClientSock->sendLen = before;
        return out;
    }
    // Everything queued since the buffer's start. Tests set sendLen to 0 before a new step, or the
    // packets of earlier steps would be part of the comparison.
    Bytes Queued() { return Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen); }
};

// One packet of the table test: a label for failure messages, the call that fills the buffer and
// the complete bytes to expect, length word included.
struct Row {
    const char* what;
    std::function<void(PacketSpan)> build;
    Bytes expected;
};

} // namespace

// Each row is built, queued and compared byte for byte, and fixed packets are also held against
// the length table. A new builder needs a row here.
TEST_F(BuilderTest, EveryBuilderWritesTheBytesOfItsPacket) {
    CharacterCreationValues create;
    create.name = "Alden";
    create.password = "pw";
    create.strength = 60;
    create.dexterity = 10;
    create.intelligence = 10;
    create.skills[0] = 1;
    create.skillValues[0] = 50;
    create.skills[1] = 2;
    create.skillValues[1] = 30;
    create.skills[2] = 3;
    create.skillValues[2] = 20;
    // The creation packet carries hues one higher than they are set here: 0x3EA is expected as
    // 0x3EB, hair 0x44E as 0x44F, shirt 5 as 6. The hair styles go out unchanged.
    create.skinHue = 0x3EA;
    create.hairStyle = 0x203B;
    create.hairHue = 0x44E;
    create.facialHairStyle = 0x2040;
    create.facialHairHue = 0x44F;
    // Only the low byte reaches the packet: 0x0102 is expected as the single byte 2, followed by
    // the starting place 3 and the slot as a 32-bit 1.
    create.serverIndex = 0x0102;
    create.startingPlace = 3;
    create.slot = 1;
    create.shirtHue = 5;
    create.pantsHue = 6;
    // Differs from the first character in this one field. The expected packet then has 1 as its
    // sex byte and 0 as facial hair style, while the facial hair hue is still sent, as 0x450.
    CharacterCreationValues female = create;
    female.female = true;

    HWProfile profile;
    profile.processorType = 4;
    profile.processorClock = 700;
    profile.nProcessors = 1;
    // A negative bias, to see that the sign is kept over 32 bits: -60 is expected as 0xFFFFFFC4.
    profile.timeZoneBias = -60;

    // Each text of a post is preceded by its length with the closing zero counted: 3 for "Hi", 4
    // for "one" and 4 for "two". The number of lines, 2, stands before the lines.
    BulletinPost post{0x40000010, 0, "Hi", {"one", "two"}};
    // Pages are numbered from 1: asking for page 1 has to give the lines "a" and "bc" of the first
    // entry, not the empty second one.
    BookPages book{0x40000020, {{"a", "bc"}, {}}};
    // The buy packet writes all three values of a row and no row count. The sell packet writes the
    // count first and leaves out the first value of each row.
    std::vector<ShoppingRow> rows{{0x1A, 0x40000030, 2}, {0x1B, 0x40000031, 10}};
    // The first pair is hue and font for ordinary speech, the second for emotes. The pairs differ
    // in both values, so a builder that picks the wrong one is seen.
    SpeechColours colours{90, 3, 549, 4};

    // The rows hold references to the values above, which must stay alive and unchanged until the
    // loop below has run. Numbers are high byte first, except for the text of the unicode prompt
    // reply. Signed values appear as their bit pattern, such as 0xFB for a height of -5, and the
    // running flag adds 0x80 to the direction, so 3 becomes 0x83.
    const Row table[] = {
        // The login road.
        {"account login", [](PacketSpan p) { BuildAccountLoginPacket(p, "tester", "secret", 7); },
         P(0x80).T("tester", 30).T("secret", 30).B(7).b},
        {"account name of 30 fills its field",
         [](PacketSpan p) { BuildAccountLoginPacket(p, std::string(30, 'a'), "", 0); },
         P(0x80).T(std::string(30, 'a'), 30).Z(30).B(0).b},
        {"account name of 31 is cut to 30",
         [](PacketSpan p) { BuildAccountLoginPacket(p, std::string(31, 'a'), "", 0); },
         P(0x80).T(std::string(30, 'a'), 30).Z(30).B(0).b},
        {"hardware profile", [&](PacketSpan p) { BuildHardwareInfoPacket(p, profile); },
         P(0xA4).B(4).S(700).B(1).Z(128).S(0).S(0).L(0xFFFFFFC4).L(0).L(0).b},
        {"select server", [](PacketSpan p) { BuildSelectServerPacket(p, 0x0203); }, P(0xA0).S(0x0203).b},
        {"create character", [&](PacketSpan p) { BuildCreateCharacterPacket(p, create); },
         P(0x00)
             .L(0xEDEDEDED)
             .S(0xFFFF)
             .S(0xFFFF)
             .B(0)
             .T("Alden", 30)
             .T("pw", 30)
             .B(0)
             .B(60)
             .B(10)
             .B(10)
             .B(1)
             .B(50)
             .B(2)
             .B(30)
             .B(3)
             .B(20)
             .S(0x3EB)
             .S(0x203B)
             .S(0x44F)
             .S(0x2040)
             .S(0x450)
             .B(2)
             .B(3)
             .L(1)
             .L(0x0A000002)
             .S(6)
             .S(7)
             .b},
        {"create female character: no facial hair",
         [&](PacketSpan p) { BuildCreateCharacterPacket(p, female); },
         P(0x00)
             .L(0xEDEDEDED)
             .S(0xFFFF)
             .S(0xFFFF)
             .B(0)
             .T("Alden", 30)
             .T("pw", 30)
             .B(1)
             .B(60)
             .B(10)
             .B(10)
             .B(1)
             .B(50)
             .B(2)
             .B(30)
             .B(3)
             .B(20)
             .S(0x3EB)
             .S(0x203B)
             .S(0x44F)
             .S(0)
             .S(0x450)
             .B(2)
             .B(3)
             .L(1)
             .L(0x0A000002)
             .S(6)
             .S(7)
             .b},
        {"play character: the typed character password",
         [](PacketSpan p) { BuildPlayCharacterPacket(p, "Alden", "pw", 2); },
         P(0x5D).L(0xEDEDEDED).T("Alden", 30).T("pw", 30).L(2).L(0x0A000002).b},
        {"play character without a password: 30 zero bytes",
         [](PacketSpan p) { BuildPlayCharacterPacket(p, "Alden", "", 2); },
         P(0x5D).L(0xEDEDEDED).T("Alden", 30).Z(30).L(2).L(0x0A000002).b},
        {"delete character", [](PacketSpan p) { BuildDeleteCharacterPacket(p, 3, "secret"); },
         P(0x83).T("secret", 30).L(3).L(0x0A000002).b},
        {"disconnect", [](PacketSpan p) { BuildDisconnectPacket(p); }, P(0x01).L(0xFFFFFFFF).b},
        {"keep-alive", [](PacketSpan p) { BuildPingPacket(p, 0); }, Bytes{0x73, 0x00}},
        // Movement and actions.
        {"walk running", [](PacketSpan p) { BuildWalkRequestPacket(p, 3 | kRunningFlag, 7, 0); },
         Bytes{0x02, 0x83, 0x07, 0, 0, 0, 0}},
        {"resync", [](PacketSpan p) { BuildResyncRequestPacket(p); }, Bytes{0x22, 0, 0}},
        {"attack", [](PacketSpan p) { BuildAttackPacket(p, 0x01020304); }, P(0x05).L(0x01020304).b},
        {"double click", [](PacketSpan p) { BuildDoubleClickPacket(p, 0x80000005); },
         P(0x06).L(0x80000005).b},
        {"single click", [](PacketSpan p) { BuildSingleClickPacket(p, 9); }, P(0x09).L(9).b},
        {"pick up", [](PacketSpan p) { BuildPickUpPacket(p, 0x40000001, 12); },
         P(0x07).L(0x40000001).S(12).b},
        {"drop", [](PacketSpan p) { BuildDropPacket(p, 0x40000001, 100, 200, -5, 0xFFFFFFFF); },
         P(0x08).L(0x40000001).S(100).S(200).B(0xFB).L(0xFFFFFFFF).b},
        {"wear", [](PacketSpan p) { BuildWearItemPacket(p, 0x40000001, 0x15, 7); },
         P(0x13).L(0x40000001).B(0x15).L(7).b},
        {"drop on gump", [](PacketSpan p) { BuildDropOnGumpPacket(p, 0x11223344); },
         P(0xBB).L(0x11223344).L(0x11223344).b},
        {"text command", [](PacketSpan p) { BuildTextCommandPacket(p, 36, "5 0"); },
         V(0x12).B(36).Text("5 0").Var()},
        {"war mode", [](PacketSpan p) { BuildWarModePacket(p, 1, 4, 1, 2); }, Bytes{0x72, 1, 4, 1, 2}},
        {"death choice", [](PacketSpan p) { BuildDeathChoicePacket(p, 2); }, Bytes{0x2C, 2}},
        // Status, skills and information.
        {"status request", [](PacketSpan p) { BuildStatusRequestPacket(p, kStatusRequestSkills, 0x55); },
         P(0x34).L(0xEDEDEDED).B(5).L(0x55).b},
        {"skill lock", [](PacketSpan p) { BuildSkillLockPacket(p, 5, 1); },
         Bytes{0x3A, 0x00, 0x06, 0x00, 0x05, 0x01}},
        {"name request", [](PacketSpan p) { BuildNameRequestPacket(p, 0x1234); }, V(0x98).L(0x1234).Var()},
        {"tip request", [](PacketSpan p) { BuildTipRequestPacket(p, 300, 1); }, P(0xA7).S(300).B(1).b},
        {"popup help", [](PacketSpan p) { BuildPopupHelpRequestPacket(p, 0x77, 1); },
         P(0xB6).L(0x77).B(1).B('e').B('n').B('u').b},
        {"dye reply", [](PacketSpan p) { BuildDyeReplyPacket(p, 0x40000009, 0x0FAB, 0x0021); },
         P(0x95).L(0x40000009).S(0x0FAB).S(0x0021).b},
        // Bulletin boards.
        {"bulletin request", [](PacketSpan p) { BuildBulletinRequestPacket(p, 3, 0x40000010, 0x40000011); },
         V(0x71).B(3).L(0x40000010).L(0x40000011).Var()},
        {"bulletin post", [&](PacketSpan p) { BuildBulletinPostPacket(p, 5, post); },
         V(0x71).B(5).L(0x40000010).L(0).B(3).Text("Hi").B(2).B(4).Text("one").B(4).Text("two").Var()},
        // Speech and text.
        {"speech", [&](PacketSpan p) { BuildSpeechPacket(p, "hi", 0, colours); },
         V(0x03).B(0).S(90).S(3).Text("hi").Var()},
        {"emote: only hue and font differ", [&](PacketSpan p) { BuildSpeechPacket(p, "hi", 2, colours); },
         V(0x03).B(2).S(549).S(4).Text("hi").Var()},
        {"unicode speech", [&](PacketSpan p) { BuildUnicodeSpeechPacket(p, u"ab", 0, colours); },
         V(0xAD).B(0).S(90).S(3).B('e').B('n').B('u').B(0).S('a').S('b').S(0).Var()},
        {"ascii prompt reply", [](PacketSpan p) { BuildAsciiPromptReplyPacket(p, 1, 2, 3, "yes"); },
         V(0x9A).L(1).L(2).L(3).Text("yes").Var()},
        {"unicode prompt reply: little-endian, no terminator",
         [](PacketSpan p) { BuildUnicodePromptReplyPacket(p, 1, 2, 3, u"ab"); },
         V(0xC2).L(1).L(2).L(3).B('e').B('n').B('u').B(0).B(0x61).B(0).B(0x62).B(0).Var()},
        {"text entry reply", [](PacketSpan p) { BuildTextEntryReplyPacket(p, 0x99, 4, 1, "42"); },
         V(0xAC).L(0x99).S(4).B(1).S(3).Text("42").Var()},
        {"text entry reply, empty", [](PacketSpan p) { BuildTextEntryReplyPacket(p, 0x99, 4, 0, ""); },
         V(0xAC).L(0x99).S(4).B(0).S(1).B(0).Var()},
        {"text entry reply, numeric", [](PacketSpan p) { BuildTextEntryReplyPacket(p, 0x99, 4, 1, -12); },
         V(0xAC).L(0x99).S(4).B(1).S(4).Text("-12").Var()},
        {"help request", [](PacketSpan p) { BuildHelpRequestPacket(p, 2, "stuck"); },
         P(0x9B).B(2).T("stuck", 256).b},
        {"rename", [](PacketSpan p) { BuildRenamePacket(p, 0x10, "Rex"); }, P(0x75).L(0x10).T("Rex", 30).b},
        {"menu choice", [](PacketSpan p) { BuildMenuChoicePacket(p, 0x10, 7, 2, 0x0EED, 0x21); },
         P(0x7D).L(0x10).S(7).S(2).S(0x0EED).S(0x21).b},
        // Books and maps.
        {"book header", [](PacketSpan p) { BuildBookHeaderPacket(p, 0x40000020, "Tales", "Me"); },
         P(0x93).L(0x40000020).B(0).B(0).S(0).T("Tales", 60).T("Me", 30).b},
        {"book page request", [](PacketSpan p) { BuildBookPageRequestPacket(p, 0x40000020, 3); },
         V(0x66).L(0x40000020).S(1).S(3).S(0xFFFF).Var()},
        {"book pages", [&](PacketSpan p) { BuildBookPagesPacket(p, &book, 1); },
         V(0x66).L(0x40000020).S(1).S(1).S(2).Text("a").Text("bc").Var()},
        {"book pages, no book", [](PacketSpan p) { BuildBookPagesPacket(p, nullptr, 1); }, V(0x66).Var()},
        {"map plot: the frame comes off",
         [](PacketSpan p) { BuildMapPlotPacket(p, 0x40000040, 1, 2, 24, 31); },
         P(0x56).L(0x40000040).B(1).B(2).S(0).S(0).b},
        // Shop and trade.
        {"buy", [&](PacketSpan p) { BuildBuyPacket(p, 0x33, kShopBuyFlag, rows); },
         V(0x3B).L(0x33).B(2).B(0x1A).L(0x40000030).S(2).B(0x1B).L(0x40000031).S(10).Var()},
        {"sell", [&](PacketSpan p) { BuildSellPacket(p, 0x33, rows); },
         V(0x9F).L(0x33).S(2).L(0x40000030).S(2).L(0x40000031).S(10).Var()},
        {"sell, empty list", [](PacketSpan p) { BuildSellPacket(p, 0x33, {}); }, V(0x9F).L(0x33).S(0).Var()},
        {"secure trade", [](PacketSpan p) { BuildSecureTradePacket(p, 2, 0x40000050, 1, 0); },
         V(0x6F).B(2).L(0x40000050).L(1).L(0).B(0).Var()},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        Bytes got = Built(row.build);
        EXPECT_EQ(got, row.expected);
        // Stops here if nothing was queued, since the next line reads the type from the first
        // byte.
        ASSERT_FALSE(got.empty());
        uint16_t tableLength = PacketManager::TableLength(got[0]);
        // Variable packets have no size in the table and carry it in bytes 1 and 2, which the
        // comparison above has already covered. For fixed ones this checks the size against the
        // table as well.
        if (tableLength != kPacketVariable) {
            EXPECT_EQ(got.size(), tableLength) << "the length table disagrees";
        }
    }
}

// These senders take no buffer and put their packets into the socket's queue themselves, so the
// test reads the queue instead of going through Built.
TEST_F(BuilderTest, ExtendedCommandSendersQueueTheirPackets) {
    // The senders for looting, declining and accepting take no arguments and read these two
    // fields: the flag becomes the last byte of the can-loot packet, the inviter the 32-bit value
    // of the two answers.
    partyState.canLoot = 1;
    partyState.inviter = 0x0BADBEEF;
    struct Case {
        const char* what;
        std::function<void()> send;
        Bytes expected;
    };
    // Each packet is 0xBF, the length, a 16-bit command number and then its data; party commands
    // have number 6 and a further byte for the action. The party message "a" comes to 3 + 2 + 1 +
    // 2 + 2 = 10 bytes, the 0x0A in its length word.
    const Case cases[] = {
        {"party add", [] { SendPartyAddMember(0); }, V(0xBF).S(6).B(1).L(0).Var()},
        {"party remove", [] { SendPartyRemoveMember(0x42); }, V(0xBF).S(6).B(2).L(0x42).Var()},
        {"party private", [] { SendPartyPrivateMessage(u"yo", 0x42); },
         V(0xBF).S(6).B(3).L(0x42).S('y').S('o').S(0).Var()},
        {"party message", [] { SendPartyMessage(u"a"); },
         Bytes{0xBF, 0x00, 0x0A, 0x00, 0x06, 0x04, 0x00, 0x61, 0x00, 0x00}},
        {"party can loot", [] { SendPartyCanLoot(); }, V(0xBF).S(6).B(6).B(1).Var()},
        {"party decline", [] { SendPartyDecline(); }, V(0xBF).S(6).B(9).L(0x0BADBEEF).Var()},
        {"quest arrow", [] { SendQuestArrowClick(1); }, V(0xBF).S(7).B(1).Var()},
        {"wrestle disarm", [] { SendWrestleDisarm(); }, Bytes{0xBF, 0x00, 0x05, 0x00, 0x09}},
        {"wrestle stun", [] { SendWrestleStun(); }, Bytes{0xBF, 0x00, 0x05, 0x00, 0x0A}},
        {"close status bar", [] { SendCloseStatusBar(0x1234); }, V(0xBF).S(12).L(0x1234).Var()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pClientSock->sendLen = 0;
        c.send();
        EXPECT_EQ(Queued(), c.expected);
    }
    // Accepting an invitation answers it and then sends the can-loot byte.
    pClientSock->sendLen = 0;
    // The inviter is still set although the decline case above has already answered it: declining
    // does not clear it.
    SendPartyAccept();
    Bytes both = V(0xBF).S(6).B(8).L(0x0BADBEEF).Var();
    Bytes loot = V(0xBF).S(6).B(6).B(1).Var();
    // One comparison over both packets, 10 bytes and then 7, so their order is checked too.
    both.insert(both.end(), loot.begin(), loot.end());
    EXPECT_EQ(Queued(), both);
}

// The answers are checked as one running sequence: the steps share the pending cursor, the last
// target and the hook counters, so moving or dropping a step changes what later ones expect.
TEST_F(BuilderTest, TargetAnswersCarryThePendingCursorAndKeepTheLastTarget) {
    int ended = 0;
    std::vector<uint32_t> healthBars;
    int forgotten = 0;
    // The hooks count calls in this test's local variables. They hold references, which is why
    // TearDown has to reset them.
    GetBuilderHooks().endTargeting = [&] { ++ended; };
    GetBuilderHooks().openLastTarget = [&](uint32_t s) { healthBars.push_back(s); };
    GetBuilderHooks().forgetNameRequest = [&] { ++forgotten; };
    // Gives the player serial 1, which the step with the player's own mobile uses.
    GetBuilderHooks().playerSerial = [] { return 0x00000001u; };

    pendingTarget = {0x01020304, 2};
    SendTargetCancel();
    // A cancel has the layout of an ordinary answer: the cursor's number and flags are sent back,
    // the serial is 0 and both coordinates are 0xFFFF.
    EXPECT_EQ(Queued(), P(0x6C).B(0).L(0x01020304).B(2).L(0).S(0xFFFF).S(0xFFFF).S(0).S(0).b);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(forgotten, 1);
    // Answering clears the flags but leaves the cursor's number in place, so the later steps still
    // send 7 but with flags 0.
    EXPECT_EQ(pendingTarget.flags, 0);

    // A mobile becomes the last target and gets its health bar once.
    pClientSock->sendLen = 0;
    pendingTarget = {7, 1};
    TargetPick mobile{TargetPick::Kind::Dynamic, true, 0x55, 10, 20, -3, 0x190};
    SendTargetObject(mobile);
    // The same pick a second time: the answer is queued again, but the health bar hook must not be
    // called again for a target that is already the last one.
    SendTargetObject(mobile);
    // The height -3 is sent as a 16-bit value, 0xFFFD.
    Bytes one = P(0x6C).B(0).L(7).B(1).L(0x55).S(10).S(20).S(0xFFFD).S(0x190).b;
    Bytes again = P(0x6C).B(0).L(7).B(0).L(0x55).S(10).S(20).S(0xFFFD).S(0x190).b; // flags were cleared
    one.insert(one.end(), again.begin(), again.end());
    EXPECT_EQ(Queued(), one);
    EXPECT_EQ(healthBars, std::vector<uint32_t>{0x55});
    EXPECT_EQ(lastTarget.kind, LastTargetKind::Object);
    EXPECT_EQ(lastTarget.serial, 0x55u);

    // The player's own mobile is answered with its serial but is never the last target.
    pClientSock->sendLen = 0;
    SendTargetObject({TargetPick::Kind::Dynamic, true, 0x00000001, 1, 2, 0, 0x190});
    EXPECT_EQ(Queued(), P(0x6C).B(0).L(7).B(0).L(1).S(1).S(2).S(0).S(0x190).b);
    // The mobile from the step before is still the last target.
    EXPECT_EQ(lastTarget.serial, 0x55u);

    // Land and statics answer with a location.
    pClientSock->sendLen = 0;
    SendTargetObject({TargetPick::Kind::Land, false, 0, 100, 200, 5, 0x3});
    // The second byte is 1 for a location and 0 for an object. Land sends graphic 0 although the
    // pick holds 3; a static sends its own graphic, as the next step shows.
    EXPECT_EQ(Queued(), P(0x6C).B(1).L(7).B(0).L(0).S(100).S(200).S(5).S(0).b);
    EXPECT_EQ(lastTarget.kind, LastTargetKind::Land);
    pClientSock->sendLen = 0;
    SendTargetObject({TargetPick::Kind::Static, false, 0, 101, 201, 6, 0x0EED});
    EXPECT_EQ(Queued(), P(0x6C).B(1).L(7).B(0).L(0).S(101).S(201).S(6).S(0x0EED).b);
    EXPECT_EQ(lastTarget.kind, LastTargetKind::Static);
    EXPECT_EQ(lastTarget.graphic, 0x0EED);
    // One call for each answer: the cancel, the mobile twice, the player's own mobile, the land
    // and the static.
    EXPECT_EQ(ended, 6);
}

TEST_F(BuilderTest, LongTextsAreCutToThePacketLimit) {
    SpeechColours colours{90, 3, 549, 3};
    Bytes speech = Built([&](PacketSpan p) { BuildSpeechPacket(p, std::string(70000, 's'), 0, colours); });
    // The largest size a 16-bit length can tell. With 8 bytes in front of the text and the closing
    // zero, 65526 of the 70000 letters remain.
    ASSERT_EQ(speech.size(), 0xFFFFu);
    EXPECT_EQ(speech.back(), 0);
    Bytes wide =
        Built([&](PacketSpan p) { BuildUnicodeSpeechPacket(p, std::u16string(40000, u'w'), 0, colours); });
    // Not an exact size as for plain speech: 12 bytes in front and two bytes for each unit make
    // the total even, so 0xFFFF itself cannot be reached.
    ASSERT_LE(wide.size(), 0xFFFFu);
    EXPECT_EQ(wide.size() % 2, 0u); // whole units and the zero unit
    EXPECT_EQ(wide[wide.size() - 1], 0);
    EXPECT_EQ(wide[wide.size() - 2], 0);
    Bytes entry = Built([](PacketSpan p) { BuildTextEntryReplyPacket(p, 1, 1, 1, std::string(70000, 'e')); });
    ASSERT_EQ(entry.size(), 0xFFFFu);
    // Type, length, serial, a 16-bit value and one byte take offsets 0 to 9, so the text's length
    // is at 10 and 11 and the text starts at 12. The length must be that of the cut text with its
    // zero, 65523, and not that of the 70000 letters passed in.
    EXPECT_EQ(entry[10] * 256 + entry[11], 0xFFFF - 12); // the length word matches what was sent
    // 300 lines of 250 letters and a zero each need 75300 bytes, more than a packet holds. After
    // the 13 bytes in front, at most 261 whole lines fit: 261 * 251 = 65511.
    BookPages book{1, {std::vector<std::string>(300, std::string(250, 'l'))}};
    Bytes pages = Built([&](PacketSpan p) { BuildBookPagesPacket(p, &book, 1); });
    ASSERT_LE(pages.size(), 0xFFFFu);
    // The line count lies at offsets 11 and 12, after the serial, the page count and the page
    // number.
    size_t lines = pages[11] * 256 + pages[12];
    EXPECT_EQ(pages.size(), 13 + lines * 251); // only the lines that fit are counted
}

// The body is filled with the letter s, which the log would print as 73, so a single printed body
// byte is found. Neither the types nor the size 62 contain these digits, so they cannot be
// mistaken for one.
TEST_F(BuilderTest, ThePacketLogNeverShowsAPassword) {
    for (uint8_t type : {0x80, 0x91, 0x83, 0x5D, 0xA9}) {
        Bytes p(62, 's');
        p[0] = type;
        std::string line = FormatPacketForLog(p, true);
        EXPECT_EQ(line.find("73"), std::string::npos) << line; // no byte of the body
        EXPECT_NE(line.find("(hidden)"), std::string::npos) << line;
    }
    // A packet with nothing to hide shows its direction, type, size and bytes.
    EXPECT_EQ(FormatPacketForLog(Bytes{0x73, 0x00}, true), "out 0x73 (2): 73 00");
    // The last argument limits how many bytes are printed; the size in brackets is still the full
    // one, and dots mark the rest.
    EXPECT_EQ(FormatPacketForLog(Bytes{0x22, 1, 2}, false, 2), "in 0x22 (3): 22 01 ...");
}

// Every character list carries the five characters' passwords: the list after a deletion and the
// older combined list as much as the first one.
TEST_F(BuilderTest, ThePacketLogHidesTheCharacterPasswordsOfEveryCharacterList) {
    for (uint8_t type : {0xA9, 0x86, 0x81}) {
        SCOPED_TRACE(type);
        Bytes p(304, 's');
        p[0] = type;
        // The packet's own size is passed as the print limit, so the passwords cannot be missing
        // from the line merely because it was cut before them.
        std::string line = FormatPacketForLog(p, false, p.size());
        EXPECT_EQ(line.find("73"), std::string::npos) << line;
        EXPECT_NE(line.find("(hidden)"), std::string::npos) << line;
    }
}

// Character creation carries the character's password in its second text field.
TEST_F(BuilderTest, ThePacketLogHidesTheCreatedCharactersPassword) {
    CharacterCreationValues values;
    values.name = "Aldric";
    values.password = "Zq";
    Bytes p = Built([&](PacketSpan packet) { BuildCreateCharacterPacket(packet, values); });
    ASSERT_EQ(p.size(), 104u);
    // Makes sure that the password really is in the packet, at 10 + 30 = 40 behind the leading
    // fields and the name. Otherwise the search below would succeed without proving anything.
    ASSERT_EQ(p[40], 'Z');
    std::string line = FormatPacketForLog(p, true, p.size());
    EXPECT_EQ(line.find("5A 71"), std::string::npos) << line; // "Zq"
    EXPECT_NE(line.find("(hidden)"), std::string::npos) << line;
}

// Follows one profile through its life: collected, sent and stored on the first call, then held
// back as long as the compared fields stay the same.
TEST_F(BuilderTest, TheHardwareProfileIsNeutralAndSentOnlyWhenItChanged) {
    HWProfile p;
    ASSERT_EQ(CollectHWProfile(p), 1);
    EXPECT_EQ(p.processorType, kHWProcessorOther);
    EXPECT_EQ(p.totalRAMInMB, 0);
    EXPECT_EQ(p.largestPartitionInMB, 0);
    EXPECT_EQ(p.szVideoCardDescrip1[0], 0);
    EXPECT_EQ(p.szModemManufacturer[0], 0);

    EXPECT_TRUE(SendHardwareProfileIfChanged());
    Bytes sent = Queued();
    ASSERT_EQ(sent.size(), kHardwareInfoLength);
    EXPECT_EQ(sent[0], 0xA4);
    pClientSock->sendLen = 0;
    EXPECT_FALSE(SendHardwareProfileIfChanged()); // stored and unchanged
    EXPECT_TRUE(Queued().empty());
    // A stored profile that differs only in its processor count is not sent again.
    ASSERT_TRUE(platform::Registry::Set("SOFTWARE\\Quellbrook\\Korvane\\1.0\\HWProfile\\nProcessors", "16"));
    EXPECT_FALSE(SendHardwareProfileIfChanged());
    EXPECT_TRUE(Queued().empty());
}

// Clocks are compared in whole units of 256, and may differ by a quarter of the smaller one,
// rounded down. Against a base of 8 units, 10 is within the tolerance of 2 and 11 is not; 7 is
// accepted because its quarter is 1.
TEST(HWProfilesDifferTest, OnlyTheComparedFieldsBeyondTheClockToleranceCount) {
    HWProfile base;
    base.processorType = 4;
    base.processorClock = 2048; // 8 units of 256: a tolerance of 2
    base.nProcessors = 1;
    std::strcpy(base.szVideoCardDescrip1, "card");
    base.totalRAMInMB = 64;
    base.largestPartitionInMB = 900;
    base.timeZoneBias = -60;
    // Each case changes one field of a fresh copy of the base, so a result can be put down to that
    // field alone. Texts are compared by letter case, but only up to their closing zero.
    const struct {
        const char* what;
        void (*change)(HWProfile&);
        bool differs;
    } cases[] = {
        {"the same", [](HWProfile&) {}, false},
        {"another processor count", [](HWProfile& p) { p.nProcessors = 8; }, false},
        {"a clock within its unit", [](HWProfile& p) { p.processorClock = 2048 + 255; }, false},
        {"a clock two units up", [](HWProfile& p) { p.processorClock = 2560; }, false},
        {"a clock three units up", [](HWProfile& p) { p.processorClock = 2816; }, true},
        {"a clock one unit down", [](HWProfile& p) { p.processorClock = 1792; }, false},
        // 6 and 8 units: the smaller one's quarter is 1, so 2 units apart already differ.
        {"a clock two units down", [](HWProfile& p) { p.processorClock = 1536; }, true},
        {"another processor type", [](HWProfile& p) { p.processorType = 3; }, true},
        {"more memory", [](HWProfile& p) { p.totalRAMInMB = 128; }, true},
        {"another disk", [](HWProfile& p) { p.largestPartitionInMB = 901; }, true},
        {"another time zone", [](HWProfile& p) { p.timeZoneBias = 0; }, true},
        {"another card", [](HWProfile& p) { p.szVideoCardDescrip1[0] = 'C'; }, true},
        {"another modem", [](HWProfile& p) { std::strcpy(p.szModemDescrip, "modem"); }, true},
        {"bytes after a text's end", [](HWProfile& p) { p.szVideoCardDescrip1[20] = 'x'; }, false},
    };
    for (const auto& c : cases) {
        HWProfile current = base;
        c.change(current);
        EXPECT_EQ(HWProfilesDiffer(base, current), c.differs) << c.what;
        // The tolerance comes from the smaller clock, whichever side it is on, so swapping the two
        // profiles must not change the answer.
        EXPECT_EQ(HWProfilesDiffer(current, base), c.differs) << c.what << " (swapped)";
    }
    // Small clocks are all 0 units: any two of them are the same.
    HWProfile slow = base;
    // 100 and 255 both come to 0 when divided by 256, so even a tolerance of 0 lets them pass.
    slow.processorClock = 100;
    HWProfile fast = base;
    fast.processorClock = 255;
    EXPECT_FALSE(HWProfilesDiffer(slow, fast));
}

TEST_F(BuilderTest, CpuClocksAboveTheFieldsRangeAreReportedAsZero) {
    ASSERT_TRUE(platform::Registry::Set("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", "800"));
    HWProfile p;
    CollectHWProfile(p);
    // The speed is still read as 800; it becomes 0 only when it is put into the profile.
    EXPECT_EQ(GetCPUSpeed(), 800u);
    EXPECT_EQ(p.processorClock, 0);
    ASSERT_TRUE(platform::Registry::Set("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\~MHz", "700"));
    // Collecting again reads the registry anew, so the changed value is seen and 700 is kept as it
    // is.
    CollectHWProfile(p);
    EXPECT_EQ(p.processorClock, 700);
    // A missing stored value makes the stored profile unusable, so it is sent again.
    HWProfile stored;
    // Loading has to report failure before anything is saved, so that the caller does not compare
    // against a profile that was never stored.
    EXPECT_FALSE(LoadHWProfile(stored));
    ASSERT_TRUE(SaveHWProfile(p));
    EXPECT_TRUE(LoadHWProfile(stored));
    // Read back exactly, the fields the comparison leaves out or rounds included.
    EXPECT_FALSE(HWProfilesDiffer(stored, p));
    // Checked on its own because the comparison above is too coarse: 700 is 2 units of 256, so a
    // stored 512 would pass there as the same clock.
    EXPECT_EQ(stored.processorClock, p.processorClock);
    EXPECT_EQ(stored.nProcessors, p.nProcessors);
}
