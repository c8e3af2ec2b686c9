// The client's connection, the packet handlers and the world model against the test server's
// demo world on loopback: after the login road the server places the player and describes
// the scene; walk requests go out with their sequence numbers and come back acknowledged, and
// the looping mobile moves; a double click on the barrel opens it with its contents. The skills
// button's request is answered with the skill list, and the spoken words open the server's
// windows: a tip, the two pickers, the text query and the merchant's shop for buying and for
// selling, each answered.
#include "app/CDHDCache.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/RegisterPacketHandlers.h"
#include "net/ActionBuilders.h"
#include "net/ExtendedBuilders.h"
#include "net/PacketHandlers.h"
#include "net/PacketReader.h"
#include "net/SpeechBuilders.h"
#include "net/TradeBuilders.h"
#include "platform/Registry.h"
#include "tests/net/NetTestSupport.h"
#include "windows/CParty.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/SkillValues.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldServices.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kStartX = 1496;
constexpr int kStartY = 1624;
constexpr uint32_t kLoopingMobile = 0x202;
constexpr uint32_t kBarrel = 0x40000102;
constexpr uint32_t kBarrelGold = 0x40000111;
constexpr uint32_t kMerchant = 0x2100;
constexpr uint32_t kStockBox = 0x40002101;
constexpr uint32_t kBarrelForSale = 0x40002111;
constexpr uint32_t kLampForSale = 0x40002113;
constexpr uint32_t kBushOffered = 0x40002122;
constexpr uint8_t kSkillsRequest = 5;

class DemoWorldEndToEndTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The login-server handlers read the installation's settings (the hardware profile).
        FileManager::ResetForTests();
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "").string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
        FileManager::startup();
        const auto bytes = testsupport::ReadFileBytes(testsupport::FixtureDir() / "tiledata.mul");
        TileData::LoadFromMemory(bytes.data(), bytes.size());
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        settings.ShowIncomingNames = false;
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::ResetForTests();
        ResetWorldServicesForTests();
        ResetWorldActionHooks();
        ResetEnterWorldForTests();
        WorldActionHooks& h = GetWorldActionHooks();
        h.HasGameConnection = [] { return pClientSock != nullptr; };
        h.SendWalkRequest = [](uint8_t d, uint8_t s, uint32_t key) {
            uint8_t p[7];
            BuildWalkRequestPacket(p, d, s, key);
            pClientSock->SendPacket(p);
        };
        RegisterPacketHandlers();
        // Login complete reads the character's files, which this test has none of; the relay is
        // walked by the test itself, as the login screens' own tests cover the relay handler.
        SetPacketHandler(0x55, [](PacketSpan) {});
        SetPacketHandler(0x8C, [](PacketSpan) {});
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetPartyForTests();
        ResetWorldActionHooks();
        ResetEnterWorldForTests();
        for (bool again = true; again;) {
            again = false;
            for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
                if (o != pPlayerObject && !o->pContainer) {
                    o->Release();
                    again = true;
                    break;
                }
            }
        }
        delete pPlayerObject;
        pPlayerObject = nullptr;
        while (pWorldHead) {
            pWorldHead->Release();
        }
        MapManager::ResetForTests();
        CDHDCache::ResetForTests();
        FileManager::ResetForTests();
        ResetWalkingForTests();
        ResetSettingsForTests();
        NetTest::TearDown();
    }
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
        return pred();
    }
    // The login road, as the login screens walk it, to the game connection that plays Alden.
    void EnterTheWorld(nettest::TestServerProcess& server) {
        pClientSock = new CClientSock();
        ASSERT_EQ(pClientSock->Connect(kLoopback, server.loginPort), 1);
        uint8_t account[62] = {};
        PacketStart(account, 0x80);
        Text(account, "tester");
        Text(account, "secret");
        PacketAddByte(account, 0);
        pClientSock->SendPacket(account);
        ASSERT_TRUE(PollUntil([&] { return Saw(0xA8); })) << server.Output();
        uint8_t select[3];
        PacketStart(select, 0xA0);
        PacketAddShort(select, 0);
        pClientSock->SendPacket(select);
        ASSERT_TRUE(PollUntil([&] { return Saw(0x8C); })) << server.Output();
        loginSeed = 0x5EED1234;
        CClientSock* retired = pClientSock;
        auto* game = new CClientSock();
        ASSERT_EQ(game->Connect(kLoopback, server.gamePort), 1);
        retired->Close();
        pClientSock = game;
        delete retired;
        game->loginScramblerBypass = 1;
        uint8_t login[65] = {};
        PacketStart(login, 0x91);
        PacketAddLong(login, 0x5EED1234);
        Text(login, "tester");
        Text(login, "secret");
        game->SendPacket(login);
        game->gameMode = 1;
        ASSERT_TRUE(PollUntil([&] { return Saw(0xA9); })) << server.Output();
        uint8_t play[73] = {};
        PacketStart(play, 0x5D);
        PacketAddLong(play, 0xEDEDEDED);
        Text(play, "Alden");
        Text(play, "");
        PacketAddLong(play, 0);
        PacketAddLong(play, game->localAddress);
        game->SendPacket(play);
    }
    static std::filesystem::path DemoScenario(testsupport::TempDir& dir) {
        const auto scenario = dir.Path() / "scenario.txt";
        std::ofstream(scenario) << std::ifstream(std::string(KORVANE_SOURCE_DIR) +
                                                 "/tools/testserver/scenarios/demo-world.txt")
                                       .rdbuf();
        return scenario;
    }
    // Speaks a line as the input line does (Unicode speech).
    static void Say(const std::u16string& line) {
        uint8_t packet[512];
        BuildUnicodeSpeechPacket(packet, line, 0, SpeechColours{});
        pClientSock->SendPacket(packet);
    }
    // The packets of a type that arrived after the first `from` packets.
    std::vector<std::vector<uint8_t>> Since(size_t from, uint8_t type) const {
        std::vector<std::vector<uint8_t>> found;
        for (size_t i = from; i < dispatched.size(); ++i) {
            if (dispatched[i][0] == type) {
                found.push_back(dispatched[i]);
            }
        }
        return found;
    }
    // Waits for a packet of the type after the first `from`, and gives the first one.
    std::vector<uint8_t> Await(size_t from, uint8_t type) {
        PollUntil([&] { return !Since(from, type).empty(); });
        const auto found = Since(from, type);
        return found.empty() ? std::vector<uint8_t>{} : found.front();
    }
    // The text of a system line (0xAE) in its big-endian units.
    static std::string SystemText(const std::vector<uint8_t>& p) {
        std::string text;
        for (size_t at = 48; at + 1 < p.size() && (p[at] || p[at + 1]); at += 2) {
            text.push_back(static_cast<char>(p[at + 1]));
        }
        return text;
    }
    bool Saw(uint8_t type) const {
        for (const auto& p : dispatched) {
            if (p[0] == type) {
                return true;
            }
        }
        return false;
    }
    static void Text(PacketSpan p, const char* text) {
        char field[30] = {};
        std::strncpy(field, text, sizeof field - 1);
        PacketAddData(p, field, 30);
    }
};

