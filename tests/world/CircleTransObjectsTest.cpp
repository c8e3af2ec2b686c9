// The transparency circle's test of world objects.
#include "WorldFixture.h"

#include "render/GraphicManager.h"
#include "render/TransparencyCircle.h"
#include "world/CircleTransObjects.h"

namespace {

constexpr uint16_t kWall = 0x0010; // forge tile data: 20 high

using CircleTransObjectsTest = worldtest::WorldTest;

TEST_F(CircleTransObjectsTest, AStaticWallAboveThePlayerIsSeenThroughButItemsAreNot) {
    GraphicManager::projection = GraphicManager::Projection{};
    ResetCircleTransForTests();
    CObj* wall = NewStaticObj(kWall);
    wall->AddToWorld(30, 30, 0);
    wall->rect = Rect{300, 200, 344, 324};
    EXPECT_FALSE(IsUnderCircleTrans(wall)) << "no player yet";
    MakePlayer(29, 29, 0);
    EXPECT_TRUE(IsUnderCircleTrans(wall));
    pPlayerObject->z = 15;
    EXPECT_FALSE(IsUnderCircleTrans(wall)) << "the wall's top is 5 above the player";
    pPlayerObject->z = 0;
    CDynamicObj* item = NewDynamicObj(0x40000009, kWall, 0);
    item->AddToWorld(30, 30, 0);
    item->rect = wall->rect;
    EXPECT_FALSE(IsUnderCircleTrans(item));
    EXPECT_FALSE(IsUnderCircleTrans(nullptr));
}

} // namespace
