// The world drawn through the real draw grid from forge data: golden pictures of the land, the
// house with and without its roof, people in every facing, the tall creature and the animated
// fire; the draw keys of the object classes, picking, the roof cut-off, and a dirty-rect redraw
// against a full one.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/Verdata.h"
#include "render/CBigMobComponent.h"
#include "render/TransparencyCircle.h"
#include "tests/render/GoldenSupport.h"
#include "tests/world/DemoScene.h"
#include "tests/world/FrameCrop.h"
#include "tests/world/WorldFixture.h"
#include "world/AnimatedStatics.h"
#include "world/LandTiles.h"

namespace {

using namespace demoscene;

// The crops, the screen centre (400, 300) and the 5 x 4 grid of 160 x 150 cells in the
// several-rects test are all worked out for this picture size, so changing it means new crop
// origins and new golden files.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

using worldtest::CropText;

// The code under test keeps its state in globals: draw lists, dirty rects, animation lists, the
// projection and the player's walk. The fixture resets these around each test, so no picture
// depends on which test ran before.
class WorldDrawingTest : public worldtest::WorldTest {
protected:
    // The base set-up runs first and the tables are loaded next, because the scene builders and
    // the draw code work from them. The animation list hooks go in last, after the lists they
    // serve have been emptied.
    void SetUp() override {
        WorldTest::SetUp();
        LoadTables();
        ResetDirtyRects();
        ResetAnimationListsForTests();
        animCrap::ResetForTests();
        playerWalk = PlayerWalkState{};
        InstallAnimationListHooks();
    }
    // The span target is detached before anything else goes, so that it cannot keep pointing into
    // a pixel buffer that is about to be emptied.
    void TearDown() override {
        SetSpanTarget(nullptr, 0, 0);
        GraphicManager::projection = GraphicManager::Projection{};
        ResetAnimationListsForTests();
        WorldTest::TearDown();
        ResetRenderHooks();
        AnimData::Reset();
        DrawManager::ResetForTests();
        pixels.clear();
    }
    // Centres the view on a tile at the screen's middle and draws everything.
    void DrawAround(int x, int y, int z = 0) {
        // The chosen tile lands at screen position (400, 300), which is why many crops below are
        // centred there: a crop at 340, 250 of size 120 x 100 spans 340 to 460 across and 250 to
        // 350 down.
        CenterView(x, y, z, kWidth / 2, kHeight / 2);
        DrawFull(pixels, kWidth, kHeight);
    }
    // One 16-bit value per pixel, row after row without padding, so the pixel at (x, y) has index
    // y * kWidth + x.
    std::vector<uint16_t> pixels;
};

TEST_F(WorldDrawingTest, GoldenFlatLandAndTheCrossroads) {
    Build();
    DrawAround(kStartX + 4, kStartY - 4);
    fonttest::ExpectGolden("world_flat_land.txt", CropText(pixels, 340, 250, 120, 100));
}

TEST_F(WorldDrawingTest, GoldenHillOfTexturedLitSlopes) {
    // The player stands on the hill top, so that the whole hill is in the window.
    Build(kStartX - 16, kStartY + 14, 30);
    DrawAround(kStartX - 16, kStartY + 14, 15);
    fonttest::ExpectGolden("world_hill.txt", CropText(pixels, 250, 150, 300, 300));
}

TEST_F(WorldDrawingTest, GoldenHouseWithAndWithoutItsRoof) {
    Scene s = Build();
    DrawAround(kStartX + 7, kStartY + 7);
    const auto outside = CropText(pixels, 280, 170, 240, 230);
    fonttest::ExpectGolden("world_house_roof.txt", outside);
    // The player steps inside: the roof is cut off, the walls and floor stay.
    s.player->RemoveFromDrawList();
    // The draw grid files items by cell. The player therefore leaves the grid under the old
    // coordinates and enters it again under the new ones; changing x and y while it is filed would
    // leave it in the wrong cell.
    s.player->x = static_cast<int16_t>(kStartX + 6);
    s.player->y = static_cast<int16_t>(kStartY + 6);
    s.player->AddToDrawList();
    // Setting the coordinates by hand does not work out the roof again, so the cut-off is asked
    // for here, before the picture is drawn.
    UpdateRoofCutoff();
    EXPECT_EQ(DrawManager::roofZ, 20);
    EXPECT_EQ(DrawManager::cutoffZ, 20);
    DrawAround(kStartX + 7, kStartY + 7);
    const auto inside = CropText(pixels, 280, 170, 240, 230);
    fonttest::ExpectGolden("world_house_cut.txt", inside);
    // Each golden comparison looks at one picture alone. This check makes sure that the two
    // pictures differ, so the cut-off cannot silently do nothing while both files hold the same
    // image.
    EXPECT_NE(outside, inside);
}

TEST_F(WorldDrawingTest, GoldenPeopleInEveryFacingWithTheirClothes) {
    Build();
    DrawAround(kStartX, kStartY + 4);
    // The standing row: facings 0 to 7 from west to east.
    fonttest::ExpectGolden("world_facings.txt", CropText(pixels, 250, 200, 300, 130));
}

TEST_F(WorldDrawingTest, GoldenCorpseWithWhatTheDeadWore) {
    Build();
    DrawAround(kCorpseX, kCorpseY);
    fonttest::ExpectGolden("world_corpse.txt", CropText(pixels, 350, 270, 100, 60));
}

TEST_F(WorldDrawingTest, GoldenTallCreatureDrawnInSlices) {
    Scene s = Build();
    int slices = 0;
    // The slices form a singly linked list that starts at bigMobComponents and runs through
    // nextMobComp to null. Each one points back to its creature through myOwner, which the search
    // after the release relies on.
    for (auto* c = static_cast<CBigMobComponent*>(s.giant->bigMobComponents); c; c = c->nextMobComp) {
        ++slices;
        EXPECT_EQ(c->myOwner, s.giant);
    }
    EXPECT_EQ(slices, 3); // 100 pixels below the feet: 44, 44 and 12
    DrawAround(kStartX - 6, kStartY + 1);
    fonttest::ExpectGolden("world_giant.txt", CropText(pixels, 360, 160, 80, 260));
    // The creature going takes its slices with it.
    CMobile* giant = s.giant;
    // From here on the pointer serves as an address to compare with myOwner and is not followed,
    // since the creature may be gone.
    giant->Release();
    int left = 0;
    DrawGrid::ForEach([&](CDrawItem* item) {
        // The type test stands first so that the cast is reached just for slices; other kinds of
        // draw item add 0 to the count.
        left += item->IsBigMobComponent() && static_cast<CBigMobComponent*>(item)->myOwner == giant;
    });
    EXPECT_EQ(left, 0);
}

TEST_F(WorldDrawingTest, GoldenAnimatedFireAtThreeTicks) {
    Build();
    std::vector<std::string> frames;
    // Three updates go before each picture, so the pictures show the fire after ticks 3, 6 and 9,
    // when it has taken one, two and three steps.
    for (int step = 0; step < 3; ++step) {
        // Interval 3, start delay 1: the fire steps on ticks 2, 5 and 8.
        animCrap::Update();
        animCrap::Update();
        animCrap::Update();
        DrawAround(kStartX - 6, kStartY - 6);
        auto crop = CropText(pixels, 380, 292, 40, 54);
        frames.insert(frames.end(), crop.begin(), crop.end());
        // The three pictures share one golden file, and this line marks where each of them ends.
        frames.push_back("==");
    }
    fonttest::ExpectGolden("world_fire.txt", frames);
}

// Four items share one cell at z 0, and two pairs have equal keys: land and floor at -1, rock and
// mobile at 1. The expected list therefore fixes the order within a tie as well, with land before
// the static and the static before the mobile.
TEST_F(WorldDrawingTest, DrawKeysOrderLandStaticsAndMobilesInOneCell) {
    Build();
    const int x = kStartX + 1;
    const int y = kStartY + 1;
    CObj* floor = NewStaticObj(0x0060); // background, height 0: key z - 1
    floor->AddToWorld(x, y, 0);
    CObj* rock = NewStaticObj(0x0030); // height 8: key z + 1
    rock->AddToWorld(x, y, 0);
    auto* m = new CMobile(0x999, 400, 0);
    m->AddToWorld(x, y, 0);
    std::vector<std::pair<std::string, int>> order;
    for (CDrawItem* i = DrawGrid::Cell(x, y); i; i = i->cellNext) {
        // Whatever is neither land nor a mobile is named static here, so a further item of another
        // kind in this cell would also show up in the list and fail the comparison.
        const std::string kind = i->IsLand() ? "land" : i->IsMobile() ? "mobile" : "static";
        order.emplace_back(kind, i->drawKey);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                         {"land", -1}, {"static", -1}, {"static", 1}, {"mobile", 1}}));
}

