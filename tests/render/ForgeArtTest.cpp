/*
 * Loads gump and item art from the fixture directory into memory and checks the sizes and pixels
 * that the program's readers return. Each test compares single-pixel look-ups with the same record
 * drawn into a zeroed bitmap. The fixture's SetUp has to register both record sources first,
 * because the look-ups and the blitters take only ids or records.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"
#include "render/GumpArt.h"
#include "render/RecordSource.h"
#include "render/StaticArt.h"
#include "tests/support/TestSupport.h"

namespace {

// The forged install's gump and item art decode with the program's readers.
class ForgeArtTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        const auto dir = testsupport::FixtureDir();
        // A failed load returns from SetUp before either source is registered, and GoogleTest then
        // skips the test body.
        ASSERT_TRUE(gumps.LoadIndexed(dir / "gumpidx.mul", dir / "gumpart.mul"));
        ASSERT_TRUE(art.LoadIndexed(dir / "artidx.mul", dir / "art.mul"));
        SetGumpArtRecordSource(&gumps);
        SetArtRecordSource(&art);
    }
    MemoryRecordSource gumps;
    MemoryRecordSource art;
};

TEST_F(ForgeArtTest, GumpArtSizesAndPixels) {
    struct {
        uint32_t id;
        int width, height;
    } const sizes[] = {{0x1000, 640, 480}, {0x1010, 16, 16}, {0x1014, 32, 32}, {0x1020, 80, 24},
                       {0x1030, 16, 16},   {0x1042, 16, 32}, {0x1050, 1200, 2}};
    for (const auto& s : sizes) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(s.id, &w, &h);
        EXPECT_EQ(w, s.width) << std::hex << s.id;
        EXPECT_EQ(h, s.height) << std::hex << s.id;
    }
    // The button's corners are transparent, its face is not.
    EXPECT_EQ(GetGumpArtPixel(0x1020, 0, 0), 0);
    EXPECT_EQ(GetGumpArtPixel(0x1020, 79, 23), 0);
    EXPECT_NE(GetGumpArtPixel(0x1020, 40, 12), 0);
    // The menu background is drawn whole, every pixel opaque.
    Bitmap16 menu(640, 480, 0);
    DrawGumpArt(SpanCopy, 0x1000, 0, 0, menu.Pixels(), 640, 480);
    EXPECT_EQ(std::count(menu.pixels.begin(), menu.pixels.end(), 0), 0);
    // Steps of 37 and 41 sample 13 rows by 16 columns, 208 look-ups instead of 307200.
    for (int y = 0; y < 480; y += 37) {
        for (int x = 0; x < 640; x += 41) {
            ASSERT_EQ(menu.At(x, y), GetGumpArtPixel(0x1000, x, y));
        }
    }
}

TEST_F(ForgeArtTest, StaticArtDecodes) {
    const ArtRecord crate(GetArtItem(0x4000 + 0x1000));
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate.Width(), 30);
    EXPECT_EQ(crate.Height(), 26);
    EXPECT_EQ(GetArtPixel(crate, 29, 0), 0); // the notch
    EXPECT_NE(GetArtPixel(crate, 5, 10), 0);
    const ArtRecord tree(GetArtItem(0x4000 + 0x1001));
    ASSERT_TRUE(tree);
    const int crown = GetArtPixel(tree, 22, 24);
    // The shift leaves red and the mask leaves blue: 0x4210 gives 16 for both.
    EXPECT_EQ(crown >> 10, crown & 31); // grey: hued by the partial-hue operators
    EXPECT_EQ(GetArtPixel(tree, 0, 0), 0);
    // Drawn whole through the clipping blitter it matches the pixel look-up.
    Bitmap16 target(44, 80, 0);
    // BlitArtClipped is given no destination, so the target is set beforehand. Pixels it leaves
    // undrawn stay 0, which is what the look-up returns for transparent ones.
    SetSpanTarget(target.Pixels(), target.width, target.pixels.size());
    BlitArtClipped(SpanCopy, tree, Rect{0, 0, 44, 80}, 0, 0);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 44; ++x) {
            ASSERT_EQ(target.At(x, y), GetArtPixel(tree, x, y)) << x << "," << y;
        }
    }
}

} // namespace