TEST_F(DemoWorldEndToEndTest, ThePlayerEntersTheDemoWorldAndWalksWithAcknowledgedSequences) {
    testsupport::TempDir dir;
    nettest::TestServerProcess server(DemoScenario(dir));
    ASSERT_TRUE(server.Ready()) << server.Output();
    EnterTheWorld(server);
    CClientSock* game = pClientSock;

    // Placed at the landscape's start by the player update; the scene described.
    ASSERT_TRUE(PollUntil([&] { return Saw(0x78) && pPlayerObject && pPlayerObject->x == kStartX; }))
        << server.Output();
    ASSERT_TRUE(PollUntil([&] { return CObjectManager::FindObject(kLoopingMobile) != nullptr; }));
    EXPECT_EQ(MapManager::CenterY(), kStartY);
    EXPECT_NE(CObjectManager::FindObject(0x40000101), nullptr); // the gold on the road

    // A turn east, then two steps: sequences 0, 1 and 2, each acknowledged.
    ASSERT_TRUE(RequestWalk(3, 0, 1));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PollUntil([&] { return walk.walkCount < kWalkQueueSize; }));
        ASSERT_TRUE(RequestWalk(3, 0, 1)) << i;
    }
    ASSERT_TRUE(PollUntil([&] {
        UpdateWalk();
        return MapManager::CenterX() == kStartX + 2 && walk.outstandingWalks == 0;
    })) << server.Output();
    for (int i = 0; i < 20; ++i) {
        UpdateWalk();
    }
    EXPECT_EQ(pPlayerObject->x, kStartX + 2);
    EXPECT_EQ(walk.walkCount, 0);

    // The looping mobile keeps moving.
    CMobile* looper = static_cast<CMobile*>(CObjectManager::FindObject(kLoopingMobile));
    const int firstX = looper->stepCount > 0 ? looper->steps[looper->stepCount - 1].x : looper->x;
    EXPECT_TRUE(PollUntil(
        [&] {
            CObjectManager::UpdateMovement();
            CDynamicObj* o = CObjectManager::FindObject(kLoopingMobile);
            return o && (o->x != firstX || static_cast<CMobile*>(o)->stepCount > 0);
        },
        3000));

    // A double click on the barrel: the server opens it and sends what it holds.
    uint8_t use[5];
    BuildDoubleClickPacket(use, kBarrel);
    game->SendPacket(use);
    ASSERT_TRUE(PollUntil([&] {
        CDynamicObj* barrel = CObjectManager::FindObject(kBarrel);
        int held = 0;
        for (CObj* o = barrel && barrel->IsContainer() ? static_cast<CContainerObj*>(barrel)->pContents
                                                       : nullptr;
             o; o = o->worldNext) {
            ++held;
        }
        return held == 3;
    })) << server.Output();
    EXPECT_TRUE(Saw(0x24));
    CDynamicObj* gold = CObjectManager::FindObject(kBarrelGold);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->amount, 40);
    EXPECT_EQ(gold->x, 40);
    EXPECT_EQ(gold->y, 100);

    server.Collect(300);
    const std::string out = server.Output();
    EXPECT_TRUE(server.Saw("PASS game 1 demo-world placed")) << out;
    EXPECT_TRUE(server.Saw("WALK 0 1496 1624")) << out; // the turn
    EXPECT_TRUE(server.Saw("WALK 1 1497 1624")) << out;
    EXPECT_TRUE(server.Saw("WALK 2 1498 1624")) << out;
    EXPECT_FALSE(server.Saw("DENY")) << out;
    EXPECT_FALSE(server.Saw("FAIL")) << out;
}

