#include "net/Packet.h"
#include "net/PacketHandlers.h"
#include "net/PacketReader.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

class FramingTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
        sock = std::make_unique<CClientSock>();
        ASSERT_EQ(sock->Connect(0x7F000001, 2593), 1);
        handle = sock->m_sock;
    }
    // Bytes arrive on the login connection and one poll runs.
    void Arrive(const Bytes& bytes) {
        fake.Feed(handle, bytes);
        sock->SelectPoll();
    }
    std::vector<uint8_t> Types() const {
        std::vector<uint8_t> t;
        for (const Bytes& p : dispatched) {
            t.push_back(p[0]);
        }
        return t;
    }
    std::unique_ptr<CClientSock> sock;
    platform::SocketHandle handle = -1;
};

TEST_F(FramingTest, OneBytePacketIsDispatchedAtOnce) {
    Arrive({0x55});
    EXPECT_EQ(dispatched, (std::vector<Bytes>{{0x55}}));
    EXPECT_EQ(sock->rawLen, 0);
}

TEST_F(FramingTest, IncompletePacketsWait) {
    Arrive({0xA9, 0x00}); // a variable packet's length not yet readable
    Arrive({0x07});
    Arrive({0x01, 0x02, 0x03});
    EXPECT_TRUE(dispatched.empty());
    Arrive({0x04, 0x1A}); // 0xA9 complete; a variable 0x1A begins
    ASSERT_EQ(dispatched.size(), 1u);
    // The handler sees the length in host order.
    const Bytes& p = dispatched[0];
    ASSERT_EQ(p.size(), 7u);
    uint16_t host;
    std::memcpy(&host, p.data() + 1, 2);
    EXPECT_EQ(host, 7);
    EXPECT_EQ(sock->rawLen, 1); // what is left is at the front of the buffer
    EXPECT_EQ(sock->rawBuf[0], 0x1A);
    // A fixed packet shorter than its table length waits too.
    sock->rawLen = 0;
    Arrive({0x2E, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    EXPECT_EQ(dispatched.size(), 1u);
    Arrive({14});
    EXPECT_EQ(dispatched.size(), 2u);
}

TEST_F(FramingTest, ManyPacketsInOnePollAreCutInOrder) {
    Bytes stream;
    for (int i = 0; i < 1000; ++i) {
        stream.push_back(0x55);
        stream.insert(stream.end(), {0x73, static_cast<uint8_t>(i)});
    }
    stream.insert(stream.end(), {0xA8, 0x00}); // incomplete tail
    Arrive(stream);
    ASSERT_EQ(dispatched.size(), 2000u);
    EXPECT_EQ(dispatched[1999], (Bytes{0x73, static_cast<uint8_t>(999)}));
    EXPECT_EQ(sock->rawLen, 2);
    EXPECT_EQ(sock->readOffset, 0);
}

TEST_F(FramingTest, HoldAndResumeKeepArrivalOrder) {
    Arrive({0x33, 0x01, 0x73, 0x01, 0xA8, 0x00, 0x04, 0x09});
    EXPECT_TRUE(dispatched.empty());
    Arrive({0x33, 0x01}); // a second pause while paused: no effect
    Arrive({0x73, 0x02, 0x33});
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(sock->dispatchPaused, 1);
    Arrive({0x00, 0x73, 0x03});
    EXPECT_EQ(Types(), (std::vector<uint8_t>{0x73, 0xA8, 0x73, 0x73}));
    EXPECT_EQ(dispatched[0][1], 1);
    uint16_t heldLength;
    std::memcpy(&heldLength, dispatched[1].data() + 1, 2);
    EXPECT_EQ(heldLength, 4); // in host order, as handed to handlers
    EXPECT_EQ(dispatched[1][3], 0x09);
    EXPECT_EQ(dispatched[2][1], 2);
    EXPECT_EQ(dispatched[3][1], 3);
    EXPECT_EQ(sock->dispatchPaused, 0);
    EXPECT_EQ(sock->heldBytes, 0);
    EXPECT_EQ(sock->rawLen, 0);
    // A resume while running does nothing.
    Arrive({0x33, 0x00, 0x55});
    EXPECT_EQ(Types().back(), 0x55);
    EXPECT_EQ(sock->dispatchPaused, 0);
}

TEST_F(FramingTest, ASecondPauseWhilePausedIsRemovedFromTheBuffer) {
    Arrive({0x33, 0x01, 0x73, 0x01});
    // Second pauses between held packets, one at the end, and an incomplete packet behind them.
    Arrive({0x33, 0x01, 0x73, 0x02, 0x33, 0x01, 0x33, 0x01, 0x73, 0x03, 0x33, 0x01, 0xA8, 0x00});
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(sock->heldBytes, 6);
    ASSERT_EQ(sock->rawLen, 8);
    EXPECT_EQ(Bytes(sock->rawBuf, sock->rawBuf + 8), (Bytes{0x73, 0x01, 0x73, 0x02, 0x73, 0x03, 0xA8, 0x00}));
    Arrive({0x04, 0x09, 0x33, 0x01, 0x33, 0x00, 0x55});
    EXPECT_EQ(Types(), (std::vector<uint8_t>{0x73, 0x73, 0x73, 0xA8, 0x55}));
    EXPECT_EQ(dispatched[2][1], 3);
    EXPECT_EQ(dispatched[3][3], 0x09);
    EXPECT_EQ(sock->rawLen, 0);
    EXPECT_EQ(sock->heldBytes, 0);
}

TEST_F(FramingTest, SecondPausesTakeNoRoomFromHeldPackets) {
    // A server that repeats the pause cannot fill the buffer with it and force the held packets out.
    Arrive({0x33, 0x01, 0x55});
    Bytes pauses;
    for (int i = 0; i < 20000; ++i) {
        pauses.insert(pauses.end(), {0x33, 0x01});
    }
    for (int round = 0; round < 3; ++round) {
        Arrive(pauses);
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(sock->heldBytes, 1);
    EXPECT_EQ(sock->rawLen, 1);
    Arrive({0x33, 0x00});
    EXPECT_EQ(Types(), (std::vector<uint8_t>{0x55}));
}

TEST_F(FramingTest, TheHeldPacketListGrowsByDoubling) {
    Arrive({0x33, 0x01});
    std::vector<int> capacities;
    for (int i = 0; i < 5000; ++i) {
        Arrive({0x55});
        if (capacities.empty() || capacities.back() != sock->groupedPackets.capacity) {
            capacities.push_back(sock->groupedPackets.capacity);
        }
    }
    EXPECT_EQ(sock->groupedPackets.count, 5000);
    EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192}));
    EXPECT_GE(sock->groupedPackets.entries.capacity(), 8192u);
    Arrive({0x33, 0x00});
    EXPECT_EQ(dispatched.size(), 5000u);
}

