// A person sitting on the forge's seats, drawn through the draw grid: the four facings the
// seats allow, the figure's rect and the hit test of the sitting pose.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/GoldenSupport.h"
#include "tests/world/DemoScene.h"
#include "tests/world/FrameCrop.h"
#include "tests/world/WorldFixture.h"
#include "world/Sitting.h"
#include "world/SittingDrawing.h"

namespace {

using namespace demoscene;

// The view is centred on 400, 300 and the crops start at 350, 250, so a new canvas size means
// moving the crops and renewing the golden text.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint16_t kArmChair = 2896; // facing 0
constexpr uint16_t kBench = 2861;    // facings 0 and 4
constexpr uint16_t kStool = 3315;    // facings 2 and 6

class SittingDrawingTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoadTables();
        ResetDirtyRects();
        playerWalk = PlayerWalkState{};
    }
    void TearDown() override {
        // The span target points into this fixture's pixel buffer, so it is detached before the
        // buffer is destroyed.
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        WorldTest::TearDown();
        ResetRenderHooks();
        AnimData::Reset();
        DrawManager::ResetForTests();
    }
    // A standing person with a hat and a cape on a seat, facing `direction`.
    CMobile* SitDown(uint32_t serial, uint16_t seat, int x, int y, int direction) {
        // The seat is placed in the world first, and the person is then made on the same tile.
        CObj* o = NewStaticObj(seat);
        o->AddToWorld(x, y, 0);
        return MakePerson(serial, x, y, direction, false);
    }
    std::vector<uint16_t> pixels;
};

TEST_F(SittingDrawingTest, GoldenPersonSittingInFourFacings) {
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    pPlayerObject->AddToWorld(kStartX + 12, kStartY + 12, 0);
    // Each row gives the seat, the facing the person is made with and the facing it must snap to.
    // The armchair allows only 0, so 2 becomes 0; the stool allows 2 and 6, so 7 becomes 6.
    struct {
        uint16_t seat;
        int facing;
        int expected;
    } const seats[] = {{kArmChair, 2, 0}, {kStool, 2, 2}, {kBench, 4, 4}, {kStool, 7, 6}};
    std::vector<std::string> picture;
    int i = 0;
    for (const auto& s : seats) {
        // Each seat stands three tiles further along x and back along y, so the fourth is at +9,
        // -9 and no two people share a tile.
        const int x = kStartX + 3 * i;
        const int y = kStartY - 3 * i;
        CMobile* m = SitDown(0x500 + i, s.seat, x, y, s.facing);
        ASSERT_TRUE(IsSitting(m)) << s.seat;
        EXPECT_EQ(SnapSitFacing(m->direction), s.expected) << s.seat;
        m->RemoveFromDrawList();
        m->AddToDrawList(); // the rect of the sitting figure
        CenterView(x, y, 0, kWidth / 2, kHeight / 2);
        // The buffer is cleared for each seat so that the figure drawn before leaves nothing in
        // the crop. This comes before SetSpanTarget because assign may move the storage.
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        SetSpanTarget(pixels.data(), kWidth, pixels.size());
        DrawManager::DrawRect(Rect{0, 0, kWidth, kHeight});
        picture.push_back("facing " + std::to_string(s.expected));
        for (const auto& row : worldtest::CropText(pixels, 350, 250, 100, 110)) {
            picture.push_back(row);
        }
        // The pose is hit on the figure and missed beside it.
        const int cx = m->rect.left + (m->rect.right - m->rect.left) / 2;
        // Walks down the middle column of the rect until one pixel hits. A single hit is enough,
        // since the column may also cross empty parts of the rect.
        bool hitSomewhere = false;
        for (int py = m->rect.top; py < m->rect.bottom && !hitSomewhere; ++py) {
            hitSomewhere = m->HitTest(cx, py);
        }
        EXPECT_TRUE(hitSomewhere) << s.seat;
        EXPECT_FALSE(m->HitTest(m->rect.left - 200, m->rect.top)) << s.seat;
        ++i;
    }
    // All four crops go into one golden text in table order, so reordering the seats changes the
    // expected file.
    fonttest::ExpectGolden("world_sitting_four_facings.txt", picture);
}

