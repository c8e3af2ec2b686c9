// The server-gump reply 0xB1: fields in order, texts cut to 239 characters, and the counts
// agreeing with what fits the buffer.
#include "net/GumpBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t Long(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

TEST(GumpBuilderTest, FieldsInOrderAndLongTextsCut) {
    std::vector<uint8_t> b(2000);
    BuildGumpReplyPacket(b, 0x01020304, 0x0A0B0C0D, 7, {5, 6},
                         {{0x1234, u"Ab"}, {9, std::u16string(300, u'z')}});
    const uint16_t length = PacketGetLength(b);
    EXPECT_EQ(length, 3 + 12 + 4 + 8 + 4 + (4 + 4) + (4 + 2 * 239));
    EXPECT_EQ(b[0], 0xB1);
    EXPECT_EQ(Long(b, 3), 0x01020304u);
    EXPECT_EQ(Long(b, 7), 0x0A0B0C0Du);
    EXPECT_EQ(Long(b, 11), 7u);
    EXPECT_EQ(Long(b, 15), 2u);
    EXPECT_EQ(Long(b, 19), 5u);
    EXPECT_EQ(Long(b, 23), 6u);
    EXPECT_EQ(Long(b, 27), 2u);
    const std::vector<uint8_t> first(b.begin() + 31, b.begin() + 39);
    EXPECT_EQ(first, (std::vector<uint8_t>{0x12, 0x34, 0, 2, 0, 'A', 0, 'b'}));
    EXPECT_EQ(b[39 + 2], 0);
    EXPECT_EQ(b[39 + 3], 239);
}

TEST(GumpBuilderTest, WhatDoesNotFitIsLeftOutAndTheCountsSaySo) {
    std::vector<uint8_t> b(40);
    BuildGumpReplyPacket(b, 1, 2, 3, std::vector<uint32_t>(100, 8), {{1, u"x"}});
    // 15 bytes of header, then room for the two counts and (40 - 15 - 8) / 4 = 4 switches.
    EXPECT_EQ(Long(b, 15), 4u);
    EXPECT_EQ(Long(b, 35), 0u); // the text did not fit either
    EXPECT_EQ(PacketGetLength(b), 39);

    std::vector<uint8_t> roomy(60);
    BuildGumpReplyPacket(roomy, 1, 2, 3, {}, {{1, u"abc"}, {2, std::u16string(100, u'q')}});
    EXPECT_EQ(Long(roomy, 19), 1u);
    EXPECT_EQ(PacketGetLength(roomy), 23 + 4 + 6);
}

} // namespace
