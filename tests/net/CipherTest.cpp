/*
 * Compares the bytes the client socket puts on the wire with streams worked out separately. In
 * game mode the expected stream is built piece by piece, each piece from a fresh cipher with the
 * direction and key index due at that point, and then joined. The scrambler tests instead seed and
 * step the keystream by hand beside the socket. Connect sends the seed ahead of the queued bytes,
 * so a test either clears it from the record or skips four bytes. Many cases cut the same data
 * differently across queueing and flushing, because the wire stream must not depend on those cuts.
 */
#include "net/BlowfishCrypt.h"
#include "net/LoginScrambler.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

namespace {

using nettest::NetTest;

// Values wrap from 255 to 0 because the element type is uint8_t, so long buffers repeat with a
// period of 256.
std::vector<uint8_t> Counting(size_t n, uint8_t start = 0) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Works from a newly initialised cipher at position 0, so the result matches the socket only for a
// piece that starts where the socket initialises its own key. A piece starting in mid-interval
// would give other bytes.
std::vector<uint8_t> Encrypt(uint8_t direction, unsigned index, const std::vector<uint8_t>& in) {
    CBlowfishCrypt c;
    c.Init(direction, index);
    std::vector<uint8_t> out(in.size());
    EXPECT_EQ(c.Encrypt(in.data(), out.data(), in.size()), 1);
    return out;
}

class CipherTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Key interval 16 bytes, first index 2, step 3, modulus 7: the index runs 2, then 5, then
        // (5 + 3) % 7 = 1.
        SetDeployment(nettest::SmallDeployment(16, 2, 3, 7));
        UseFakeSockets();
    }
    // A connected game-mode socket on the fake backend.
    std::unique_ptr<CClientSock> GameSocket() {
        auto s = std::make_unique<CClientSock>();
        // Must be set before Connect, which sends it. A zero here would be replaced by the local
        // address.
        loginSeed = 0x01020304;
        EXPECT_EQ(s->Connect(0x7F000001, 2593), 1);
        fake.Last().sent.clear(); // the seed
        // With the login scrambler out of the way, the recorded bytes can be compared with
        // Blowfish output alone.
        s->loginScramblerBypass = 1;
        s->gameMode = 1;
        return s;
    }
    // Returns a copy, so a saved reference stays intact when another socket is opened.
    std::vector<uint8_t> Sent() { return fake.Last().sent; }
};

TEST_F(CipherTest, FiveBytesThenThreeEqualEightAtOnce) {
    const std::vector<uint8_t> plain = Counting(8, 0x40);
    CBlowfishCrypt a;
    a.Init(1, 4);
    std::vector<uint8_t> split(8);
    a.Encrypt(plain.data(), split.data(), 5);
    EXPECT_EQ(a.position, 5);
    // Resumes inside the 8-byte block at position 5. Restarting at 0 would change the last three
    // bytes.
    a.Encrypt(plain.data() + 5, split.data() + 5, 3);
    EXPECT_EQ(split, Encrypt(1, 4, plain));
}

TEST_F(CipherTest, DirectionsTakeTheirVectorTables) {
    CBlowfishCrypt c;
    c.Init(1, 27); // reduced modulo 25
    EXPECT_EQ(c.keyIndex, 2);
    // Direction 1 takes iv from vectors1 and block from vectors2, while direction 0 takes iv from
    // vectors2.
    EXPECT_EQ(std::memcmp(c.iv, GetDeployment()->vectors1[2].data(), 16), 0);
    EXPECT_EQ(std::memcmp(c.block, GetDeployment()->vectors2[2].data(), 16), 0);
    c.Init(0, 2);
    EXPECT_EQ(std::memcmp(c.iv, GetDeployment()->vectors2[2].data(), 16), 0);
    EXPECT_NE(Encrypt(1, 2, Counting(8)), Encrypt(0, 2, Counting(8)));
}

TEST_F(CipherTest, AFlushOfIntervalPlusFourChangesTheKeyOnce) {
    auto s = GameSocket();
    const std::vector<uint8_t> plain = Counting(20);
    s->QueueBytes(plain.data(), plain.size());
    // False means nothing is left in the queue; a partial or refused send gives true.
    EXPECT_FALSE(s->Flush());
    std::vector<uint8_t> want = Encrypt(1, 2, {plain.begin(), plain.begin() + 16});
    // After the first interval the index is 2 + 3 = 5 and the direction turns from 1 to 0.
    std::vector<uint8_t> tail = Encrypt(0, 5, {plain.begin() + 16, plain.end()});
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(Sent(), want);
    EXPECT_EQ(s->pCrypt->keyIndex, 5);
    EXPECT_EQ(s->bytesSinceKeyChange, 4u);
}