TEST_F(WorldDrawingTest, PickingFindsTheTopObjectAndFallsThroughToLand) {
    Scene s = Build();
    DrawAround(kStartX, kStartY);
    // The lamp post at (+2, +2): a pixel of its art.
    int sx = 0;
    int sy = 0;
    CObj* lamp = nullptr;
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        if (o->graphic == 0x0050) {
            lamp = o;
        }
    }
    ASSERT_NE(lamp, nullptr);
    const ArtRecord art(lamp->GetArt());
    bool found = false;
    // The art is scanned row by row from the top, and the scan stops at the first opaque pixel
    // that lies above the lowest 20 rows. Staying clear of the foot of the post keeps the chosen
    // point away from what stands near the ground.
    for (int ay = 0; ay < art.Height() && !found; ++ay) {
        for (int ax = 0; ax < art.Width() && !found; ++ax) {
            if (GetArtPixel(art, ax, ay)) {
                // The object's rect is in world pixels while picking takes screen pixels, so the
                // view scroll is subtracted after the offset inside the art is added.
                sx = lamp->rect.left + ax - GraphicManager::projection.viewScrollX;
                sy = lamp->rect.top + ay - GraphicManager::projection.viewScrollY;
                found = GetArtPixel(art, ax, ay) != 0 && ay < art.Height() - 20;
            }
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(DrawManager::PickItemAt(sx, sy, false), lamp);
    // A transparent pixel of the art's box gives what lies below.
    const int clearX = lamp->rect.left - GraphicManager::projection.viewScrollX;
    // The test takes the top left corner of the art's box as the transparent pixel, so art for
    // this graphic has to leave that corner empty.
    const int clearY = lamp->rect.top - GraphicManager::projection.viewScrollY;
    CDrawItem* below = DrawManager::PickItemAt(clearX, clearY, false);
    EXPECT_NE(below, lamp);
    // The player is picked on its figure; land where nothing stands.
    EXPECT_EQ(DrawManager::PickItemAt(kWidth / 2, kHeight / 2 - 20, false), s.player);
    CDrawItem* land = DrawManager::PickLandTileAt(kWidth / 2, kHeight / 2 + 10);
    ASSERT_NE(land, nullptr);
    EXPECT_TRUE(land->IsLand());
}

TEST_F(WorldDrawingTest, RoofCutoffNeedsARoofMoreThan14AboveTheNextCell) {
    Build(200, 200);
    struct Case {
        int roofZ;
        int cutoff;
    };
    // A cut-off of 127 means that nothing is cut. With the player at z 0, a roof at 14 is too low
    // to count, one at 15 counts but the cut-off is held up at 16, and one at 30 gives 30 itself.
    const Case cases[] = {{14, 127}, {15, 16}, {30, 30}};
    for (const Case& c : cases) {
        CObj* roof = NewStaticObj(0x0090);
        roof->AddToWorld(201, 201, c.roofZ);
        UpdateRoofCutoff();
        EXPECT_EQ(DrawManager::cutoffZ, c.cutoff) << c.roofZ;
        // Under a cut-off every roof is hidden, those below it too.
        EXPECT_EQ(roof->IsHidden(), c.cutoff != 127) << c.roofZ;
        // The roof goes before the next case, because a leftover piece on the same cell would take
        // part in the next calculation.
        roof->Release();
    }
    // Roof pieces 6 apart join; 7 apart do not.
    CObj* a = NewStaticObj(0x0090);
    a->AddToWorld(201, 201, 20);
    CObj* b = NewStaticObj(0x0090);
    b->AddToWorld(202, 201, 14);
    UpdateRoofCutoff();
    // On its own a piece at 14 gives no cut-off, as the first case above shows. Joined to the
    // piece at 20 it lowers roofZ to 14, while the cut-off stays at its floor of 16.
    EXPECT_EQ(DrawManager::roofZ, 14);
    EXPECT_EQ(DrawManager::cutoffZ, 16);
    b->RemoveFromWorld();
    b->AddToWorld(202, 201, 13);
    UpdateRoofCutoff();
    // At 13 the second piece is 7 below the first and no longer joins, so roofZ is that of the
    // piece at 20 alone.
    EXPECT_EQ(DrawManager::roofZ, 20);
}

TEST_F(WorldDrawingTest, ADirtyRectRedrawGivesTheSamePixelsAsAFullRedraw) {
    Build();
    DrawAround(kStartX, kStartY);
    const std::vector<uint16_t> full = pixels;
    // The standard fixes the number sequence of this generator for a given seed, and plain
    // remainders are used to bring it into range, so a failing rect comes back on each run.
    std::mt19937 rng(19);
    for (int i = 0; i < 40; ++i) {
        const int l = static_cast<int>(rng() % kWidth);
        const int t = static_cast<int>(rng() % kHeight);
        // The right and bottom edges are exclusive. The added 1 keeps the rect from being empty
        // and the minimum keeps it on the screen: with l at 799 the result is 800, a rect one
        // pixel wide.
        const int r = std::min(kWidth, l + 1 + static_cast<int>(rng() % 200));
        const int b = std::min(kHeight, t + 1 + static_cast<int>(rng() % 200));
        // Just the rect is blanked in a copy of the finished picture. A pixel the redraw misses
        // stays 0, and a pixel it wrongly writes outside the rect differs from the full picture,
        // so one comparison catches both, except where the right colour is the one already there.
        std::vector<uint16_t> part = full;
        for (int y = t; y < b; ++y) {
            std::fill(part.begin() + y * kWidth + l, part.begin() + y * kWidth + r, 0);
        }
        SetSpanTarget(part.data(), kWidth, part.size());
        DrawManager::DrawRect(Rect{l, t, r, b});
        ASSERT_EQ(part, full) << "rect " << l << "," << t << "," << r << "," << b;
    }
}

TEST_F(WorldDrawingTest, SeveralRectsDrawnInOneWalkGiveTheSamePixelsAsAFullRedraw) {
    Build();
    DrawAround(kStartX, kStartY);
    const std::vector<uint16_t> full = pixels;
    const size_t frame = full.size();
    std::mt19937 rng(23);
    for (int round = 0; round < 12; ++round) {
        // Disjoint rects, at most one in each cell of a 5 x 4 grid, each drawn through its own
        // copy of the picture: even rects into the first copy, odd ones into the second.
        std::vector<Rect> rects;
        std::vector<ptrdiff_t> offsets;
        for (int cell = 0; cell < 20; ++cell) {
            // About a third of the cells stay empty, so the number of rects and the gaps between
            // them vary from round to round.
            if (rng() % 3 == 0) {
                continue;
            }
            // Cell 7, for example, is column 2 and row 1, so its corner is at (320, 150).
            const int cl = (cell % 5) * 160;
            const int ct = (cell / 5) * 150;
            const int l = cl + static_cast<int>(rng() % 150);
            const int t = ct + static_cast<int>(rng() % 140);
            // The far edges are clamped to the cell and not just to the screen. This keeps rects
            // of neighbouring cells from overlapping, whatever sizes are drawn.
            rects.push_back(Rect{l, t, std::min(cl + 160, l + 1 + static_cast<int>(rng() % 160)),
                                 std::min(ct + 150, t + 1 + static_cast<int>(rng() % 150))});
            // The size is read after the push, so the first rect sees 1 and gets offset 0, and the
            // second sees 2 and gets the offset of the second copy. Offsets count pixels, not
            // bytes.
            offsets.push_back(rects.size() % 2 == 0 ? static_cast<ptrdiff_t>(frame) : 0);
        }
        std::vector<uint16_t> both(2 * frame);
        std::copy(full.begin(), full.end(), both.begin());
        std::copy(full.begin(), full.end(), both.begin() + static_cast<ptrdiff_t>(frame));
        for (size_t i = 0; i < rects.size(); ++i) {
            for (int y = rects[i].top; y < rects[i].bottom; ++y) {
                const size_t row = static_cast<size_t>(offsets[i]) + static_cast<size_t>(y) * kWidth;
                std::fill(both.begin() + static_cast<ptrdiff_t>(row) + rects[i].left,
                          both.begin() + static_cast<ptrdiff_t>(row) + rects[i].right, 0);
            }
        }
        // The target covers both copies, so that a rect shifted by a whole frame still lies within
        // the size given.
        SetSpanTarget(both.data(), kWidth, both.size());
        DrawManager::DrawRects(rects.data(), offsets.data(), static_cast<int>(rects.size()));
        EXPECT_EQ(GetSpanTarget().offset, 0) << "the target comes back";
        // Both copies are compared in full. A rect drawn with the wrong offset would leave its
        // blanked area empty in one copy, even if what it painted in the other happened to match.
        ASSERT_TRUE(std::equal(full.begin(), full.end(), both.begin())) << "round " << round;
        ASSERT_TRUE(std::equal(full.begin(), full.end(), both.begin() + static_cast<ptrdiff_t>(frame)))
            << "round " << round;
    }
}

TEST_F(WorldDrawingTest, AnimationsRunForwardBackwardRepeatAndPingPong) {
    Scene s = Build();
    CMobile* m = s.people[0];
    struct Case {
        bool backward;
        int repeats;
        bool pingPong;
        std::vector<int> frames;
    };
    // Ping-pong turns at the last frame without showing it twice, so five frames give nine
    // entries. A backward run starts at frame 4, and a repeat jumps from the end straight back to
    // the starting frame.
    const Case cases[] = {
        {false, 1, false, {0, 1, 2, 3, 4}},
        {false, 1, true, {0, 1, 2, 3, 4, 3, 2, 1, 0}},
        {true, 2, false, {4, 3, 2, 1, 0, 4, 3, 2, 1, 0}},
        {false, 2, false, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The arguments are action 9, five frames and delay 0, then the repeat count and the two
        // direction flags.
        m->StartAnimation(9, 5, 0, c.repeats, c.backward, c.pingPong);
        ASSERT_TRUE(IsAnimatedMobile(m));
        // Starting the animation already sets its first frame, so that frame is noted before any
        // update; the loop below adds changes alone.
        std::vector<int> seen{m->animFrame};
        // The limit keeps a broken animation from hanging the test. With delay 0 a frame lasts two
        // calls, so the longest case, ten frames, needs about 20 of the 200.
        for (int call = 0; call < 200 && IsAnimatedMobile(m); ++call) {
            const int before = m->animFrame;
            UpdateAnimations();
            // The animation must still be running for a frame to count. Otherwise a change made by
            // the final update, as the animation ends, could be noted as an extra frame.
            if (IsAnimatedMobile(m) && m->animFrame != before) {
                seen.push_back(m->animFrame);
            }
            // The frame count stays the one the animation started with (no record for action 9).
            m->animFrameCount = 5;
        }
        EXPECT_EQ(seen, c.frames) << c.backward << c.repeats << c.pingPong;
        EXPECT_FALSE(IsAnimatedMobile(m));
        EXPECT_EQ(m->animRunning, 0);
    }
    // With delay d each frame lasts d + 2 calls.
    m->StartAnimation(9, 5, 3, 1, false, false);
    int calls = 0;
    while (m->animFrame == 0 && calls < 50) {
        UpdateAnimations();
        m->animFrameCount = 5;
        ++calls;
    }
    // Delay 3 gives 3 + 2 = 5 calls before frame 0 gives way to the next one.
    EXPECT_EQ(calls, 5);
    m->StopAnimation();
    EXPECT_FALSE(IsAnimatedMobile(m));
}

TEST_F(WorldDrawingTest, ADeathAnimationThatEndsCompletesTheDeathExceptForThePlayer) {
    Scene s = Build();
    CMobile* dying = s.people[1];
    // The death record and the mobile must carry the same serial, with the dying bit set, since
    // the record is what ties the animated mobile to its corpse.
    const uint32_t dyingSerial = dying->serial | kDyingSerialBit;
    dying->serial = dyingSerial;
    AddDeathRecord(s.corpse->serial, dyingSerial, 2, 0);
    EXPECT_TRUE(IsDeathPending(s.corpse->serial, 0));
    dying->StartAnimation(21 | 0x80, 6, 0, 1, false, false);
    // The corpse is not drawn while the death shows.
    DrawAround(kCorpseX, kCorpseY);
    // This crop is kept to compare with the one taken after the death is complete, when the corpse
    // should appear in the same place.
    const auto during = CropText(pixels, 360, 260, 80, 60);
    for (int i = 0; i < 100 && IsAnimatedMobile(dying); ++i) {
        UpdateAnimations();
    }
    EXPECT_FALSE(IsDeathPending(s.corpse->serial, 0));
    s.people.erase(s.people.begin() + 1); // released by the death
    DrawAround(kCorpseX, kCorpseY);
    EXPECT_NE(CropText(pixels, 360, 260, 80, 60), during);
    // The player's own death animation only ends.
    s.player->StartAnimation(21 | 0x80, 6, 0, 1, false, false);
    for (int i = 0; i < 100 && IsAnimatedMobile(s.player); ++i) {
        UpdateAnimations();
    }
    // The other mobile is released when its death animation ends; the player object has to survive
    // the same animation and stay the current player.
    EXPECT_EQ(pPlayerObject, s.player);
}

TEST_F(WorldDrawingTest, TheAnimationIndexFollowsBodyStateAndFacing) {
    struct Case {
        int body;
        bool idle;
        bool running;
        bool mounted;
        int direction;
        int counter;
        uint32_t item;
        int frame;
    };
    // An item number is the body's base plus 5 times the action plus the facing group. Bodies 400
    // and 401 start 175 apart, which is 35 actions of 5 groups; body 13 starts at 13 * 110, and
    // body 250 at 22000 + 50 * 65. The counter wraps at the animation's frame count, so 12 with
    // nine frames gives 3.
    const Case cases[] = {
        {400, true, false, false, 4, 0, 35000 + 5 * 4 + 1, 0},     // standing, facing 4: group 1
        {400, false, false, false, 2, 12, 35000 + 0 + 1, 12 % 9},  // walking east: group 1
        {400, false, true, false, 3, 3, 35000 + 5 * 2 + 0, 3},     // running, free hand
        {401, false, true, true, 6, 7, 35175 + 5 * 24 + 3, 7 % 4}, // mounted running
        {13, true, false, false, 0, 7, 1430 + 5 * 8 + 3, 7 % 5},   // a fidgeting body
        {250, false, true, false, 7, 9, 22000 + 65 * 50 + 5 + 4, 9 % 4},
    };
    for (const Case& c : cases) {
        AnimChoice choice;
        choice.body = c.body;
        choice.idle = c.idle;
        choice.running = c.running;
        choice.mounted = c.mounted;
        choice.direction = c.direction;
        choice.frameCounter = c.counter;
        uint32_t item = 0;
        // No valid frame is negative, so a call that leaves the output unset fails the comparison.
        int frame = -1;
        CalcAnimIndex(choice, item, frame);
        EXPECT_EQ(item, c.item) << c.body;
        EXPECT_EQ(frame, c.frame) << c.body;
    }
    // A running action animation names its own action and frame; past 34 it falls back to 0.
    AnimChoice anim;
    anim.body = 400;
    anim.direction = 3;
    anim.animAction = 0x80 | 21;
    anim.animFrame = 4;
    uint32_t item = 0;
    int frame = 0;
    CalcAnimIndex(anim, item, frame);
    EXPECT_EQ(item, 35000u + 5 * 21);
    EXPECT_EQ(frame, 4);
    // Taken as it stands, action 40 would give 35000 + 200 = 35200, which lies inside the block of
    // body 401 that starts at 35175. The fallback keeps the result within the body asked for.
    anim.animAction = 40;
    CalcAnimIndex(anim, item, frame);
    EXPECT_EQ(item, 35000u);
    EXPECT_EQ(frame, 0);
    // The low bits of the corpse's direction pick the facing group, here 1 giving group 2. The
    // 0x80 bit is no part of the facing; in this case the action is 22 and the frame is 5.
    CalcCorpseAnimIndex(400, 0x80 | 1, item, frame);
    EXPECT_EQ(item, 35000u + 5 * 22 + 2);
    EXPECT_EQ(frame, 5);
    CalcCorpseAnimIndex(20, 2, item, frame);
    EXPECT_EQ(item, 2200u + 10 + 1);
    EXPECT_EQ(frame, 3);
}

TEST_F(WorldDrawingTest, WornLayersHideUnderCloaksAndRobes) {
    int layers[kLayerCount];
    // Each entry holds the graphic worn in that layer, and -1 means that the layer is empty.
    std::fill(std::begin(layers), std::end(layers), -1);
    EXPECT_FALSE(IsEquipmentLayerHidden(3, layers));
    layers[24] = 0x1515;
    EXPECT_TRUE(IsEquipmentLayerHidden(3, layers));
    EXPECT_TRUE(IsEquipmentLayerHidden(4, layers));
    EXPECT_FALSE(IsEquipmentLayerHidden(13, layers));
    // Something in layer 22 hides layers 13 and 19, but what else it hides depends on its graphic:
    // 100 leaves layer 11 showing and 8270 hides that too.
    layers[22] = 100;
    EXPECT_TRUE(IsEquipmentLayerHidden(13, layers));
    EXPECT_TRUE(IsEquipmentLayerHidden(19, layers));
    EXPECT_FALSE(IsEquipmentLayerHidden(11, layers));
    layers[22] = 8270;
    EXPECT_TRUE(IsEquipmentLayerHidden(11, layers));
    EXPECT_FALSE(IsEquipmentLayerHidden(20, layers));
    // Facing 2 has no pictures of its own: it takes group 1, the group facing 4 uses as well, and
    // draws it mirrored.
    EXPECT_EQ(FacingGroup(2), 1);
    EXPECT_TRUE(FacingMirrored(2));
    EXPECT_FALSE(FacingMirrored(3));
    // Notoriety classes outside 0-6 have no highlight hue.
    CMobile m(0x55, 400, 0);
    m.notoriety = 7;
    EXPECT_EQ(GetNotorietyHue(&m), 0);
    m.notoriety = 6;
    EXPECT_EQ(GetNotorietyHue(&m), settings.HighlightHue[6]);
}

TEST_F(WorldDrawingTest, StretchedLandFacingAwayOrOfGraphic2IsNotDrawn) {
    Build(200, 200);
    DrawAround(210, 210);
    const std::vector<uint16_t> before = pixels;
    // The two corner sets differ by one unit in the third corner, 11 against 10, and that single
    // step decides whether the tile counts as facing away.
    const int8_t back[4] = {0, 0, 11, 0};
    const int8_t front[4] = {0, 0, 10, 0};
    CStretchedLandTile* away = NewStretchedLandTile(3, 210, 210, 3, back);
    EXPECT_EQ(away->backFacing, 1);
    CStretchedLandTile* toward = NewStretchedLandTile(3, 210, 210, 3, front);
    EXPECT_EQ(toward->backFacing, 0);
    // In a flat surround every corner is lit at level 5.
    const int8_t flat[4] = {0, 0, 0, 0};
    CStretchedLandTile* level = NewStretchedLandTile(3, 212, 212, 0, flat);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(level->cornerShade[k], 5);
    }
    level->Release();
    // Both tiles belong to the same cell, so they enter the draw list one at a time; otherwise a
    // change in the picture could not be put down to either of them.
    away->AddToDrawList();
    DrawAround(210, 210);
    EXPECT_EQ(pixels, before);
    away->RemoveFromDrawList();
    away->Release();
    toward->AddToDrawList();
    DrawAround(210, 210);
    EXPECT_NE(pixels, before);
    toward->RemoveFromDrawList();
    // The same tile has just been seen to change the picture, so the graphic number alone accounts
    // for it vanishing now.
    toward->graphic = 2;
    toward->AddToDrawList();
    DrawAround(210, 210);
    EXPECT_EQ(pixels, before);
    toward->RemoveFromDrawList();
    toward->Release();
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, PilesDrawTwiceAndHuesPast60000AreNotDrawn) {
    Build(200, 200);
    DrawAround(205, 205);
    const std::vector<uint16_t> empty = pixels;
    CDynamicObj* gold = NewDynamicObj(0x40007001, 0x0070, 0);
    gold->amount = 1;
    gold->AddToWorld(205, 205, 0);
    const ArtRecord art(gold->GetArt());
    EXPECT_EQ(gold->rect.Width(), art.Width());
    DrawAround(205, 205);
    const std::vector<uint16_t> one = pixels;
    EXPECT_NE(one, empty);
    // The object is taken out of the world and put back so that its rect is worked out for the new
    // amount.
    gold->RemoveFromWorld();
    gold->amount = 2;
    gold->AddToWorld(205, 205, 0);
    // The second copy of a pile is drawn shifted by 5 pixels in both directions, so the box grows
    // by 5 in width and height.
    EXPECT_EQ(gold->rect.Width(), art.Width() + 5);
    EXPECT_EQ(gold->rect.Height(), art.Height() + 5);
    DrawAround(205, 205);
    EXPECT_NE(pixels, one);
    gold->RemoveFromWorld();
    gold->amount = 1;
    gold->hue = 60001;
    gold->AddToWorld(205, 205, 0);
    DrawAround(205, 205);
    EXPECT_EQ(pixels, empty);
    // The limit itself is still drawn. The hue can be changed in place because it is read when
    // drawing and does not affect the rect.
    gold->hue = 60000;
    DrawAround(205, 205);
    EXPECT_NE(pixels, empty);
}

TEST_F(WorldDrawingTest, TextsHangFromTheFigureAnchor) {
    Scene s = Build();
    CMobile* m = s.people[0];
    int ax = 0;
    int ay = 0;
    m->GetAnchorPoint(ax, ay);
    EXPECT_EQ(ax, WorldX(m->x, m->y) + 1);
    EXPECT_EQ(ay, WorldY(m->x, m->y, 0) + 20);
    // The walk offset belongs to the player alone and is added to the anchor as it stands, so a
    // text moves with the figure between two tiles.
    playerWalk.offsetX = 3;
    playerWalk.offsetY = -4;
    s.player->GetAnchorPoint(ax, ay);
    EXPECT_EQ(ax, WorldX(s.player->x, s.player->y) + 1 + 3);
    EXPECT_EQ(ay, WorldY(s.player->x, s.player->y, 0) + 20 - 4);
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, TheVerdataPatchReplacesTheFiresAnimationRecord) {
    constexpr int kFire = 0x0080;
    LoadAnimData();
    EXPECT_EQ(AnimData::Record(kFire).frameCount, 4);
    EXPECT_EQ(AnimData::Record(kFire).interval, 3);
    EXPECT_EQ(AnimData::Record(kFire).frames[1], 1);
    settings.UseVerData = true;
    LoadVersionFile();
    AnimData::ApplyVerdataPatches();
    EXPECT_EQ(AnimData::Record(kFire).frameCount, 4);
    // The interval falls from 3 to 2 and the fourth frame becomes 2, while the frame count and the
    // second frame keep their values; both the changed and the unchanged fields have to come out
    // right.
    EXPECT_EQ(AnimData::Record(kFire).interval, 2);
    EXPECT_EQ(AnimData::Record(kFire).frames[1], 1);
    EXPECT_EQ(AnimData::Record(kFire).frames[3], 2);
    EXPECT_EQ(AnimData::Record(kFire + 1).interval, 0); // the rest of the patched group is still
    // The setting is global, so it is switched back here to keep later tests on the unpatched
    // data.
    settings.UseVerData = false;
    Verdata::release();
}

} // namespace

