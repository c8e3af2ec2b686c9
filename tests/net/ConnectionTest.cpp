/*
 * Drives connecting, polling and flushing over a fake backend whose switches make sends, receives
 * and connects stall or fail. When a poll finds the connection lost, it shows a message once, may
 * put a new object in pClientSock and reconnect, and logs the account in if that succeeds.
 * Pointers taken before such a poll can therefore be stale, and the tests go back through
 * pClientSock. A second group runs polls and sends from the hook called during Connect, where
 * sockets must be left alone until the connection is up.
 */
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ConnectionTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
        ArmLostConnection();
    }
    // A connected current client socket.
    CClientSock* Current() {
        // Stored in the global because loss handling swaps the object there; the returned pointer
        // is good only until a loss is handled.
        pClientSock = new CClientSock();
        EXPECT_EQ(pClientSock->Connect(0x7F000001, 2593), 1);
        return pClientSock;
    }
};

TEST_F(ConnectionTest, AnOrderlyCloseIsALostConnection) {
    CClientSock* s = Current();
    fake.Last().peerClosed = true;
    // Taken after the first connection is open, so one more open can only be the reconnect.
    const int opensBefore = fake.opens;
    s->SelectPoll(); // s is replaced: it must not be touched afterwards
    EXPECT_EQ(lostMessages, 1);
    EXPECT_NE(pClientSock, nullptr);
    EXPECT_EQ(fake.opens, opensBefore + 1); // the reconnect
    EXPECT_EQ(accountLogins, 1);
    EXPECT_FALSE(fake.socks[0].open);
    EXPECT_TRUE(pClientSock->IsOpen());
}

TEST_F(ConnectionTest, WouldBlockIsNotALostConnection) {
    CClientSock* s = Current();
    uint8_t p[2] = {0x73, 0};
    PacketStart(p, 0x73);
    PacketAddByte(p, 0);
    s->SendPacket(p);
    // Switched on after the packet is queued, so three polls in a row try to send it and are
    // refused.
    fake.sendWouldBlock = true;
    for (int i = 0; i < 3; ++i) {
        s->SelectPoll();
    }
    EXPECT_EQ(lostMessages, 0);
    EXPECT_TRUE(s->IsOpen());
    // The refused packet stays whole in the queue until a later poll can send it.
    EXPECT_EQ(s->sendLen, 2);
    fake.sendWouldBlock = false;
    s->SelectPoll();
    EXPECT_EQ(s->sendLen, 0);
}

