// Animation frames, shadows, the hit test, land diamonds and textured triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/SpriteBlitters.h"
#include "render/StaticArt.h"
#include "render/TerrainTriangles.h"

namespace {

// A horizontal stretch of palette indices, placed relative to the point the frame is drawn at;
// both offsets may be negative.
struct Run {
    int dx;
    int dy;
    std::vector<uint8_t> bytes;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One record with one frame of the given runs; palette entry i is `palette[i]`.
std::vector<uint8_t> Record(const std::vector<uint16_t>& palette, const std::vector<Run>& runs, int ax = 0,
                            int ay = 0, int w = 8, int h = 8) {
    // The layout is 512 bytes of palette, the frame count, one offset counted from byte 512, then
    // the frame's header and its runs up to the end marker. Tests below patch bytes by position,
    // so a change here must be followed there.
    std::vector<uint8_t> b;
    for (int i = 0; i < 256; ++i) {
        Put16(b, i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0);
    }
    Put32(b, 1);
    Put32(b, 8); // the frame at 512 + 8
    Put16(b, static_cast<uint16_t>(ax));
    Put16(b, static_cast<uint16_t>(ay));
    Put16(b, static_cast<uint16_t>(w));
    Put16(b, static_cast<uint16_t>(h));
    for (const Run& r : runs) {
        // The column offset takes the top 10 bits, the row offset the next 10 and the length the
        // low 12. Masking keeps negative offsets in two's complement: (2, -1) with 3 bytes packs
        // to 0x00BFF003. The length is not masked, so a run must stay below 4096 bytes.
        const uint32_t header = (static_cast<uint32_t>(r.dx & 0x3FF) << 22) |
                                (static_cast<uint32_t>(r.dy & 0x3FF) << 12) |
                                static_cast<uint32_t>(r.bytes.size());
        Put32(b, header);
        b.insert(b.end(), r.bytes.begin(), r.bytes.end());
    }
    Put32(b, kRunListEnd);
    return b;
}

// Draws go through the shared span target into a 32 x 32 buffer filled with 0x7FFF. Changed()
// counts pixels that differ from that value, so a pixel drawn in the same colour would go
// unnoticed.
class SpriteBlittersTest : public ::testing::Test {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 32;
    void SetUp() override {
        GraphicManager::projection = GraphicManager::Projection{};
        HueManager::ResetForTests();
        pixels.assign(kW * kH, kBack);
        SetSpanTarget(pixels.data(), kW, pixels.size());
    }
    void TearDown() override {
        // The span target outlives the fixture, so it must let go of the vector's memory first.
        SetSpanTarget(nullptr, 0, 0);
        HueManager::ResetForTests();
    }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y * kW + x)]; }
    int Changed() const {
        int n = 0;
        for (uint16_t p : pixels) {
            n += p != kBack;
        }
        return n;
    }
    static constexpr uint16_t kBack = 0x7FFF;
    const Rect all{0, 0, kW, kH};
    std::vector<uint16_t> pixels;
};

TEST_F(SpriteBlittersTest, AHueOfZeroDrawsThePaletteWhateverTheModeBits) {
    const auto rec = Record({0, 0x1234, 0x0421}, {{0, 0, {1, 2}}});
    const AnimRecord anim(rec.data(), rec.size());
    // Bits 14 and 15 select the hue mode; the low 14 bits hold the hue number, which counts from
    // one.
    for (uint16_t flags : {0x0000, 0x4000, 0x8000, 0xC000}) {
        // Assigning the same size reuses the vector's storage, so the span target still points at
        // it.
        pixels.assign(kW * kH, kBack);
        DrawSprite(false, static_cast<uint16_t>(flags), 10, 10, all, anim.Frame(0));
        EXPECT_EQ(At(10, 10), 0x1234) << flags;
        EXPECT_EQ(At(11, 10), 0x0421) << flags;
    }
}

