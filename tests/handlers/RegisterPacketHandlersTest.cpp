/*
 * Checks the table that RegisterPacketHandlers fills, by reading it back through GetPacketHandler.
 * One test goes through all 256 types and compares the table with IsDispatchedType, and the other
 * checks that certain types lead to the expected functions. The table outlives a single test, so
 * it is emptied before and after each one.
 */
#include "handlers/RegisterPacketHandlers.h"
#include "handlers/ContainerPackets.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/LoginPackets.h"
#include "handlers/WorldEditPackets.h"
#include "net/PacketHandlers.h"
#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class RegisterPacketHandlersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPacketHandlersForTests(); }
    void TearDown() override { ResetPacketHandlersForTests(); }
};

TEST_F(RegisterPacketHandlersTest, EveryCaseWithAHandlerOfItsOwnIsRegistered) {
    testsupport::ReportLog log;
    RegisterPacketHandlers();
    EXPECT_TRUE(log.Empty()); // no registration was refused
    // The cases without effect, and those whose windows are not built yet.
    const std::set<int> without = {0x5C, 0x69, 0x6A, 0x73, 0xBB};
    int registered = 0;
    for (int type = 0; type < 256; ++type) {
        SCOPED_TRACE(type);
        const PacketHandler h = GetPacketHandler(static_cast<uint8_t>(type));
        if (IsDispatchedType(static_cast<uint8_t>(type)) && !without.count(type)) {
            EXPECT_NE(h, nullptr);
            ++registered;
        } else {
            // Also covers the types left out above: a handler registered for one of them fails
            // here until the list is changed with it.
            EXPECT_EQ(h, nullptr);
        }
    }
    // The loop alone would also pass if a type were missing from both the dispatch check and the
    // table; the fixed total catches that.
    EXPECT_EQ(registered, 104);
}

TEST_F(RegisterPacketHandlersTest, TypesSharingAHandlerReachTheSameOne) {
    RegisterPacketHandlers();
    EXPECT_EQ(GetPacketHandler(0x8C), &HandleServerRelayPacket);
    EXPECT_EQ(GetPacketHandler(0xBF), &HandleExtendedPacket);
    EXPECT_EQ(GetPacketHandler(0x28), &HandleDragDonePacket);
    EXPECT_EQ(GetPacketHandler(0x29), &HandleDragDonePacket);
    for (int type : {0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x92, 0x94}) {
        EXPECT_EQ(GetPacketHandler(static_cast<uint8_t>(type)), &HandleWorldEditPacket) << type;
    }
}

} // namespace