TEST_F(ConnectionTest, ASendErrorReplacesTheConnectionAndThePollStops) {
    CClientSock* s = Current();
    // Saved now because s may not be read after the poll replaces it.
    const int oldHandle = s->m_sock;
    uint8_t p[2];
    PacketStart(p, 0x73);
    PacketAddByte(p, 0);
    s->SendPacket(p);
    fake.Feed(oldHandle, {0x55}); // must not be dispatched from the replaced object
    // The queued packet gives the poll something to send. Once that fails the poll has to stop,
    // since carrying on to the receive step would use the replaced object.
    fake.failSends = 1;
    s->SelectPoll();
    EXPECT_EQ(lostMessages, 1);
    ASSERT_NE(pClientSock, nullptr);
    EXPECT_TRUE(pClientSock->IsOpen()); // the reconnect
    EXPECT_EQ(accountLogins, 1);
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(ConnectionTest, AReceiveErrorAndAnExceptionStateAreLostConnections) {
    CClientSock* s = Current();
    fake.recvFails = true;
    s->SelectPoll();
    EXPECT_EQ(lostMessages, 1);
    fake.recvFails = false;
    fake.exceptionState = true;
    // Goes through the global, as the first loss has already replaced s.
    pClientSock->SelectPoll();
    EXPECT_EQ(lostMessages, 1); // the message is already showing
    // Still closed because this second loss brings no reconnect; attempts come at losses 1, 14 and
    // 27.
    EXPECT_FALSE(pClientSock->IsOpen());
}

TEST_F(ConnectionTest, TheFirstLossReconnectsThenEveryThirteenth) {
    pClientSock = new CClientSock(); // never connected
    std::vector<int> reconnects;
    // 27 calls are just enough for the first attempt and two more at gaps of thirteen: 1, 1 + 13 =
    // 14, 14 + 13 = 27.
    for (int call = 1; call <= 27; ++call) {
        const int before = fake.connectAttempts;
        fake.connectFails = true; // keep the socket closed so every poll reports
        // Reads the global afresh in each round, since a reconnect attempt may have changed it.
        pClientSock->SelectPoll();
        if (fake.connectAttempts > before) {
            reconnects.push_back(call);
        }
    }
    EXPECT_EQ(reconnects, (std::vector<int>{1, 14, 27}));
    EXPECT_EQ(lostMessages, 1);
    EXPECT_EQ(accountLogins, 0); // no connection came up
    // Each poll that finds the socket closed takes 76 ms on the test clock, 2052 ms in all.
    EXPECT_EQ(clock.MonotonicMs(), 27u * 76u);
}

TEST_F(ConnectionTest, NoReconnectInTheWorld) {
    inWorld = true;
    CClientSock* s = Current();
    s->Close();
    s->SelectPoll();
    // The same object stays in place: in the world a loss is reported but not repaired.
    EXPECT_EQ(pClientSock, s);
    EXPECT_EQ(lostMessages, 1);
    // The single attempt is the one made by Current().
    EXPECT_EQ(fake.connectAttempts, 1);
}

TEST_F(ConnectionTest, NothingHappensWhenQuittingOrNotArmed) {
    // A closed socket would normally count as lost, so silence here comes from the hooks alone.
    pClientSock = new CClientSock();
    GetNetHooks().quitting = [] { return true; };
    pClientSock->SelectPoll();
    EXPECT_FALSE(pClientSock->Flush());
    EXPECT_EQ(lostMessages, 0);
    // Quitting is turned off again so that the second poll tests the loginConnected condition by
    // itself.
    GetNetHooks().quitting = [] { return false; };
    GetNetHooks().loginConnected = [] { return false; };
    pClientSock->SelectPoll();
    EXPECT_EQ(lostMessages, 0);
    EXPECT_EQ(fake.connectAttempts, 0);
}

TEST_F(ConnectionTest, TheScreenIsServicedWhileAConnectionIsUnderWay) {
    pClientSock = new CClientSock();
    int serviced = 0;
    GetNetHooks().serviceWhileConnecting = [&] {
        ++serviced;
        // Taking the half-connected socket for a lost one would replace the object whose Connect
        // is still running.
        pClientSock->SelectPoll(); // the main loop may run: the connecting socket stays out of it
    };
    fake.pendingWaits = 5;
    EXPECT_EQ(pClientSock->Connect(0x7F000001, 2593), 1);
    // The hook runs once for each wait that ends with the connection still pending.
    EXPECT_EQ(serviced, 5);
    EXPECT_EQ(lostMessages, 0);
    EXPECT_EQ(fake.Last().sent.size(), 4u); // the seed
}

TEST_F(ConnectionTest, WhileAConnectionIsUnderWayNoSocketIsServedAndNothingIsQueued) {
    // The relay connects from inside the dispatch of the old connection's packet; the main loop
    // that runs meanwhile must neither cut the old connection's buffer again nor queue packets
    // ahead of the new connection's seed.
    CClientSock* old = Current();
    uint8_t ping[2];
    PacketStart(ping, 0x73);
    PacketAddByte(ping, 1);
    old->SendPacket(ping);
    // The old connection now has two bytes to send and one to receive, so a poll that served it
    // would show in either record.
    fake.Feed(old->m_sock, {0x55});
    CClientSock fresh;
    GetNetHooks().serviceWhileConnecting = [&] {
        pClientSock->SelectPoll();
        pClientSock->Flush();
        uint8_t p[2];
        PacketStart(p, 0x73);
        PacketAddByte(p, 2);
        // A packet offered during the connect is dropped, not kept for later, which is why sendLen
        // is 0 afterwards.
        fresh.SendPacket(p);
    };
    fake.pendingWaits = 3;
    ASSERT_EQ(fresh.Connect(0x7F000001, 2593), 1);
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(fake.socks[0].sent.size(), 4u); // the old connection's seed only
    // Unlike the dropped packet, bytes queued before the connect began are kept.
    EXPECT_EQ(old->sendLen, 2);
    EXPECT_EQ(fresh.sendLen, 0);
    EXPECT_EQ(fake.Last().sent.size(), 4u); // the new connection's seed only
    // Once connected, both are served again.
    old->SelectPoll();
    EXPECT_EQ(dispatched, (std::vector<std::vector<uint8_t>>{{0x55}}));
    // Four seed bytes plus the two-byte packet that had been waiting.
    EXPECT_EQ(fake.socks[0].sent.size(), 6u);
    EXPECT_EQ(lostMessages, 0);
}

TEST_F(ConnectionTest, AConnectionThatNeverCompletesTimesOut) {
    CClientSock s;
    int serviced = 0;
    GetNetHooks().serviceWhileConnecting = [&] { ++serviced; };
    // Far more waits than Connect allows, so its own limit of kConnectSlices ends the attempt.
    fake.pendingWaits = 1 << 30;
    EXPECT_EQ(s.Connect(0x7F000001, 2593), 0);
    EXPECT_EQ(fake.waits, CClientSock::kConnectSlices);
    EXPECT_EQ(serviced, CClientSock::kConnectSlices);
    EXPECT_FALSE(s.IsOpen());
    // Giving up also closes the backend socket, so a timed-out attempt leaves no handle open.
    EXPECT_FALSE(fake.Last().open);
}

TEST_F(ConnectionTest, NoAddressMakesNoConnection) {
    CClientSock s;
    EXPECT_EQ(s.Connect(0, 2593), 0);
    // Address 0 is turned down before a backend socket is opened, so there is nothing to close.
    EXPECT_EQ(fake.opens, 0);
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(ConnectionTest, AFailedConnectLeavesTheSocketClosed) {
    fake.connectFails = true;
    CClientSock s;
    EXPECT_EQ(s.Connect(0x7F000001, 2593), 0);
    EXPECT_FALSE(s.IsOpen());
    // Here a socket was opened first, and the failure path has to close it.
    EXPECT_FALSE(fake.Last().open);
}

TEST_F(ConnectionTest, WithoutDeploymentDataNoConnectionStarts) {
    // Removes the data the fixture relies on; Connect must then stop before opening a socket and
    // report the reason.
    ResetDeploymentForTests();
    CClientSock s;
    EXPECT_EQ(s.Connect(0x7F000001, 2593), 0);
    EXPECT_EQ(fake.opens, 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("deployment"), std::string::npos);
}

TEST_F(ConnectionTest, ErrorTexts) {
    EXPECT_STREQ(GetWSAErrorText(10061), "The attempt to connect was forcefully rejected.");
    EXPECT_STREQ(GetWSAErrorText(10093), "A successful WSAStartup must occur before using this function.");
    // Codes outside the table get a fixed text instead of a null pointer, so callers can print the
    // result directly.
    EXPECT_STREQ(GetWSAErrorText(42), "UNKNOWN ERROR.");
    std::string out;
    // Appends, so the check holds whether the report arrives in one call or several.
    GetNetHooks().debugOutput = [&out](const char* t) { out += t; };
    CClientSock::ReportWSAError(10054);
    EXPECT_EQ(out.substr(0, 24), "The virtual circuit was ");
    EXPECT_EQ(out.back(), '\n');
    // Maps errno values to Winsock numbers, so one table of texts serves both kinds of platform.
    EXPECT_EQ(platform::SocketErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(platform::SocketErrorFromErrno(ECONNREFUSED), 10061);
}

TEST_F(ConnectionTest, FlushAllSendsEverything) {
    CClientSock* s = Current();
    // At 1000 bytes a send, 10000 bytes need ten sends, so FlushAll has to repeat where one Flush
    // would leave a remainder.
    fake.maxPerSend = 1000;
    std::vector<uint8_t> bytes(10000, 0x11);
    s->QueueBytes(bytes.data(), bytes.size());
    s->FlushAll();
    EXPECT_EQ(s->sendLen, 0);
    // The total includes the four seed bytes sent by Connect.
    EXPECT_EQ(fake.Last().sent.size(), 10004u);
}

} // namespace