TEST_F(SpriteBlittersTest, HueModesReplaceShadeOrKeepPixelsAsTheTableSays) {
    HueRecord& hue = HueManager::MutableRecord(4); // hue 5
    for (int i = 0; i < 32; ++i) {
        hue.colors[i] = static_cast<uint16_t>(0x0100 + i);
    }
    const uint16_t grey = (7 << 10) | (7 << 5) | 7;
    const uint16_t red0 = (0 << 10) | (20 << 5) | 3; // not grey, red channel 0
    const uint16_t red23 = (23 << 10) | 1;
    const auto rec = Record({0, grey, red0, red23}, {{0, 0, {1, 2, 3}}});
    const AnimRecord anim(rec.data(), rec.size());
    struct Case {
        uint16_t flags;
        uint16_t expect[3];
    };
    const uint16_t back = kBack; // channels 31
    // Shading scales the background by (32 - t) / 32 with t = 23 less the pixel's red. Red 0
    // leaves 9 / 32, and 31 * 9 / 32 = 8; red 7 gives t = 16 and a level of 15; red 23 gives t = 0
    // and keeps the background.
    const uint16_t scaled9 = (31 * 9 / 32 << 10) | (31 * 9 / 32 << 5) | (31 * 9 / 32);
    const uint16_t scaledGrey = (31 * 16 / 32 << 10) | (31 * 16 / 32 << 5) | (31 * 16 / 32); // t = 23 - 7
    const Case cases[] = {
        {5, {0x0107, 0x0100, 0x0117}},             // full hue: by the red channel
        {5 | 0x8000, {0x0107, red0, red23}},       // partial: only grey is hued
        {5 | 0x4000, {scaledGrey, scaled9, back}}, // shade: red 0 scales by 9/32, 23 keeps
        {5 | 0xC000, {scaledGrey, red0, red23}},   // partial shade: grey shades, others copied
        {3000 + 1,
         {HueManager::Record(3000).colors[7], HueManager::Record(3000).colors[0],
          HueManager::Record(3000).colors[23]}}, // past the table: record 0
    };
    for (const Case& c : cases) {
        pixels.assign(kW * kH, kBack);
        DrawSprite(false, c.flags, 4, 4, all, anim.Frame(0));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(At(4 + i, 4), c.expect[i]) << std::hex << c.flags << " " << i;
        }
    }
}

TEST_F(SpriteBlittersTest, MirroredDrawsReflectAboutTheAnchorColumn) {
    // Drawn straight at x = 16, the first run covers columns 18 to 20 and the second column 13.
    // Mirrored, they cover 11 to 13 and column 18.
    const auto rec = Record({0, 1, 2, 3}, {{2, -1, {1, 2, 3}}, {-3, 0, {1}}});
    const AnimRecord anim(rec.data(), rec.size());
    DrawSprite(false, 0, 16, 10, all, anim.Frame(0));
    std::vector<uint16_t> straight = pixels;
    pixels.assign(kW * kH, kBack);
    DrawSprite(true, 0, 16, 10, all, anim.Frame(0));
    // [X + dx, X + dx + n) and [X - dx - n, X - dx), bytes reversed.
    EXPECT_EQ(straight[9 * kW + 18], 1);
    EXPECT_EQ(straight[9 * kW + 20], 3);
    EXPECT_EQ(At(11, 9), 3);
    EXPECT_EQ(At(13, 9), 1);
    EXPECT_EQ(straight[10 * kW + 13], 1);
    EXPECT_EQ(At(18, 10), 1);
    // The mirror line runs between columns 15 and 16, so x maps to 2 * 16 - 1 - x = 31 - x, and
    // the 32-wide buffer reflects onto itself.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(straight[static_cast<size_t>(y * kW + x)], At(31 - x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(SpriteHitTest(18, 9, false, 16, 10, anim.Frame(0)));
    EXPECT_FALSE(SpriteHitTest(21, 9, false, 16, 10, anim.Frame(0)));
    EXPECT_TRUE(SpriteHitTest(13, 9, true, 16, 10, anim.Frame(0)));
    EXPECT_FALSE(SpriteHitTest(14, 9, true, 16, 10, anim.Frame(0)));
}