TEST_F(DemoWorldEndToEndTest, TheSkillsButtonAndTheSpokenWordsOpenTheServersWindows) {
    testsupport::TempDir dir;
    nettest::TestServerProcess server(DemoScenario(dir));
    ASSERT_TRUE(server.Ready()) << server.Output();
    EnterTheWorld(server);
    ASSERT_TRUE(PollUntil([&] { return pPlayerObject && CObjectManager::FindObject(kMerchant); }))
        << server.Output();

    // The skills button's request (status request kind 5) gets the full skill list.
    ClearSkillValues();
    size_t from = dispatched.size();
    uint8_t request[10];
    BuildStatusRequestPacket(request, kSkillsRequest, pPlayerObject->serial);
    pClientSock->SendPacket(request);
    const auto skills = Await(from, 0x3A);
    ASSERT_FALSE(skills.empty()) << server.Output();
    EXPECT_EQ(skills[3], 0); // the full list
    EXPECT_EQ(SkillValues[0], 452);
    EXPECT_EQ(SkillValues[5], 1000);

    // "tip" shows a tip (kind 0); the window's next arrow asks for the one after it.
    from = dispatched.size();
    Say(u"tip");
    const auto firstTip = Await(from, 0xA6);
    ASSERT_FALSE(firstTip.empty()) << server.Output();
    EXPECT_EQ(firstTip[3], 0);
    from = dispatched.size();
    uint8_t next[4];
    BuildTipRequestPacket(next, 0, 1);
    pClientSock->SendPacket(next);
    const auto secondTip = Await(from, 0xA6);
    ASSERT_FALSE(secondTip.empty()) << server.Output();
    EXPECT_EQ(secondTip[7], 1); // tip number 1 (the low byte of its number)

    // "pick" and "choose": an object picker (pictures) and a text picker (graphic 0), and each
    // choice is answered with a line saying what was chosen.
    const struct {
        const char16_t* word;
        bool pictures;
        const char* answer;
    } pickers[] = {{u"pick", true, "You picked a wooden chest."},
                   {u"choose", false, "You chose: Go south along the road."}};
    for (const auto& c : pickers) {
        SCOPED_TRACE(std::string(c.answer));
        from = dispatched.size();
        Say(c.word);
        const auto menu = Await(from, 0x7C);
        ASSERT_GT(menu.size(), 12u) << server.Output();
        const uint32_t serial = static_cast<uint32_t>(menu[3] << 24 | menu[4] << 16 | menu[5] << 8 | menu[6]);
        const uint16_t menuId = static_cast<uint16_t>(menu[7] << 8 | menu[8]);
        const size_t firstEntry = 9 + 1 + menu[9] + 1;
        ASSERT_LT(firstEntry + 1, menu.size());
        EXPECT_EQ(menu[firstEntry] != 0 || menu[firstEntry + 1] != 0, c.pictures);
        from = dispatched.size();
        uint8_t choice[kMenuChoiceLength];
        BuildMenuChoicePacket(choice, serial, menuId, 2, 0, 0);
        pClientSock->SendPacket(choice);
        EXPECT_EQ(SystemText(Await(from, 0xAE)), c.answer) << server.Output();
    }

    // "ask": a text request whose answer is greeted.
    from = dispatched.size();
    Say(u"ask");
    const auto query = Await(from, 0xAB);
    ASSERT_GT(query.size(), 9u) << server.Output();
    from = dispatched.size();
    uint8_t reply[64];
    BuildTextEntryReplyPacket(
        reply, static_cast<uint32_t>(query[3] << 24 | query[4] << 16 | query[5] << 8 | query[6]),
        static_cast<uint16_t>(query[7] << 8 | query[8]), 1, std::string_view("Ann"));
    pClientSock->SendPacket(reply);
    EXPECT_EQ(SystemText(Await(from, 0xAE)), "Well met, Ann!") << server.Output();

    // "buy": the merchant's wares come into the box he wears, priced, and the shop opens on him;
    // a purchase is thanked and the deal closed.
    from = dispatched.size();
    Say(u"buy");
    ASSERT_FALSE(Await(from, 0x24).empty()) << server.Output();
    CDynamicObj* box = CObjectManager::FindObject(kStockBox);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsContainer());
    CDynamicObj* barrel = CObjectManager::FindObject(kBarrelForSale);
    CDynamicObj* lamp = CObjectManager::FindObject(kLampForSale);
    ASSERT_TRUE(barrel && lamp);
    EXPECT_EQ(barrel->salePrice, 45u);
    EXPECT_EQ(barrel->saleName, "barrel");
    EXPECT_EQ(lamp->salePrice, 80u);
    EXPECT_EQ(lamp->saleName, "lamp post");
    from = dispatched.size();
    uint8_t buy[64];
    BuildBuyPacket(buy, kMerchant, 2, {ShoppingRow{26, kBarrelForSale, 2}});
    pClientSock->SendPacket(buy);
    const auto done = Await(from, 0x3B);
    ASSERT_EQ(done.size(), 8u) << server.Output();
    EXPECT_EQ(done[7], 0); // the deal is closed
    EXPECT_EQ(SystemText(Await(from, 0xAE)), "The merchant thanks you for 2 barrels.");

    // "sell": the merchant's offers for the player's things, and a sale is paid for.
    from = dispatched.size();
    Say(u"sell");
    const auto offers = Await(from, 0x9E);
    ASSERT_GT(offers.size(), 9u) << server.Output();
    EXPECT_EQ(offers[7] << 8 | offers[8], 2); // two offers
    from = dispatched.size();
    uint8_t sell[64];
    BuildSellPacket(sell, kMerchant, {ShoppingRow{0, kBushOffered, 4}});
    pClientSock->SendPacket(sell);
    ASSERT_EQ(Await(from, 0x3B).size(), 8u) << server.Output();
    EXPECT_EQ(SystemText(Await(from, 0xAE)), "The merchant pays you for 4 bushes.");

    server.Collect(300);
    EXPECT_TRUE(server.Saw("SKILLS 00001234")) << server.Output();
    EXPECT_TRUE(server.Saw("SELL 00002100 40002122:4")) << server.Output();
    EXPECT_TRUE(server.Saw("BUY 00002100 40002111:2")) << server.Output();
    EXPECT_FALSE(server.Saw("FAIL")) << server.Output();
}

