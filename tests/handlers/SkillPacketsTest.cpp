// The skill-list packet 0x3A: names, one skill's change with its report, the full list by
// number - 1, opening the requested window, and short, oversized and hostile packets.
#include "tests/windows/WindowsTestSupport.h"

#include "handlers/SkillPackets.h"
#include "net/ClientSock.h"
#include "windows/CSkillGump.h"
#include "windows/SkillGroups.h"
#include "world/SkillTable.h"
#include "world/SkillValues.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 0x3A packet of the list type and body; bytes 1-2 hold the length in host order.
Bytes SkillsPacket(uint8_t type, const Bytes& body) {
    // The list type is byte 3, so the body starts at offset 4. The length counts these four bytes
    // too and goes in low byte first: a body of 4 bytes gives 08 00.
    Bytes b{0x3A, 0, 0, type};
    b.insert(b.end(), body.begin(), body.end());
    b[1] = static_cast<uint8_t>(b.size());
    b[2] = static_cast<uint8_t>(b.size() >> 8);
    return b;
}

// Body fields go high byte first, the reverse of the length field above: 512 becomes 02 00.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// A row takes 7 bytes: number, value, base and lock. In the full list the number counts from 1, in
// the single-skill packet from 0.
Bytes Row(uint16_t number, uint16_t value, uint16_t base, uint8_t lock) {
    Bytes b;
    Put16(b, number);
    Put16(b, value);
    Put16(b, base);
    b.push_back(lock);
    return b;
}

// A row number of 0 ends the list. Without it the rows run to the end of the packet, which the
// tests for too many rows and for a cut row need. An empty list with its terminator is just two
// zero bytes.
Bytes Rows(std::initializer_list<Bytes> rows, bool terminated = true) {
    Bytes b;
    for (const Bytes& r : rows) {
        b.insert(b.end(), r.begin(), r.end());
    }
    if (terminated) {
        Put16(b, 0);
    }
    return b;
}

class SkillPacketsTest : public windowstest::WindowsTest {
protected:
    // The skill tables, the groups and the in-game flag are globals, so they are set to a known
    // state before each test. The new socket has an empty send buffer, where the window request
    // can be read back byte for byte.
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetSkillGroupsForTests();
        ClearSkillValues();
        inGameFlag = true;
        pClientSock = new CClientSock();
    }
    // The skills window is reset before the window list, and the base class comes last, in the
    // reverse order of SetUp. The socket pointer is cleared after the delete, so that later code
    // does not find a freed object.
    void TearDown() override {
        ResetSkillsWindowForTests();
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ClearSkillValues();
        ResetSkillGroupsForTests();
        windowstest::WindowsTest::TearDown();
    }
    static void Receive(Bytes packet) { HandleSkillsPacket(PacketSpan(packet)); }
};

// Each name has a usable flag, a length that includes the terminator, and the text. The names stay
// at their packet positions; only the sort table is ordered, and it holds positions: Alchemy 1,
// Mining 2, Zoology 0.
TEST_F(SkillPacketsTest, NamesAreStoredByPositionAndSortedByName) {
    Bytes body;
    Put16(body, 3);
    for (const char* name : {"Zoology", "Alchemy", "Mining"}) {
        body.push_back(std::strcmp(name, "Alchemy") == 0 ? 1 : 0);
        body.push_back(static_cast<uint8_t>(std::strlen(name) + 1));
        body.insert(body.end(), name, name + std::strlen(name) + 1);
    }
    Receive(SkillsPacket(254, body));
    EXPECT_EQ(SkillCount, 3);
    EXPECT_STREQ(SkillNames[0], "Zoology");
    EXPECT_STREQ(SkillNames[1], "Alchemy");
    EXPECT_EQ(SkillUsable[1], 1);
    EXPECT_EQ(SkillSortOrder[0], 1);
    EXPECT_EQ(SkillSortOrder[1], 2);
    EXPECT_EQ(SkillSortOrder[2], 0);
}