TEST_F(CipherTest, TheKeyChangesAtTheBoundaryItself) {
    auto s = GameSocket();
    const std::vector<uint8_t> plain = Counting(20);
    s->QueueBytes(plain.data(), 16); // exactly the interval
    s->Flush();
    // The new key is in place as soon as the sixteenth byte is enciphered, without waiting for a
    // seventeenth.
    EXPECT_EQ(s->pCrypt->keyIndex, 5);
    EXPECT_EQ(s->pCrypt->position, 0);
    EXPECT_EQ(s->bytesSinceKeyChange, 0u);
    s->QueueBytes(plain.data() + 16, 4);
    s->Flush();
    // The same bytes on the wire as one flush of all twenty.
    std::vector<uint8_t> want = Encrypt(1, 2, {plain.begin(), plain.begin() + 16});
    std::vector<uint8_t> tail = Encrypt(0, 5, {plain.begin() + 16, plain.end()});
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(Sent(), want);
    EXPECT_EQ(s->bytesSinceKeyChange, 4u);
}

TEST_F(CipherTest, BytesSentToMakeRoomAreEncipheredOnce) {
    // A full buffer on a game connection: the send that makes room enciphers what it sends, and
    // the stream on the wire is the one ordinary flushes give.
    const std::vector<uint8_t> plain = Counting(65550, 3);
    std::vector<uint8_t> reference;
    {
        auto s = GameSocket();
        s->QueueBytes(plain.data(), 65530);
        s->Flush();
        // 65530 is 4095 * 16 + 10, so these bytes begin ten into an interval: six still belong to
        // the old key and fourteen to the next.
        s->QueueBytes(plain.data() + 65530, 20);
        s->Flush();
        reference = Sent();
    }
    auto s = GameSocket();
    ASSERT_TRUE(s->QueueBytes(plain.data(), 65530));
    ASSERT_TRUE(s->QueueBytes(plain.data() + 65530, 20)); // does not fit: sends first
    // The earlier 65530 bytes have left, and the new 20 wait as plain bytes, hence an encryptedLen
    // of 0.
    EXPECT_EQ(s->sendLen, 20);
    EXPECT_EQ(s->encryptedLen, 0);
    s->Flush();
    EXPECT_EQ(Sent(), reference);
}

TEST_F(CipherTest, TwoBoundariesInOneFlush) {
    auto s = GameSocket();
    const std::vector<uint8_t> plain = Counting(37);
    s->QueueBytes(plain.data(), plain.size());
    s->Flush();
    // 37 bytes split into 16, 16 and 5 under indexes 2, 5 and 1. Only the first piece uses
    // direction 1.
    std::vector<uint8_t> want = Encrypt(1, 2, {plain.begin(), plain.begin() + 16});
    std::vector<uint8_t> second = Encrypt(0, 5, {plain.begin() + 16, plain.begin() + 32});
    std::vector<uint8_t> third = Encrypt(0, 1, {plain.begin() + 32, plain.end()}); // (5 + 3) % 7
    want.insert(want.end(), second.begin(), second.end());
    want.insert(want.end(), third.begin(), third.end());
    EXPECT_EQ(Sent(), want);
    EXPECT_EQ(s->pCrypt->keyIndex, 1);
    EXPECT_EQ(s->bytesSinceKeyChange, 5u);
}

TEST_F(CipherTest, TheIndexWrapsAtTheModulus) {
    // Replaces the fixture's values before the socket connects: interval 8, first index 6, step 1,
    // modulus 7.
    SetDeployment(nettest::SmallDeployment(8, 6, 1, 7));
    auto s = GameSocket();
    const std::vector<uint8_t> plain = Counting(12);
    s->QueueBytes(plain.data(), plain.size());
    s->Flush();
    EXPECT_EQ(s->pCrypt->keyIndex, 0); // 6 + 1 wraps round by 7
    std::vector<uint8_t> want = Encrypt(1, 6, {plain.begin(), plain.begin() + 8});
    std::vector<uint8_t> tail = Encrypt(0, 0, {plain.begin() + 8, plain.end()});
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(Sent(), want);
}

TEST_F(CipherTest, BytesSendDidNotTakeAreNotEncryptedTwice) {
    // The reference: everything taken at once.
    std::vector<uint8_t> reference;
    const std::vector<uint8_t> plain = Counting(45, 7);
    {
        auto s = GameSocket();
        s->QueueBytes(plain.data(), 20);
        s->Flush();
        s->QueueBytes(plain.data() + 20, 25);
        s->Flush();
        reference = Sent();
    }
    // A small send buffer: 7 bytes per send, more queued between the flushes.
    fake.maxPerSend = 7;
    auto s = GameSocket();
    s->QueueBytes(plain.data(), 20);
    EXPECT_TRUE(s->Flush());
    // One flush makes one send here, so 20 - 7 = 13 bytes stay, already enciphered.
    EXPECT_EQ(s->sendLen, 13);
    // Plain bytes now sit behind enciphered ones, and encryptedLen marks where the next
    // encipherment must start.
    s->QueueBytes(plain.data() + 20, 25);
    int rounds = 0;
    // 38 bytes at 7 a flush leave 31, 24, 17, 10, 3 and 0, so five rounds return true and the
    // sixth ends the loop.
    while (s->Flush()) {
        ++rounds;
    }
    EXPECT_GT(rounds, 3);
    EXPECT_EQ(Sent(), reference);
    EXPECT_EQ(s->bytesSinceKeyChange, 45u - 32u); // each byte counted once
    EXPECT_EQ(s->sendLen, 0);
    EXPECT_EQ(s->encryptedLen, 0);
}

