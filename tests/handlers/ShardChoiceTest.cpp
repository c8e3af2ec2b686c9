// The shard choice over the server list: the three sorts (a table of rows and keys), the
// preselection by LastServerID, the list's entries (greyed negative ids, "Unknown Server"), the
// sort buttons, Select on a usable and on an unusable row, and Back.
#include "app/CharacterFolder.h"
#include "gump/CScrollChoiceGump.h"
#include "gump/ControlHooks.h"
#include "screens/CLoginGump.h"
#include "screens/CShardChoiceGump.h"
#include "screens/LoginWaysBack.h"
#include "tests/handlers/LoginTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace logintest;

class ShardChoiceTest : public LoginRoadTest {
protected:
    void SetUp() override {
        LoginRoadTest::SetUp();
        InstallShardChoiceHooks();
        InstallCharacterListHooks();
        InstallWaysBackHooks();
        pClientSock->loginScramblerBypass = 1;
    }
    void TearDown() override {
        ResetControlHooks();
        ResetWaysBackHooksForTests();
        CharacterFolder::ResetForTests();
        LoginRoadTest::TearDown();
    }
    CShardChoiceGump* Window() const { return static_cast<CShardChoiceGump*>(LoginFlow.shardChoice); }
    std::vector<std::string> EntryTexts() const {
        std::vector<std::string> out;
        const ChoiceEntryTable& t = Window()->GetList()->table;
        for (int i = 0; i < t.count; ++i) {
            out.emplace_back(t.texts[i]);
        }
        return out;
    }
};

ServerTableEntry Row(int packetRow, int zoneDistance, int full, int ping, int8_t zone = 0) {
    ServerTableEntry r;
    r.packetRow = packetRow;
    r.index = static_cast<uint16_t>(packetRow);
    r.hasName = true;
    r.name = "S" + std::to_string(packetRow);
    r.timeZoneDistance = zoneDistance;
    r.percentFull = static_cast<uint8_t>(full);
    r.pingTotal = static_cast<uint16_t>(ping);
    r.timeZone = zone;
    return r;
}

TEST(ServerSortTest, TheSmallestKeyComesFirstTiesKeepTheirOrderAndZoneFiftyStaysBehind) {
    const std::vector<ServerTableEntry> rows = {Row(0, 5, 40, 300), Row(1, 2, 40, 100),
                                                Row(2, 0, 90, 100, 50), Row(3, 2, 10, 900),
                                                Row(4, 8, 10, 50)};
    const struct {
        ServerSortKey key;
        std::vector<size_t> order;
    } cases[] = {
        // Distances 5 2 (50) 2 8: the two 2s keep their order, the zone-50 row ends behind.
        {ServerSortKey::TimeZone, {1, 3, 0, 4, 2}},
        // Loads 40 40 (90) 10 10: the swaps move the first 40 behind the second, as the scan
        // takes the first of equal keys at each position.
        {ServerSortKey::Load, {3, 4, 0, 1, 2}},
        // Pings 300 100 (100) 900 50.
        {ServerSortKey::Ping, {4, 1, 0, 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(SortServerRows(rows, c.key), c.order);
    }
    EXPECT_TRUE(SortServerRows({}, ServerSortKey::Load).empty());
    EXPECT_EQ(SortServerRows({Row(0, 3, 0, 0)}, ServerSortKey::Load), std::vector<size_t>{0});
}

TEST_F(ShardChoiceTest, LastServerIdIsPreselectedOnlyWhenANamedRowHasIt) {
    // Time zones put the packet's first row last in the list.
    const std::vector<ServerRow> rows = {{7, "Farland", 10, 12}, {3, "Velmora", 10, 0}, {9, "", 10, 0}};
    const struct {
        int last;
        int highlighted;
        const char* name;
    } cases[] = {
        {3, 3, "Velmora"}, // named in the list
        {9, 7, "Farland"}, // the row without a name is not taken: the packet's first row
        {5, 7, "Farland"}, // not in the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        settings.LastServerID = c.last;
        Handle(ServerList(42, rows));
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Window()->highlightedId, c.highlighted);
        EXPECT_EQ(Window()->chosenId, c.highlighted);
        EXPECT_EQ(Window()->preselectedName, c.name);
    }
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"Velmora", "Unknown Server", "Farland"}));
    int windows = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        windows += g == LoginFlow.shardChoice ? 1 : 0;
    }
    EXPECT_EQ(windows, 1); // each new list replaced the window before
}

