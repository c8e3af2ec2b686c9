// Items without art: an item that a verdata patch of length 0 took out is neither drawn nor
// picked, while an item whose art is simply missing shows land tile 0 and is picked on its diamond.
// Forge data: the crate's art is in art.mul and patched out in verdata.mul.
#include <gtest/gtest.h>

#include "app/Verdata.h"
#include "tests/world/DemoScene.h"
#include "tests/world/WorldFixture.h"

namespace {

using namespace demoscene;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint16_t kCrate = 0x00A1;   // in art.mul, patched out by verdata.mul
constexpr uint16_t kArtless = 0x0500; // no art at all
constexpr int kTile = 205;            // a tile away from the landscape: the frame is empty there
constexpr int kDiamondCentre = 22;

class HiddenItemsTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoadTables();
        ResetDirtyRects();
        Build(200, 200);
    }
    void TearDown() override {
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        Verdata::release();
        WorldTest::TearDown();
        ResetRenderHooks();
        AnimData::Reset();
        DrawManager::ResetForTests();
    }
    std::vector<uint16_t> Draw() {
        std::vector<uint16_t> pixels;
        CenterView(kTile, kTile, 0, kWidth / 2, kHeight / 2);
        DrawFull(pixels, kWidth, kHeight);
        return pixels;
    }
    // What the world shows with one item of this graphic on the tile, and whether a click on
    // the middle of its place picks it.
    struct Seen {
        bool drawn = false;
        bool picked = false;
    };
    Seen WithItem(uint16_t graphic, const std::vector<uint16_t>& empty) {
        CDynamicObj* item = NewDynamicObj(0x40007100, graphic, 0);
        item->AddToWorld(kTile, kTile, 0);
        Seen seen;
        seen.drawn = Draw() != empty;
        seen.picked = item->HitTest(item->rect.left + kDiamondCentre, item->rect.top + kDiamondCentre);
        item->Release();
        return seen;
    }
};

TEST_F(HiddenItemsTest, APatchedOutItemIsNotShownWhileMissingArtShowsLandTileZero) {
    const std::vector<uint16_t> empty = Draw();
    const struct {
        const char* what;
        bool useVerdata;
        uint16_t graphic;
        bool shown;
    } cases[] = {
        {"the crate patched out", true, kCrate, false},
        {"the crate without patches", false, kCrate, true},
        {"art missing, with patches", true, kArtless, true},
        {"art missing, without patches", false, kArtless, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Verdata::release();
        settings.UseVerData = c.useVerdata;
        LoadVersionFile();
        const Seen seen = WithItem(c.graphic, empty);
        EXPECT_EQ(seen.drawn, c.shown);
        EXPECT_EQ(seen.picked, c.shown);
    }
}

} // namespace
