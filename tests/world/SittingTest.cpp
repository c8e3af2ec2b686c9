// Sitting: the furniture table, the test, the facing snap, the remap tables, the pose buffer
// and its copy.
#include "WorldFixture.h"

#include "../render/GoldenSupport.h"
#include "../render/PictureSupport.h"
#include "render/CacheRecordSource.h"
#include "render/HueManager.h"
#include "render/PixelFormat.h"
#include "render/RenderReset.h"
#include "render/StaticArt.h"
#include "world/Sitting.h"

#include <set>
#include <string>
#include <vector>

namespace {

using rendertest::Px;

constexpr uint16_t kArmChair = 2896; // facing 0 only, arm rest redrawn 1 pixel past the middle
constexpr uint16_t kBench = 2861;    // facings 0 and 4
constexpr uint16_t kStool = 3315;    // facings 2 and 6, only while standing

class SittingTest : public worldtest::WorldTest {
protected:
    // The moving source goes first because a test may have installed a lambda that captures one of
    // its own locals by reference. That local is gone by the time TearDown runs, so the world
    // teardown must not be able to call it. Render state is reset last, once the world teardown is
    // done.
    void TearDown() override {
        SetPlayerMovingSource(nullptr);
        worldtest::WorldTest::TearDown();
        ResetRenderForTests();
    }
    CObj* Furniture(uint16_t graphic, int x, int y, int z) {
        CObj* o = NewStaticObj(graphic);
        o->AddToWorld(x, y, z);
        return o;
    }
    // Body 400 can sit; WhoSits swaps it for other bodies and back. The z matters to callers,
    // since a figure 1 above its seat still sits and one 2 above it does not.
    CMobile* Human(int x, int y, int z) {
        CMobile* m = new CMobile(0x77, 400, 0);
        m->AddToWorld(x, y, z);
        return m;
    }
};

TEST_F(SittingTest, TheFurnitureTableHoldsEachGraphicOnce) {
    std::set<int> graphics;
    for (int i = 0; i < kSitTableRows; ++i) {
        const SitRow& row = SitTable()[i];
        EXPECT_NE(row.graphic, 0) << i;
        EXPECT_NE(row.mask, 0) << i;
        graphics.insert(row.graphic);
    }
    // A set drops repeats, so its size falls short of the row count as soon as one graphic has two
    // rows. FindSitRow is given nothing but the graphic, so it could not tell such rows apart.
    EXPECT_EQ(graphics.size(), static_cast<size_t>(kSitTableRows));
    // The mask holds one bit per allowed facing: 1 for facing 0, 2 for facing 2, 4 for facing 4
    // and 8 for facing 6. So 10 is 2 + 8, facings 2 and 6, and 15 allows all four. Masks 21 and 31
    // carry bit 16 as well, which is none of these facings.
    struct {
        int graphic;
        SitRow expected;
    } const rows[] = {
        {2896, {2896, 1, 0, 0, 1}},    {4635, {4635, 8, 0, 8, 3}},  {2911, {2911, 10, 3, 14, 0}},
        {7634, {7634, 10, 3, 10, 0}},  {2920, {2920, 5, 3, 10, 0}}, {2602, {2602, 15, -4, -4, 0}},
        {2603, {2603, 15, -8, -8, 0}}, {3319, {3319, 21, 2, 8, 0}}, {6009, {6009, 31, 0, 0, 0}},
        {15872, {15872, 10, 2, 2, 0}}, {5415, {5415, 2, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        const SitRow* got = FindSitRow(r.graphic);
        ASSERT_NE(got, nullptr) << r.graphic;
        EXPECT_EQ(got->mask, r.expected.mask) << r.graphic;
        EXPECT_EQ(got->offsetA, r.expected.offsetA) << r.graphic;
        EXPECT_EQ(got->offsetB, r.expected.offsetB) << r.graphic;
        EXPECT_EQ(got->halfWidth, r.expected.halfWidth) << r.graphic;
    }
    // A graphic without a row gives null, so callers must test the result before reading it.
    EXPECT_EQ(FindSitRow(2923), nullptr);
}

TEST_F(SittingTest, TheForgeHasSeatsToSitOn) {
    for (int graphic : {kArmChair, kBench, kStool}) {
        EXPECT_TRUE(TileData::Item(graphic).flags & TileFlags::Surface) << graphic;
        EXPECT_NE(FindSitRow(graphic), nullptr) << graphic;
        DataRecord record;
        // Art records number the land tiles first, so item art begins at 0x4000: the arm chair,
        // 2896, is record 16384 + 2896 = 19280. The assertion ends the test before an unfilled
        // record is parsed.
        ASSERT_TRUE(CacheRecordSource::Art().Record(0x4000u + graphic, record)) << graphic;
        const ArtRecord art(record);
        EXPECT_TRUE(art) << graphic;
        EXPECT_GT(art.Height(), 20) << graphic;
    }
    EXPECT_STREQ(TileData::Item(kArmChair).name, "chair");
}

// The search starts at the wanted facing d and widens: d, d + 1, d - 1, d + 2, d - 2, modulo 8,
// taking the first one whose mask bit is set. Facing 4 with mask 8 tries 4, 5 and 3 and then finds
// 6. With an empty mask the result is the opposite facing, so 5 becomes 9, which wraps to 1.
TEST_F(SittingTest, FacingsSnapToTheNearestOneTheSeatAllows) {
    struct {
        int facing;
        uint8_t mask;
        int expected;
    } const cases[] = {
        {2, 1, 0}, // 2, 3, 1, 4, 0
        {2, 2, 2},  {3, 4, 4},  {1, 10, 2},
        {5, 10, 6}, {7, 1, 0},  {6, 5, 0}, // 6, 7, 5, then 7 + 1 wraps to 0
        {4, 8, 6},  {5, 0, 1},             // nothing allowed: d + 4
        {0, 15, 0}, {1, 15, 2},            // 1 + 1 is tried before 1 - 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapSitFacing(c.facing, c.mask), c.expected) << c.facing << " mask " << int(c.mask);
    }
}

TEST_F(SittingTest, WhoSits) {
    Furniture(kArmChair, 10, 10, 0);
    CMobile* m = Human(10, 10, 1);
    EXPECT_TRUE(IsSitting(m));
    // A successful IsSitting leaves the seat's row in the shared sit state. The one-argument
    // SnapSitFacing is given no mask and depends on that row, so it has to follow the check:
    // facing 2 with the chair's mask 1 snaps to 0.
    EXPECT_EQ(GetSitState().row, FindSitRow(kArmChair));
    EXPECT_EQ(SnapSitFacing(2), 0);

    // Each case breaks one condition and then restores it. The second check after undo shows that
    // the change alone stopped the sitting and that the next case starts from a seated figure.
    struct {
        const char* name;
        void (*change)(CMobile*);
        void (*undo)(CMobile*);
    } const cases[] = {
        {"walking", [](CMobile* o) { o->framesToNextTile = 2; }, [](CMobile* o) { o->framesToNextTile = 0; }},
        {"a ghost", [](CMobile* o) { o->graphic = 402; }, [](CMobile* o) { o->graphic = 400; }},
        {"a creature", [](CMobile* o) { o->graphic = 300; }, [](CMobile* o) { o->graphic = 400; }},
        {"body 1000", [](CMobile* o) { o->graphic = 1000; }, [](CMobile* o) { o->graphic = 400; }},
        {"2 Z above the seat", [](CMobile* o) { o->z = 2; }, [](CMobile* o) { o->z = 1; }},
        {"not listed", [](CMobile* o) { o->RemoveFromDrawList(); }, [](CMobile* o) { o->AddToDrawList(); }},
    };
    for (const auto& c : cases) {
        c.change(m);
        EXPECT_FALSE(IsSitting(m)) << c.name;
        c.undo(m);
        EXPECT_TRUE(IsSitting(m)) << c.name << " undone";
    }
    // Being mounted comes after the loop because it has no undo step; layer 25 holds the mount.
    CDynamicObj* horse = NewDynamicObj(0x40000050, 0x3EA2, 0);
    horse->Equip(m, 25);
    EXPECT_FALSE(IsSitting(m)) << "mounted";
}

TEST_F(SittingTest, StoolsSeatOnlyWhileStandingAndThePlayerNotWhileMoving) {
    Furniture(kStool, 5, 5, 0);
    CMobile* m = Human(5, 5, 0);
    // The figure is at the stool's own z throughout, so the standing flag is the sole difference
    // between the two checks.
    m->standing = 0;
    EXPECT_FALSE(IsSitting(m));
    m->standing = 1;
    EXPECT_TRUE(IsSitting(m));

    Furniture(kBench, 8, 8, 0);
    CPlayerMobile* player = MakePlayer(8, 8, 0);
    EXPECT_TRUE(IsSitting(player));
    bool moving = true;
    // Before this call the player sits with no source installed. The lambda reads the local by
    // reference, so changing the variable is enough to change the answer, and the source must be
    // removed before the local's lifetime matters to later calls.
    SetPlayerMovingSource([&] { return moving; });
    EXPECT_FALSE(IsSitting(player));
    moving = false;
    EXPECT_TRUE(IsSitting(player));
}

// An index is row * 64 + column in the pose buffer. Facings 0, 1, 6 and 7 read 26 rows higher and
// 3 columns to the side: facing 0 at (30, 5) gives row 4, column 2. Facings 2 to 5 read 12 rows
// higher near the top, easing to 8 further down while the sideways shift grows from 0 to 8.
// Columns are held within 0 to 63, and a source row above the buffer gives index 0, as facing 0
// does at row 25.
TEST_F(SittingTest, RemapTablesFoldTheLegsIntoTheSeat) {
    struct {
        int facing;
        int row;
        int column;
        uint32_t expected;
    } const cases[] = {
        {0, 25, 10, 0},
        {0, 30, 5, 4 * 64 + 2},
        {1, 30, 1, 4 * 64 + 0},
        {2, 11, 9, 0},
        {2, 20, 9, 8 * 64 + 9},
        {3, 64, 20, 54 * 64 + 16},
        {2, 56, 0, 44 * 64 + 0},
        {2, 71, 63, 62 * 64 + 56},
        {2, 80, 5, 72 * 64 + 0},
        {2, 80, 30, 72 * 64 + 22},
        {4, 64, 20, 54 * 64 + 24},
        {4, 64, 62, 54 * 64 + 63},
        {5, 100, 60, 92 * 64 + 63},
        {4, 5, 5, 0},
        {6, 40, 62, 14 * 64 + 63},
        {7, 40, 10, 14 * 64 + 13},
        {6, 127, 63, 101 * 64 + 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SitRemapIndex(c.facing, c.row, c.column), c.expected)
            << "facing " << c.facing << " (" << c.row << ", " << c.column << ")";
    }
    // Each facing's order holds every layer but 0 once, the mount first.
    for (int facing = 0; facing < 8; ++facing) {
        const uint8_t* order = SittingWornOrder(facing);
        std::set<int> layers(order, order + kSitWornOrderLength);
        EXPECT_EQ(layers.size(), 25u) << facing;
        EXPECT_EQ(order[0], 25) << facing;
    }
    EXPECT_EQ(SittingWornOrder(3)[1], 20);
    EXPECT_EQ(SittingWornOrder(5)[24], 2);
    EXPECT_EQ(SittingWornOrder(2)[23], 2);
    // Each body spans 175 numbers in blocks of five. A second argument of 0 picks block 25, giving
    // 35000 + 125 + 2 = 35127, while 4 picks block 4.
    EXPECT_EQ(SittingAnimNumber(400, 0, 2), 175u * 400 - 35000 + 5 * 25 + 2);
    EXPECT_EQ(SittingAnimNumber(401, 4, 3), 175u * 401 - 35000 + 5 * 4 + 3);
}

TEST_F(SittingTest, PoseRunsAreCutToTheBufferAndHued) {
    uint16_t palette[256] = {};
    palette[1] = Px('A');
    palette[2] = Px('B');
    palette[3] = pixel::Make(8, 8, 8); // grey
    const uint8_t bytes[] = {1, 2, 3};
    // The anchor (100, 200) falls on column 32, row 80 of the buffer, which puts its corner at
    // (68, 120). The run at (-2, -10) therefore starts at column 30, row 70.
    BeginPose(100, 200, false, 2);
    EXPECT_TRUE(RenderPoseRun(0, palette, -2, -10, bytes, 3));
    // This is a reference to the live state, so the checks further down see what later BeginPose
    // and RenderPoseRun calls wrote.
    const SitState& s = GetSitState();
    EXPECT_EQ(s.x, 68);
    EXPECT_EQ(s.y, 120);
    EXPECT_EQ(s.pose[70 * 64 + 30], Px('A'));
    EXPECT_EQ(s.pose[70 * 64 + 32], pixel::Make(8, 8, 8));
    EXPECT_TRUE(RenderPoseRun(0, palette, 30, 0, bytes, 3)) << "column 64 onward is cut";
    EXPECT_EQ(s.pose[80 * 64 + 63], Px('B'));
    EXPECT_TRUE(RenderPoseRun(0, palette, 0, -81, bytes, 3)) << "above the buffer: skipped";
    // Row 80 + 48 = 128 lies just past the last row, 127. Runs arrive from top to bottom, so false
    // tells the caller to stop, while a run above the buffer returns true because later ones may
    // still land inside.
    EXPECT_FALSE(RenderPoseRun(0, palette, 0, 48, bytes, 3)) << "below the buffer: the runs stop";

    BeginPose(100, 200, true, 2);
    // The two columns checked cannot pass on leftovers of the first pose: column 31 held B there,
    // and column 33 lay outside its run.
    RenderPoseRun(0, palette, -2, -10, bytes, 3);
    // Mirrored: columns 32 + 2 - 3 onward, the bytes reversed.
    EXPECT_EQ(s.pose[70 * 64 + 31], pixel::Make(8, 8, 8));
    EXPECT_EQ(s.pose[70 * 64 + 33], Px('A'));

    HueRecord& hue = HueManager::MutableRecord(9);
    // The hue's colours are indexed by the top five bits of a pixel, its red part. The grey has
    // red 8 and so reads entry 8, while A reads the entry of its own red value.
    hue.colors[8] = 0x1111;
    hue.colors[Px('A') >> 10] = 0x2222;
    BeginPose(100, 200, false, 2);
    RenderPoseRun(10, palette, 0, 0, bytes, 3);
    EXPECT_EQ(s.pose[80 * 64 + 32], 0x2222) << "hue 10 reads record 9 for every colour";
    EXPECT_EQ(s.pose[80 * 64 + 34], 0x1111);
    RenderPoseRun(0x8000 | 10, palette, 0, 1, bytes, 3);
    EXPECT_EQ(s.pose[81 * 64 + 32], Px('A')) << "a partial hue leaves colours alone";
    EXPECT_EQ(s.pose[81 * 64 + 34], 0x1111);
}

TEST_F(SittingTest, FurnitureIsRedrawnUpToItsMiddleOnTheFigureSide) {
    const Rect clip{0, 0, 640, 480};
    const Rect chair{100, 50, 144, 110}; // middle at 122
    // The middle is (100 + 144) / 2 = 122. Facing 0 ends the clip at 122 + half width, and facing
    // 6 starts it at 122 - half width, so a half width of 3 gives 119. Top and bottom come from
    // the screen clip and not from the chair.
    EXPECT_EQ(SitFurnitureClip(clip, chair, 0, 1), (Rect{0, 0, 123, 480}));
    EXPECT_EQ(SitFurnitureClip(clip, chair, 6, 1), (Rect{121, 0, 640, 480}));
    EXPECT_EQ(SitFurnitureClip(clip, chair, 6, 3), (Rect{119, 0, 640, 480}));
}

// A small figure (head, body, legs) sitting on the arm chair: the pose of each of the four
// snapped facings copied through its remap table, with the chair's offset and its arm rest.
TEST_F(SittingTest, GoldenFigureSittingInFourFacings) {
    uint16_t palette[256] = {};
    for (int i = 0; i < 26; ++i) {
        palette[i + 1] = Px(static_cast<char>('A' + i));
    }
    // Rows -60 to 0 above the feet: a head (A), a body (B-D by column), legs (E, F).
    Furniture(kArmChair, 10, 10, 0);
    CMobile* m = Human(10, 10, 0);
    // Besides guarding the test, this call fills the sit state with the chair's row, which the
    // pose copy below needs.
    ASSERT_TRUE(IsSitting(m));
    Bitmap16 target(64, 100, rendertest::kBackground);
    std::vector<std::string> picture;
    for (int facing : {0, 2, 4, 6}) {
        target.Fill(rendertest::kBackground);
        SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
        // The anchor (32, 84) puts the buffer's corner at (0, 4), so buffer columns equal target
        // columns and row 80 lands on y 84.
        BeginPose(32, 84, facing >= 4, facing);
        for (int dy = -60; dy <= 0; dy += 1) {
            std::vector<uint8_t> run;
            int dx = -4;
            if (dy < -48) {
                run.assign(6, 1); // head
                dx = -3;
            } else if (dy < -24) {
                // The columns are uneven, two B, four C and three D, so a mirrored pose shows in
                // the picture.
                run = {2, 2, 3, 3, 3, 3, 4, 4, 4};
                dx = -5;
            } else {
                // The zeros between the legs are a gap, since palette entry 0 holds no colour.
                run = {5, 5, 5, 0, 0, 6, 6, 6};
            }
            RenderPoseRun(0, palette, dx, dy, run.data(), static_cast<int>(run.size()));
        }
        int redraws = 0;
        // The callback stands in for the chair's own drawing: it paints Z over whatever part of
        // the chair's width the cut leaves, so the picture shows where the arm rest covers the
        // figure.
        BlitPose(Rect{0, 0, 64, 100}, Rect{20, 60, 44, 100}, [&](const Rect& cut) {
            ++redraws;
            for (int y = 84; y < 90; ++y) {
                for (int x = std::max(cut.left, 20); x < std::min(cut.right, 44); ++x) {
                    target.At(x, y) = Px('Z');
                }
            }
        });
        EXPECT_EQ(redraws, 1);
        picture.push_back("facing " + std::to_string(facing));
        for (const auto& row : rendertest::Picture(target)) {
            picture.push_back(row);
        }
        // The point is above the rows painted with Z, so the target there holds pose pixels alone
        // and can be compared with the hit test, which gives 0 where the figure has no pixel.
        EXPECT_EQ(HitTestPose(32, 40), target.At(32, 40) == rendertest::kBackground ? 0 : target.At(32, 40));
        EXPECT_EQ(HitTestPose(31, 200), 0) << "outside the buffer";
    }
    fonttest::ExpectGolden("sitting_four_facings.txt", picture);
}

} // namespace