TEST_F(CipherTest, AWouldBlockSendKeepsEverythingQueued) {
    auto s = GameSocket();
    const std::vector<uint8_t> plain = Counting(10);
    s->QueueBytes(plain.data(), plain.size());
    fake.sendWouldBlock = true;
    EXPECT_TRUE(s->Flush());
    EXPECT_TRUE(s->IsOpen());
    EXPECT_EQ(s->sendLen, 10);
    // Enciphering happens before the send is tried. The count stops the retry from enciphering the
    // same ten bytes again.
    EXPECT_EQ(s->encryptedLen, 10);
    fake.sendWouldBlock = false;
    EXPECT_FALSE(s->Flush());
    EXPECT_EQ(Sent(), Encrypt(1, 2, plain));
}

// Leaves the bypass and game mode unset, so queued bytes pass through the login scrambler.
class ScramblerTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        SetDeployment(nettest::SmallDeployment());
        UseFakeSockets();
    }
};

TEST_F(ScramblerTest, SameSeedSameStreamAndTheSeedGoesFirstUnscrambled) {
    std::vector<std::vector<uint8_t>> streams;
    for (int i = 0; i < 2; ++i) {
        loginSeed = 0xC0A80102;
        CClientSock s;
        ASSERT_EQ(s.Connect(0x7F000001, 2593), 1);
        const std::vector<uint8_t> plain = Counting(64);
        // Two uneven pieces show that the keystream runs on from one queued block to the next.
        s.QueueBytes(plain.data(), 30);
        s.QueueBytes(plain.data() + 30, 34);
        s.Flush();
        streams.push_back(fake.Last().sent);
    }
    ASSERT_EQ(streams[0].size(), 68u);
    EXPECT_EQ(streams[0], streams[1]);
    // The seed travels high byte first, whatever the byte order of the machine.
    EXPECT_EQ(std::vector<uint8_t>(streams[0].begin(), streams[0].begin() + 4),
              (std::vector<uint8_t>{0xC0, 0xA8, 0x01, 0x02}));
    // The scrambled bytes are the plain bytes XOR an independent run of the keystream.
    uint32_t k0, k1;
    const DeploymentData& d = *GetDeployment();
    ScramblerSeed(d, 0xC0A80102, k0, k1);
    // The seed's complement is 0x3F57FEFD. Before masking, k0 holds 0x0102 low and 0xFEFD high,
    // and k1 holds 0xC0A8 low and 0x3F57 high.
    EXPECT_EQ(k0 & 0xFFFF, (0x0102u ^ d.seedMasks[0]));
    EXPECT_EQ(k0 >> 16, ((~0xC0A80102u & 0xFFFF) ^ d.seedMasks[1]));
    EXPECT_EQ(k1 >> 16, ((~0xC0A80102u >> 16) ^ d.seedMasks[2]));
    EXPECT_EQ(k1 & 0xFFFF, (0xC0A8u ^ d.seedMasks[3]));
    for (int i = 0; i < 64; ++i) {
        // Plain byte i has the value i and lands at 4 + i, after the seed. The steps must run once
        // per byte and in order, since k0 and k1 carry the keystream state.
        EXPECT_EQ(streams[0][4 + i],
                  ScramblerStep(d.scramblerA, d.scramblerB, d.scramblerC, static_cast<uint8_t>(i), k0, k1));
    }
}

TEST_F(ScramblerTest, ASeedOfZeroBecomesTheLocalAddress) {
    // Set before the socket is built, because localAddress is already filled in by the
    // constructor.
    fake.hostAddresses = {0x0A010203};
    CClientSock s;
    EXPECT_EQ(s.localAddress, 0x0A010203u);
    ASSERT_EQ(s.Connect(0x7F000001, 2593), 1);
    // The substitute is written back to the global as well as sent, so later users of loginSeed
    // see the same value as the peer.
    EXPECT_EQ(loginSeed, 0x0A010203u);
    EXPECT_EQ(fake.Last().sent, (std::vector<uint8_t>{0x0A, 0x01, 0x02, 0x03}));
}

TEST_F(ScramblerTest, TheBypassPassesBytesUnchanged) {
    CClientSock s;
    ASSERT_EQ(s.Connect(0x7F000001, 2593), 1);
    s.loginScramblerBypass = 1;
    const std::vector<uint8_t> plain = Counting(9);
    s.QueueBytes(plain.data(), plain.size());
    s.Flush();
    // The bypass does not hold back the seed, so the comparison starts after its four bytes.
    EXPECT_EQ(std::vector<uint8_t>(fake.Last().sent.begin() + 4, fake.Last().sent.end()), plain);
}

} // namespace