TEST_F(FramingTest, PausedStreamsCutAnywhereDispatchInTheOrderTheRulesGive) {
    // Random streams of pauses, resumes, second pauses and packets of three kinds, fed in random
    // pieces, against the rules worked out on the whole stream: running, a packet is dispatched;
    // paused, it is held until the resume; second pauses and resumes while running do nothing.
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        dispatched.clear();
        sock->DiscardReceived();
        Bytes stream;
        std::vector<Bytes> want, held;
        bool paused = false;
        const int packets = static_cast<int>(random() % 300);
        for (int i = 0; i < packets; ++i) {
            Bytes p;
            switch (random() % 6) {
            case 0:
                p = {0x33, static_cast<uint8_t>(random() % 2)};
                break;
            case 1:
                p = {0x55};
                break;
            case 2:
                p = {0x73, static_cast<uint8_t>(i)};
                break;
            default: {
                const size_t length = 3 + random() % 40;
                p.assign(length, static_cast<uint8_t>(i));
                p[0] = 0xA8;
                p[1] = 0;
                p[2] = static_cast<uint8_t>(length);
                break;
            }
            }
            stream.insert(stream.end(), p.begin(), p.end());
            if (p[0] == 0x33) {
                if (paused && p[1] == 0) {
                    want.insert(want.end(), held.begin(), held.end());
                    held.clear();
                    paused = false;
                } else if (p[1] != 0) {
                    paused = true;
                }
                continue;
            }
            if (p[0] == 0xA8) {
                const uint16_t host = static_cast<uint16_t>(p.size());
                std::memcpy(p.data() + 1, &host, 2); // handlers see the length in host order
            }
            (paused ? held : want).push_back(p);
        }
        for (size_t at = 0; at < stream.size();) {
            const size_t piece = std::min<size_t>(1 + random() % 50, stream.size() - at);
            Arrive(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                         stream.begin() + static_cast<std::ptrdiff_t>(at + piece)));
            at += piece;
        }
        EXPECT_EQ(dispatched, want);
        size_t heldLength = 0;
        for (const Bytes& p : held) {
            heldLength += p.size();
        }
        EXPECT_EQ(sock->heldBytes, static_cast<int>(heldLength));
        EXPECT_EQ(sock->rawLen, static_cast<int>(heldLength));
        EXPECT_EQ(sock->dispatchPaused, paused ? 1 : 0);
    }
}