TEST_F(SkillPacketsTest, HostileNamesAreBounded) {
    // A count of 60000 with two names, the second cut short; a name of 255 bytes without its
    // terminator.
    Bytes body;
    Put16(body, 60000);
    body.push_back(0);
    body.push_back(255);
    body.insert(body.end(), 255, 'x');
    body.push_back(0);
    body.push_back(10);
    body.insert(body.end(), 4, 'y');
    Receive(SkillsPacket(254, body));
    // Only the first name is complete, so the count is 1 and not the 60000 claimed. Its 255 bytes
    // are stored as 79 characters. The report counts names from 0, so "name 1" is the second one,
    // with 4 of its 10 bytes present.
    EXPECT_EQ(SkillCount, 1);
    EXPECT_EQ(std::string(SkillNames[0]), std::string(79, 'x'));
    EXPECT_TRUE(Reported("HandleSkillsPacket: the skill names end inside name 1 of 60000"));
}

// Values are in tenths of a percent. The message is worked out from the stored value before it is
// overwritten: 512 - 500 = 12 gives 1.2%, and 512 gives 51.2%. The base of 505 is stored but not
// mentioned.
TEST_F(SkillPacketsTest, OneSkillAtItsOwnNumberIsReportedAndStored) {
    std::strcpy(SkillNames[0], "Herbalism");
    SkillValues[0] = 500;
    Bytes body;
    Put16(body, 0);
    Put16(body, 512);
    Put16(body, 505);
    body.push_back(2);
    Receive(SkillsPacket(255, body));
    EXPECT_EQ(SkillValues[0], 512);
    EXPECT_EQ(SkillBaseValues[0], 505);
    EXPECT_EQ(skillLock[0], 2);
    ASSERT_NE(TextManager::JournalTail(), nullptr);
    EXPECT_EQ(TextManager::JournalTail()->text,
              "Your skill in Herbalism has increased by 1.2%.  It is now 51.2%.");
    // A skill number past the tables is dropped.
    Bytes past;
    // The tables end at index 49, and this packet's number is used as the index itself, so 50 is
    // the first one outside.
    Put16(past, 50);
    Put16(past, 1);
    Put16(past, 1);
    past.push_back(0);
    Receive(SkillsPacket(255, past));
    EXPECT_TRUE(Reported("skill 50 is not in the skill table"));
}

// Numbers 1 and 50 land at indexes 0 and 49, the two ends of the tables. Numbers 51 and 900 would
// land past the end and are skipped, while the list as a whole is still accepted. The 99 put at
// index 10 shows that skills without a row are cleared.
TEST_F(SkillPacketsTest, FullListClearsTheTablesAndStoresEachRowAtNumberLessOne) {
    SkillValues[10] = 99;
    Receive(
        SkillsPacket(0, Rows({Row(1, 100, 90, 1), Row(50, 7, 6, 2), Row(51, 1, 1, 1), Row(900, 1, 1, 1)})));
    EXPECT_EQ(SkillValues[0], 100);
    EXPECT_EQ(SkillBaseValues[0], 90);
    EXPECT_EQ(skillLock[0], 1);
    EXPECT_EQ(SkillValues[49], 7);
    EXPECT_EQ(skillLock[49], 2);
    EXPECT_EQ(SkillValues[10], 0);
    // No rows empties the tables.
    Receive(SkillsPacket(0, Rows({})));
    EXPECT_EQ(SkillValues[0], 0);
    EXPECT_EQ(SkillValues[49], 0);
}

