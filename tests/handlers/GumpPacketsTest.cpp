// Packet 0xB0: read, checked against its own length, and made into a server-described gump.
#include "tests/gump/HtmlGumpTestSupport.h"

#include "gump/GenericGump.h"
#include "handlers/GumpPackets.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using gumptest::HtmlGumpTest;

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<uint8_t>(v >> s));
    }
}

// A 0xB0 packet as the dispatch hands it over (bytes 1-2 hold the length in host order).
std::vector<uint8_t> GumpPacket(uint32_t serial, uint32_t id, uint32_t x, uint32_t y,
                                const std::string& layout, const std::vector<std::u16string>& lines) {
    // The length field stays zero until the packet is complete, because it counts all the bytes.
    std::vector<uint8_t> b = {0xB0, 0, 0};
    Put32(b, serial);
    Put32(b, id);
    Put32(b, x);
    Put32(b, y);
    // The layout's length includes its terminating zero, which is added after the text. A text
    // line instead gives its length in 16-bit units and has no terminator.
    Put16(b, static_cast<uint16_t>(layout.size() + 1));
    b.insert(b.end(), layout.begin(), layout.end());
    b.push_back(0);
    Put16(b, static_cast<uint16_t>(lines.size()));
    for (const std::u16string& line : lines) {
        Put16(b, static_cast<uint16_t>(line.size()));
        for (char16_t c : line) {
            Put16(b, c);
        }
    }
    const uint16_t length = static_cast<uint16_t>(b.size());
    std::memcpy(&b[1], &length, 2);
    return b;
}

using GumpPacketsTest = HtmlGumpTest;

// Returns the first generic gump from the head of the list. The flood test relies on a newly
// opened gump being found before the older ones.
GenericGump* Current() {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsGenericGump()) {
            return static_cast<GenericGump*>(g);
        }
    }
    return nullptr;
}

TEST_F(GumpPacketsTest, APacketOpensTheGumpItDescribes) {
    std::vector<uint8_t> packet =
        GumpPacket(0x11223344, 9, 5000, 7, "{gumppic 0 0 17}{text 0 0 0 1}", {u"x", u"yz"});
    HandleGenericGumpPacket(PacketSpan(packet));
    GenericGump* gump = Current();
    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(gump->serial, 0x11223344u);
    EXPECT_EQ(gump->gumpId, 9u);
    EXPECT_EQ(gump->x, 639); // kept inside the client area
    EXPECT_EQ(gump->y, 7);
    ASSERT_EQ(gump->root.size(), 2u);
    // The last number of the text command picks the line, counted from zero, so 1 means the second
    // line.
    EXPECT_EQ(gump->root[1]->text, u"yz");
}

TEST_F(GumpPacketsTest, AFloodOfGumpsHoldsOnlySoManyAtOnce) {
    const auto openGumps = [] {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsGenericGump() ? 1 : 0;
        }
        return n;
    };
    for (uint32_t id = 1; id <= 2000; ++id) {
        // Serials and ids differ in each packet, so no gump can pass for a repeat of another.
        std::vector<uint8_t> packet =
            GumpPacket(0x40000000 + id, id, 10, 10, "{resizepic 0 0 3500 200 100}{text 10 10 0 0}", {u"Hi"});
        HandleGenericGumpPacket(PacketSpan(packet));
    }
    const int held = openGumps();
    // The checks leave the exact limit open: between 9 and 99 open gumps will pass.
    EXPECT_GT(held, 8);   // every real server's few
    EXPECT_LT(held, 100); // and a bounded number
    // Each refused packet logs one line, so held gumps and reports add up to 2000. The last id,
    // 2000, is 0x7D0 in the log.
    EXPECT_EQ(reports.Count("HandleGenericGumpPacket: "), 2000 - held);
    EXPECT_TRUE(Reported("server gumps are open; gump 0x000007D0 is refused"));
    // The first ones are the ones kept; closing one makes room for the next.
    ASSERT_NE(Current(), nullptr);
    // Ids were given in rising order from 1, so an id no larger than the number held belongs to
    // one of the first gumps.
    EXPECT_LE(Current()->gumpId, static_cast<uint32_t>(held));
    // Closes the gump by its own id with button 0, which frees one place; the next packet brings
    // the number back to the same limit.
    Current()->CloseByServer(Current()->gumpId, 0);
    std::vector<uint8_t> packet = GumpPacket(7, 5000, 0, 0, "{gumppic 0 0 17}", {});
    HandleGenericGumpPacket(PacketSpan(packet));
    EXPECT_EQ(openGumps(), held);
    EXPECT_EQ(Current()->gumpId, 5000u);
}

TEST_F(GumpPacketsTest, MalformedPacketsAreDroppedWithAReport) {
    const std::vector<uint8_t> good = GumpPacket(1, 2, 3, 4, "{gumppic 0 0 17}", {u"ab", u"c"});
    GenericGumpPacket parsed;
    // The unchanged packet must parse first, so that a later failure can only come from the one
    // change made in each case.
    ASSERT_TRUE(ParseGenericGumpPacket(good, parsed));
    EXPECT_EQ(parsed.layout, "{gumppic 0 0 17}");
    ASSERT_EQ(parsed.lines.size(), 2u);
    EXPECT_EQ(parsed.lines[0], u"ab");

    // The type, the length and four 32-bit numbers take 3 + 16 = 19 bytes, so the layout length is
    // at 19 and 20 and the layout starts at 21. With its terminator it has 17 bytes, which puts
    // the line count at 38.
    const size_t layoutAt = 19;
    const size_t countAt = 21 + 17;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* report;
    } cases[] = {
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 15), "layout of"},
        {"layout beyond the packet",
         [&] {
             auto b = good;
             // This is the high byte of the length, so the layout now claims 0x1011 = 4113 bytes.
             b[layoutAt] = 0x10;
             return b;
         }(),
         "layout of"},
        {"no line count", std::vector<uint8_t>(good.begin(), good.begin() + countAt + 1), "text-line count"},
        {"more lines than bytes",
         [&] {
             auto b = good;
             b[countAt + 1] = 9;
             return b;
         }(),
         "text line 2 of 9"},
        {"a line longer than the packet",
         [&] {
             auto b = good;
             // The low byte of the first line's length becomes 127 units, far more than the bytes
             // that remain.
             b[countAt + 3] = 0x7F;
             return b;
         }(),
         "text line 0 of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        // The cases are const and the handler takes a writable span, so each run works on a copy.
        std::vector<uint8_t> bytes = c.bytes;
        HandleGenericGumpPacket(PacketSpan(bytes));
        EXPECT_EQ(Current(), nullptr);
        EXPECT_TRUE(Reported(c.report));
    }
}

} // namespace