TEST_F(FramingTest, APausedStreamThatFillsTheBufferReleasesWhatIsHeld) {
    Arrive({0x33, 0x01});
    // 0x8B is variable: 40 held packets of 1,600 bytes, then one that cannot fit behind them.
    Bytes big(1600, 0);
    big[0] = 0xA5;
    big[1] = 1600 >> 8;
    big[2] = 1600 & 0xFF;
    for (int i = 0; i < 40; ++i) {
        Arrive(big);
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(sock->heldBytes, 64000);
    Bytes last(3000, 0);
    last[0] = 0xA5;
    last[1] = 3000 >> 8;
    last[2] = 3000 & 0xFF;
    Arrive(Bytes(last.begin(), last.begin() + 1536)); // fills the buffer exactly
    EXPECT_EQ(dispatched.size(), 40u);                // released before the one that does not fit
    EXPECT_EQ(sock->dispatchPaused, 0);
    Arrive(Bytes(last.begin() + 1536, last.end()));
    ASSERT_EQ(dispatched.size(), 41u);
    EXPECT_EQ(dispatched.back().size(), 3000u);
}

TEST_F(FramingTest, HeldPacketsThatLeaveNoRoomAreReleased) {
    // Held packets that fill the buffer to the last byte, or leave fewer bytes than a variable
    // packet's length needs, can never be followed by more input: they are released at once
    // instead of the connection standing still.
    struct Case {
        size_t lastHeld;  // the length of the last held packet
        Bytes afterwards; // bytes behind the held ones in the same poll
        size_t released;  // packets dispatched after that poll
    };
    const Case cases[] = {
        {1536, {}, 41},           // exactly 65,536 held bytes
        {1535, {0xA5}, 41},       // one byte of the next variable packet
        {1534, {0xA5, 0x00}, 41}, // two bytes: its length cannot be read yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastHeld);
        dispatched.clear();
        sock->DiscardReceived();
        Arrive({0x33, 0x01});
        Bytes big(1600, 0);
        big[0] = 0xA5;
        big[1] = 1600 >> 8;
        big[2] = 1600 & 0xFF;
        for (int i = 0; i < 40; ++i) {
            Arrive(big);
        }
        Bytes last(c.lastHeld, 0);
        last[0] = 0xA5;
        last[1] = static_cast<uint8_t>(c.lastHeld >> 8);
        last[2] = static_cast<uint8_t>(c.lastHeld & 0xFF);
        last.insert(last.end(), c.afterwards.begin(), c.afterwards.end());
        Arrive(last);
        EXPECT_EQ(dispatched.size(), c.released);
        EXPECT_EQ(sock->dispatchPaused, 0);
        EXPECT_EQ(sock->heldBytes, 0);
        // The stream goes on: the rest of the next packet arrives and is dispatched.
        Bytes next{0xA5, 0x00, 0x06, 1, 2, 3};
        Arrive(Bytes(next.begin() + static_cast<std::ptrdiff_t>(c.afterwards.size()), next.end()));
        ASSERT_EQ(dispatched.size(), c.released + 1);
        EXPECT_EQ(dispatched.back().size(), 6u);
        EXPECT_EQ(sock->rawLen, 0);
    }
}

TEST_F(FramingTest, ALengthBelowThreeClosesTheConnection) {
    Arrive({0x55, 0xA9, 0x00, 0x02, 0x55});
    EXPECT_EQ(dispatched.size(), 1u);
    EXPECT_FALSE(sock->IsOpen());
    EXPECT_EQ(sock->rawLen, 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("bad length"), std::string::npos);
}

TEST_F(FramingTest, ATypeWithoutARowClosesTheConnection) {
    Arrive({0x55, 0xC5, 0x55});
    EXPECT_EQ(dispatched.size(), 1u);
    EXPECT_FALSE(sock->IsOpen());
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("unknown type"), std::string::npos);
    // The next poll reports the loss like any other closed socket.
    ArmLostConnection();
    serverAddress = 0x7F000001;
    sock->SelectPoll();
    EXPECT_EQ(lostMessages, 1);
}

