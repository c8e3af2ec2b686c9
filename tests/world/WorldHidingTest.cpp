// What the player sees and where figures are listed: objects in front of the player, mobiles
// under roofs, the underground Z limit, and the cell of a mobile between two tiles.
#include <gtest/gtest.h>

#include "tests/world/DemoScene.h"
#include "tests/world/WorldFixture.h"
#include "world/LandTiles.h"

namespace {

using namespace demoscene;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint16_t kLeaves = 0x0021;
constexpr uint16_t kRoof = 0x0090;
constexpr uint16_t kFloor = 0x0060;

// Adds the demo scene's tables and a known drawing and walking state to the world fixture. The
// tests share static state (span target, projection, Z limit, moving flag), so whatever a test
// changes there has to be put back here.
class WorldHidingTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoadTables();
        ResetDirtyRects();
        playerWalk = PlayerWalkState{};
    }
    void TearDown() override {
        // A test may point the span target at a vector of its own, which is gone by the time this
        // runs, so the target is dropped before anything else.
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        playerWalk = PlayerWalkState{};
        WorldTest::TearDown();
        ResetRenderHooks();
        DrawManager::ResetForTests();
    }
    // Walks the cell's linked list and compares by address. An empty cell gives false.
    bool InCell(const CDrawItem* item, int x, int y) {
        for (CDrawItem* i = DrawGrid::Cell(x, y); i; i = i->cellNext) {
            if (i == item) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(WorldHidingTest, FoliageInFrontOfThePlayerIsHiddenAndDrawnFaint) {
    Build(200, 200);
    CObj* behind = NewStaticObj(kLeaves);
    behind->AddToWorld(199, 199, 0);
    CObj* front = NewStaticObj(kLeaves);
    front->AddToWorld(201, 201, 0);
    CObj* far = NewStaticObj(kLeaves);
    far->AddToWorld(212, 212, 0);
    UpdateRoofCutoff();
    EXPECT_FALSE(behind->IsHidden());
    EXPECT_TRUE(front->IsHidden());
    EXPECT_FALSE(far->IsHidden());
    // Hidden, but still drawn: translucent over what lies behind.
    CenterView(200, 200, 0, kWidth / 2, kHeight / 2);
    // Both pictures are taken with the same view, so the tree is the only difference between them.
    // If hiding meant not drawing, the two buffers would be equal.
    std::vector<uint16_t> withTree;
    DrawFull(withTree, kWidth, kHeight);
    front->RemoveFromWorld();
    UpdateRoofCutoff();
    std::vector<uint16_t> without;
    DrawFull(without, kWidth, kHeight);
    EXPECT_NE(withTree, without);
    // The player steps away: the answer is cached until the next recompute.
    front->AddToWorld(201, 201, 0);
    UpdateRoofCutoff();
    ASSERT_TRUE(front->IsHidden());
    // The player leaves the draw list before x changes and joins it again afterwards, so that it
    // is listed under its new position.
    pPlayerObject->RemoveFromDrawList();
    pPlayerObject->x = 205;
    pPlayerObject->AddToDrawList();
    EXPECT_TRUE(front->IsHidden());
    UpdateRoofCutoff();
    EXPECT_FALSE(front->IsHidden());
}

TEST_F(WorldHidingTest, AMobileUnderRoofsOnAllFiveCellsIsHidden) {
    Build(200, 200);
    auto* m = new CMobile(0x777, 400, 0);
    m->AddToWorld(205, 205, 0);
    // Offsets from the mobile's own tile: {2, 2}, for example, is (207, 207).
    const int cells[5][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
    std::vector<CObj*> roofs;
    for (int i = 0; i < 5; ++i) {
        // Checked before each piece is added, so every count from none to four must leave the
        // mobile visible. Only the fifth piece may hide it.
        EXPECT_FALSE(m->IsHidden()) << i;
        CObj* r = NewStaticObj(i == 4 ? kFloor : kRoof); // a surface counts as cover too
        r->AddToWorld(205 + cells[i][0], 205 + cells[i][1], 20);
        roofs.push_back(r);
    }
    // Nothing calls UpdateRoofCutoff here: unlike the foliage, a mobile has to follow changes in
    // its cover at once.
    EXPECT_TRUE(m->IsHidden());
    // Cover lower than 20 above the mobile does not count.
    roofs[2]->RemoveFromWorld();
    // Entry 2 is the offset (1, 0), so the roof returns to the same tile one unit lower.
    roofs[2]->AddToWorld(206, 205, 19);
    EXPECT_FALSE(m->IsHidden());
}

TEST_F(WorldHidingTest, UndergroundTheLandAboveTheLimitIsHiddenAndTheBackgroundBlack) {
    Build(200, 200);
    CenterView(200, 200, 0, kWidth / 2, kHeight / 2);
    CLandTile* land = nullptr;
    // A cell can also list things that stand on a neighbouring tile, so the position is checked
    // along with the kind.
    for (CDrawItem* i = DrawGrid::Cell(203, 203); i; i = i->cellNext) {
        if (i->IsLand() && i->x == 203 && i->y == 203) {
            land = static_cast<CLandTile*>(i);
        }
    }
    ASSERT_NE(land, nullptr);
    EXPECT_FALSE(land->IsHidden());
    DrawManager::zLimitMode = true;
    DrawManager::zLimit = -1;
    EXPECT_TRUE(land->IsHidden());
    // Land at the limit stays visible, while the rock placed at z 0 below is hidden by this same
    // limit of 0.
    DrawManager::zLimit = 0;
    EXPECT_FALSE(land->IsHidden());
    // Objects at or above the limit are hidden; the clip is cleared first.
    CObj* rock = NewStaticObj(0x0030);
    rock->AddToWorld(203, 203, 0);
    EXPECT_TRUE(rock->IsHidden());
    // A filler other than black, so that cleared pixels can be told from untouched ones.
    std::vector<uint16_t> px(static_cast<size_t>(kWidth) * kHeight, 0x1234);
    SetSpanTarget(px.data(), kWidth, px.size());
    DrawManager::zLimit = -10;
    DrawManager::DrawRect(Rect{0, 0, 10, 10});
    // The rectangle covers columns and rows 0 to 9: the first and last pixels inside it turn
    // black, and column 10 keeps the filler.
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[9 * kWidth + 9], 0);
    EXPECT_EQ(px[10], 0x1234);
    DrawManager::zLimitMode = false;
}

TEST_F(WorldHidingTest, AFigureBetweenTwoTilesIsListedAtTheFarEndDrawnLater) {
    Build(200, 200);
    struct Case {
        int facing;
        int dx;
        int dy;
    };
    // Other mobiles: by their frames-to-next-tile counter.
    const Case mobileCases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 1}};
    auto* m = new CMobile(0x778, 400, 0);
    for (const Case& c : mobileCases) {
        m->direction = static_cast<uint8_t>(c.facing);
        m->framesToNextTile = 2;
        // Facing and counter are set before the mobile is added, because the check right after
        // expects the cell to reflect them.
        m->AddToWorld(205, 205, 0);
        EXPECT_TRUE(InCell(m, 205 + c.dx, 205 + c.dy)) << c.facing;
        m->RemoveFromWorld();
    }
    m->framesToNextTile = 0;
    m->direction = 7;
    m->AddToWorld(205, 205, 0);
    // The same facing gave (206, 206) while the counter was running; at 0 the mobile is listed on
    // its own tile.
    EXPECT_TRUE(InCell(m, 205, 205));
    // The player: by the shared moving flag.
    const Case playerCases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}, {5, 0, 1}, {0, 0, 0}, {6, 0, 0}};
    playerWalk.moving = true;
    for (const Case& c : playerCases) {
        pPlayerObject->direction = static_cast<uint8_t>(c.facing);
        // The player is not removed first: adding it again must be enough to list it in the new
        // cell.
        pPlayerObject->AddToDrawList();
        EXPECT_TRUE(InCell(pPlayerObject, 200 + c.dx, 200 + c.dy)) << c.facing;
    }
    playerWalk.moving = false;
    pPlayerObject->AddToDrawList();
    EXPECT_TRUE(InCell(pPlayerObject, 200, 200));
}

} // namespace
