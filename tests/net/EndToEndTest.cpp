// The client's connection against the test server on loopback: the login road from the seed to
// entering the world, with the server undoing the scrambler and the cipher and coding what it
// sends.
#include "net/BlowfishCrypt.h"
#include "net/PacketReader.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Runs the client's connection against a separate server process. The helpers read pClientSock
// afresh at each use, so they follow the test when it moves from the login connection to the game
// connection.
class EndToEndTest : public nettest::NetTest {
protected:
    // Polls the current client socket until pred holds (at most a few seconds).
    bool PollUntil(const std::function<bool()>& pred, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pClientSock) {
                pClientSock->SelectPoll();
            }
            if (pred()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A last look after the deadline catches what came true during the final sleep, and covers
        // a wait of 0, where the loop may not run at all.
        return pred();
    }
    // Returns the nth dispatched packet of a type, counted from 0; nth only goes down on a
    // matching type. The pointer leads into dispatched, which grows as packets arrive, so it must
    // not be kept across another poll.
    const std::vector<uint8_t>* Find(uint8_t type, size_t nth = 0) const {
        for (const auto& p : dispatched) {
            if (p[0] == type && nth-- == 0) {
                return &p;
            }
        }
        return nullptr;
    }
    // Starts the test server with a scenario given as text (the server reads it before it is ready).
    static std::unique_ptr<nettest::TestServerProcess> StartServer(const std::string& scenario) {
        testsupport::TempDir dir;
        const auto path = dir.Path() / "scenario.txt";
        // The temporary stream is closed at the end of this statement, so the whole scenario is on
        // disk before the server starts.
        std::ofstream(path) << scenario;
        return std::make_unique<nettest::TestServerProcess>(path);
    }
    // A text in a 30-byte zero-padded field.
    static std::array<char, 30> Field(const char* text) {
        std::array<char, 30> f{};
        // A text of 30 characters or more fills the field and leaves no terminating zero.
        std::memcpy(f.data(), text, std::min(std::strlen(text), f.size()));
        return f;
    }
    // Type, two 30-byte fields and the key byte make 1 + 30 + 30 + 1 = 62 bytes, the table length
    // of 0x80.
    static void SendAccountLogin(const char* account, const char* password, uint8_t key) {
        uint8_t p[62] = {};
        PacketStart(p, 0x80);
        PacketAddData(p, Field(account).data(), 30);
        PacketAddData(p, Field(password).data(), 30);
        PacketAddByte(p, key);
        pClientSock->SendPacket(p);
    }
};