TEST_F(ShardChoiceTest, ANegativeIdIsGreyedUntilASortListsItsFullId) {
    Handle(ServerList(42, {{0x0185, "Hidden", 50, 0}, {2, "Open", 20, 0}}));
    ASSERT_NE(Window(), nullptr);
    const ChoiceEntryTable& t = Window()->GetList()->table;
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.ids[0], 256 - 0x85);
    EXPECT_EQ(t.hues[0], 995);
    EXPECT_EQ(t.ids[1], 2);
    EXPECT_EQ(t.hues[1], 0);
    EXPECT_EQ(t.markedIds[1], -1); // the first fill marks nothing
    SortServerList(Window()->GetList(), ServerSortKey::Load);
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"Open", "Hidden"}));
    EXPECT_EQ(t.ids[1], 0x0185);
    EXPECT_EQ(t.hues[1], 0);
    EXPECT_EQ(t.markedIds[1], 2); // the least loaded server is marked
}

TEST_F(ShardChoiceTest, SelectSendsTheChoiceSavesItAndWaitsForTheRelay) {
    settings.LastServerID = 4;
    Handle(ServerList(42, {{2, "Velmora", 10, 0}, {4, "Brightwater", 10, 0}}));
    ASSERT_NE(Window(), nullptr);
    const size_t before = Queued().size();
    ShardChoiceSelectCallback(Window());
    EXPECT_EQ(LoginFlow.shardChoice, nullptr);
    const Bytes queued = Queued();
    ASSERT_EQ(queued.size(), before + 3);
    EXPECT_EQ(Bytes(queued.end() - 3, queued.end()), (Bytes{0xA0, 0x00, 0x04}));
    EXPECT_EQ(LoginFlow.CurrentShardName, "Brightwater");
    // The character's own files go below the chosen shard's folder.
    EXPECT_EQ(CharacterFolder::getShardName(), "Brightwater");
    EXPECT_EQ(LoginFlow.chosenServerId, 4);
    EXPECT_EQ(settings.LastServerID, 4);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Connecting... ");
}

TEST_F(ShardChoiceTest, SelectOnAnUnusableRowKeepsTheListAndSaysSo) {
    Handle(ServerList(42, {{6, "", 10, 0}, {2, "Velmora", 10, 0}}));
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(Window()->highlightedId, 6); // the packet's first row, which has no name
    const size_t before = Queued().size();
    ShardChoiceSelectCallback(Window());
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->visible, 1);
    EXPECT_EQ(Queued().size(), before); // nothing was sent
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump).rfind("That shard cannot be chosen.", 0), 0u);
}

TEST_F(ShardChoiceTest, EnterChoosesThePreselectedServerAndARowClickChoosesItsOwn) {
    settings.LastServerID = 2;
    Handle(ServerList(42, {{2, "Velmora", 10, 0}, {4, "Brightwater", 10, 0}}));
    Window()->HandleKey(13);
    EXPECT_EQ(LoginFlow.chosenServerId, 2);
    Handle(ServerList(42, {{2, "Velmora", 10, 0}, {4, "Brightwater", 10, 0}}));
    GetControlHooks().chooseShard(4, "Brightwater"); // what the list does for a clicked row
    EXPECT_EQ(LoginFlow.chosenServerId, 4);
    EXPECT_EQ(LoginFlow.CurrentShardName, "Brightwater");
}

TEST_F(ShardChoiceTest, ARowChosenInTheListClosesTheWindowAndTheListWithIt) {
    Handle(ServerList(42, {{2, "Velmora", 10, 0}, {4, "Brightwater", 10, 0}}));
    CScrollChoiceGump* list = Window()->GetList();
    const ChoiceEntryTable& t = list->table;
    const int secondRow = t.listTop + list->RowHeight() + list->RowHeight() / 2;
    list->ChooseAt(t.listLeft + 5, secondRow); // deletes the window and the list
    EXPECT_EQ(LoginFlow.shardChoice, nullptr);
    EXPECT_EQ(LoginFlow.chosenServerId, 4);
    ASSERT_NE(LoginFlow.waitingGump, nullptr);
    EXPECT_EQ(BoxText(LoginFlow.waitingGump), "Connecting... ");
}

TEST_F(ShardChoiceTest, BackClosesTheConnectionAndLeavesOneMainMenu) {
    Handle(ServerList(42, {{2, "Velmora", 10, 0}}));
    ASSERT_NE(Window(), nullptr);
    ShardChoiceBackCallback(Window());
    EXPECT_EQ(LoginFlow.shardChoice, nullptr);
    EXPECT_FALSE(pClientSock->IsOpen());
    EXPECT_FALSE(loginConnected);
    int menus = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        menus += g == LoginFlow.mainMenu ? 1 : 0;
    }
    EXPECT_EQ(menus, 1);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "");
}

} // namespace
