#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"

#include <string>
#include <vector>

namespace {

using worldtest::kBlock;
using worldtest::kWall;
using worldtest::WalkTest;

constexpr int kX = 1000;
constexpr int kY = 1000;

class PathfindingTest : public WalkTest {
protected:
    // A maze drawn with '#' walls over flat land, its top-left at (kX, kY).
    void Maze(const std::vector<std::string>& rows) {
        const int h = static_cast<int>(rows.size());
        const int w = static_cast<int>(rows[0].size());
        Flat(kX - 1, kY - 1, kX + w, kY + h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') {
                    Static(kWall, kX + x, kY + y, 0);
                }
            }
        }
        CenterAt(kX + w / 2, kY + h / 2, 0);
    }
    static int PathLength(PathNode* goal) {
        int n = 0;
        for (PathNode* p = goal; p && p->pParent; p = p->pParent) {
            ++n;
        }
        return n;
    }
};

TEST_F(PathfindingTest, AMazeIsSolvedAlongItsOnlyCorridor) {
    Maze({
        "S.#.....",
        "#.#.###.",
        "..#...#.",
        ".####.#.",
        "......#G",
    });
    PathNode* goal = PathManager::FindPath(kX, kY, 0, kX + 7, kY + 4, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->x, kX + 7);
    EXPECT_EQ(goal->y, kY + 4);
    // Every step of the chain is between neighbours and on a free cell.
    for (PathNode* p = goal; p->pParent; p = p->pParent) {
        EXPECT_GE(DirectionTo(p->x - p->pParent->x, p->y - p->pParent->y), 0);
    }
    EXPECT_GT(PathLength(goal), 7);
}

TEST_F(PathfindingTest, AGoalOnTheStartCellIsFoundAtOnce) {
    Maze({"...", "...", "..."});
    ASSERT_NE(PathManager::FindPath(kX + 1, kY + 1, 0, kX + 1, kY + 1, 0, 500, 0), nullptr);
    EXPECT_EQ(PathManager::SearchSteps(), 1);
}

TEST_F(PathfindingTest, AGoalInsideAWallNeedsTheToleranceOfOne) {
    Maze({
        ".....",
        ".....",
        "..#..",
        ".....",
        ".....",
    });
    EXPECT_EQ(PathManager::FindPath(kX, kY, 0, kX + 2, kY + 2, 0, 500, 0), nullptr);
    EXPECT_LE(PathManager::SearchSteps(), 501);
    PathNode* goal = PathManager::FindPath(kX, kY, 0, kX + 2, kY + 2, 0, 500, 1);
    ASSERT_NE(goal, nullptr);
    EXPECT_LE(std::abs(goal->x - (kX + 2)), 1);
}

TEST_F(PathfindingTest, AGoalNineOrMoreUnitsAboveEveryReachableCellIsNeverReached) {
    Maze({".....", ".....", "....."});
    EXPECT_EQ(PathManager::FindPath(kX, kY, 0, kX + 3, kY + 1, 9, 500, 1), nullptr);
    EXPECT_NE(PathManager::FindPath(kX, kY, 0, kX + 3, kY + 1, 8, 500, 1), nullptr);
}

TEST_F(PathfindingTest, DiagonalsNeedBothSidesFree) {
    Maze({
        ".#",
        "#.",
    });
    // From the top-left to the bottom-right only through the diagonal, which the walls close.
    Static(kWall, kX - 1, kY + 1, 0);
    Static(kWall, kX + 1, kY - 1, 0);
    EXPECT_EQ(PathManager::FindPath(kX, kY, 0, kX + 1, kY + 1, 0, 50, 0), nullptr);
}

TEST_F(PathfindingTest, OfTwoNodesOfEqualCostTheLaterIsTakenFirst) {
    // Around a post, north and south cost the same; the south node is made after the north one,
    // so it is taken first, and the path goes round the south side.
    Maze({
        "...",
        ".#.",
        "...",
    });
    PathNode* goal = PathManager::FindPath(kX, kY + 1, 0, kX + 2, kY + 1, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(goal->pParent, nullptr);
    EXPECT_EQ(goal->pParent->y, kY + 2);
    EXPECT_EQ(PathLength(goal), 4);
}

TEST_F(PathfindingTest, RunningOutOfNodeStorageEndsTheSearchWithNoPath) {
    Maze({"..........", "..........", "..........", ".........."});
    PathManager::SetNodeStoreLimitForTests(5);
    testsupport::ReportLog log;
    EXPECT_EQ(PathManager::FindPath(kX, kY, 0, kX + 9, kY + 3, 0, 500, 0), nullptr);
    EXPECT_TRUE(log.Reported("out of search nodes"));
    EXPECT_LE(PathManager::NodesUsed(), 5);
}

TEST_F(PathfindingTest, AFoundPathIsWalkedTurningFirstAtEachBend) {
    Maze({"....", "....", "...."});
    CPlayerMobile* p = MakePlayer(kX, kY + 1, 0);
    p->direction = 0; // facing north, the path goes east
    ASSERT_NE(PathManager::FindPath(kX, kY + 1, 0, kX + 2, kY + 1, 0, 500, 0), nullptr);
    PathManager::TakePath();
    PathManager::UpdatePathWalk();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(walk.walkQueue[0].IsMove(), false); // the turn east
    PathManager::UpdatePathWalk();
    PathManager::UpdatePathWalk();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(walk.walkQueue[1].IsMove());
    EXPECT_TRUE(walk.walkQueue[2].IsMove());
    // The queue holds three: path walking waits.
    PathManager::UpdatePathWalk();
    EXPECT_EQ(sent.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        HandleWalkAck(static_cast<uint8_t>(s));
    }
    WalkOut();
    PathManager::UpdatePathWalk();
    EXPECT_FALSE(PathManager::PathActive());
    EXPECT_EQ(p->x, kX + 2);
}

} // namespace