TEST_F(EndToEndTest, TheLoginRoadToTheWorld) {
    nettest::TestServerProcess server;
    ASSERT_TRUE(server.Ready()) << server.Output();

    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
    SendAccountLogin("tester", "secret", 0);

    // The server checked 0x80 and answers with its list.
    ASSERT_TRUE(PollUntil([&] { return Find(0xA8) != nullptr; })) << server.Output();
    {
        PacketReader r(*Find(0xA8));
        EXPECT_EQ(r.Byte(), 42);
        EXPECT_EQ(r.Short(), 1);
        EXPECT_EQ(r.Short(), 0);
        EXPECT_EQ(r.FixedString(32), "Velmora");
        EXPECT_TRUE(r.Ok());
    }
    uint8_t select[3];
    // Picks entry 0, the index the list above gave for its only server.
    PacketStart(select, 0xA0);
    PacketAddShort(select, 0);
    pClientSock->SendPacket(select);

    ASSERT_TRUE(PollUntil([&] { return Find(0x8C) != nullptr; })) << server.Output();
    PacketReader relay(*Find(0x8C));
    // The body is 4 + 2 + 4 bytes, which with the type byte makes the 11 of the table. The address
    // reads in the same order as kLoopback, so both can go straight to Connect.
    const uint32_t address = relay.Long();
    const uint16_t port = relay.Short();
    const uint32_t key = relay.Long();
    ASSERT_TRUE(relay.Ok());
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, server.gamePort);
    EXPECT_EQ(key, 0x5EED1234u);

    // The relay: a new connection seeded with the key, the game login enciphered.
    loginSeed = key;
    CClientSock* retired = pClientSock;
    auto* game = new CClientSock();
    ASSERT_EQ(game->Connect(address, port), 1);
    retired->Close();
    pClientSock = game;
    game->loginScramblerBypass = 1;
    // 1 + 4 + 30 + 30 bytes: type, key, account and password.
    uint8_t login[65] = {};
    PacketStart(login, 0x91);
    PacketAddLong(login, key);
    char field[30] = "tester";
    PacketAddData(login, field, 30);
    // strcpy writes only the text and one zero, so the field is cleared first to keep the rest of
    // the 30 bytes from carrying an earlier text.
    std::memset(field, 0, sizeof field);
    std::strcpy(field, "secret");
    PacketAddData(login, field, 30);
    game->SendPacket(login);
    // Set only after the login has been handed to SendPacket, but before the next poll, so that
    // the coded character list is received in this mode.
    game->gameMode = 1;
    delete retired;

    // The character list, Huffman-coded by the server and decoded here.
    ASSERT_TRUE(PollUntil([&] { return Find(0xA9) != nullptr; })) << server.Output();
    {
        PacketReader r(*Find(0xA9));
        EXPECT_EQ(r.Byte(), 2);
        EXPECT_EQ(r.FixedString(30), "Alden");
        // Another 30 bytes follow each name, so the second name starts 60 bytes after the first.
        r.Skip(30);
        EXPECT_EQ(r.FixedString(30), "Brea");
        r.Seek(304);
        EXPECT_EQ(r.Byte(), 1);
        r.Skip(1);
        EXPECT_EQ(r.FixedString(31), "Velmora");
        EXPECT_TRUE(r.Ok());
    }

    // 1 + 4 + 30 + 30 + 4 + 4 bytes; the second 30-byte field is left all zero.
    uint8_t play[73] = {};
    PacketStart(play, 0x5D);
    PacketAddLong(play, 0xEDEDEDED);
    std::memset(field, 0, sizeof field);
    std::strcpy(field, "Alden");
    PacketAddData(play, field, 30);
    std::memset(field, 0, sizeof field);
    PacketAddData(play, field, 30);
    PacketAddLong(play, 0);
    PacketAddLong(play, game->localAddress);
    game->SendPacket(play);
    ASSERT_TRUE(PollUntil([&] { return Find(0x55) != nullptr; })) << server.Output();
    // There is no poll in between, so 0x1B must have been dispatched no later than the poll that
    // brought 0x55.
    ASSERT_NE(Find(0x1B), nullptr);
    {
        PacketReader r(*Find(0x1B));
        EXPECT_EQ(r.Long(), 0x1234u);
        r.Skip(4);
        EXPECT_EQ(r.Short(), 0x190);
        EXPECT_EQ(r.Short(), 1000);
    }

    // A long run of keep-alives crosses the key change; the server decodes every one.
    const DeploymentData& d = *GetDeployment();
    // A ping is 2 bytes, so half the interval in pings carries as many bytes as the interval, and
    // 200 more go beyond it. An interval of 100 would give 250 pings, or 500 bytes.
    const int pings = static_cast<int>(d.keyChangeInterval / 2) + 200;
    for (int i = 0; i < pings; ++i) {
        uint8_t ping[2];
        PacketStart(ping, 0x73);
        PacketAddByte(ping, static_cast<uint8_t>(i));
        game->SendPacket(ping);
        // Polling every 500 pings takes in answers during the run instead of leaving them all for
        // the wait below.
        if (i % 500 == 0) {
            game->SelectPoll();
        }
    }
    // Find counts from 0, so index pings - 1 is the last answer: the wait ends only when there is
    // one 0x73 for every ping.
    ASSERT_TRUE(PollUntil([&] { return Find(0x73, static_cast<size_t>(pings) - 1) != nullptr; }))
        << server.Output();
    EXPECT_GE(game->bytesSinceKeyChange, 1u);
    // Had the key never changed, the cipher would still stand on the first index.
    EXPECT_NE(game->pCrypt->keyIndex, d.firstKeyIndex % 25);

    server.Collect(200);
    const std::string out = server.Output();
    EXPECT_TRUE(server.Saw("PASS login 1 account-login tester")) << out;
    EXPECT_TRUE(server.Saw("PASS login 1 select-server 0")) << out;
    EXPECT_TRUE(server.Saw("PASS game 1 seed 5eed1234")) << out;
    EXPECT_TRUE(server.Saw("PASS game 1 game-login tester")) << out;
    EXPECT_TRUE(server.Saw("PASS game 1 play-character Alden")) << out;
    EXPECT_FALSE(server.Saw("FAIL")) << out;
}

