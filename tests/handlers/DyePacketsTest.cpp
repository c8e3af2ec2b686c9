// The dye window 0x95: a whole packet opens the registered hue picker with its serial, value and
// graphic; a packet of any other length, or no picker, opens nothing.
#include "handlers/DyePackets.h"
#include "handlers/TradePackets.h"

#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Opened {
    uint32_t serial;
    uint16_t value;
    uint16_t graphic;
};

TEST(DyePacketsTest, AWholePacketOpensThePickerAndOthersAreDropped) {
    std::vector<Opened> opened;
    SetDyeWindowOpener([&](uint32_t s, uint16_t v, uint16_t g) { opened.push_back({s, v, g}); });
    const struct {
        const char* what;
        std::vector<uint8_t> packet;
        bool opens;
    } cases[] = {
        {"whole", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB}, true},
        {"short", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F}, false},
        {"long", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB, 0}, false},
    };
    for (auto c : cases) {
        opened.clear();
        testsupport::ReportLog log;
        HandleDyeWindowPacket(PacketSpan(c.packet.data(), c.packet.size()));
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u) << c.what;
        EXPECT_EQ(log.Empty(), c.opens) << c.what << ": a dropped packet is logged";
        if (c.opens) {
            EXPECT_EQ(opened[0].serial, 0x40000009u);
            EXPECT_EQ(opened[0].value, 0x0FAB);
            EXPECT_EQ(opened[0].graphic, 0x0FAB);
        }
    }
    SetDyeWindowOpener(nullptr);
    testsupport::ReportLog log;
    std::vector<uint8_t> whole{0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB};
    HandleDyeWindowPacket(PacketSpan(whole.data(), whole.size()));
    EXPECT_FALSE(log.Empty()) << "no picker: the packet is dropped with a log line";
}

} // namespace