// Handlers that record what reaches them, one per slot of the table below.
std::vector<std::pair<int, Bytes>> g_handled;

template <int Slot> void RecordPacket(PacketSpan p) {
    g_handled.emplace_back(Slot, Bytes(p.begin(), p.end()));
}

TEST_F(FramingTest, ARegisteredHandlerReceivesItsPacket) {
    g_handled.clear();
    ASSERT_TRUE(SetPacketHandler(0xB0, RecordPacket<0>));
    EXPECT_EQ(GetPacketHandler(0xB0), &RecordPacket<0>);
    Arrive({0xB0, 0x00, 0x04, 0x01, 0xB0, 0x00, 0x03});
    ASSERT_EQ(g_handled.size(), 2u);
    // The whole packet, its length in host order.
    const Bytes& first = g_handled[0].second;
    ASSERT_EQ(first.size(), 4u);
    uint16_t host;
    std::memcpy(&host, first.data() + 1, 2);
    EXPECT_EQ(host, 4);
    EXPECT_EQ(first[3], 0x01);
    EXPECT_EQ(g_handled[1].second.size(), 3u);
    // Held packets reach their handler only at the resume.
    Arrive({0x33, 0x01, 0xB0, 0x00, 0x03});
    EXPECT_EQ(g_handled.size(), 2u);
    Arrive({0x33, 0x00});
    EXPECT_EQ(g_handled.size(), 3u);
    // Without its handler a packet has no effect beyond the packet log.
    SetPacketHandler(0xB0, nullptr);
    Arrive({0xB0, 0x00, 0x03});
    EXPECT_EQ(g_handled.size(), 3u);
    EXPECT_EQ(dispatched.size(), 4u);
}

TEST_F(FramingTest, EachTypeReachesOnlyItsOwnHandler) {
    // One type of each kind of handler group, the former upper-layer ones among them.
    static const uint8_t types[] = {0x1B, 0x1A, 0x24, 0x11, 0x1C, 0x4E, 0x6C, 0x6F, 0xBF,
                                    0x3E, 0xB0, 0xAE, 0xB8, 0xB2, 0xB3, 0xB5, 0xC3, 0xA8};
    static const PacketHandler recorders[] = {
        RecordPacket<0>,  RecordPacket<1>,  RecordPacket<2>,  RecordPacket<3>,  RecordPacket<4>,
        RecordPacket<5>,  RecordPacket<6>,  RecordPacket<7>,  RecordPacket<8>,  RecordPacket<9>,
        RecordPacket<10>, RecordPacket<11>, RecordPacket<12>, RecordPacket<13>, RecordPacket<14>,
        RecordPacket<15>, RecordPacket<16>, RecordPacket<17>,
    };
    static_assert(std::size(types) == std::size(recorders));
    g_handled.clear();
    for (size_t i = 0; i < std::size(types); ++i) {
        ASSERT_TRUE(SetPacketHandler(types[i], recorders[i]));
    }
    Bytes stream;
    for (uint8_t type : types) {
        const size_t length = PacketManager::IsVariable(type) ? 5 : PacketManager::TableLength(type);
        Bytes p(length, 0);
        p[0] = type;
        if (PacketManager::IsVariable(type)) {
            p[2] = static_cast<uint8_t>(length);
        }
        stream.insert(stream.end(), p.begin(), p.end());
        stream.push_back(0x55); // a dispatched type with no handler registered in between
    }
    Arrive(stream);
    ASSERT_EQ(g_handled.size(), std::size(types));
    for (size_t i = 0; i < std::size(types); ++i) {
        EXPECT_EQ(g_handled[i].first, static_cast<int>(i));
        EXPECT_EQ(g_handled[i].second[0], types[i]);
    }
    EXPECT_EQ(dispatched.size(), 2 * std::size(types));
}

