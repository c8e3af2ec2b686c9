/*
 * Drives the handlers that bring the client into the world with packets built byte by byte, and
 * checks both the state they leave behind and the packets they send back. Wire and LoginConfirm
 * build the incoming bytes, Run passes them to a handler, and the fixture's sender and hooks
 * collect the answers, system messages and window title in its own members. Kinds then reduces the
 * collected packets to a list of codes, so that a test can check their order in one comparison.
 * The player, the map and the settings are globals, so the fixture sets or resets what it relies
 * on around each test.
 */
#include "handlers/EnterWorldPackets.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Numbers go out high byte first, and U8 keeps only the low eight bits. U16(0x1234) therefore
// appends 0x12 and then 0x34.
struct Wire {
    std::vector<uint8_t> b;
    explicit Wire(uint8_t type) { b.push_back(type); }
    Wire& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Wire& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Wire& U32(uint32_t v) { return U16(v >> 16).U16(v); }
};

std::vector<uint8_t> LoginConfirm(uint32_t serial, uint16_t body, uint16_t x, uint16_t y,
                                  uint16_t areaW = 6144, uint16_t areaH = 4096) {
    // The finished packet has 37 bytes. The vector is copied out of the temporary Wire before that
    // temporary ends with the return statement.
    return Wire(0x1B)
        .U32(serial)
        .U32(0)
        .U16(body)
        .U16(x)
        .U16(y)
        .U16(5)
        .U8(3)
        .U8(0)
        .U32(0)
        .U16(0)
        .U16(0)
        .U16(areaW)
        .U16(areaH)
        .U32(0)
        .U16(0)
        .b;
}

class EnterWorldPacketsTest : public worldtest::WalkTest {
protected:
    // Tips and the messenger are switched off so that a plain login gives four answers; a test
    // that wants the others turns them on itself. inGameFlag starts false so that a later true
    // must come from the handler.
    void SetUp() override {
        WalkTest::SetUp();
        ResetEnterWorldForTests();
        SetEnterWorldSenderForTests([this](ConstPacketSpan p) { out.emplace_back(p.begin(), p.end()); });
        GetEnterWorldHooks().SystemMessage = [this](const char* t, int, int) { messages.push_back(t); };
        GetEnterWorldHooks().SetWindowTitle = [this](const std::string& t) { title = t; };
        GetEnterWorldHooks().ShardName = [] { return std::string("Test Shard"); };
        settings.ShowTips = false;
        settings.EnableMessenger = false;
        inGameFlag = false;
    }
    // The sender and two of the hooks capture this fixture, so they must not be called once it is
    // gone.
    void TearDown() override {
        ResetEnterWorldForTests();
        inGameFlag = false;
        WalkTest::TearDown();
    }
    void Run(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
        handler(PacketSpan(bytes.data(), bytes.size()));
    }
    // The type byte, and for 0xBF the subcommand, of each packet sent.
    std::vector<int> Kinds() const {
        std::vector<int> k;
        for (const auto& p : out) {
            // The subcommand is two bytes at offsets 3 and 4, and its low byte is enough here:
            // subcommand 5 becomes 0xBF05.
            k.push_back(p[0] == 0xBF ? 0xBF00 | p[4] : p[0]);
        }
        return k;
    }

    std::vector<std::vector<uint8_t>> out;
    std::vector<std::string> messages;
    std::string title;
};

TEST_F(EnterWorldPacketsTest, TheLoginConfirmationPlacesThePlayerAndSendsItsAnswersInOrder) {
    settings.PlayerName = "Ayla";
    // 401 is 0x0191, so the body travels as 0xC191 and must come back as 401.
    Run(HandleLoginConfirmPacket, LoginConfirm(0x1234, 401 | 0xC000, 1496, 1624));
    ASSERT_NE(pPlayerObject, nullptr);
    EXPECT_EQ(pPlayerObject->serial, 0x1234u);
    EXPECT_EQ(pPlayerObject->graphic, 401); // the two top bits are not part of the body
    EXPECT_EQ(pPlayerObject->x, 1496);
    EXPECT_EQ(pPlayerObject->z, 5);
    EXPECT_EQ(pPlayerObject->direction, 3);
    EXPECT_TRUE(pPlayerObject->IsInWorld());
    EXPECT_EQ(MapManager::CenterX(), 1496);
    EXPECT_EQ(MapManager::CenterY(), 1624);
    EXPECT_TRUE(inGameFlag);
    EXPECT_EQ(title, "Ayla (Test Shard)");
    EXPECT_EQ(messages, std::vector<std::string>{"Welcome to Korvane!"});
    EXPECT_EQ(Kinds(), (std::vector<int>{0x34, 0xBD, 0xBF05, 0xBF0B}));
    const std::vector<uint8_t>& skills = out[0];
    EXPECT_EQ(skills, (std::vector<uint8_t>{0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 0x12, 0x34}));
    // The text starts after the type byte and a two-byte length. Reading it as a C string also
    // relies on the packet carrying a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out[1].data() + 3)), "2.0.0a");
}

