/*
 * Checks that the SSE2, AVX2 and dispatched ways of drawing a terrain row give exactly the pixels
 * of the plain loop, which serves as the reference. Each way draws the same row into its own
 * buffer padded with guard values, and whole buffers are compared, so a wrong pixel and a write
 * just outside the row fail alike. Hand-picked rows cover the clamps and lengths, random rows the
 * combinations, and the last test holds rows that both vector forms must decline.
 */
#include "render/TerrainSpan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint16_t kGuard = 0xBEEF;

// Texels of every kind of value (bit 15 set on some), each distinct from its neighbours.
std::vector<uint8_t> Texels(int size) {
    std::vector<uint8_t> t(2 * static_cast<size_t>(size) * static_cast<size_t>(size));
    for (size_t i = 0; i < t.size(); ++i) {
        // The second term changes every 128 bytes, one row of a 64-texel texture. i * 97 alone
        // repeats after 256 bytes, which would make all rows of the 128-texel texture identical
        // and hide a read from the wrong row.
        t[i] = static_cast<uint8_t>(i * 97 + (i >> 7) * 13 + 5);
    }
    return t;
}

using Form = bool (*)(uint16_t*, size_t, const TerrainSpanRow&);

// Draws the row with a form into a row padded with guard pixels; empty when the form declined.
std::vector<uint16_t> Draw(Form form, const TerrainSpanRow& row, size_t count) {
    // Eight guards stand before the row and 24 after it. With a count of 0 the result still holds
    // 32 guards, so an empty vector can only mean that the form returned false.
    std::vector<uint16_t> out(count + 32, kGuard);
    if (!form(out.data() + 8, count, row)) {
        return {};
    }
    return out;
}

std::vector<uint16_t> DrawPlain(const TerrainSpanRow& row, size_t count) {
    std::vector<uint16_t> out(count + 32, kGuard);
    terrainspan::Plain(out.data() + 8, count, row);
    return out;
}

std::vector<uint16_t> DrawDispatched(const TerrainSpanRow& row, size_t count) {
    std::vector<uint16_t> out(count + 32, kGuard);
    DrawTerrainSpan(out.data() + 8, count, row);
    return out;
}

// The numbers are fixed point with 12 fraction bits: 10 << 12 is texel 10, and a step of 700 moves
// about 0.17 texel a pixel.
struct Case {
    const char* what;
    int size;
    int64_t u, v, s, du, dv, ds;
};

TEST(TerrainSpan, EveryFormGivesThePlainLoopsPixelsAndWritesOnlyTheRow) {
    const std::vector<uint8_t> small = Texels(64);
    const std::vector<uint8_t> large = Texels(128);
    const Case cases[] = {
        {"flat inside the texture", 64, 10 << 12, 20 << 12, 4 << 12, 700, 300, 0},
        {"slanted, shade rising past 31", 64, 0, 63 << 12, 0, 1500, -1100, 9000},
        {"both coordinates below 0, shade below 0", 64, -(5 << 12), -(9 << 12), -(3 << 12), 900, 400, 200},
        {"both past the far edge: the last texel", 64, 70 << 12, 66 << 12, 31 << 12, 2000, 10, -100},
        {"large texture, backwards", 128, 127 << 12, 127 << 12, 15 << 12, -2100, -1700, -1300},
        {"large texture, crossing every clamp", 128, -(20 << 12), 140 << 12, 40 << 12, 6000, -6000, -4000},
        {"fractions just under a whole texel", 64, (1 << 12) - 1, (2 << 12) - 1, (1 << 12) - 1, 4095, 1, 1},
    };
    // Lengths on either side of 8, 16, 32 and 64 exercise the leftovers as well as whole blocks.
    const size_t counts[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 44, 63, 64, 65, 100, 640};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainSpanRow row;
        row.texels = c.size == 64 ? small.data() : large.data();
        row.size = c.size;
        row.u = c.u;
        row.v = c.v;
        row.s = c.s;
        row.du = c.du;
        row.dv = c.dv;
        row.ds = c.ds;
        for (size_t count : counts) {
            SCOPED_TRACE(count);
            const std::vector<uint16_t> want = DrawPlain(row, count);
            const std::vector<uint16_t> sse2 = Draw(terrainspan::Sse2, row, count);
            // SSE2 has to accept every one of these rows. AVX2 may decline, and its comparison is
            // then skipped.
            ASSERT_FALSE(sse2.empty());
            EXPECT_EQ(sse2, want);
            const std::vector<uint16_t> avx2 = Draw(terrainspan::Avx2, row, count);
            if (!avx2.empty()) {
                EXPECT_EQ(avx2, want);
            }
            EXPECT_EQ(DrawDispatched(row, count), want);
        }
    }
}