TEST_F(FramingTest, WithoutAPacketLogOnlyHandledPacketsReachAHandlerAndPausesStillHold) {
    // Without the packet log, packets of types with no handler are stepped over in place; the
    // handled ones (one-byte, fixed and variable), a pause and an unknown type are found among
    // them in order.
    GetNetHooks().packetDispatched = nullptr;
    g_handled.clear();
    ASSERT_TRUE(SetPacketHandler(0x29, RecordPacket<0>)); // one byte
    ASSERT_TRUE(SetPacketHandler(0xB0, RecordPacket<1>)); // variable
    ASSERT_TRUE(SetPacketHandler(0x22, RecordPacket<2>)); // fixed, three bytes
    Arrive({0x55, 0x55, 0x29, 0x55, 0xB0, 0x00, 0x04, 0x07, 0x16, 0x22, 0x01, 0x02,
            0x55, 0x29, 0x29, 0x33, 0x01, 0x55, 0x29, 0x55, 0x22, 0x03, 0x04});
    std::vector<int> slots;
    for (const auto& h : g_handled) {
        slots.push_back(h.first);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 0, 0}));
    ASSERT_EQ(g_handled[1].second.size(), 4u);
    EXPECT_EQ(g_handled[1].second[3], 0x07);
    EXPECT_EQ(g_handled[2].second, (Bytes{0x22, 0x01, 0x02}));
    // The resume releases the held ones in order; then an unknown type closes the connection.
    Arrive({0x33, 0x00, 0x55, 0x29, 0xC5, 0x29});
    slots.clear();
    for (const auto& h : g_handled) {
        slots.push_back(h.first);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 0, 0, 0, 2, 0}));
    EXPECT_EQ(g_handled[6].second, (Bytes{0x22, 0x03, 0x04}));
    EXPECT_FALSE(sock->IsOpen());
}

TEST_F(FramingTest, OnlyTheDispatchsCasesTakeAHandler) {
    // The pause packet, the types below 0x11, the client-only types and those without a row never
    // reach a handler, so none can be registered for them.
    for (int type : {0x00, 0x02, 0x10, 0x33, 0x34, 0x91, 0xC5, 0xFF}) {
        SCOPED_TRACE(type);
        reports.clear();
        EXPECT_FALSE(IsDispatchedType(static_cast<uint8_t>(type)));
        EXPECT_FALSE(SetPacketHandler(static_cast<uint8_t>(type), RecordPacket<0>));
        EXPECT_EQ(GetPacketHandler(static_cast<uint8_t>(type)), nullptr);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("SetPacketHandler: packet type"), std::string::npos);
    }
    int dispatchedTypes = 0;
    for (int type = 0; type < 256; ++type) {
        dispatchedTypes += IsDispatchedType(static_cast<uint8_t>(type));
    }
    EXPECT_EQ(dispatchedTypes, 109);
    EXPECT_TRUE(IsDispatchedType(0x73));
    EXPECT_TRUE(IsDispatchedType(0xC4));
}

// ---- building ----