TEST_F(SpriteBlittersTest, TheShadowDarkensEvenRowsAtHalfHeightSheared) {
    // Rows -4 .. -1 of four pixels each; odd rows cast nothing.
    const auto rec =
        Record({0, 5}, {{0, -4, {1, 1, 1, 1}}, {0, -3, {1, 1, 1, 1}}, {0, -2, {1, 1}}, {0, -1, {1}}});
    const AnimRecord anim(rec.data(), rec.size());
    // A run at row offset dy lands on row 20 + dy / 2 and moves right by -dy / 2: -4 gives row 18
    // shifted by 2, -2 gives row 19 shifted by 1.
    DrawSpriteShadow(false, 10, 20, all, anim.Frame(0));
    // Halves each channel, 31 to 15; the mask clears bits shifted in from the channel above.
    const uint16_t dark = (kBack >> 1) & 0x3DEF;
    // dy -4: row 18, columns 12..15 (sheared by +2); dy -2: row 19, columns 11..12.
    for (int x = 12; x < 16; ++x) {
        EXPECT_EQ(At(x, 18), dark);
    }
    EXPECT_EQ(At(11, 19), dark);
    EXPECT_EQ(At(12, 19), dark);
    EXPECT_EQ(Changed(), 6);
}

TEST_F(SpriteBlittersTest, ARunListThatStartsWithTheEndDrawsNothingAndNeverHits) {
    const auto rec = Record({0, 1}, {});
    const AnimRecord anim(rec.data(), rec.size());
    // Without a valid frame the checks below could pass for a missing frame and not for an empty
    // run list.
    ASSERT_TRUE(anim.Frame(0));
    DrawSprite(false, 0, 10, 10, all, anim.Frame(0));
    DrawSpriteShadow(false, 10, 10, all, anim.Frame(0));
    EXPECT_EQ(Changed(), 0);
    EXPECT_FALSE(SpriteHitTest(10, 10, false, 10, 10, anim.Frame(0)));
}

TEST_F(SpriteBlittersTest, RecordsAreReadOnlyWithinTheirLength) {
    auto rec = Record({0, 1}, {{0, 0, std::vector<uint8_t>(40, 1)}});
    // A frame count far beyond the offsets held.
    rec[512] = 0xFF;
    rec[513] = 0xFF;
    const AnimRecord big(rec.data(), rec.size());
    // The record is 576 bytes and its offsets start at byte 516, 4 bytes each, so the claimed
    // count of 65535 must come down to at most 60 / 4 = 15.
    EXPECT_LE(big.FrameCount(), static_cast<int>((rec.size() - 516) / 4));
    // Cut inside the run: the run is not drawn, nothing is read past the end.
    std::vector<uint8_t> cut(rec.begin(), rec.begin() + 512 + 8 + 8 + 4 + 10);
    // The count goes back to 1 so that only the cut matters: 10 of the run's 40 bytes remain.
    cut[512] = 1;
    cut[513] = 0;
    const AnimRecord shortRec(cut.data(), cut.size());
    DrawSprite(false, 0, 0, 0, all, shortRec.Frame(0));
    EXPECT_EQ(Changed(), 0);
    // A frame offset past the end, a missing frame, a record too short for its header.
    std::vector<uint8_t> far = rec;
    far[512] = 1;
    far[516] = 0xF0;
    far[517] = 0xFF;
    EXPECT_FALSE(AnimRecord(far.data(), far.size()).Frame(0));
    EXPECT_FALSE(AnimRecord(rec.data(), rec.size()).Frame(-1));
    EXPECT_FALSE(AnimRecord(rec.data(), 300));
}

TEST_F(SpriteBlittersTest, TheSpriteRectFollowsTheAnchorAndMirroring) {
    const auto rec = Record({0, 1}, {{0, 0, {1}}}, 3, -5, 10, 20);
    const AnimRecord anim(rec.data(), rec.size());
    // The frame's 3 is taken from x when straight, giving left = 97, and added when mirrored,
    // giving right = 103. Its -5 lowers the rect: the top is 200 - 20 + 5 = 185 and the bottom
    // 205, below the drawing point.
    EXPECT_EQ(SpriteRect(false, 100, 200, anim.Frame(0)), (Rect{97, 185, 107, 205}));
    EXPECT_EQ(SpriteRect(true, 100, 200, anim.Frame(0)), (Rect{93, 185, 103, 205}));
    // A positive 4 raises the top to 200 - 20 - 4 = 176 but leaves the bottom at 200, so the rect
    // is 24 high for a frame of 20.
    const auto up = Record({0, 1}, {{0, 0, {1}}}, 3, 4, 10, 20);
    EXPECT_EQ(SpriteRect(false, 100, 200, AnimRecord(up.data(), up.size()).Frame(0)),
              (Rect{97, 176, 107, 200}));
}