TEST_F(SittingDrawingTest, AWalkingPersonIsDrawnStandingAsBefore) {
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    pPlayerObject->AddToWorld(kStartX + 12, kStartY + 12, 0);
    CMobile* m = SitDown(0x600, kBench, kStartX, kStartY, 4);
    // A step still under way rules out the sitting pose even on a seat tile, so the rect, the
    // drawing and the hit test must all decline.
    m->framesToNextTile = 3;
    EXPECT_FALSE(ComputeSittingRect(m));
    EXPECT_FALSE(DrawSittingMobile(m, Rect{0, 0, kWidth, kHeight}));
    // Starts as true so that the later check proves DrawSitting cleared it.
    bool hit = true;
    EXPECT_FALSE(DrawSitting(m, 0, 0, hit));
    EXPECT_FALSE(hit);
}

// Each highlight is compared with a reference picture in which the same hue is put directly on the
// mobile and everything it wears.
TEST_F(SittingDrawingTest, ASittingMobileIsPickedOutLikeAStandingOneAndKeepsItsPartialHues) {
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    pPlayerObject->AddToWorld(kStartX + 12, kStartY + 12, 0);
    CMobile* m = SitDown(0x700, kBench, kStartX, kStartY, 4);
    ASSERT_TRUE(IsSitting(m));
    m->notoriety = 6;
    // The hat keeps its own colours under a hue: only its grey parts would take one.
    TileData::MutableItem(kHat).flags |= TileFlags::PartialHue;
    std::set<uint32_t> highlighted;
    // The hooks capture local variables by reference, so the loop below switches a state on or off
    // by changing the variable, without installing a hook again.
    GetWorldHooks().IsHighlightedSerial = [&](uint32_t s) { return highlighted.count(s) != 0; };
    // Draws the figure and returns its crop. With -1 every part keeps its own hue; otherwise the
    // given hue is put on the mobile and each worn object for this one picture.
    auto drawn = [&](int hue) {
        std::vector<std::pair<CObj*, uint16_t>> own{{m, m->hue}};
        for (CObj* worn : m->layers) {
            if (worn) {
                own.push_back({worn, worn->hue});
            }
        }
        if (hue >= 0) {
            for (auto& [part, _] : own) {
                part->hue = static_cast<uint16_t>(hue);
            }
        }
        CenterView(kStartX, kStartY, 0, kWidth / 2, kHeight / 2);
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        SetSpanTarget(pixels.data(), kWidth, pixels.size());
        DrawManager::DrawRect(Rect{0, 0, kWidth, kHeight});
        // The saved hues go back before returning, or the next case would start from a figure that
        // is already coloured.
        for (auto& [part, ownHue] : own) {
            part->hue = ownHue;
        }
        return worldtest::CropText(pixels, 350, 250, 100, 110);
    };
    const auto plain = drawn(-1);
    bool targeting = false;
    uint32_t attacked = 0;
    GetWorldHooks().TargetingActive = [&] { return targeting; };
    GetWorldHooks().ConfirmedAttackTarget = [&] { return attacked; };
    struct Case {
        const char* name;
        bool underMouse;
        bool targeting;
        bool attacked;
        bool highlighted;
        bool gmPage;
        int hue; // -1: its own hues
    };
    // The last row turns on four states at once and expects 368, not the 34, 8 or 53 that they
    // give in the rows above, so the combination has a hue of its own.
    const Case cases[] = {
        {"under the mouse only", true, false, false, false, false, -1},
        {"targeting, under the mouse", true, true, false, false, false, 34},
        {"the confirmed attack target", false, false, true, false, false, 34},
        {"highlighted by the server", false, false, false, true, false, 8},
        {"named in the GM page", false, false, false, false, true, 53},
        {"named in the GM page and highlighted", true, true, false, true, true, 368},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawManager::onMobile = c.underMouse ? m : nullptr;
        targeting = c.targeting;
        attacked = c.attacked ? m->serial : 0;
        if (c.highlighted) {
            highlighted.insert(m->serial);
        }
        gmPagePlayerSerial = c.gmPage ? m->serial : kNoGmPagePlayer;
        const auto picked = drawn(-1);
        // Every highlight is switched off before the reference is drawn, so its colour comes from
        // the hues alone and not from the state under test.
        DrawManager::onMobile = nullptr;
        targeting = false;
        attacked = 0;
        highlighted.clear();
        gmPagePlayerSerial = kNoGmPagePlayer;
        if (c.hue < 0) {
            EXPECT_EQ(picked, plain);
        } else {
            const auto expected = drawn(c.hue);
            // Shows that the hue really changes the picture; without it the next check could pass
            // with both figures uncoloured.
            EXPECT_NE(expected, plain);
            EXPECT_EQ(picked, expected);
        }
    }
}

} // namespace
