#include <gtest/gtest.h>

#include <limits>

#include "PictureSupport.h"
#include "RenderTestSupport.h"
#include "render/RecordSource.h"
#include "render/StaticArt.h"

namespace {

using rendertest::ArtRun;
using rendertest::Picture;
using rendertest::Px;
using Pic = std::vector<std::string>;

// "AB.C" / ".DEF" / "G..H"
std::vector<uint8_t> TestArt() {
    return rendertest::MakeStaticArt(4, {
                                            {{0, {Px('A'), Px('B')}}, {1, {Px('C')}}},
                                            {{1, {Px('D'), Px('E'), Px('F')}}},
                                            {{0, {Px('G')}}, {2, {Px('H')}}},
                                        });
}

class StaticArtTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        bytes = TestArt();
        source.Put(0x4000 + 7, bytes);
        SetArtRecordSource(&source);
        target.Resize(6, 5, rendertest::kBackground);
        SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
    }
    ArtRecord Art() { return ArtRecord(GetArtItem(0x4000 + 7)); }

    MemoryRecordSource source;
    std::vector<uint8_t> bytes;
    Bitmap16 target;
};

TEST_F(StaticArtTest, BlitArtDrawsEveryRunAndLeavesTheGaps) {
    BlitArt(SpanCopy, Art(), 1, 1);
    EXPECT_EQ(Picture(target), (Pic{"------", "-AB-C-", "--DEF-", "-G--H-", "------"}));
}

TEST_F(StaticArtTest, ClipRectHoldingTheWholeArtDrawsTheSameAsBlitArt) {
    BlitArtClipped(SpanCopy, Art(), Rect{1, 1, 5, 4}, 1, 1);
    EXPECT_EQ(Picture(target), (Pic{"------", "-AB-C-", "--DEF-", "-G--H-", "------"}));
}

TEST_F(StaticArtTest, ClippedAtEachEdge) {
    struct {
        const char* name;
        Rect clip;
        Pic expected;
    } const cases[] = {
        {"left", {2, 0, 6, 5}, {"------", "--B-C-", "--DEF-", "----H-", "------"}},
        {"right", {0, 0, 4, 5}, {"------", "-AB---", "--DE--", "-G----", "------"}},
        {"top", {0, 2, 6, 5}, {"------", "------", "--DEF-", "-G--H-", "------"}},
        {"bottom", {0, 0, 6, 3}, {"------", "-AB-C-", "--DEF-", "------", "------"}},
        {"inside", {2, 2, 4, 3}, {"------", "------", "--DE--", "------", "------"}},
        {"outside", {5, 0, 6, 5}, {"------", "------", "------", "------", "------"}},
    };
    for (const auto& c : cases) {
        target.Fill(rendertest::kBackground);
        BlitArtClipped(SpanCopy, Art(), c.clip, 1, 1);
        EXPECT_EQ(Picture(target), c.expected) << c.name;
    }
}

TEST_F(StaticArtTest, OperatorIsHandedWholeRunsNotPixels) {
    static int calls;
    calls = 0;
    auto counting = [](uint16_t* dst, const uint16_t* src, int count) {
        ++calls;
        SpanCopy(dst, src, count);
    };
    BlitArt(counting, Art(), 0, 0);
    EXPECT_EQ(calls, 5);
}

TEST_F(StaticArtTest, GetArtPixel) {
    const ArtRecord art = Art();
    EXPECT_EQ(art.Width(), 4);
    EXPECT_EQ(art.Height(), 3);
    EXPECT_EQ(GetArtPixel(art, 0, 0), Px('A'));
    EXPECT_EQ(GetArtPixel(art, 3, 0), Px('C'));
    EXPECT_EQ(GetArtPixel(art, 2, 0), 0); // between runs
    EXPECT_EQ(GetArtPixel(art, 0, 1), 0); // before the first run
    EXPECT_EQ(GetArtPixel(art, 3, 2), Px('H'));
    EXPECT_EQ(GetArtPixel(art, 4, 0), 0);
    EXPECT_EQ(GetArtPixel(art, -1, 0), 0);
    EXPECT_EQ(GetArtPixel(art, 0, 3), 0);
    EXPECT_EQ(GetArtPixel(ArtRecord(), 0, 0), 0);
}

TEST_F(StaticArtTest, MissingArtDrawsNothing) {
    BlitArt(SpanCopy, ArtRecord(GetArtItem(0x4000 + 8)), 0, 0);
    BlitArtClipped(SpanCopy, ArtRecord(GetArtItem(0x4000 + 8)), Rect{0, 0, 6, 5}, 0, 0);
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "------", "------"}));
}