namespace {

TEST_F(WorldDrawingTest, GoldenRiderOnAHorse) {
    Build(200, 200);
    auto* rider = new CMobile(0x500, 400, 0);
    rider->direction = 4;
    CDynamicObj* horse = Wear(rider, 0x00B2, 25, 0, 0x40005001);
    rider->AddToWorld(205, 205, 0);
    // The horse's frame widens the rect by half its width to the right.
    const Rect mounted = rider->rect;
    DrawAround(205, 205);
    fonttest::ExpectGolden("world_rider.txt", CropText(pixels, 350, 250, 100, 100));
    // The slot and the mount flag are cleared together before the figure is filed again, so the
    // new rect is that of the rider alone. It also leaves no pointer in the layers to the horse
    // released below.
    rider->layers[25] = nullptr;
    rider->hasMount = 0;
    rider->AddToDrawList();
    EXPECT_GT(mounted.right, rider->rect.right);
    horse->Release();
}

} // namespace

namespace {

// The person at the middle of the test ground as drawn, with the hue each of its parts takes
// from `hue` (its own hues when negative).
class PersonHueTest : public WorldDrawingTest {
protected:
    // The person is made after the scene, because its position is on the ground that Build lays.
    void SetUp() override {
        WorldDrawingTest::SetUp();
        Build(200, 200);
        person = MakePerson(0x600, 205, 205, 4, false);
        person->notoriety = 1;
    }
    // The mouse target is a bare pointer to the person, so it is cleared before the base class
    // takes the world down.
    void TearDown() override {
        gmPagePlayerSerial = kNoGmPagePlayer;
        DrawManager::onMobile = nullptr;
        WorldDrawingTest::TearDown();
    }
    std::vector<std::string> Drawn(int hue = -1) {
        std::vector<std::pair<CObj*, uint16_t>> own{{person, person->hue}};
        // Empty layers hold null and are skipped, so the list has the person followed by what it
        // really wears.
        for (CObj* worn : person->layers) {
            if (worn) {
                own.push_back({worn, worn->hue});
            }
        }
        if (hue >= 0) {
            for (auto& [part, _] : own) {
                part->hue = static_cast<uint16_t>(hue);
            }
        }
        DrawAround(205, 205);
        // The original hues come back straight after drawing, so calls can follow each other in
        // any order without one colouring the next.
        for (auto& [part, ownHue] : own) {
            part->hue = ownHue;
        }
        return CropText(pixels, 350, 250, 100, 100);
    }
    CMobile* person = nullptr;
};

TEST_F(PersonHueTest, TargetingTheAttackTargetServerHighlightsAndTheGmPagePickAMobileOut) {
    bool targeting = false;
    uint32_t attacked = 0;
    std::set<uint32_t> highlighted;
    // The hooks capture the local variables by reference, so each case below switches its
    // conditions by plain assignment.
    GetWorldHooks().TargetingActive = [&] { return targeting; };
    GetWorldHooks().ConfirmedAttackTarget = [&] { return attacked; };
    GetWorldHooks().IsHighlightedSerial = [&](uint32_t s) { return highlighted.count(s) != 0; };
    const auto plain = Drawn();
    struct Case {
        const char* name;
        bool targeting;
        bool war;
        bool underMouse;
        bool attacked;
        bool highlighted;
        bool gmPage;
        int notoriety;
        int hue; // -1: its own hues
    };
    // Two rules show in the pairs: a server highlight wins over the attack target, 8 instead of
    // 144, and the GM page gives a different hue for a highlighted person, 368 instead of 53.
    // Class 7 gives hue 0, which is painted over the person's own hues and is not the same as
    // leaving them.
    const Case cases[] = {
        {"under the mouse only", false, false, true, false, false, false, 1, -1},
        {"targeting, under the mouse", true, false, true, false, false, false, 1, 89},
        {"war mode, under the mouse", false, true, true, false, false, false, 1, 89},
        {"targeting, not under the mouse", true, false, false, false, false, false, 1, -1},
        {"class 7 under the mouse in war mode", false, true, true, false, false, false, 7, 0},
        {"the confirmed attack target", false, false, false, true, false, false, 5, 144},
        {"highlighted by the server", false, false, false, false, true, false, 1, 8},
        {"highlighted while attacked", false, false, false, true, true, false, 1, 8},
        {"named in the GM page", false, false, false, false, false, true, 1, 53},
        {"named in the GM page and highlighted", false, false, false, false, true, true, 1, 368},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        targeting = c.targeting;
        pPlayerObject->warMode = c.war ? 1 : 0;
        DrawManager::onMobile = c.underMouse ? person : nullptr;
        attacked = c.attacked ? person->serial : 0;
        highlighted.clear();
        if (c.highlighted) {
            highlighted.insert(person->serial);
        }
        gmPagePlayerSerial = c.gmPage ? person->serial : kNoGmPagePlayer;
        person->notoriety = c.notoriety;
        const auto picked = Drawn();
        // The conditions are all switched off before the expected picture is drawn. If they stayed
        // on, they would override the hue forced in Drawn and the picture would be compared with
        // itself.
        targeting = false;
        pPlayerObject->warMode = 0;
        DrawManager::onMobile = nullptr;
        attacked = 0;
        highlighted.clear();
        gmPagePlayerSerial = kNoGmPagePlayer;
        if (c.hue < 0) {
            EXPECT_EQ(picked, plain);
        } else {
            const auto expected = Drawn(c.hue);
            // If the forced hue looked the same as the plain picture, a match would prove nothing
            // about the highlight, so the difference is checked first.
            EXPECT_NE(expected, plain);
            EXPECT_EQ(picked, expected);
        }
    }
}

TEST_F(PersonHueTest, AHeldLightLeavesTheStandingFigureStanding) {
    // A lantern whose own animation has no frames: what is drawn is the figure alone. A person
    // standing still after a walk keeps its walk counter.
    constexpr uint16_t kLantern = 0x0A20;
    TileData::MutableItem(kLantern) = ItemTileData{};
    // The record is emptied and then given just the light flag and an animation id, so no other
    // property of the item can affect the figure.
    TileData::MutableItem(kLantern).flags = TileFlags::LightSource;
    TileData::MutableItem(kLantern).animId = 700;
    person->walkFrame = 2;
    Wear(person, kLantern, 2, 0, 0x40006003);
    person->AddToDrawList();
    const auto holding = Drawn();
    // The item stays worn and loses just its light flag; the two pictures must then be equal,
    // which shows that the flag does not alter the pose.
    TileData::MutableItem(kLantern).flags = 0;
    person->AddToDrawList();
    EXPECT_EQ(holding, Drawn());
    // The walk frame the counter names is another picture.
    person->standing = 0;
    person->AddToDrawList();
    // This gives the equality above its meaning: walk frame 2 can be told apart from the standing
    // pose, so a figure wrongly drawn with its walk counter would have been noticed.
    EXPECT_NE(holding, Drawn());
}

TEST_F(WorldDrawingTest, ThePlayersLightsRedrawTheSeeThroughCircleOnlyWhileItIsOn) {
    Build(200, 200);
    ResetCircleTransForTests(); // radius 64 about the game area's middle
    settings.UseCircleTrans = false;
    // Building the scene may mark areas for redraw, so the list is emptied to make the counts
    // below belong to InvalidateLights alone.
    ResetDirtyRects();
    pPlayerObject->InvalidateLights();
    EXPECT_EQ(DirtyRectCount(), 0);
    settings.UseCircleTrans = true;
    pPlayerObject->InvalidateLights();
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRectAt(0), GetCircleTrans().box);
}