TEST(TerrainSpan, RandomRowsAgreeWithThePlainLoop) {
    const std::vector<uint8_t> small = Texels(64);
    const std::vector<uint8_t> large = Texels(128);
    std::mt19937 random(29);
    // Starts reach 200 texels either side of 0, beyond both edges of either texture, so the clamps
    // are exercised too.
    std::uniform_int_distribution<int64_t> start(-(200 << 12), 200 << 12);
    std::uniform_int_distribution<int64_t> step(-30000, 30000);
    std::uniform_int_distribution<int> length(0, 200);
    for (int i = 0; i < 2000; ++i) {
        TerrainSpanRow row;
        const bool big = (i & 1) != 0;
        row.texels = big ? large.data() : small.data();
        row.size = big ? 128 : 64;
        row.u = start(random);
        row.v = start(random);
        row.s = start(random) / 8;
        row.du = step(random);
        row.dv = step(random);
        row.ds = step(random) / 4;
        const size_t count = static_cast<size_t>(length(random));
        const std::vector<uint16_t> want = DrawPlain(row, count);
        // A refusal fails here as well: Draw would return an empty vector, while want holds at
        // least the 32 guards.
        ASSERT_EQ(Draw(terrainspan::Sse2, row, count), want) << "row " << i;
        const std::vector<uint16_t> avx2 = Draw(terrainspan::Avx2, row, count);
        if (!avx2.empty()) {
            ASSERT_EQ(avx2, want) << "row " << i;
        }
    }
}

TEST(TerrainSpan, RowsTheVectorFormsCannotHoldAreDrawnByThePlainLoop) {
    const std::vector<uint8_t> texels = Texels(64);
    std::vector<uint16_t> grey(32768);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<uint16_t>((i * 7) & 0x7FFF);
    }
    TerrainSpanRow base;
    base.texels = texels.data();
    base.size = 64;
    base.u = 3 << 12;
    base.v = 5 << 12;
    base.du = 800;
    base.dv = 600;
    struct Refused {
        const char* what;
        TerrainSpanRow row;
    };
    std::vector<Refused> refused;
    // Each case starts again from base, so it carries a single reason for being declined.
    TerrainSpanRow r = base;
    r.grey = grey.data();
    refused.push_back({"grey", r});
    r = base;
    r.u = int64_t{1} << 40; // whole texels beyond 32 bits: the plain loop's clamp decides
    refused.push_back({"u past 32 bits", r});
    r = base;
    r.dv = int64_t{1} << 26;
    refused.push_back({"a step too large for a block", r});
    r = base;
    r.s = -(int64_t{1} << 33);
    refused.push_back({"shade past 32 bits", r});
    r = base;
    // A 32 by 32 texture takes 2048 bytes, well within the 8192 that the buffer holds for 64 by
    // 64.
    r.size = 32;
    refused.push_back({"a texture size that is not stored", r});
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Draw(terrainspan::Sse2, c.row, 40).empty());
        EXPECT_TRUE(Draw(terrainspan::Avx2, c.row, 40).empty());
        EXPECT_EQ(DrawDispatched(c.row, 40), DrawPlain(c.row, 40));
    }
}

} // namespace