// Hostile records: runs are read only inside the record and never past the art's width.
TEST_F(StaticArtTest, MalformedRunsStayInsideTheRecordAndTheWidth) {
    // A run wider than the art is cut at the width.
    auto wide = rendertest::MakeStaticArt(2, {{{0, {Px('A'), Px('B'), Px('C'), Px('D')}}}, {{1, {Px('E')}}}});
    source.Put(1, wide);
    BlitArt(SpanCopy, ArtRecord(GetArtItem(1)), 0, 0);
    EXPECT_EQ(Picture(target), (Pic{"AB----", "-E----", "------", "------", "------"}));

    // A run whose count runs past the record's end draws only the pixels that are there.
    auto cut = rendertest::MakeStaticArt(6, {{{0, {Px('A'), Px('B'), Px('C')}}}});
    cut.resize(cut.size() - 4 - 2); // drop the end run and pixel C
    source.Put(2, cut);
    target.Fill(rendertest::kBackground);
    BlitArt(SpanCopy, ArtRecord(GetArtItem(2)), 0, 0);
    EXPECT_EQ(Picture(target)[0], "AB----");

    // A row offset pointing past the end draws nothing for that row.
    auto far = rendertest::MakeStaticArt(2, {{{0, {Px('A')}}}, {{0, {Px('B')}}}});
    far[10] = 0xFF;
    far[11] = 0x7F;
    source.Put(3, far);
    target.Fill(rendertest::kBackground);
    BlitArt(SpanCopy, ArtRecord(GetArtItem(3)), 0, 0);
    EXPECT_EQ(Picture(target)[0], "A-----");
    EXPECT_EQ(Picture(target)[1], "------");
    EXPECT_EQ(GetArtPixel(ArtRecord(GetArtItem(3)), 0, 1), 0);

    // A skip beyond the width ends the row.
    auto skip = rendertest::MakeStaticArt(3, {{{5, {Px('A')}}}});
    source.Put(4, skip);
    target.Fill(rendertest::kBackground);
    BlitArt(SpanCopy, ArtRecord(GetArtItem(4)), 0, 0);
    EXPECT_EQ(Picture(target)[0], "------");

    // Headers too short for the row table are refused.
    std::vector<uint8_t> shortHeader = {0, 0, 0, 0, 2, 0, 50, 0, 0, 0};
    EXPECT_FALSE(ArtRecord(shortHeader.data(), shortHeader.size()));
    EXPECT_FALSE(ArtRecord(shortHeader.data(), 7));
    EXPECT_FALSE(ArtRecord(nullptr, 100));
}

TEST_F(StaticArtTest, RunsOutsideALimitedTargetAreSkipped) {
    // The art is drawn with its last row past the target's end and its first run before it.
    SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
    BlitArt(SpanCopy, Art(), 1, 3);
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "-AB-C-", "--DEF-"}));
    target.Fill(rendertest::kBackground);
    BlitArt(SpanCopy, Art(), 0, -1);
    EXPECT_EQ(Picture(target), (Pic{"-DEF--", "G--H--", "------", "------", "------"}));
}

TEST_F(StaticArtTest, PositionsAtTheEndsOfTheIntegerRangeDrawNothingInABoundedTarget) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
    for (int x : {kMin, kMax - 1, kMax}) {
        for (int y : {kMin, 0, kMax}) {
            BlitArt(SpanCopy, Art(), x, y);
            BlitArtClipped(SpanCopy, Art(), Rect{kMin, kMin, kMax, kMax}, x, y);
        }
    }
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "------", "------"}));
}

TEST_F(StaticArtTest, SpanTargetOffsetMovesTheDrawing) {
    SpanTarget t;
    t.pixels = target.Pixels();
    t.pitch = target.width;
    t.offset = target.width * 2; // two rows down
    t.limit = target.pixels.size();
    SetSpanTarget(t);
    BlitArt(SpanCopy, Art(), 0, 0);
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "AB-C--", "-DEF--", "G--H--"}));
}

TEST_F(StaticArtTest, ATargetWithoutALimitTakesNoPixels) {
    // A limit of 0 is a target of no pixels, not an unbounded one.
    SpanTarget t;
    t.pixels = target.Pixels();
    t.pitch = target.width;
    SetSpanTarget(t);
    BlitArt(SpanCopy, Art(), 0, 0);
    BlitArtClipped(SpanCopy, Art(), Rect{0, 0, 6, 5}, 0, 0);
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "------", "------"}));
    // The limit counts pixels from the target's start: a run ending at it is drawn, one past it
    // is not (H would be pixel 15).
    SetSpanTarget(target.Pixels(), target.width, 2 * 6 + 3);
    BlitArt(SpanCopy, Art(), 0, 0);
    EXPECT_EQ(Picture(target), (Pic{"AB-C--", "-DEF--", "G-----", "------", "------"}));
}

} // namespace