// Draws into a 64 x 64 buffer, as a 44-wide tile does not fit the base's 32 x 32. Read it through
// P(), since At() still steps by 32.
class LandTileTest : public SpriteBlittersTest {
protected:
    void SetUp() override {
        SpriteBlittersTest::SetUp();
        // Land art 1: every stored pixel numbered by its position.
        std::vector<uint8_t> art;
        for (int i = 0; i < 1024; ++i) {
            Put16(art, static_cast<uint32_t>(i + 1));
        }
        source.Put(1, art);
        SetArtRecordSource(&source);
        pixels.assign(64 * 64, kBack);
        // Growing the vector moves its storage, so the pointer set by the base no longer holds,
        // and the row width changes too.
        SetSpanTarget(pixels.data(), 64, pixels.size());
    }
    void TearDown() override {
        SetArtRecordSource(nullptr);
        SpriteBlittersTest::TearDown();
    }
    uint16_t P(int x, int y) const { return pixels[static_cast<size_t>(y * 64 + x)]; }
    MemoryRecordSource source;
};

TEST_F(LandTileTest, TheDiamondSkipsTheEndsOfTheLowerRowsAndItsLastRow) {
    // Rows 0 to 21 store 2, 4 and so on up to 44 pixels. The rows before row 21 take 21 * 22 =
    // 462, and all 22 take 22 * 23 = 506, the positions used below.
    DrawLandTile(1, 10, 10, Rect{0, 0, 64, 64});
    // Row 0: columns 21, 22 from stored pixels 0, 1.
    EXPECT_EQ(P(31, 10), 1);
    EXPECT_EQ(P(32, 10), 2);
    EXPECT_EQ(P(30, 10), kBack);
    // Row 21: all 44; row 22 starts at stored pixel 506 + 1, column 1, 42 wide.
    EXPECT_EQ(P(10, 31), 1 + 462);
    EXPECT_EQ(P(10, 32), kBack);
    EXPECT_EQ(P(11, 32), 1 + 507);
    EXPECT_EQ(P(52, 32), 1 + 507 + 41);
    EXPECT_EQ(P(53, 32), kBack);
    // Row 42 is 2 wide; row 43 is never drawn.
    EXPECT_NE(P(31, 52), kBack);
    EXPECT_NE(P(32, 52), kBack);
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(P(x, 53), kBack);
    }
    // Drawn pixels are exactly the diamond's hit area.
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 44; ++x) {
            EXPECT_EQ(P(10 + x, 10 + y) != kBack,
                      y < 43 && x >= 0 &&
                          ((y < 22 && x >= 21 - y && x < 23 + y) || (y >= 22 && x >= y - 21 && x < 65 - y)))
                << x << "," << y;
        }
    }
}