TEST_F(WorldDrawingTest, ARidersMountIsHitWhereOnlyTheMountIsDrawn) {
    Build(200, 200);
    auto* rider = new CMobile(0x500, 400, 0);
    rider->direction = 4;
    CDynamicObj* horse = Wear(rider, 0x00B2, 25, 0, 0x40005001);
    rider->AddToWorld(205, 205, 0);
    DrawAround(205, 205);
    // Facing 4 the horse's head is 14 to 20 pixels left of the anchor and 20 to 28 above it,
    // beside the rider's own frame.
    const int anchorX = rider->column * kTileHalfWidth + 1;
    const int anchorY = rider->anchorY;
    // The offsets 17 and 24 are the middles of the ranges above, 14 to 20 and 20 to 28, so the
    // point stays on the head if the art's edge moves by a pixel or two.
    const int sx = anchorX - 17 - GraphicManager::projection.viewScrollX;
    const int sy = anchorY - 24 - GraphicManager::projection.viewScrollY;
    // The same view is drawn without the rider into a buffer of its own, which leaves the first
    // picture intact. The rider is filed again before returning, because the picking below has to
    // find it.
    const std::vector<uint16_t> background = [&] {
        rider->RemoveFromDrawList();
        std::vector<uint16_t> px;
        DrawFull(px, kWidth, kHeight);
        rider->AddToDrawList();
        return px;
    }();
    EXPECT_NE(pixels[static_cast<size_t>(sy * kWidth + sx)],
              background[static_cast<size_t>(sy * kWidth + sx)]);
    // A hit on the mount gives the rider, not the horse object. A point 20 pixels higher, 44 above
    // the anchor, is outside the drawn pixels and must miss.
    EXPECT_EQ(DrawManager::PickItemAt(sx, sy, true), rider);
    EXPECT_NE(DrawManager::PickItemAt(sx, sy - 20, true), rider);
    rider->layers[25] = nullptr;
    rider->hasMount = 0;
    rider->AddToDrawList();
    // With the mount gone the very same point no longer hits, which proves that the earlier hit
    // came from the horse's pixels and not from the rider's frame.
    EXPECT_NE(DrawManager::PickItemAt(sx, sy, true), rider);
    horse->Release();
}

} // namespace