TEST(PacketHelpers, AFixedPacketGoesOutWithExactlyTheBytesAppended) {
    uint8_t packet[16] = {};
    PacketStart(packet, 0x80); // 62 bytes in the table
    EXPECT_EQ(PacketAddLong(packet, 0x01020304), 5);
    EXPECT_EQ(PacketGetLength(packet), 5);
    EXPECT_EQ(PacketBodyOffset(ConstPacketSpan(packet, 5)), 1u);
    // Writes that do not fit the buffer are refused.
    uint8_t small[4];
    PacketStart(small, 0x73);
    EXPECT_EQ(PacketAddByte(small, 1), 2);
    EXPECT_EQ(PacketAddLong(small, 7), 2);
    EXPECT_EQ(PacketAddShort(small, 0x0102), 4);
    EXPECT_EQ(PacketAddByte(small, 9), 4);
    // A variable packet without room for its length takes nothing, not even over its type.
    uint8_t tiny[2];
    PacketStart(tiny, 0xBF);
    EXPECT_EQ(PacketAddByte(tiny, 1), 0);
    EXPECT_EQ(tiny[0], 0xBF);
}

TEST(PacketHelpers, AVariablePacketKeepsItsLengthInItsOwnBytes) {
    uint8_t packet[32] = {};
    PacketStart(packet, 0xBF);
    PacketAddShort(packet, 10);
    const char text[] = "hi";
    EXPECT_EQ(PacketAddData(packet, text, 3), 8);
    EXPECT_EQ(PacketGetLength(packet), 8);
    EXPECT_EQ(PacketBodyOffset(packet), 3u);
    size_t offset = 0;
    uint16_t sub = 0;
    ASSERT_TRUE(PacketGetShort(ConstPacketSpan(packet, 8), offset, sub));
    EXPECT_EQ(sub, 10);
    const uint8_t* data = nullptr;
    EXPECT_EQ(PacketGetData(ConstPacketSpan(packet, 8), offset, data, 3), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "hi");
    // Reads past the packet are refused.
    uint8_t b = 0xEE;
    EXPECT_FALSE(PacketGetByte(ConstPacketSpan(packet, 8), offset, b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(offset, 5u);
    uint32_t l;
    size_t o = 3;
    EXPECT_FALSE(PacketGetLong(ConstPacketSpan(packet, 8), o, l));
    EXPECT_EQ(PacketGetData(ConstPacketSpan(packet, 8), o, data, 100), 0u);
    EXPECT_EQ(data, nullptr);
}

TEST(PacketHelpers, TheTable) {
    EXPECT_EQ(PacketManager::TableLength(0x00), 104);
    EXPECT_EQ(PacketManager::TableLength(0x80), 62);
    EXPECT_EQ(PacketManager::TableLength(0x91), 65);
    EXPECT_EQ(PacketManager::TableLength(0x8C), 11);
    EXPECT_EQ(PacketManager::TableLength(0x1B), 37);
    EXPECT_EQ(PacketManager::TableLength(0xC4), 6);
    EXPECT_TRUE(PacketManager::IsVariable(0xA9));
    EXPECT_TRUE(PacketManager::IsVariable(0xC3));
    EXPECT_FALSE(PacketManager::HasRow(0xC5));
    EXPECT_EQ(PacketManager::TableLength(0xC5), 0);
    int variable = 0;
    for (int t = 0; t <= 0xC4; ++t) {
        EXPECT_NE(PacketManager::TableLength(static_cast<uint8_t>(t)), 0) << t;
        variable += PacketManager::IsVariable(static_cast<uint8_t>(t));
    }
    EXPECT_EQ(variable, 73);
}

TEST(PacketReader, RefusesToReadPastThePacket) {
    uint8_t p[] = {0x8C, 0x7F, 0x00, 0x00, 0x01, 0x0A, 0x21, 0x12, 0x34};
    PacketReader r(ConstPacketSpan(p, sizeof p));
    EXPECT_EQ(r.Long(), 0x7F000001u);
    EXPECT_EQ(r.Short(), 0x0A21);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Long(), 0u); // only 2 bytes are left
    EXPECT_FALSE(r.Ok());
}

class SendPacketTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
    }
};

