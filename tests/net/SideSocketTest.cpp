// The messenger link's splitting, queueing and flushing, the small TCP client and the version
// table.
#include "net/GMSSock.h"
#include "net/SimpleSock.h"
#include "net/VersionManager.h"
#include "tests/net/NetTestSupport.h"

#include <string>
#include <vector>

namespace {

// Decodes each message handed to handleLine into lines, so tests can compare text instead of
// bytes. The link and its reconnect time are globals, which TearDown resets.
class SideSocketTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GetGMSHooks() = GMSHooks{};
        GetGMSHooks().handleLine = [this](const uint8_t* m, size_t n) {
            std::u16string line;
            // Units come low byte first: 0x61, 0x00 becomes u'a'. An odd last byte would be left
            // out.
            for (size_t i = 0; i + 1 < n; i += 2) {
                line.push_back(static_cast<char16_t>(m[i] | m[i + 1] << 8));
            }
            lines.push_back(line);
        };
    }
    void TearDown() override {
        delete pGMSSock;
        pGMSSock = nullptr;
        // Otherwise the reconnect time of one test could hold back the connection of the next.
        lastGMSReconnect = 0;
        GetGMSHooks() = GMSHooks{};
        NetTest::TearDown();
    }
    // Writes straight into the receive buffer as a socket read would, without a bounds check, so
    // the text has to fit. With terminate false the message stays incomplete.
    static void Put(CGMSSock& s, const std::u16string& text, bool terminate = true) {
        for (char16_t c : text) {
            s.recvBuf[s.recvLen++] = static_cast<uint8_t>(c);
            s.recvBuf[s.recvLen++] = static_cast<uint8_t>(c >> 8);
        }
        if (terminate) {
            s.recvBuf[s.recvLen++] = 0;
            s.recvBuf[s.recvLen++] = 0;
        }
    }
    std::vector<std::u16string> lines;
};

} // namespace

TEST_F(SideSocketTest, MessagesInOneReadReachTheHandlerInOrderAndAPartialOneWaits) {
    CGMSSock s;
    Put(s, u"a");
    Put(s, u"b");
    s.recvBuf[s.recvLen++] = 0; // a run of extra terminators is skipped
    s.recvBuf[s.recvLen++] = 0;
    Put(s, u"c");
    Put(s, u"de", false);
    s.ProcessInput();
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The two units of "de" remain as four bytes until their terminator arrives.
    EXPECT_EQ(s.recvLen, 4);
    s.recvBuf[s.recvLen++] = 0;
    s.recvBuf[s.recvLen++] = 0;
    s.ProcessInput();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], u"de");
    EXPECT_EQ(s.recvLen, 0);
}

TEST_F(SideSocketTest, AQueueThatDoesNotFitQueuesNothingAndSaysSo) {
    CGMSSock s;
    // Two characters and the terminator make three units, or six bytes.
    EXPECT_EQ(s.QueueMessage(u"hi"), 6u);
    EXPECT_EQ(s.sendLen, 6);
    // Four bytes are left for a message that needs six. It is refused whole, and the queued length
    // must not move.
    s.sendLen = static_cast<int>(CGMSSock::kBufferSize) - 4;
    EXPECT_EQ(s.QueueMessage(u"hi"), 0u);
    EXPECT_EQ(s.sendLen, static_cast<int>(CGMSSock::kBufferSize) - 4);
}

TEST_F(SideSocketTest, APartialSendIsRetriedAndTheRestStaysQueued) {
    UseFakeSockets();
    CGMSSock s;
    int error = 0;
    s.m_sock = platform::SocketOpenTcp(&error);
    s.QueueMessage(u"hello");
    fake.maxPerSend = 3;
    // One Flush keeps sending until the 12 bytes are gone, in four sends of three. The result
    // tells whether bytes are still queued: false here, true below when the socket takes nothing.
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(fake.Last().sent.size(), 12u);
    EXPECT_EQ(s.sendLen, 0);
    s.QueueMessage(u"again");
    fake.sendWouldBlock = true;
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.sendLen, 12);
}

TEST_F(SideSocketTest, TheLinkReconnectsAtMostOnceAMinuteAndOnlyWithAClientConnection) {
    UseFakeSockets();
    int resets = 0;
    GetGMSHooks().resetMessageStore = [&] { ++resets; };
    GetGMSHooks().messengerSession = [] { return 0; };
    // The message store is reset on each loss, even when no connection is tried, which is why four
    // calls give four resets at the end.
    CGMSSock::ConnectionLost("x");
    EXPECT_EQ(pGMSSock, nullptr); // no client connection
    pClientSock = new CClientSock();
    int error = 0;
    pClientSock->m_sock = platform::SocketOpenTcp(&error);
    CGMSSock::ConnectionLost("x");
    ASSERT_NE(pGMSSock, nullptr);
    int64_t first = lastGMSReconnect;
    // At 30 seconds the attempt is held back and the recorded time stays; 31 more make 61, past
    // the minute.
    clock.Advance(30000);
    CGMSSock::ConnectionLost("x");
    EXPECT_EQ(lastGMSReconnect, first);
    clock.Advance(31000);
    CGMSSock::ConnectionLost("x");
    EXPECT_GT(lastGMSReconnect, first);
    EXPECT_EQ(resets, 4);
}

TEST_F(SideSocketTest, ARepeatedConnectWhileOneIsUnderWayKeepsTheSocket) {
    UseFakeSockets();
    // The first Connect only starts the connection, the second uses up this one pending wait, and
    // the third finds it connected.
    fake.pendingWaits = 1;
    CSimpleSock s(0x7F000001, 28888);
    EXPECT_FALSE(s.Connect()); // under way
    EXPECT_TRUE(s.IsOpen());
    EXPECT_FALSE(s.Connect()); // still under way
    EXPECT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.Connect());
    EXPECT_TRUE(s.Connect()); // already connected
    // The knob acts when a connection starts, so it affects the new socket only. A refusal must
    // leave that socket closed, unlike a connection under way.
    fake.connectFails = true;
    CSimpleSock refused(0x7F000001, 28888);
    EXPECT_FALSE(refused.Connect());
    EXPECT_FALSE(refused.IsOpen());
}

TEST_F(SideSocketTest, TheVersionKindsLieEndToEnd) {
    // Each kind starts where the one before it ends, so the differences are the counts: Art holds
    // 365128 - 299592 = 65536 entries and Packet94 holds 50. Changing one count moves every later
    // start and the total.
    CVersionManager::startup();
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Base), 0u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Art), 299592u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::TileData), 365128u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::AnimationData), 366152u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Packet44), 368200u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Regions), 368328u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Packet94), 376520u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::Packet92), 376570u);
    EXPECT_EQ(CVersionManager::FirstIndex(VersionKind::End), CVersionManager::kTotal);
}