TEST_F(SkillPacketsTest, RowsPastFiftyAndACutRowAreNotRead) {
    Bytes body;
    // The numbers run from 1 to 50 and then start again at 1, with the row's position as its
    // value. Reading stops after 50 rows; one more would turn index 0 from 0 into 50.
    for (int i = 0; i < 60; ++i) {
        const Bytes r = Row(static_cast<uint16_t>(i % 50 + 1), static_cast<uint16_t>(i), 0, 0);
        body.insert(body.end(), r.begin(), r.end());
    }
    Receive(SkillsPacket(0, body));
    EXPECT_EQ(SkillValues[0], 0); // row 51 (number 1, value 50) was not read
    EXPECT_EQ(SkillValues[49], 49);
    Bytes cut = Rows({Row(1, 5, 5, 0)}, false);
    const Bytes r = Row(2, 6, 6, 0);
    // Four of the row's seven bytes are there, enough for number and value. Nothing of it may be
    // stored, while the complete row before it is kept.
    cut.insert(cut.end(), r.begin(), r.begin() + 4);
    Receive(SkillsPacket(0, cut));
    EXPECT_EQ(SkillValues[0], 5);
    EXPECT_EQ(SkillValues[1], 0);
    EXPECT_TRUE(Reported("the skill list ends inside row 2"));
}

// The row is well formed and would be stored from a list of type 0, so the zero value shows that
// the list type alone keeps it out.
TEST_F(SkillPacketsTest, ListApartAndUnknownTypesStoreNothing) {
    for (uint8_t type : {uint8_t{1}, uint8_t{7}}) {
        Receive(SkillsPacket(type, Rows({Row(1, 100, 90, 1)})));
        EXPECT_EQ(SkillValues[0], 0) << int(type);
    }
    EXPECT_EQ(pSkillGump, nullptr);
}

// A full list opens the window only when it was asked for. The request sets a flag, the next full
// list uses it up, and a later request with the window already open brings that same window to the
// front.
TEST_F(SkillPacketsTest, RequestedListOpensTheWindowOnceAndRaisesItAfter) {
    Receive(SkillsPacket(0, Rows({Row(1, 100, 90, 1)})));
    EXPECT_EQ(pSkillGump, nullptr); // not asked for
    RequestSkillsWindow();
    EXPECT_TRUE(IsSkillGumpRequested());
    // The socket is new, so its buffer holds the request and nothing else.
    Bytes sent(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
    EXPECT_EQ(sent, (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 0, 0}));
    Receive(SkillsPacket(0, Rows({Row(1, 100, 90, 1)})));
    ASSERT_NE(pSkillGump, nullptr);
    EXPECT_EQ(pSkillGump->x, 100);
    EXPECT_EQ(pSkillGump->y, 100);
    EXPECT_FALSE(IsSkillGumpRequested());
    CSkillGump* first = pSkillGump;
    // Another window joins the list, so that finding the skills window at the head afterwards
    // shows that it was raised.
    CGumpManager::AddGump(gumptest::MakeSolidGump(0, 0, 10, 10, 1), nullptr);
    RequestSkillsWindow();
    Receive(SkillsPacket(0, Rows({})));
    EXPECT_EQ(pSkillGump, first);
    EXPECT_EQ(CGumpManager::pHead, first);
}

// The smallest size depends on the list type: 3 bytes have no type byte, a single skill needs 4 +
// 7 = 11 and gets 8, and the names need a 16-bit count, so 6, and get 5. The last packet has 20004
// bytes and meets the upper limit.
TEST_F(SkillPacketsTest, ShortAndOversizedPacketsAreDroppedWithALogLine) {
    Receive(Bytes{0x3A, 3, 0});
    EXPECT_TRUE(Reported("HandleSkillsPacket: packet of 3 bytes is too short."));
    Bytes oneSkill = SkillsPacket(255, Bytes{0, 1, 0, 2});
    Receive(oneSkill);
    EXPECT_TRUE(Reported("HandleSkillsPacket: packet of 8 bytes is too short."));
    Receive(SkillsPacket(254, Bytes{0}));
    EXPECT_TRUE(Reported("HandleSkillsPacket: packet of 5 bytes is too short."));
    Bytes huge = SkillsPacket(0, Bytes(20000, 1));
    Receive(huge);
    EXPECT_TRUE(Reported("is too long; dropped."));
}

} // namespace
