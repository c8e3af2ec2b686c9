// The world's light sources handed to the light pass: ids, anchors, owners, roofs, and the dirty
// box of a light.
#include "WorldFixture.h"

#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/LightFiles.h"
#include "render/LightManager.h"
#include "render/RenderReset.h"
#include "render/StaticArt.h"
#include "world/LightSources.h"

#include <vector>

namespace {

// Places single objects at known tiles and checks what GatherLightScene makes of them: which of
// them shine, with which light number and from which pixel. Most tests read the gathered scene
// directly; one compares whole frames after the mono pass, and one reads the dirty rectangles that
// InvalidateLightArea leaves. Anchors depend on the global projection, so a test that moves the
// view sets it before gathering. SetUp fixes the night at level 31 and adds a player.
constexpr uint16_t kLampPost = 0x0050; // forge tile data: light source, light number 2
constexpr uint16_t kRoof = 0x0090;
constexpr uint16_t kBush = 0x0022;
constexpr uint16_t kWhite = 0x7FFF;
constexpr int kColumn0 = kProjectionColumnOffset * 22; // world pixels of column x - y = 0

class LightSourcesTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetRenderForTests();
        LoadForgeTileDataAgain();
        const auto idx = testsupport::ReadFileBytes(testsupport::FixtureDir() / "lightidx.mul");
        const auto mul = testsupport::ReadFileBytes(testsupport::FixtureDir() / "light.mul");
        thelightthingie::LoadFromMemory(idx.data(), idx.size(), mul.data(), mul.size());
        GraphicManager::projection = GraphicManager::Projection{};
        globalLightLevel = 31;
        personalLightLevel = 0;
        // Statics are drawn, and so shine, only while there is a player.
        MakePlayer(40, 40, 0);
    }
    void TearDown() override {
        WorldTest::TearDown();
        ResetRenderForTests();
        globalLightLevel = 0;
        personalLightLevel = 0;
    }
    // ResetRenderForTests resets the settings, which the world fixture had set; the tile data
    // stays loaded.
    void LoadForgeTileDataAgain() {
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
    }
    CObj* Static(uint16_t graphic, int x, int y, int z) {
        CObj* o = NewStaticObj(graphic);
        // A light lying in the world takes its light number from the direction byte, so the helper
        // copies it there from the tile data: 2 for the lamp post.
        o->direction = TileData::Item(graphic).quality;
        o->AddToWorld(x, y, z);
        return o;
    }
    LightScene Gather() {
        // A new scene for each call, so the counts the tests check belong to the world as it is at
        // that moment.
        LightScene scene;
        GatherLightScene(scene);
        return scene;
    }
};

TEST_F(LightSourcesTest, AStaticLampShinesFromItsTileWithItsOwnLightNumber) {
    CObj* lamp = Static(kLampPost, 10, 4, 0);
    const LightScene scene = Gather();
    ASSERT_EQ(scene.sources.size(), 1u);
    EXPECT_EQ(scene.globalLevel, 31);
    EXPECT_EQ(scene.sources[0].lightId, 2);
    EXPECT_EQ(scene.sources[0].graphic, kLampPost);
    // Column 10 - 4, row 14: (column * 22, 14 * 22 - 0 + 43) in world pixels.
    EXPECT_EQ(scene.sources[0].anchorX, kColumn0 + 6 * 22);
    EXPECT_EQ(scene.sources[0].anchorY, 351);
    // Projection and height are both read when the scene is gathered, so the lamp need not be
    // placed again. Height 5 lifts the anchor by 5 * 4 = 20 and the projection takes off another
    // 100: 351 - 120 = 231.
    GraphicManager::projection = GraphicManager::Projection{0, 30, 100};
    lamp->z = 5;
    const LightScene moved = Gather();
    EXPECT_EQ(moved.sources[0].anchorX, kColumn0 + 6 * 22 - 30);
    EXPECT_EQ(moved.sources[0].anchorY, 14 * 22 - 20 - 100 + 43);
}

TEST_F(LightSourcesTest, ARoofOverTheLightBlocksItButAnItemThatLetsLightThroughDoesNot) {
    Static(kLampPost, 10, 4, 0);
    // Tile (11, 5) is in the same screen column as the lamp, 11 - 5 = 10 - 4 = 6, one step nearer
    // the viewer. The heights 5 and 4 set below are the two sides of the limit for blocking.
    CObj* roof = Static(kRoof, 11, 5, 5);
    EXPECT_TRUE(Gather().sources.empty()) << "a roof 5 above, in the cell diagonally below";
    roof->z = 4;
    EXPECT_EQ(Gather().sources.size(), 1u) << "4 above is not over the light";
    roof->z = 20;
    TileData::MutableItem(kRoof).flags |= 0x4;
    EXPECT_EQ(Gather().sources.size(), 1u) << "tile flag 0x4 lets the light through";
    // The flag sits in the shared tile table, so it is cleared again before the next check.
    TileData::MutableItem(kRoof).flags &= ~0x4u;
    Static(kBush, 11, 6, 30);
    EXPECT_TRUE(Gather().sources.empty());
}

