// A handler that replaces or drops the client socket whose packet it handles: the socket is
// retired, its splitter stops, and it is deleted once its input has been processed. Run under the
// address sanitizer, these also show that nothing touches the old socket after that.
#include "net/PacketHandlers.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// What the replacing handler does.
enum class Replacement { NewSocket, NoSocket, LostConnection };
Replacement g_replacement = Replacement::NewSocket;
CClientSock* g_handledBy = nullptr;
Bytes g_packetAfterReplacing;

void ReplacingHandler(PacketSpan p) {
    g_handledBy = pClientSock;
    switch (g_replacement) {
    case Replacement::NewSocket:
        ReplaceClientSock(new CClientSock());
        break;
    case Replacement::NoSocket:
        ReplaceClientSock(nullptr);
        break;
    case Replacement::LostConnection:
        // As the lost-connection handling does: a new socket, connected to the login server.
        CClientSock::ConnectionLost("test");
        break;
    }
    // The packet stays readable for the rest of the handler.
    g_packetAfterReplacing.assign(p.begin(), p.end());
}

class SocketReplacementTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
        ArmLostConnection();
        g_handledBy = nullptr;
        g_packetAfterReplacing.clear();
        ASSERT_TRUE(SetPacketHandler(0xA8, ReplacingHandler));
        pClientSock = new CClientSock();
        ASSERT_EQ(pClientSock->Connect(0x7F000001, 2593), 1);
    }
};

TEST_F(SocketReplacementTest, AHandlerThatReplacesTheSocketStopsItsSplitter) {
    struct Case {
        const char* name;
        Replacement replacement;
        bool paused;   // the replacing packet is held and released by a resume
        bool gameMode; // the packets come Huffman-coded
    };
    const Case cases[] = {
        {"new socket", Replacement::NewSocket, false, false},
        {"no socket", Replacement::NoSocket, false, false},
        {"lost connection", Replacement::LostConnection, false, false},
        {"new socket while releasing held packets", Replacement::NewSocket, true, false},
        {"no socket while releasing held packets", Replacement::NoSocket, true, false},
        {"new socket on a game connection", Replacement::NewSocket, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_replacement = c.replacement;
        dispatched.clear();
        if (!pClientSock || !pClientSock->IsOpen()) {
            ReplaceClientSock(new CClientSock());
            ASSERT_EQ(pClientSock->Connect(0x7F000001, 2593), 1);
        }
        CClientSock* old = pClientSock;
        const platform::SocketHandle oldHandle = old->m_sock;
        Bytes stream;
        if (c.paused) {
            stream = {0x33, 0x01};
        }
        stream.insert(stream.end(), {0x55, 0xA8, 0x00, 0x04, 0x07, 0x55, 0x73, 0x01});
        if (c.paused) {
            stream.insert(stream.end(), {0x33, 0x00, 0x55});
        }
        if (c.gameMode) {
            old->gameMode = 1;
            old->loginScramblerBypass = 1;
            stream = nettest::ServerHuffmanEncode(stream);
        }
        fake.Feed(oldHandle, stream);
        old->SelectPoll(); // old is deleted by the time this returns
        EXPECT_EQ(g_handledBy, old);
        Bytes want{0xA8, 0, 0, 0x07};
        const uint16_t hostLength = 4;
        std::memcpy(want.data() + 1, &hostLength, 2);
        EXPECT_EQ(g_packetAfterReplacing, want);
        // Nothing after the replacing packet reached a handler.
        ASSERT_EQ(dispatched.size(), 2u);
        EXPECT_EQ(dispatched[0], Bytes{0x55});
        EXPECT_EQ(dispatched[1][0], 0xA8);
        EXPECT_FALSE(fake.Of(oldHandle).open);
        EXPECT_NE(pClientSock, old);
        if (c.replacement == Replacement::NoSocket) {
            EXPECT_EQ(pClientSock, nullptr);
        } else {
            ASSERT_NE(pClientSock, nullptr);
            EXPECT_FALSE(pClientSock->Retired());
        }
        if (c.replacement == Replacement::LostConnection) {
            EXPECT_TRUE(pClientSock->IsOpen()); // the reconnect
            EXPECT_EQ(accountLogins, 1);
        }
    }
}

TEST_F(SocketReplacementTest, ASocketLetGoOutsideItsDispatchIsDeletedAtOnce) {
    CClientSock* old = pClientSock;
    const platform::SocketHandle oldHandle = old->m_sock;
    ReplaceClientSock(new CClientSock());
    EXPECT_FALSE(fake.Of(oldHandle).open);
    EXPECT_NE(pClientSock, old);
    ReplaceClientSock(pClientSock); // the current one again: kept
    ASSERT_NE(pClientSock, nullptr);
    EXPECT_FALSE(pClientSock->Retired());
}

} // namespace
