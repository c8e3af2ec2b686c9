// The open-paperdoll packet 0x88: a known mobile's paperdoll at the right edge of the screen,
// raised and restored when it is open already; short packets and unknown serials change nothing.
#include "handlers/TradePackets.h"

#include "gump/CButtonGump.h"
#include "render/GumpArt.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CPaperdollGump.h"

#include <string>
#include <vector>

namespace {

using containertest::ContainerTest;
using containertest::kPlayerSerial;

constexpr uint32_t kOtherSerial = 0x00000321;
constexpr size_t kPacketLength = 66;

// Lays out the fixed 66 bytes: the id, the serial with its high byte first (0x00000321 becomes 00
// 00 03 21), the title from byte 5 to byte 64, and the flag in byte 65. The vector starts zeroed,
// so a shorter title is padded with zeros, and letters past the sixtieth are dropped before they
// could reach the flag.
std::vector<uint8_t> OpenPacket(uint32_t serial, const std::string& title, uint8_t flag) {
    std::vector<uint8_t> p(kPacketLength, 0);
    p[0] = 0x88;
    p[1] = static_cast<uint8_t>(serial >> 24);
    p[2] = static_cast<uint8_t>(serial >> 16);
    p[3] = static_cast<uint8_t>(serial >> 8);
    p[4] = static_cast<uint8_t>(serial);
    for (size_t i = 0; i < title.size() && i < 60; ++i) {
        p[5 + i] = static_cast<uint8_t>(title[i]);
    }
    p[65] = flag;
    return p;
}

void Handle(std::vector<uint8_t> bytes) {
    HandleOpenPaperdollPacket(PacketSpan(bytes.data(), bytes.size()));
}

class PaperdollPacketsTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        ResetPaperdollsForTests();
        RegisterPaperdollWindow();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetPaperdollsForTests();
        ContainerTest::TearDown();
    }
    static int ArtWidth(int id) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(id), &w, &h);
        return w;
    }
    // Walks the gump list from its head and adds up what each gump answers, so the tests can tell
    // one paperdoll from two, which FindPaperdoll alone would not show.
    static int Paperdolls() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsPaperdollGump();
        }
        return n;
    }
};

TEST_F(PaperdollPacketsTest, ThePlayersPaperdollOpensAtTheRightEdgeByArt10AndOthersByArt11) {
    Handle(OpenPacket(kPlayerSerial, "Lord British, the Wise", 1));
    CPaperdollGump* own = FindPaperdoll(pPlayerObject);
    ASSERT_NE(own, nullptr);
    // The expected place comes from the width of the art itself: a picture 200 wide would have to
    // start at 440 for its right side to touch 640.
    EXPECT_EQ(own->x, 640 - ArtWidth(10));
    EXPECT_EQ(own->y, 0);
    EXPECT_EQ(own->name, "Lord British, the Wise");
    EXPECT_TRUE(own->isOwnPaperdoll);
    ASSERT_NE(own->warButton, nullptr);
    EXPECT_EQ(own->warButton->gumpArt, 2024) << "the flag asks for the war pictures";
    // The mobile has to exist before its packet is handled, because a serial that belongs to no
    // mobile opens nothing.
    auto* other = new CMobile(kOtherSerial, 401, 0);
    Handle(OpenPacket(kOtherSerial, "Nystul", 0));
    CPaperdollGump* theirs = FindPaperdoll(other);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->x, 640 - ArtWidth(11));
    EXPECT_FALSE(theirs->isOwnPaperdoll);
    EXPECT_EQ(theirs->warButton, nullptr);
}

TEST_F(PaperdollPacketsTest, AnOpenPaperdollIsRestoredAndRaisedInsteadOfASecond) {
    auto* other = new CMobile(kOtherSerial, 400, 0);
    Handle(OpenPacket(kOtherSerial, "Nystul", 0));
    CPaperdollGump* doll = FindPaperdoll(other);
    ASSERT_NE(doll, nullptr);
    doll->Minimize();
    // Another gump is made after the doll, so the doll being at pHead below has to come from the
    // second packet and not from having been opened last.
    gumptest::MakeSolidGump(0, 0, 20, 20, 1);
    Handle(OpenPacket(kOtherSerial, "Nystul", 0));
    EXPECT_EQ(Paperdolls(), 1);
    EXPECT_EQ(CGumpManager::pHead, doll);
    EXPECT_FALSE(doll->minimized);
}

TEST_F(PaperdollPacketsTest, ShortPacketsUnknownSerialsAndItemsOpenNothing) {
    std::vector<uint8_t> shortPacket = OpenPacket(kPlayerSerial, "x", 0);
    // The serial is the player's and would open a paperdoll, so the missing last byte is the one
    // reason left for refusing.
    shortPacket.resize(kPacketLength - 1);
    Handle(shortPacket);
    EXPECT_TRUE(Reported("HandleOpenPaperdollPacket: packet of 65 bytes is too short."));
    Handle(OpenPacket(0x00000999, "nobody", 0));
    // This serial does exist, but as an item in the chest: finding an object is not enough, it has
    // to be a mobile.
    Put(0x40000777, containertest::kGold, 10, 10, Chest());
    Handle(OpenPacket(0x40000777, "a coin", 0));
    EXPECT_EQ(Paperdolls(), 0);
}

TEST_F(PaperdollPacketsTest, ATitleFillingAllSixtyBytesIsKeptWhole) {
    // Sixty letters take bytes 5 to 64 with no zero among them. A reader that kept the last byte
    // for a terminator would return 59.
    const std::string title(60, 'A');
    std::vector<uint8_t> p = OpenPacket(kPlayerSerial, title, 0);
    Handle(p);
    CPaperdollGump* own = FindPaperdoll(pPlayerObject);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name, title);
}

} // namespace
