// The party wiring: an invitation from the server answered by the typed accept goes out with the
// inviter and the can-loot byte; the world's party query, the quest pointer and the target bars
// reach their windows.
#include "shell/PartyWiring.h"

#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/StatusPackets.h"
#include "handlers/WorldStatePackets.h"
#include "net/ClientSock.h"
#include "windows/CParty.h"
#include "windows/CPointerGump.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Works on the real party state and the real hook tables. Only the socket is special: it is never
// connected, so what the party code sends stays in its buffer to be compared.
class PartyWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPartyForTests();
        InstallPartyHooks();
        pClientSock = new CClientSock();
    }
    // Undoes the hooks as well as the data, because the tables are global and a hook left
    // installed would still act on the party in later tests.
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetInputLineHooks();
        ResetWorldHooks();
        ResetStatusPacketsForTests();
        GetWorldStatePacketHooks() = {};
        ResetPartyForTests();
    }
};

TEST_F(PartyWiringTest, AnInvitationAcceptedByTheSpeechLineSendsTheInviterAndTheLootSetting) {
    std::vector<uint8_t> invite = {0xBF, 0, 0, 0, 6, 7, 0, 0, 0x21, 0x00};
    // The length goes into bytes 1 and 2 in the machine's own byte order, unlike the packets sent
    // out below, which carry the high byte first. The copy uses memcpy because offset 1 is not
    // aligned for a 16-bit value.
    const uint16_t n = static_cast<uint16_t>(invite.size());
    std::memcpy(&invite[1], &n, 2);
    HandleExtendedPacket(PacketSpan(invite));
    InputLineHooks& line = GetInputLineHooks();
    ASSERT_TRUE(line.invitationPending);
    EXPECT_TRUE(line.invitationPending());
    // Accepting and clearing are separate hooks. The test calls them in turn, and the pending
    // state is read again only after the clear.
    line.partyAccept();
    line.clearInvitation();
    EXPECT_FALSE(line.invitationPending());
    const std::vector<uint8_t> sent(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
    // Two packets back to back: ten bytes with subcommand 6, action 8 and the inviter's serial
    // 0x2100 copied from the invitation, then seven bytes with action 6 and the loot byte 1.
    EXPECT_EQ(sent, (std::vector<uint8_t>{0xBF, 0, 10, 0, 6, 8, 0, 0, 0x21, 0x00, 0xBF, 0, 7, 0, 6, 6, 1}));
}

TEST_F(PartyWiringTest, TheWorldAsksThePartyAndTheWorldStatePacketShowsThePointer) {
    // The member is written straight into the party table, so the query hook has to look at the
    // live table and not at a copy taken when the hooks were installed.
    party.members[0].serial = 0x42;
    ASSERT_TRUE(GetWorldHooks().IsPartyMember);
    EXPECT_TRUE(GetWorldHooks().IsPartyMember(0x42));
    EXPECT_FALSE(GetWorldHooks().IsPartyMember(0x43));
    GetStatusPacketHooks().renamePartyMember(0x42, "A name longer than thirty characters, cut");
    // The name is cut to exactly 30 characters, ending inside the word "characters".
    EXPECT_STREQ(party.members[0].name, "A name longer than thirty char");
    ASSERT_TRUE(GetWorldStatePacketHooks().showQuestPointer);
    GetWorldStatePacketHooks().showQuestPointer(10, 20, true);
    // The window must exist before its target is read, so a null here stops the test.
    ASSERT_NE(PointerWindow(), nullptr);
    EXPECT_EQ(PointerWindow()->targetX, 10);
}

} // namespace
