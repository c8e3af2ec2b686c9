/*
 * Checks the drawing of run-length gump art, raw 16-bit bitmaps, filled rectangles and lines by
 * comparing small bitmaps with pictures written as text. The fixture puts one 4 x 3 record into an
 * in-memory source, registers that source and sizes a 6 x 5 target. Art and bitmaps reach the
 * target through a span operator, which decides what becomes of zero pixels. In the pictures a
 * dash is untouched background, a dot a written zero and a letter its own colour. Loops that reuse
 * the target refill it before each draw.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PictureSupport.h"
#include "RenderTestSupport.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/RecordSource.h"

namespace {

using rendertest::Picture;
using rendertest::Px;
using Pic = std::vector<std::string>;

// The one id the fixture fills; kArt + 1 serves as the id of art that does not exist.
constexpr uint32_t kArt = 0x1234;

class GumpArtTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // "AA.B" / "CCCC" / ".DDE"
        source.Put(
            kArt,
            rendertest::MakeGumpArt(
                {{{Px('A'), 2}, {0, 1}, {Px('B'), 1}}, {{Px('C'), 4}}, {{0, 1}, {Px('D'), 2}, {Px('E'), 1}}}),
            rendertest::GumpExtra(4, 3));
        SetGumpArtRecordSource(&source);
        target.Resize(6, 5, rendertest::kBackground);
    }
    // The default operator skips zero pixels, so gaps in the art leave the background showing.
    void Draw(int x, int y, SpanOperator op = SpanCopyOpaque) {
        DrawGumpArt(op, kArt, x, y, target.Pixels(), target.width, target.height);
    }
    void DrawClipped(const Rect& clip, int x, int y) {
        DrawGumpArtClipped(SpanCopyOpaque, kArt, clip, x, y, target.Pixels(), target.width, target.height);
    }

    MemoryRecordSource source;
    Bitmap16 target;
};

TEST_F(GumpArtTest, DrawsEachRowThroughTheOperator) {
    Draw(1, 1);
    EXPECT_EQ(Picture(target), (Pic{"------", "-AA-B-", "-CCCC-", "--DDE-", "------"}));
    target.Fill(rendertest::kBackground);
    // SpanCopy writes zeros as well, so the same gaps now come out as dots.
    Draw(1, 1, SpanCopy);
    EXPECT_EQ(Picture(target), (Pic{"------", "-AA.B-", "-CCCC-", "-.DDE-", "------"}));
}

TEST_F(GumpArtTest, ClippedToTheDestinationAtEachEdge) {
    struct {
        const char* name;
        int x, y;
        Pic expected;
    } const cases[] = {
        {"left", -1, 0, {"A-B---", "CCC---", "DDE---", "------", "------"}},
        {"right", 4, 0, {"----AA", "----CC", "-----D", "------", "------"}},
        {"top", 0, -2, {"-DDE--", "------", "------", "------", "------"}},
        {"bottom row only", 0, 4, {"------", "------", "------", "------", "AA-B--"}},
        {"far left", -4, 0, {"------", "------", "------", "------", "------"}},
        {"far below", 0, 5, {"------", "------", "------", "------", "------"}},
    };
    // Clipping on the left must skip into the row, not shift it: at x = -1 the row AA.B shows A, a
    // gap and B. At x = -4 and at y = 5 the art only touches the target, so nothing may be drawn.
    for (const auto& c : cases) {
        target.Fill(rendertest::kBackground);
        Draw(c.x, c.y);
        EXPECT_EQ(Picture(target), c.expected) << c.name;
    }
}

TEST_F(GumpArtTest, PositionsAtTheEndsOfTheIntegerRangeDrawNothing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The width of this clip, kMax - kMin, does not fit in an int, and neither does x plus the
    // art's width at kMax, so the clipping cannot rest on such sums.
    const Rect wide{kMin, kMin, kMax, kMax};
    const uint16_t raw[4] = {Px('A'), Px('A'), Px('A'), Px('A')};
    for (int x : {kMin, kMin + 1, kMax - 1, kMax}) {
        // Row 0 is visible, so with y = 0 the horizontal test alone has to reject the draw.
        for (int y : {kMin, 0, kMax}) {
            Draw(x, y);
            DrawClipped(wide, x, y);
            BlitBitmap16(SpanCopy, raw, 2, 2, x, y, target.Pixels(), target.width, target.height);
            BlitBitmap16Clipped(SpanCopy, raw, wide, 2, 2, x, y, target.Pixels(), target.width,
                                target.height);
        }
    }
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "------", "------"}));
}

TEST_F(GumpArtTest, ClippedToTheClipRectAtEachEdge) {
    struct {
        const char* name;
        Rect clip;
        Pic expected;
    } const cases[] = {
        {"left", {2, 0, 6, 5}, {"------", "--A-B-", "--CCC-", "--DDE-", "------"}},
        {"right", {0, 0, 3, 5}, {"------", "-AA---", "-CC---", "--D---", "------"}},
        {"top", {0, 2, 6, 5}, {"------", "------", "-CCCC-", "--DDE-", "------"}},
        {"bottom", {0, 0, 6, 2}, {"------", "-AA-B-", "------", "------", "------"}},
        {"touching at the right edge", {5, 0, 6, 5}, {"------", "------", "------", "------", "------"}},
        {"touching at the bottom", {0, 4, 6, 5}, {"------", "------", "------", "------", "------"}},
        // A clip rect reaching outside the destination is held to the destination.
        {"clip beyond the destination", {-5, -5, 50, 50}, {"------", "-AA-B-", "-CCCC-", "--DDE-", "------"}},
    };
    // Right and bottom are exclusive. With the art at 1, 1 a clip ending at 3 shows columns 1 and
    // 2, and one starting at 5 misses the art, whose last column is 4.
    for (const auto& c : cases) {
        target.Fill(rendertest::kBackground);
        DrawClipped(c.clip, 1, 1);
        EXPECT_EQ(Picture(target), c.expected) << c.name;
    }
    target.Fill(rendertest::kBackground);
    // Both the clip and the position lie partly outside the target. Art row 0 and columns 0 and 1
    // are lost, which leaves CC of the second row and DE of the third.
    DrawClipped(Rect{-10, -10, 10, 10}, -2, -1);
    EXPECT_EQ(Picture(target), (Pic{"CC----", "DE----", "------", "------", "------"}));
}

TEST_F(GumpArtTest, PixelTestAndSize) {
    EXPECT_EQ(GetGumpArtPixel(kArt, 0, 0), Px('A'));
    EXPECT_EQ(GetGumpArtPixel(kArt, 2, 0), 0);
    EXPECT_EQ(GetGumpArtPixel(kArt, 3, 0), Px('B'));
    EXPECT_EQ(GetGumpArtPixel(kArt, 1, 2), Px('D'));
    // Zero is the answer for a gap, for a point outside the art and for a missing record alike, so
    // a caller cannot tell them apart.
    EXPECT_EQ(GetGumpArtPixel(kArt, 4, 0), 0);
    EXPECT_EQ(GetGumpArtPixel(kArt, -1, 0), 0);
    EXPECT_EQ(GetGumpArtPixel(kArt, 0, -1), 0);
    EXPECT_EQ(GetGumpArtPixel(kArt, 0, 3), 0);
    EXPECT_EQ(GetGumpArtPixel(kArt + 1, 0, 0), 0);
    int w = -1;
    int h = -1;
    GetGumpArtSize(kArt, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    // The 4 and 3 from the call before must be overwritten with zeros, not left standing.
    GetGumpArtSize(kArt + 1, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    GraphicManager::SetUse565(true);
    EXPECT_EQ(GetGumpArtPixel(kArt, 0, 0), pixel::To565(Px('A')));
    // Zero stays zero in 5:6:5, so a test for transparency works the same in both modes.
    EXPECT_EQ(GetGumpArtPixel(kArt, 2, 0), 0);
}

TEST_F(GumpArtTest, Use565ConvertsDrawnPixelsOnly) {
    GraphicManager::SetUse565(true);
    Draw(0, 0);
    EXPECT_EQ(target.At(0, 0), pixel::To565(Px('A')));
    // Converting the finished target row instead of the art's own pixels would change this
    // background too.
    EXPECT_EQ(target.At(2, 0), rendertest::kBackground); // transparent: left as it was
    EXPECT_EQ(target.At(3, 0), pixel::To565(Px('B')));
    EXPECT_EQ(target.At(4, 0), rendertest::kBackground); // outside the art
}

TEST_F(GumpArtTest, MissingArtDrawsNothing) {
    DrawGumpArt(SpanCopy, kArt + 1, 0, 0, target.Pixels(), target.width, target.height);
    EXPECT_EQ(Picture(target), (Pic{"------", "------", "------", "------", "------"}));
}

// Hostile records: runs are decoded only inside the record and the row width.
TEST_F(GumpArtTest, MalformedRunsStayInsideTheRecordAndTheRow) {
    // Runs longer than the row, a row offset past the end, a record cut in its run table.
    source.Put(1, rendertest::MakeGumpArt({{{Px('A'), 60000}}, {{Px('B'), 1}}}), rendertest::GumpExtra(3, 2));
    // The run of 60000 is cut at the art's width of 3 and must not spill into the rest of the
    // target row.
    DrawGumpArt(SpanCopyOpaque, 1, 0, 0, target.Pixels(), target.width, target.height);
    EXPECT_EQ(Picture(target)[0], "AAA---");
    EXPECT_EQ(Picture(target)[1], "B-----");

    auto bad = rendertest::MakeGumpArt({{{Px('A'), 2}}, {{Px('B'), 2}}});
    bad[4] = 0xFF; // row 1 offset far outside
    bad[5] = 0xFF;
    source.Put(2, bad, rendertest::GumpExtra(2, 3)); // and one row more than the table holds
    target.Fill(rendertest::kBackground);
    // SpanCopy makes undecodable rows visible: they arrive as zeros and show as dots, while row 0
    // is still drawn in full.
    DrawGumpArt(SpanCopy, 2, 0, 0, target.Pixels(), target.width, target.height);
    EXPECT_EQ(Picture(target)[0], "AA----");
    EXPECT_EQ(Picture(target)[1], "..----");
    EXPECT_EQ(Picture(target)[2], "..----");
    EXPECT_EQ(GetGumpArtPixel(2, 0, 1), 0);
    EXPECT_EQ(GetGumpArtPixel(2, 0, 2), 0);

    // Three bytes cannot hold even one 4-byte row entry. With the operator that skips zeros, such
    // rows leave the target as it was.
    source.Put(3, {1, 2, 3}, rendertest::GumpExtra(2, 2));
    target.Fill(rendertest::kBackground);
    DrawGumpArt(SpanCopyOpaque, 3, 0, 0, target.Pixels(), target.width, target.height);
    EXPECT_EQ(Picture(target)[0], "------");
    EXPECT_EQ(GetGumpArtPixel(3, 0, 0), 0);
}

TEST_F(GumpArtTest, ArtWiderThanTheLineBufferShowsItsFirstColumns) {
    const int width = 1500;
    source.Put(9, rendertest::MakeGumpArt({{{Px('A'), 1000}, {Px('B'), 500}}}),
               rendertest::GumpExtra(width, 1));
    std::vector<uint16_t> wide(2000, rendertest::kBackground);
    // Decoding stops after 1024 columns, so of the 500 B pixels only those in columns 1000 to 1023
    // appear.
    DrawGumpArt(SpanCopy, 9, 0, 0, wide.data(), 2000, 1);
    EXPECT_EQ(wide[999], Px('A'));
    EXPECT_EQ(wide[1000], Px('B'));
    EXPECT_EQ(wide[1023], Px('B'));
    EXPECT_EQ(wide[1024], rendertest::kBackground);
    std::fill(wide.begin(), wide.end(), rendertest::kBackground);
    // The limit counts columns of the art, not of the target: shifted left by 100, art column 1023
    // lands at 923 and nothing follows it.
    DrawGumpArtClipped(SpanCopy, 9, Rect{0, 0, 2000, 1}, -100, 0, wide.data(), 2000, 1);
    EXPECT_EQ(wide[0], Px('A'));
    EXPECT_EQ(wide[923], Px('B'));
    EXPECT_EQ(wide[924], rendertest::kBackground);
}

TEST_F(GumpArtTest, RawBitmapBlits) {
    Bitmap16 src(3, 2);
    const char* rows[] = {"AB.", "CDE"};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            src.At(x, y) = rows[y][x] == '.' ? 0 : Px(rows[y][x]);
        }
    }
    struct {
        const char* name;
        int x, y;
        Pic expected;
    } const plain[] = {
        {"inside", 1, 1, {"------", "-AB---", "-CDE--", "------", "------"}},
        {"right edge", 4, 0, {"----AB", "----CD", "------", "------", "------"}},
        {"bottom edge", 0, 4, {"------", "------", "------", "------", "AB----"}},
        {"negative x", -1, 0, {"B-----", "DE----", "------", "------", "------"}},
    };
    for (const auto& c : plain) {
        // This loop skips the source's zero, while the clipped loop below uses SpanCopy and shows
        // it as a dot.
        target.Fill(rendertest::kBackground);
        BlitBitmap16(SpanCopyOpaque, src.Pixels(), src.width, src.height, c.x, c.y, target.Pixels(),
                     target.width, target.height);
        EXPECT_EQ(Picture(target), c.expected) << c.name;
    }
    struct {
        const char* name;
        Rect clip;
        Pic expected;
    } const clipped[] = {
        {"left", {2, 0, 6, 5}, {"------", "--B.--", "--DE--", "------", "------"}},
        {"right", {0, 0, 3, 5}, {"------", "-AB---", "-CD---", "------", "------"}},
        {"top", {0, 2, 6, 5}, {"------", "------", "-CDE--", "------", "------"}},
        {"bottom", {0, 0, 6, 2}, {"------", "-AB.--", "------", "------", "------"}},
        {"touching", {4, 0, 6, 5}, {"------", "------", "------", "------", "------"}},
    };
    // The bitmap covers columns 1 to 3, so a clip starting at column 4 touches it without showing
    // anything.
    for (const auto& c : clipped) {
        target.Fill(rendertest::kBackground);
        BlitBitmap16Clipped(SpanCopy, src.Pixels(), c.clip, src.width, src.height, 1, 1, target.Pixels(),
                            target.width, target.height);
        EXPECT_EQ(Picture(target), c.expected) << c.name;
    }
}

TEST_F(GumpArtTest, FillRectWritesPairs) {
    Bitmap16 b(6, 4, rendertest::kBackground);
    // The corners are inclusive: 0 to 3 and 0 to 1 fill four columns in two rows.
    FillRect16(0, 0, 3, 1, Px('A'), b);
    EXPECT_EQ(Picture(b), (Pic{"AAAA--", "AAAA--", "------", "------"}));
    // Pixels are written two at a time, so column 4, the odd one of columns 2 to 4, is left out.
    FillRect16(2, 2, 4, 3, Px('B'), b); // three columns: one pair
    EXPECT_EQ(Picture(b), (Pic{"AAAA--", "AAAA--", "--BB--", "--BB--"}));
    FillRect16(4, 3, 9, 9, Px('C'), b); // cut at the bitmap's edges
    EXPECT_EQ(Picture(b)[3], "--BBCC");
    FillRect16(0, 3, 5, 2, Px('D'), b); // bottom above top: nothing
    EXPECT_EQ(Picture(b)[2], "--BB--");
}

TEST_F(GumpArtTest, LinesShareOneWalk) {
    struct {
        const char* name;
        int x0, y0, x1, y1;
        Pic expected;
    } const cases[] = {
        {"shallow slant stops a row short", 0, 0, 3, 1, {"AAAA--", "------", "------", "------"}},
        {"vertical includes both ends", 2, 3, 2, 0, {"--A---", "--A---", "--A---", "--A---"}},
        {"horizontal includes both ends", 4, 1, 1, 1, {"------", "-AAAA-", "------", "------"}},
        {"diagonal", 0, 0, 3, 3, {"A-----", "-A----", "--A---", "---A--"}},
        {"steep backwards", 3, 3, 2, 0, {"--A---", "--A---", "--A---", "---A--"}},
        {"shallow down-left ends a row short", 5, 0, 0, 2, {"---AAA", "AAA---", "------", "------"}},
    };
    // A shallow line sets one pixel per column and a steep one a pixel per row, with the other
    // coordinate truncated. From 0,0 to 3,1 the step of 1/3 is held slightly too small, so three
    // steps stay just under 1 and the last pixel is in row 0. From 3,3 to 2,0 the first step gives
    // about 2.67, so the column changes at once.
    for (const auto& c : cases) {
        Bitmap16 b(6, 4, rendertest::kBackground);
        DrawLine16(static_cast<uint16_t>(c.x0), static_cast<uint16_t>(c.y0), static_cast<uint16_t>(c.x1),
                   static_cast<uint16_t>(c.y1), Px('A'), b);
        EXPECT_EQ(Picture(b), c.expected) << c.name;
    }
}

TEST_F(GumpArtTest, LinesFromFarEndPointsKeepTheirCourse) {
    // End points near the top of the 16-bit range: the fixed-point walk must not overflow.
    Bitmap16 b(4, 65535, 0);
    // The product 40000 * 65534 is 2621360000, above the signed 32-bit limit of 2147483647. The
    // end point, row 65535, lies just below the bitmap's last row.
    DrawLine16(40000, 0, 0, 65535, Px('A'), b);
    EXPECT_EQ(b.At(1, 65534), Px('A')); // x = 40000 - 40000 * 65534 / 65535, truncated
    // Counting over the whole bitmap also catches pixels that a wrapped walk would leave in other
    // rows.
    int drawn = 0;
    for (uint16_t p : b.pixels) {
        drawn += p == Px('A');
    }
    EXPECT_EQ(drawn, 5); // rows 65530-65534, where the walk is inside the four columns
    Bitmap16 tall(4, 40001, 0);
    // Going up the bitmap, truncation acts on the first step: 40000 less 1/3 is 39999.67, so
    // columns 1 to 3 all fall in row 39999.
    DrawLine16(0, 40000, 3, 39999, Px('B'), tall);
    EXPECT_EQ(tall.At(0, 40000), Px('B'));
    for (int x = 1; x < 4; ++x) {
        EXPECT_EQ(tall.At(x, 39999), Px('B')) << x;
    }
}

TEST_F(GumpArtTest, BlendedAndCopiedLines) {
    Bitmap16 b(4, 1, 0);
    b.At(1, 0) = 0x7FFF;
    DrawBlendedLine16(0, 0, 2, 0, b);
    // The channels come out as half their old value plus 15: 0 gives 15, and 31 gives 15 + 15 =
    // 30, so white loses one level.
    EXPECT_EQ(b.At(0, 0), pixel::Make(15, 15, 15));
    EXPECT_EQ(b.At(1, 0), pixel::Make(30, 30, 30));
    EXPECT_EQ(b.At(2, 0), pixel::Make(15, 15, 15));
    EXPECT_EQ(b.At(3, 0), 0);
    Bitmap16 saved(4, 1, 0x1234);
    // The last bitmap is the one read from: the pixels on the line, both ends included, are taken
    // from the same places in saved, which is how a drawn line can be taken back.
    CopyLine16(1, 0, 3, 0, b, saved);
    EXPECT_EQ(b.At(0, 0), pixel::Make(15, 15, 15));
    EXPECT_EQ(b.At(1, 0), 0x1234);
    EXPECT_EQ(b.At(3, 0), 0x1234);
    // Points outside the bitmap are skipped.
    DrawLine16(0, 0, 100, 0, Px('A'), b);
    // Columns 4 to 100 drop out without ending the part inside, which still reaches the bitmap's
    // last column.
    EXPECT_EQ(b.At(3, 0), Px('A'));
}

} // namespace