TEST_F(LandTileTest, ClippingCutsTheBoxAndALandLeftOfTheClipDrawsNothing) {
    DrawLandTile(1, 0, 0, Rect{44, 0, 64, 64});
    for (uint16_t p : pixels) {
        EXPECT_EQ(p, kBack);
    }
    // The buffer is still all background here. The clip keeps columns 22 to 27 of row 5 and 22 to
    // 28 of row 6, 6 + 7 = 13 pixels.
    DrawLandTile(1, 0, 0, Rect{22, 5, 30, 7});
    int n = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (P(x, y) != kBack) {
                ++n;
                EXPECT_TRUE(x >= 22 && x < 30 && y >= 5 && y < 7) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(n, 2 * 7 - 1); // rows 5 and 6 reach columns 16..27 and 15..28
}

TEST(TerrainTest, TheSplitFollowsTheSmallerDiagonalDifference) {
    struct Case {
        int8_t c[4];
        bool split02;
    };
    // The difference between corners 0 and 2 is set against that between 1 and 3, and a tie takes
    // the 0-2 split: {4, 0, 0, 4} has 4 and 4, while {9, 0, 0, 1} has 9 against 1 and splits the
    // other way.
    const Case cases[] = {
        {{0, 5, 0, 5}, true}, {{0, 0, 3, 0}, false}, {{4, 0, 0, 4}, true},
        {{0, 2, 2, 0}, true}, {{9, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTileDiagonal(c.c), c.split02)
            << int(c.c[0]) << int(c.c[1]) << int(c.c[2]) << int(c.c[3]);
    }
}

TEST(TerrainTest, CornerShadesComeFromTheSurroundingSlopes) {
    // Sixteen heights go in and four corner shades come out; level ground gives 5.
    int flat[4][4] = {};
    int shade[4];
    ComputeCornerShades(flat, shade);
    for (int s : shade) {
        EXPECT_EQ(s, 5);
    }
    // Rising to the east (screen right-up): facing away from the light on the right, darker.
    int east[4][4];
    int west[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            east[j][i] = 4 * i;
            west[j][i] = -4 * i;
        }
    }
    int se[4];
    int sw[4];
    ComputeCornerShades(east, se);
    ComputeCornerShades(west, sw);
    EXPECT_NE(se[0], sw[0]);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(se[k], 0);
        EXPECT_LE(se[k], 15);
        EXPECT_GE(sw[k], 0);
        EXPECT_LE(sw[k], 15);
    }
}

TEST(TerrainTest, ATriangleFillsItsRowsWithShadedTexels) {
    std::vector<uint8_t> tex;
    for (int i = 0; i < 64 * 64; ++i) {
        Put16(tex, 0x7FFF);
    }
    // A view needs enough bytes for its size: these 8192 pass with a last field of 0, while 100
    // bytes do not.
    DataRecord r{tex.data(), tex.size(), 0};
    const TextureView view = MakeTextureView(r);
    ASSERT_TRUE(view);
    EXPECT_FALSE(MakeTextureView(DataRecord{tex.data(), tex.size(), 2}));
    EXPECT_FALSE(MakeTextureView(DataRecord{tex.data(), 100, 0}));
    std::vector<uint16_t> px(40 * 40, 0);
    SetSpanTarget(px.data(), 40, px.size());
    // The long edge from (10, 5) to (30, 25) moves one column per row, so it crosses row 15 at x =
    // 20.
    const TriangleVertex v[3] = {{10, 5, 1}, {30, 25, 2}, {10, 25, 4}};
    const int shades[3] = {0, 0, 0};
    DrawTexturedTriangle(view, v, shades, Rect{0, 0, 40, 40});
    // Rows 5..25 filled from one left of x = 10 to the long edge (excluded).
    EXPECT_EQ(px[15 * 40 + 9], 0x7FFF);
    EXPECT_EQ(px[15 * 40 + 8], 0);
    EXPECT_EQ(px[15 * 40 + 19], 0x7FFF);
    EXPECT_EQ(px[15 * 40 + 21], 0);
    EXPECT_EQ(px[4 * 40 + 10], 0);
    EXPECT_EQ(px[26 * 40 + 10], 0);
    // Shade 8 scales every channel by 24/32; a flat triangle draws nothing.
    std::fill(px.begin(), px.end(), 0);
    const int dark[3] = {8, 8, 8};
    DrawTexturedTriangle(view, v, dark, Rect{0, 0, 40, 40});
    EXPECT_EQ(px[15 * 40 + 12], (23 << 10) | (23 << 5) | 23);
    std::fill(px.begin(), px.end(), 0);
    const TriangleVertex line[3] = {{0, 5, 1}, {30, 5, 2}, {10, 5, 3}};
    DrawTexturedTriangle(view, line, shades, Rect{0, 0, 40, 40});
    for (uint16_t p : px) {
        EXPECT_EQ(p, 0);
    }
    // No fixture clears the span target here, and px is about to go out of scope.
    SetSpanTarget(nullptr, 0, 0);
}

} // namespace
