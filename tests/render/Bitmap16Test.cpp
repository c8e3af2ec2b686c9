#include <gtest/gtest.h>

#include "render/Bitmap16.h"

#include <algorithm>
#include <cstdint>

namespace {

bool AllPixelsAre(const Bitmap16& b, uint16_t colour) {
    return std::all_of(b.pixels.begin(), b.pixels.end(), [colour](uint16_t p) { return p == colour; });
}

// Colours whose two bytes match (one byte fill) and whose bytes differ (block copies), over sizes
// around the copy block's edges, an odd count and a count past several blocks.
TEST(Bitmap16Test, FillReachesEveryPixelAndNoFurther) {
    const uint16_t colours[] = {0x0000, 0xFFFF, 0x7F7F, 0x7FFF, 0x001F, 0x8000};
    const int sides[][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 2047}, {2048, 1}, {2049, 1}, {64, 97}, {800, 600}};
    for (uint16_t colour : colours) {
        for (const auto& side : sides) {
            Bitmap16 b(static_cast<uint16_t>(side[0]), static_cast<uint16_t>(side[1]), 0x1234);
            b.Fill(colour);
            EXPECT_EQ(b.pixels.size(), static_cast<size_t>(side[0]) * side[1]);
            EXPECT_TRUE(AllPixelsAre(b, colour)) << colour << " over " << side[0] << "x" << side[1];
        }
    }
    Bitmap16 empty;
    empty.Fill(0x1234);
    EXPECT_TRUE(empty.pixels.empty());
}

// A resize to another size or to the same size leaves the whole picture in the fill colour, never
// the old pixels.
TEST(Bitmap16Test, ResizeRefillsTheWholePicture) {
    Bitmap16 b(10, 10, 0x4321);
    const struct {
        uint16_t w, h, fill;
    } steps[] = {{10, 10, 0}, {20, 5, 0x1111}, {4, 4, 0},     {4, 4, 0x7C00},
                 {30, 30, 0}, {0, 7, 0x7C00},  {3, 3, 0x0102}};
    for (const auto& step : steps) {
        b.Resize(step.w, step.h, step.fill);
        EXPECT_EQ(b.width, step.w);
        EXPECT_EQ(b.height, step.h);
        ASSERT_EQ(b.pixels.size(), static_cast<size_t>(step.w) * step.h);
        EXPECT_TRUE(AllPixelsAre(b, step.fill)) << step.w << "x" << step.h;
    }
}

} // namespace