TEST_F(EnterWorldPacketsTest, TipsMessengerAndTheWindowSizeShapeTheAnswers) {
    settings.ShowTips = true;
    settings.LastTip = 7;
    settings.EnableMessenger = true;
    settings.GamePlayWindowSize = "800x600";
    Run(HandleLoginConfirmPacket, LoginConfirm(0x1234, 400, 1496, 1624));
    EXPECT_EQ(Kinds(), (std::vector<int>{0xA7, 0xBB, 0x34, 0xBD, 0xBF05, 0xBF0B}));
    // The tip number 7 travels as the two bytes 0 and 7, and this packet goes out ahead of the
    // four usual answers.
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0xA7, 0, 7, 1}));
    const std::vector<uint8_t>& size = out[4];
    ASSERT_EQ(size.size(), 13u);
    // After the five header bytes come two 32-bit numbers: 800 is 0x0320 and 600 is 0x0258.
    EXPECT_EQ((std::vector<uint8_t>(size.begin() + 5, size.end())),
              (std::vector<uint8_t>{0, 0, 3, 0x20, 0, 0, 2, 0x58}));
}

TEST_F(EnterWorldPacketsTest, AConfirmationBeyondTheMapIsKeptInsideIt) {
    // The position is held to the last valid tile, one less than the map size, while the area may
    // be as large as the map itself.
    Run(HandleLoginConfirmPacket, LoginConfirm(0x1234, 400, 65000, 65000, 65535, 65535));
    EXPECT_EQ(pPlayerObject->x, MapManager::kMapWidth - 1);
    EXPECT_EQ(pPlayerObject->y, MapManager::kMapHeight - 1);
    EXPECT_EQ(CurrentMapArea().width, MapManager::kMapWidth);
    EXPECT_EQ(CurrentMapArea().height, MapManager::kMapHeight);
}

TEST_F(EnterWorldPacketsTest, AServerChangeKeepsThePositionAndSwitchesTheMap) {
    Run(HandleLoginConfirmPacket, LoginConfirm(0x1234, 400, 1496, 1624));
    // The packet names position 1, 2, 3, which the handler must not apply; the map number 2 and
    // the area starting at 10, 20 do take effect.
    Run(HandleServerChangePacket, Wire(0x76).U16(1).U16(2).U16(3).U8(2).U16(10).U16(20).U16(100).U16(200).b);
    EXPECT_EQ(pPlayerObject->x, 1496);
    EXPECT_EQ(MapManager::CenterX(), 1496);
    EXPECT_EQ(MapManager::MapNumber(), 2);
    EXPECT_EQ(CurrentMapArea().xStart, 10);
    EXPECT_EQ(CurrentMapArea().height, 200);
}

TEST_F(EnterWorldPacketsTest, VersionRequestsAreAnsweredAndShortPacketsDropped) {
    Run(HandleAssistVersionPacket, Wire(0xBE).U16(11).U32(0xCAFEF00D).U32(0).b);
    ASSERT_EQ(out.size(), 1u);
    // The reply repeats the request's four-byte number from offset 3, so its first byte is 0xCA
    // and the version text follows at offset 7.
    EXPECT_EQ(out[0][3], 0xCA);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out[0].data() + 7)), "2.0.0a");
    testsupport::ReportLog log;
    Run(HandleLoginConfirmPacket, Wire(0x1B).U32(1).b);
    Run(HandleServerChangePacket, Wire(0x76).U16(1).b);
    Run(HandleAssistVersionPacket, Wire(0xBE).U16(3).b);
    Run(HandleFeaturesPacket, Wire(0xB9).b);
    // Each of the four cut packets must log exactly one line, and the short login confirmation
    // must not create a player.
    EXPECT_EQ(log.Count("too short"), 4);
    EXPECT_EQ(pPlayerObject, nullptr);
}

} // namespace