TEST_F(SendPacketTest, FixedAndVariablePacketsAndAFullBuffer) {
    CClientSock s;
    uint8_t fixed[8];
    PacketStart(fixed, 0x02);
    PacketAddLong(fixed, 0xAABBCCDD);
    s.SendPacket(fixed);
    EXPECT_EQ(s.sendLen, 5);
    EXPECT_EQ(Bytes(s.sendBuf, s.sendBuf + 5), (Bytes{0x02, 0xAA, 0xBB, 0xCC, 0xDD}));

    uint8_t var[300];
    PacketStart(var, 0xAD);
    for (int i = 0; i < 297; ++i) {
        PacketAddByte(var, static_cast<uint8_t>(i));
    }
    s.SendPacket(var);
    EXPECT_EQ(var[1], 0x01); // 300 in network order, in the caller's packet
    EXPECT_EQ(var[2], 0x2C);
    EXPECT_EQ(s.sendLen, 305);

    // 100 bytes when 65,500 are pending are dropped; a packet that fits exactly is kept.
    s.sendLen = 65500;
    std::vector<uint8_t> hundred(100, 0);
    hundred[0] = 0xAD;
    PacketSetLength(hundred, 100);
    s.SendPacket(hundred);
    EXPECT_EQ(s.sendLen, 65500);
    EXPECT_EQ(std::count(reports.begin(), reports.end(),
                         "CClientSock::QueueBytes: the send buffer is full; 100 bytes dropped.\n"),
              1);
    std::vector<uint8_t> fits(36, 0);
    fits[0] = 0xAD;
    PacketSetLength(fits, 36);
    s.SendPacket(fits);
    EXPECT_EQ(s.sendLen, 65536);
}

TEST_F(SendPacketTest, AFullSendBufferSendsBeforeDropping) {
    // Whatever the last poll said, a full buffer tries one send; what still does not fit is dropped
    // with a report, and a failed send leaves the loss to the next poll.
    struct Case {
        const char* name;
        size_t maxPerSend;
        bool wouldBlock;
        int failSends;
        bool queued;
        bool open;
    };
    const Case cases[] = {
        {"the send takes everything", SIZE_MAX, false, 0, true, true},
        {"the send takes just enough", 64, false, 0, true, true},
        {"the send takes too little", 63, false, 0, false, true},
        {"the send would block", SIZE_MAX, true, 0, false, true},
        {"the send fails", SIZE_MAX, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        fake.maxPerSend = SIZE_MAX;
        fake.sendWouldBlock = false;
        fake.failSends = 0;
        CClientSock s;
        ASSERT_EQ(s.Connect(0x7F000001, 2593), 1);
        const Bytes filler(65500, 0x11);
        ASSERT_TRUE(s.QueueBytes(filler.data(), filler.size()));
        fake.maxPerSend = c.maxPerSend;
        fake.sendWouldBlock = c.wouldBlock;
        fake.failSends = c.failSends;
        Bytes hundred(100, 0);
        hundred[0] = 0xAD;
        PacketSetLength(hundred, 100);
        s.SendPacket(hundred);
        const size_t sent = fake.Last().sent.size() - 4; // less the seed
        EXPECT_EQ(static_cast<size_t>(s.sendLen) + sent, c.queued ? 65600u : 65500u);
        EXPECT_EQ(std::count(reports.begin(), reports.end(),
                             "CClientSock::QueueBytes: the send buffer is full; 100 bytes dropped.\n"),
                  c.queued ? 0 : 1);
        EXPECT_EQ(s.IsOpen(), c.open);
        // Everything queued leaves in order once the socket takes it.
        fake.maxPerSend = SIZE_MAX;
        fake.sendWouldBlock = false;
        if (c.open) {
            s.FlushAll();
            EXPECT_EQ(fake.Last().sent.size(), 4u + (c.queued ? 65600u : 65500u));
        }
    }
}

TEST_F(SendPacketTest, ABadRunningLengthIsNotSent) {
    CClientSock s;
    uint8_t var[8] = {0xAD};
    PacketSetLength(var, 200); // longer than the buffer it claims to be in
    s.SendPacket(var);
    EXPECT_EQ(s.sendLen, 0);
    EXPECT_FALSE(reports.empty());
}

} // namespace
