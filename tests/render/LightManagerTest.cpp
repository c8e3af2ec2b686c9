/*
 * Checks how darkness and light maps change a white 128 x 96 frame, from the arithmetic up to
 * whole pictures. The plain tests cover base darkness, the shade tables and the colour of a light.
 * The LightPassTest tests load maps into thelightthingie, set the scene through the fixture's
 * fields, run the mono or coloured pass and read pixels back. A pass changes the frame in place,
 * so a test that runs several passes refills the frame before the next one whose pixels it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"
#include "LightTestSupport.h"
#include "RenderTestSupport.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "render/LightFiles.h"
#include "render/LightManager.h"
#include "render/LightShade.h"
#include "render/StaticArt.h"
#include "tests/support/TestSupport.h"

namespace {

using lighttest::BuildLightFiles;
using lighttest::LightMapShape;

constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kFireGraphic = 0x0FAC;
constexpr uint16_t kPlainGraphic = 0x0050;

// 31 * (32 - d) / 32: the white channel under d levels of darkness.
int WhiteUnder(int d) {
    // The division rounds down: 8 levels leave 31 * 24 / 32 = 23, and 31 levels leave 0. The
    // multiplication has to come first, as (32 - d) / 32 alone would be 0 for d from 1 to 31.
    return 31 * (32 - d) / 32;
}

class LightPassTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        frame.Resize(128, 96, kWhite);
        // The passes draw into this frame through the span target, which holds the address and
        // size given here. Tests therefore refill the frame and do not resize it.
        SetSpanTarget(frame.Pixels(), frame.width, frame.pixels.size());
        // The scene is read from the fixture's fields when the source is called, so a test sets
        // global, personal, ghost and sources before it runs a pass.
        SetLightSceneSource([this](LightScene& s) {
            s.globalLevel = global;
            s.personalLevel = personal;
            s.playerIsGhost = ghost;
            s.sources = sources;
        });
    }
    void Load(const std::vector<LightMapShape>& maps) {
        // The bytes stay in fields so that a test can load damaged copies of them afterwards.
        BuildLightFiles(maps, index, data);
        thelightthingie::LoadFromMemory(index.data(), index.size(), data.data(), data.size());
    }
    void LoadForgeLights() {
        const auto idx = testsupport::ReadFileBytes(testsupport::FixtureDir() / "lightidx.mul");
        const auto mul = testsupport::ReadFileBytes(testsupport::FixtureDir() / "light.mul");
        thelightthingie::LoadFromMemory(idx.data(), idx.size(), mul.data(), mul.size());
    }
    void Mono() { CompositeLightsMono(Rect{0, 0, frame.width, frame.height}); }
    void Coloured() { CompositeLightsColored(Rect{0, 0, frame.width, frame.height}); }
    int RedAt(int x, int y) const { return pixel::Red(frame.At(x, y)); }

    Bitmap16 frame;
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
    int global = 0;
    int personal = 0;
    bool ghost = false;
    std::vector<LightSource> sources;
};

TEST(LightDarkness, BaseDarknessOfTheLightLevels) {
    // Without dark nights the result is the global level less the personal one, held within 0 to
    // 31: 20 and 4 give 16. With dark nights and a global level above 12 the difference is
    // multiplied, and a product above 16 becomes 24: 14 and 6 make 8 * 4 = 32, so 24, while 13 and
    // 8 make 10 and stay.
    struct {
        int global;
        int personal;
        bool darkNights;
        bool ghost;
        int expected;
    } const cases[] = {
        {31, 0, false, false, 31}, // black outside lights
        {31, 0, true, false, 24},  // dark nights: 31 * 15 is above 16
        {10, 12, false, false, 0}, // a personal light brighter than the day
        {0, 0, false, false, 0},   {20, 4, false, false, 16}, {13, 8, true, false, 10}, // dark nights: 5 * 2
        {14, 6, true, false, 24},                                                       // 8 * 4
        {12, 0, true, false, 12}, // dark nights start above 12
        {20, 31, true, false, 0}, // a strong personal light on a dark night never darkens
        {31, 31, true, false, 0},  {31, 0, false, true, 0},   // a ghost sees no night
        {31, 0, true, true, 0},    {45, 0, false, false, 31}, // levels beyond the range are held at 31
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseDarkness(c.global, c.personal, c.darkNights, c.ghost), c.expected)
            << c.global << " " << c.personal << " " << c.darkNights << " " << c.ghost;
    }
}

TEST(LightDarkness, ShadeTablesDarkenEachChannel) {
    const LightShadeTables& t = GetLightShadeTables();
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(t.Shade(0, c), c);
        EXPECT_EQ(t.Shade(31, c), 0) << "c / 32";
    }
    // 31 * 16 / 32 is 15.5, rounded down to 15; the next line is 20 * 24 / 32 = 15 exactly.
    EXPECT_EQ(t.Shade(16, 31), 15);
    EXPECT_EQ(t.Shade(8, 20), 15);
    // The tables are indexed by channel value * 32 + darkness, here value 20 under 8 levels. Their
    // entries are already shifted to the channel's place in a 5:5:5 pixel, so three of them
    // combine without further shifting.
    EXPECT_EQ(t.Blue()[20 * 32 + 8], 15u);
    EXPECT_EQ(t.Green()[20 * 32 + 8], 15u << 5);
    EXPECT_EQ(t.Red()[20 * 32 + 8], 15u << 10);
}

TEST(LightColours, ColourOfTheSourceGraphicAndWhatItTakesFromEachChannel) {
    struct {
        uint16_t graphic;
        LightColour colour;
    } const classes[] = {
        {0x0FAC, LightColour::Fire},    {0x0FB1, LightColour::DimYellow}, {0x1647, LightColour::DimmerYellow},
        {0x1F2B, LightColour::Red},     {0x0A00, LightColour::Fire},      {0x0A20, LightColour::White},
        {0x0DE5, LightColour::DimFire}, {0x1ECD, LightColour::Green},     {0x1FD4, LightColour::Blue},
        {0x0F6C, LightColour::Blue},    {0x0E2D, LightColour::DimWhite},  {0x0E32, LightColour::Red},
        {0x0E60, LightColour::Purple},  {0x3914, LightColour::Green},     {0x3950, LightColour::Purple},
        {0x3E27, LightColour::DimFire}, {0x1234, LightColour::White},     {0x0050, LightColour::White},
    };
    for (const auto& c : classes) {
        EXPECT_EQ(LightColourOf(c.graphic), c.colour) << std::hex << c.graphic;
    }
    // The expected amounts are in the order red, green, blue. White passes its value through
    // unchanged, even a negative one, so it can still darken; the fire curve holds 90 at 31 and -5
    // at 0.
    struct {
        LightColour colour;
        int value;
        ChannelLight expected;
    } const amounts[] = {
        {LightColour::White, 12, {12, 12, 12}},
        {LightColour::DimWhite, 20, {9, 9, 9}},
        {LightColour::Blue, 13, {6, 6, 13}},
        {LightColour::Green, 20, {0, 6, 0}},
        {LightColour::Purple, 31, {8, 0, 28}},
        {LightColour::Fire, 10, {23, 11, 0}},
        {LightColour::DimFire, 25, {16, 8, 0}},
        {LightColour::Red, 7, {7, 0, 0}},
        {LightColour::DimYellow, 24, {14, 14, 0}},
        {LightColour::DimmerYellow, 31, {27, 27, 0}},
        // Values beyond 0-31 are held inside before they index a curve.
        {LightColour::Fire, 90, {31, 15, 0}},
        {LightColour::Fire, -5, {0, 0, 0}},
        {LightColour::White, -5, {-5, -5, -5}},
    };
    for (const auto& a : amounts) {
        const ChannelLight got = ColouredLight(a.colour, a.value);
        EXPECT_EQ(got.red, a.expected.red) << static_cast<int>(a.colour) << " " << a.value;
        EXPECT_EQ(got.green, a.expected.green) << static_cast<int>(a.colour) << " " << a.value;
        EXPECT_EQ(got.blue, a.expected.blue) << static_cast<int>(a.colour) << " " << a.value;
    }
    EXPECT_TRUE(UsesColouredLightTwo(0x3E02));
    EXPECT_TRUE(UsesColouredLightTwo(0x3929));
    EXPECT_FALSE(UsesColouredLightTwo(0x3E0C));
}

TEST_F(LightPassTest, LightFilesKeepOnlyMapsThatFitInLightMul) {
    // Light 3 takes bytes 0 to 3 of light.mul and light 7 the 16 bytes from offset 4, so the file
    // is 20 bytes long.
    Load({{3, 2, 2, {1, 2, 3, 4}}, {7, 4, 4, {}, 5}});
    const LightMap map = thelightthingie::Map(3);
    ASSERT_TRUE(map);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.height, 2);
    // Maps are stored row by row, so column 1 of row 1 is the fourth value.
    EXPECT_EQ(map.At(1, 1), 4);
    EXPECT_TRUE(thelightthingie::Map(7));
    // Ids 0, 4 and 99 have index entries without a map; -1, 100 and 255 lie outside the 100
    // entries.
    for (int id : {-1, 0, 4, 99, 100, 255}) {
        EXPECT_FALSE(thelightthingie::Map(id)) << id;
    }

    // Light 7 claims 4 x 4 bytes but light.mul is cut short: it is refused with a line.
    std::vector<uint8_t> cut(data.begin(), data.end() - 1);
    // Light 7 ends at 4 + 16 = 20 and the file now has 19 bytes. Light 3 still loads, so one bad
    // entry does not spoil the others.
    thelightthingie::LoadFromMemory(index.data(), index.size(), cut.data(), cut.size());
    EXPECT_TRUE(thelightthingie::Map(3));
    EXPECT_FALSE(thelightthingie::Map(7));
    EXPECT_TRUE(Reported("thelightthingie::LoadFromMemory: light 7 (4 x 4 at 4) does not fit in light.mul"));

    // A length shorter than width x height, and an offset far beyond the file.
    std::vector<uint8_t> bad = index;
    // An index entry has 12 bytes: offset at 0, length at 4, width at 8 and height at 10, low byte
    // first. Byte 3 is the top byte of the offset, so light 7 now claims to start at 0x7F000004.
    bad[3 * 12 + 4] = 3; // light 3: length 3 for a 2 x 2 map
    bad[7 * 12 + 3] = 0x7F;
    thelightthingie::LoadFromMemory(bad.data(), bad.size(), data.data(), data.size());
    EXPECT_FALSE(thelightthingie::Map(3));
    EXPECT_FALSE(thelightthingie::Map(7));

    // A short index: the lights past its end have none.
    thelightthingie::LoadFromMemory(index.data(), 5 * 12 + 7, data.data(), data.size());
    EXPECT_TRUE(thelightthingie::Map(3));
    EXPECT_FALSE(thelightthingie::Map(7));
    // Loading nothing also drops the maps of the load before.
    thelightthingie::LoadFromMemory(nullptr, 0, nullptr, 0);
    EXPECT_FALSE(thelightthingie::Map(3));
}

TEST_F(LightPassTest, StartupMapsTheInstalledFilesOrLeavesOnlyTheDarkness) {
    // The fixture does not reset the file manager or set a message box sink, so this test does
    // both and undoes them at its end.
    FileManager::ResetForTests();
    platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    testsupport::ScopedUserFolders folders;
    const std::string dir = testsupport::FixtureDir().string() + "/";
    ASSERT_TRUE(platform::Registry::Set("ExePath", dir));
    ASSERT_TRUE(platform::Registry::Set("InstCDPath", dir));
    FileManager::startup();
    thelightthingie::startup();
    EXPECT_TRUE(ReportedExactly("thelightthingie::startup:\n"));
    const LightMap lamp = thelightthingie::Map(2);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp.width, 128);
    EXPECT_EQ(lamp.height, 96);
    EXPECT_EQ(lamp.At(64, 48), 31);
    thelightthingie::shutdown();
    EXPECT_TRUE(ReportedExactly("thelightthingie::shutdown:\n"));
    EXPECT_FALSE(thelightthingie::Map(2));

    // An install without the light files: every light is skipped and the night still falls.
    const std::filesystem::path empty = folders.Root() / "empty-install";
    std::filesystem::create_directories(empty);
    ASSERT_TRUE(platform::Registry::Set("ExePath", empty.string() + "/"));
    ASSERT_TRUE(platform::Registry::Set("InstCDPath", empty.string() + "/"));
    // Reset before the second startup, so that nothing found in the first folder carries over.
    FileManager::ResetForTests();
    FileManager::startup();
    thelightthingie::startup();
    EXPECT_TRUE(Reported("thelightthingie::startup: cannot find 'lightidx.mul' or 'light.mul'"));
    EXPECT_FALSE(thelightthingie::Map(2));
    global = 31;
    // A 128 x 96 lamp anchored here would cover the whole frame with its brightest value, 31, at
    // (64, 48). Black at that pixel therefore shows that the light was skipped.
    sources = {{2, kPlainGraphic, 64, 70}};
    Mono();
    EXPECT_EQ(frame.At(64, 48), 0);
    FileManager::ResetForTests();
    platform::SetMessageBoxSink(nullptr);
}

TEST_F(LightPassTest, NightIsBlackOutsideTheLightsAndTheBoxSitsAboveItsAnchor) {
    Load({{1, 4, 4, {}, 31}});
    global = 31;
    sources = {{1, kPlainGraphic, 20, 40}};
    Mono();
    // Box: left 20 - 2, top 40 - 2 - 22.
    for (int y = 14; y < 22; ++y) {
        for (int x = 16; x < 24; ++x) {
            const bool lit = x >= 18 && x < 22 && y >= 16 && y < 20;
            EXPECT_EQ(frame.At(x, y), lit ? kWhite : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(frame.At(127, 95), 0);
}

TEST_F(LightPassTest, AMapCrossingBlocksIsReadFromTheRightRow) {
    // 8 x 60, each row's value its row number: the box starts above the second row of blocks
    // (48) and right of the first column (64), so every block reads from inside the map.
    LightMapShape tall{1, 8, 60, {}};
    for (int row = 0; row < 60; ++row) {
        for (int col = 0; col < 8; ++col) {
            // The remainder keeps the values within 0 to 31, so row 32 starts again at 0.
            tall.values.push_back(static_cast<int8_t>(row % 32));
        }
    }
    Load({tall});
    global = 31;
    sources = {{1, kPlainGraphic, 64, 30 + 30 + 22}}; // box left 60, top 30
    Mono();
    for (int y = 30; y < 90; ++y) {
        for (int x = 60; x < 68; ++x) {
            // At y = 48, the first line of the second row of blocks, the map row is 18: 31 - 18
            // leaves 13 levels, and the channel is 31 * 19 / 32 = 18.
            EXPECT_EQ(RedAt(x, y), WhiteUnder(31 - (y - 30) % 32)) << x << "," << y;
        }
    }
    EXPECT_EQ(frame.At(59, 40), 0);
    EXPECT_EQ(frame.At(68, 60), 0);
}

TEST_F(LightPassTest, LightsAddUpWithinTheRangeAndNegativeValuesDarken) {
    Load({{1, 10, 10, {}, 20}, {2, 10, 10, {}, -10}});
    global = 31;
    sources = {{1, kPlainGraphic, 20, 40}, {1, kPlainGraphic, 20, 40}};
    Mono();
    // 31 - 40 would be -9; the darkness stops at 0, so white stays white.
    EXPECT_EQ(frame.At(20, 20), kWhite) << "two lights of 20 take all 31 levels, and no more";

    frame.Fill(kWhite);
    global = 0;
    sources = {{2, kPlainGraphic, 20, 40}};
    Mono();
    // A value of -10 adds 10 levels to a base of 0, leaving 31 * 22 / 32 = 21. This holds even in
    // full daylight.
    EXPECT_EQ(RedAt(20, 20), WhiteUnder(10));
    EXPECT_EQ(frame.At(40, 20), kWhite);

    frame.Fill(kWhite);
    global = 31;
    sources = {{100, kPlainGraphic, 20, 40}, {-1, kPlainGraphic, 20, 40}};
    Mono();
    EXPECT_EQ(frame.At(20, 20), 0) << "light ids outside 0-99 cast nothing";
}

TEST_F(LightPassTest, OnlyTheRectIsTouchedAndUse565RepacksEveryPixel) {
    global = 31;
    // The right and bottom edges are exclusive: columns 10 to 69 and rows 10 to 59 turn black.
    CompositeLightsMono(Rect{10, 10, 70, 60});
    EXPECT_EQ(frame.At(10, 10), 0);
    EXPECT_EQ(frame.At(69, 59), 0);
    EXPECT_EQ(frame.At(9, 10), kWhite);
    EXPECT_EQ(frame.At(70, 30), kWhite);
    EXPECT_EQ(frame.At(30, 60), kWhite);

    frame.Fill(pixel::Make(31, 16, 1));
    // With no darkness at all the pass still has to visit the pixels, because 5:5:5 must become
    // 5:6:5. Green 16 moves from bit 5 to bit 6 and its new lowest bit stays 0.
    global = 0;
    settings.use565 = true;
    Mono();
    EXPECT_EQ(frame.At(0, 0), (31 << 11) | (16 << 6) | 1);
    frame.Fill(pixel::Make(31, 16, 1));
    Coloured();
    EXPECT_EQ(frame.At(127, 95), (31 << 11) | (16 << 6) | 1);
}

TEST_F(LightPassTest, ColouredLightsTakeTheirColourFromTheSource) {
    Load({{1, 4, 4, {}, 10}, {2, 4, 4, {}, 31}});
    global = 31;
    sources = {{1, kFireGraphic, 20, 42}};
    Coloured();
    // Fire of 10: red darkness less 23, green less 11, blue untouched.
    EXPECT_EQ(pixel::Red(frame.At(20, 20)), WhiteUnder(8));
    EXPECT_EQ(pixel::Green(frame.At(20, 20)), WhiteUnder(20));
    EXPECT_EQ(pixel::Blue(frame.At(20, 20)), 0);

    // A green wall light uses light 2 whatever its own light id.
    frame.Fill(kWhite);
    // Light 7 has no map in this load, so any light seen here must come from light 2.
    sources = {{7, 0x3E05, 20, 42}};
    Coloured();
    EXPECT_EQ(frame.At(20, 20), pixel::Make(0, WhiteUnder(3), 0));
    frame.Fill(kWhite);
    Mono();
    EXPECT_EQ(frame.At(20, 20), 0) << "only the coloured pass makes it light 2";
}

// A frame of white under the forge's lamp post (light 2) and camp fire (light 1), at noon, dusk
// and night, with the player's own light at dusk and night.
TEST_F(LightPassTest, GoldenLampPostAndPersonalLightThroughTheDay) {
    LoadForgeLights();
    struct {
        const char* name;
        int global;
        int personal;
    } const times[] = {{"noon", 0, 0}, {"dusk", 16, 4}, {"night", 31, 6}};
    for (const auto& t : times) {
        frame.Fill(kWhite);
        global = t.global;
        personal = t.personal;
        // The lamp's box starts at x = 44 - 64 = -20 and ends at y = 10 + 96 = 106, so these
        // pictures also cover clipping at the left and bottom edges.
        sources = {{2, kPlainGraphic, 44, 80}, {1, kFireGraphic, 100, 70}};
        Mono();
        // The mono pass treats the three channels of a white pixel alike, so their mean is enough.
        // The coloured picture below needs all three. A step of 4 gives 32 x 24 digits.
        fonttest::ExpectGolden(std::string("light_mono_") + t.name + ".txt",
                               lighttest::ChannelPictures(frame, "y", 4));
    }
    frame.Fill(kWhite);
    global = 31;
    personal = 6;
    sources = {{2, kPlainGraphic, 44, 80}, {1, kFireGraphic, 100, 70}};
    Coloured();
    fonttest::ExpectGolden("light_coloured_night.txt", lighttest::ChannelPictures(frame, "rgb", 4));
}

} // namespace