TEST_F(LightSourcesTest, ALightUnderARoofLeavesOnlyTheNight) {
    Static(kLampPost, 10, 4, 0);
    Bitmap16 lit(160, 120, kWhite);
    Bitmap16 roofed(160, 120, kWhite);
    Bitmap16 dark(160, 120, kWhite);
    // Puts the lamp's anchor at (132 - 60, 351 - 280) = (72, 71). Its 128 x 96 box, centred 22
    // higher, then spans x 8-136 and y 1-97 and fits whole into the 160 x 120 frame.
    GraphicManager::projection = GraphicManager::Projection{0, kColumn0 + 60, 280};
    SetLightSceneSource(GatherLightScene);
    SetSpanTarget(lit.Pixels(), lit.width, lit.pixels.size());
    CompositeLightsMono(Rect{0, 0, 160, 120});
    Static(kRoof, 11, 5, 10);
    SetSpanTarget(roofed.Pixels(), roofed.width, roofed.pixels.size());
    CompositeLightsMono(Rect{0, 0, 160, 120});
    // The reference frame: the same level 31 with no sources at all, which is what the roofed lamp
    // must come down to.
    SetLightSceneSource([](LightScene& scene) { scene.globalLevel = 31; });
    SetSpanTarget(dark.Pixels(), dark.width, dark.pixels.size());
    CompositeLightsMono(Rect{0, 0, 160, 120});
    EXPECT_NE(lit.pixels, dark.pixels) << "the lamp lights the frame";
    EXPECT_EQ(roofed.pixels, dark.pixels);
}

TEST_F(LightSourcesTest, HeldLightsShineFromTheirHolderAndUnlistedOwnersCastNone) {
    CMobile* mobile = new CMobile(0x10, 0x190, 0);
    mobile->AddToWorld(20, 10, 0);
    CDynamicObj* torch = NewDynamicObj(0x40000001, kLampPost, 0);
    torch->direction = 77; // the direction byte counts only for a light lying in the world
    torch->Equip(mobile, 1);
    mobile->drawOffsetX = 3;
    mobile->drawOffsetY = -2;
    mobile->drawZ = 1;
    LightScene scene = Gather();
    ASSERT_EQ(scene.sources.size(), 1u);
    EXPECT_EQ(scene.sources[0].lightId, 2);
    // The holder's tile gives column 20 - 10 and row 20 + 10. Its draw offsets are subtracted, so
    // 3 moves the light left and -2 moves it down; drawZ 1 leaves (5 - 1) * 4 = 16 of the height
    // term, giving y = 660 + 16 + 2 = 678.
    EXPECT_EQ(scene.sources[0].anchorX, kColumn0 + 10 * 22 - 3 + 1);
    EXPECT_EQ(scene.sources[0].anchorY, 30 * 22 + 4 * 4 + 2);
    mobile->RemoveFromDrawList();
    EXPECT_TRUE(Gather().sources.empty());
    mobile->AddToDrawList();
    torch->direction = 0;
    torch->RemoveFromWorld();
    mobile->Release();
}

TEST_F(LightSourcesTest, ThePlayerAddsItsWalkOffsetsAndAGhostSeesNoNight) {
    CPlayerMobile* player = pPlayerObject;
    player->AddToWorld(20, 10, 0);
    CDynamicObj* torch = NewDynamicObj(0x40000002, kLampPost, 0);
    torch->Equip(player, 1);
    SetPlayerWalkOffsetSource([](int& x, int& y) {
        x = 5;
        y = 7;
    });
    LightScene scene = Gather();
    ASSERT_EQ(scene.sources.size(), 1u);
    EXPECT_EQ(scene.sources[0].anchorX, kColumn0 + 10 * 22 + 5 + 1);
    // Walk offsets are added, where another mobile's draw offsets are subtracted. At height 0 the
    // height term is the full 5 * 4, so y = 660 + 20 + 7 = 687.
    EXPECT_EQ(scene.sources[0].anchorY, 30 * 22 + 5 * 4 + 7);
    EXPECT_FALSE(scene.playerIsGhost);
    SetPlayerWalkOffsetSource(nullptr);
    player->graphic = 402;
    EXPECT_TRUE(Gather().playerIsGhost);
}

TEST_F(LightSourcesTest, InvalidateLightAreaDirtiesTheLightBox) {
    // The lamp's box, x 68-196 and y 281-377, lies well inside this window, so no window edge cuts
    // it.
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    GraphicManager::projection = GraphicManager::Projection{0, kColumn0, 0};
    CObj* lamp = Static(kLampPost, 10, 4, 0);
    ResetDirtyRects();
    InvalidateLightArea(lamp);
    // Light 2 is 128 x 96 about (132, 351 - 22).
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRectAt(0), (Rect{132 - 64, 351 - 48 - 22, 132 + 64, 351 + 48 - 22}));
    // A green wall light of light 1 is drawn with light 2 in colour: both boxes are dirtied.
    ResetDirtyRects();
    lamp->graphic = 0x3E05;
    lamp->direction = 1;
    InvalidateLightArea(lamp);
    // The dirty entries stay disjoint: together they cover exactly light 2's box, in which
    // light 1's lies.
    Rect covered;
    long area = 0;
    for (int i = 0; i < DirtyRectCount(); ++i) {
        const Rect& r = DirtyRectAt(i);
        // The union must take the first rectangle whole while covered is still empty; if it
        // counted the corner (0, 0), the left edge would come out as 0, not 68.
        RectUnion(&covered, &r);
        area += static_cast<long>(r.Width()) * r.Height();
    }
    EXPECT_EQ(covered, (Rect{132 - 64, 351 - 48 - 22, 132 + 64, 351 + 48 - 22}));
    EXPECT_EQ(area, 128L * 96);
    lamp->graphic = kLampPost;
    ResetDirtyRects();
    lamp->direction = 100;
    InvalidateLightArea(lamp);
    EXPECT_EQ(DirtyRectCount(), 0) << "no light above 99";
}

} // namespace