TEST_F(EndToEndTest, ADroppedLoginConnectionReconnectsAndLogsInAgain) {
    auto started = StartServer("[login]\naccount-login tester secret 9\ndrop\n"
                               "[login 2]\naccount-login tester secret 9\nserver-list 7 Again\nserve 10\n");
    nettest::TestServerProcess& server = *started;
    ASSERT_TRUE(server.Ready()) << server.Output();

    ArmLostConnection();
    serverPort = server.loginPort;
    // Called for the login after the reconnect. The first login below is sent directly and not
    // counted, which is why accountLogins ends at 1.
    GetNetHooks().sendAccountLogin = [this] {
        ++accountLogins;
        SendAccountLogin("tester", "secret", 9);
    };
    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
    SendAccountLogin("tester", "secret", 9);

    ASSERT_TRUE(PollUntil([&] { return Find(0xA8) != nullptr; })) << server.Output();
    EXPECT_EQ(lostMessages, 1);
    EXPECT_EQ(accountLogins, 1);
    // Byte 3 is the first after the type and the two length bytes: the 7 from the server-list line
    // of the second connection's scenario.
    EXPECT_EQ((*Find(0xA8))[3], 7);
    server.Collect(200);
    EXPECT_TRUE(server.Saw("PASS login 2 account-login tester")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

// The server's lines end up in test logs: a wrong password is reported without its text.
TEST_F(EndToEndTest, AWrongPasswordFailsTheCheckWithoutBeingPrinted) {
    auto started = StartServer("[login]\naccount-login tester secret 9\nserve 5\n");
    nettest::TestServerProcess& server = *started;
    ASSERT_TRUE(server.Ready()) << server.Output();
    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
    SendAccountLogin("tester", "hunter2", 9);
    ASSERT_TRUE(PollUntil([&] { return !pClientSock->IsOpen(); })) << server.Output();
    server.Collect(200);
    EXPECT_TRUE(server.Saw("FAIL login 1 account-login")) << server.Output();
    EXPECT_EQ(server.Output().find("hunter2"), std::string::npos) << server.Output();
    // The expected password must stay out of the output too, not just the one that was sent.
    EXPECT_EQ(server.Output().find("secret"), std::string::npos) << server.Output();
}

TEST_F(EndToEndTest, ScriptedBytesAndATypeWithoutARow) {
    auto started = StartServer("[login]\nexpect-packet 80\nexpect 73 05\nsend 55\nwait 50\n"
                               "send-raw 73 01 C5 00\nserve 5\n");
    nettest::TestServerProcess& server = *started;
    ASSERT_TRUE(server.Ready()) << server.Output();
    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
    SendAccountLogin("anyone", "anything", 1);
    uint8_t ping[2];
    PacketStart(ping, 0x73);
    PacketAddByte(ping, 5);
    pClientSock->SendPacket(ping);
    ASSERT_TRUE(PollUntil([&] { return !pClientSock->IsOpen(); })) << server.Output();
    // The raw bytes 73 01 C5 00 hold one good packet; C5 has no table row, so the client closes
    // there and the final 00 is never dispatched.
    ASSERT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(dispatched[0], (std::vector<uint8_t>{0x55}));
    EXPECT_EQ(dispatched[1], (std::vector<uint8_t>{0x73, 0x01}));
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("unknown type"), std::string::npos);
    server.Collect(200);
    EXPECT_TRUE(server.Saw("PASS login 1 expect-packet 80")) << server.Output();
    EXPECT_TRUE(server.Saw("PASS login 1 expect")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

TEST_F(EndToEndTest, AResetByTheServerIsAReceiveError) {
    auto started = StartServer("[login]\naccount-login tester secret 9\nreset\n");
    nettest::TestServerProcess& server = *started;
    ASSERT_TRUE(server.Ready()) << server.Output();
    ArmLostConnection();
    serverAddress = 0; // the reconnect finds no server
    std::string debug;
    GetNetHooks().debugOutput = [&debug](const char* text) { debug += text; };
    pClientSock = new CClientSock();
    ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
    SendAccountLogin("tester", "secret", 9);
    ASSERT_TRUE(PollUntil([&] { return lostMessages > 0; })) << server.Output();
    EXPECT_EQ(lostMessages, 1);
    // The receive reported the reset's code: not the exception state, which has no text.
    EXPECT_EQ(debug, std::string(GetWSAErrorText(10054)) + "\n");
    server.Collect(200);
    EXPECT_TRUE(server.Saw("PASS login 1 reset")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

TEST_F(EndToEndTest, ARefusedConnectionFails) {
    // The server's own game port, once the server is gone, refuses connections.
    uint16_t port;
    {
        nettest::TestServerProcess server;
        ASSERT_TRUE(server.Ready());
        // The port number outlives the server object, whose scope ends before the connection is
        // tried.
        port = server.gamePort;
    }
    CClientSock s;
    EXPECT_EQ(s.Connect(kLoopback, port), 0);
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(EndToEndTest, AnUnknownHostHasNoAddress) {
    // The .invalid top-level domain is reserved and never resolves, so this holds on any network.
    EXPECT_TRUE(platform::LookupHostIPv4("no-such-host.invalid").empty());
    const std::vector<uint32_t> local = platform::LookupHostIPv4("127.0.0.1");
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0], kLoopback);
}

} // namespace