// The party corner: "party" brings the companion into a party the player leads, her status
// follows, a party line is answered by her, the greeter's attack is confirmed with its health, and
// "quest" points the quest arrow at the barrel.
TEST_F(DemoWorldEndToEndTest, TheCompanionJoinsThePartyAndTheGreeterAndTheQuestArrowAnswer) {
    constexpr uint32_t kCompanion = 0x2300;
    constexpr uint32_t kGreeter = 0x2000;
    testsupport::TempDir dir;
    nettest::TestServerProcess server(DemoScenario(dir));
    ASSERT_TRUE(server.Ready()) << server.Output();
    EnterTheWorld(server);
    ASSERT_TRUE(PollUntil([&] { return pPlayerObject && CObjectManager::FindObject(kCompanion); }))
        << server.Output();

    Say(u"party");
    ASSERT_TRUE(PollUntil([&] { return party.members[1].serial == kCompanion; })) << server.Output();
    EXPECT_EQ(party.members[0].serial, pPlayerObject->serial);
    // Her status follows the member list.
    ASSERT_TRUE(PollUntil([&] { return !Since(0, 0x11).empty(); })) << server.Output();
    EXPECT_EQ(party.isLeader, 1);

    size_t from = dispatched.size();
    SendPartyMessage(u"onwards");
    ASSERT_TRUE(PollUntil([&] { return Since(from, 0xBF).size() >= 2; })) << server.Output();
    const auto answer = Since(from, 0xBF)[1];
    ASSERT_GE(answer.size(), 10u);
    EXPECT_EQ(answer[5], 4); // a party message
    EXPECT_EQ((answer[6] << 24) | (answer[7] << 16) | (answer[8] << 8) | answer[9],
              static_cast<int>(kCompanion));

    from = dispatched.size();
    uint8_t attack[5];
    BuildAttackPacket(attack, kGreeter);
    pClientSock->SendPacket(attack);
    const auto confirmed = Await(from, 0xAA);
    ASSERT_EQ(confirmed.size(), 5u) << server.Output();
    EXPECT_EQ(confirmed[4], 0x00);
    EXPECT_EQ(confirmed[3], 0x20);

    from = dispatched.size();
    Say(u"quest");
    const auto arrow = Await(from, 0xBA);
    ASSERT_EQ(arrow.size(), 6u) << server.Output();
    EXPECT_EQ(arrow[1], 1);
    EXPECT_EQ((arrow[2] << 8) | arrow[3], kStartX + 3);
    EXPECT_EQ((arrow[4] << 8) | arrow[5], kStartY - 1);
}

} // namespace
