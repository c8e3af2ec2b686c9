/*
 * Checks GraphicManager's pixel formats, grey table, game area, startup data, art updates and
 * frame drawing without the rest of the client. Input comes from an in-memory record source or a
 * file-reading hook, and outgoing calls land in hooks that note them in lists and counters. The
 * state under test is static, so the tests set what they rely on before they act. The frame tests
 * build a back buffer, install the counting hooks, step frames one at a time and then compare the
 * fade counter, the noted calls and the ring's pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/MessageBox.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"

namespace {

class GraphicManagerTest : public rendertest::RenderTest {
protected:
    // The sink may capture a test's locals by reference, and those are gone by the time this runs,
    // so it is cleared before the base fixture tears down.
    void TearDown() override {
        platform::SetMessageBoxSink(nullptr);
        RenderTest::TearDown();
    }
};

TEST_F(GraphicManagerTest, GreyTable) {
    GraphicManager::BuildGreyTable();
    const auto& grey = GraphicManager::GreyTable();
    // The low five bits are the blue channel, which gives the level because a grey has three equal
    // channels.
    auto level = [&](uint16_t p) { return grey[p] & 31; };
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(level(0x7C00), 20);
    EXPECT_EQ(level(0x03E0), 4);
    EXPECT_EQ(level(0x001F), 6);
    // The single channels give 20 + 4 + 6 = 30 but white must give 31, so adding three rounded
    // levels would not do.
    EXPECT_EQ(level(0x7FFF), 31);
    EXPECT_EQ(grey[0x7C00], pixel::Make(20, 20, 20));
}

TEST_F(GraphicManagerTest, PixelFormats) {
    // Green grows from five bits to six and its new low bit stays 0: 31 becomes 62, so white is
    // 0xFFDF and not 0xFFFF.
    EXPECT_EQ(pixel::To565(0x7FFF), 0xFFDF);
    EXPECT_EQ(pixel::To565(0x001F), 0x001F);
    EXPECT_EQ(pixel::To565(0x03E0), 0x07C0);
    EXPECT_EQ(pixel::To565(0x7C00), 0xF800);
    // The two-pixel form converts each half alone, with no bit crossing between them.
    for (uint32_t lo : {0x0000u, 0x7FFFu, 0x03E0u, 0x4210u, 0x7C1Fu}) {
        for (uint32_t hi : {0x0000u, 0x7FFFu, 0x001Fu, 0x56B5u}) {
            EXPECT_EQ(pixel::To565Pair(hi << 16 | lo),
                      static_cast<uint32_t>(pixel::To565(static_cast<uint16_t>(hi))) << 16 |
                          pixel::To565(static_cast<uint16_t>(lo)))
                << std::hex << hi << " " << lo;
        }
    }
    EXPECT_EQ(GraphicManager::RGBToPixel(255, 255, 255), 0x7FFF);
    // Eight-bit channels lose their low three bits: 8, 16 and 24 become 1, 2 and 3.
    EXPECT_EQ(GraphicManager::RGBToPixel(8, 16, 24), pixel::Make(1, 2, 3));
    struct {
        const char* value;
        bool on;
    } const keys[] = {{"on", true}, {"YES", true}, {"On", true}, {"off", false}, {"1", false}, {"", false}};
    // Case does not matter, and "1" does not count as on. The shifts must stay those of 5:5:5
    // whichever mode is picked.
    for (const auto& k : keys) {
        GraphicManager::ApplyUse565Key(k.value);
        EXPECT_EQ(GraphicManager::Use565(), k.on) << k.value;
        EXPECT_EQ(GraphicManager::redShift, 10);
        EXPECT_EQ(GraphicManager::greenShift, 5);
    }
}

TEST_F(GraphicManagerTest, DarkenPixelsStepsEachChannelWithoutCarry) {
    // The empty red and blue beside green 5 must stay 0; a borrow from a neighbouring channel
    // would show here.
    uint16_t p[4] = {0, 0x0400, 0x7FFF, pixel::Make(0, 5, 0)};
    DarkenPixels(p, 4);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], pixel::Make(30, 30, 30));
    EXPECT_EQ(p[3], pixel::Make(0, 4, 0));
    uint16_t white = 0x7FFF;
    for (int i = 0; i < 30; ++i) {
        DarkenPixels(&white, 1);
    }
    EXPECT_EQ(white, pixel::Make(1, 1, 1));
    DarkenPixels(&white, 1);
    EXPECT_EQ(white, 0);
    // 5:6:5: green's top five bits step, the low green bit is dropped.
    GraphicManager::SetUse565(true);
    // 0x0840 is red 1 and green 2 of 63, whose top five bits are 1, so a single step empties both.
    uint16_t q[2] = {0xFFFF, 0x0840};
    DarkenPixels(q, 2);
    EXPECT_EQ(q[0], (30 << 11) | (30 << 6) | 30);
    EXPECT_EQ(q[1], 0);
}

TEST_F(GraphicManagerTest, GameAreaSizes) {
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 640);
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 800);
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 600);
    EXPECT_EQ(GraphicManager::getGameplayWindowCenterX(), 400);
    EXPECT_EQ(GraphicManager::getGameplayWindowCenterY(), 300);
}

TEST(GraphicManagerDeathTest, UnsupportedGameAreaIsFatal) {
    // The width and the height each belong to a supported size, but not to the same one, so they
    // have to be checked as a pair.
    EXPECT_EXIT(GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 480), ::testing::ExitedWithCode(1),
                "Currently only supports 640x480 & 800x600");
}

TEST_F(GraphicManagerTest, StartupReadsPaletteAndAnimInfoAndFallsBack) {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<uint8_t>(i * 3);
    }
    // An entry is two signed bytes, walk then run, so 0xFF reads as -1. Entries past the end of
    // the data get the defaults 4 and 2.
    std::vector<uint8_t> anim = {6, 3, 0xFF, 1}; // a short file: two entries
    Hooks().ReadDataFile = [&](const std::string& name, std::vector<uint8_t>& out) {
        if (name == "palette.mul") {
            out = palette;
            return true;
        }
        if (name == "animinfo.mul") {
            out = anim;
            return true;
        }
        return false;
    };
    GraphicManager::startup();
    EXPECT_TRUE(Reported("GraphicManager::startup: begin.\n"));
    EXPECT_EQ(GraphicManager::Palette()[5], 15);
    EXPECT_EQ(GraphicManager::AnimInfo()[0].walk, 6);
    EXPECT_EQ(GraphicManager::AnimInfo()[0].run, 3);
    EXPECT_EQ(GraphicManager::AnimInfo()[1].walk, -1);
    EXPECT_EQ(GraphicManager::AnimInfo()[2].walk, 4);
    EXPECT_EQ(GraphicManager::AnimInfo()[999].run, 2);
    EXPECT_EQ(GraphicManager::GreyTable()[0x7FFF], 0x7FFF);

    // With no files to read, the second startup has to replace the 6 and 3 loaded before, or entry
    // 0 would keep stale values.
    Hooks().ReadDataFile = [](const std::string&, std::vector<uint8_t>&) { return false; };
    GraphicManager::startup();
    EXPECT_EQ(GraphicManager::Palette()[5], 15); // a missing palette leaves the old one
    EXPECT_EQ(GraphicManager::AnimInfo()[0].walk, 4);
    EXPECT_EQ(GraphicManager::AnimInfo()[0].run, 2);
}

TEST_F(GraphicManagerTest, LandArtFallsBackToArtZero) {
    MemoryRecordSource source;
    // Each record is filled with one value, so its first byte tells which one came back. 0x8005
    // finds record 5, so the top bit takes no part in the lookup.
    source.Put(0, std::vector<uint8_t>(2048, 1));
    source.Put(5, std::vector<uint8_t>(2048, 5));
    SetArtRecordSource(&source);
    EXPECT_EQ(GraphicManager::GetLandArt(0x8005).data[0], 5);
    EXPECT_EQ(GraphicManager::GetLandArt(6).data[0], 1);
}

TEST_F(GraphicManagerTest, UpdateArtChecksTheLengthAndWritesTheInMemoryCopy) {
    MemoryRecordSource source;
    const auto original = rendertest::MakeStaticArt(2, {{{0, {0x1111, 0x2222}}}});
    source.Put(0x4000 + 9, original);
    SetArtRecordSource(&source);
    std::vector<std::string> boxes;
    platform::SetMessageBoxSink(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    std::vector<int> landRedraws;
    std::vector<int> reAdded;
    // Ids from 0x4000 up are static items, and their hook gets the id less 0x4000, here 9. Lower
    // ids are land and go to the other hook.
    Hooks().InvalidateLandGraphic = [&](int id) { landRedraws.push_back(id); };
    Hooks().ReAddGraphic = [&](int id) { reAdded.push_back(id); };

    EXPECT_FALSE(GraphicManager::UpdateArt(nullptr, 0, 65536, 0, 0));
    EXPECT_FALSE(GraphicManager::UpdateArt(nullptr, 0, -1, 0, 0));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "damn art bug|Tried to update art less than 0 or greater then 65535.");

    // Static art: the length comes from the data (run bytes + 2 x height + 8) and must be there.
    auto replacement = rendertest::MakeStaticArt(3, {{{0, {0x3333, 0x4444, 0x5555}}}});
    // One record lacks its last byte and the other ends inside the 8-byte header. Both must be
    // refused before anything is stored, so the old pixel 0x2222 is still there.
    auto cut = replacement;
    cut.pop_back();
    EXPECT_FALSE(GraphicManager::UpdateArt(cut.data(), cut.size(), 0x4000 + 9, 0, 1));
    EXPECT_FALSE(GraphicManager::UpdateArt(cut.data(), 5, 0x4000 + 9, 0, 1));
    EXPECT_EQ(GetArtPixel(ArtRecord(GetArtItem(0x4000 + 9)), 1, 0), 0x2222);
    auto padded = replacement;
    padded.resize(padded.size() + 16, 0xEE);
    EXPECT_TRUE(GraphicManager::UpdateArt(padded.data(), padded.size(), 0x4000 + 9, 0, 1));
    // The 16 trailing bytes are accepted but not counted: the stored length is the one worked out
    // from the data.
    EXPECT_EQ(GetArtItem(0x4000 + 9).length, replacement.size());
    EXPECT_EQ(GetArtPixel(ArtRecord(GetArtItem(0x4000 + 9)), 2, 0), 0x5555);
    EXPECT_EQ(reAdded, std::vector<int>{9});

    // The source (standing for the files) is untouched.
    DataRecord kept;
    ASSERT_TRUE(source.Record(0x4000 + 9, kept));
    EXPECT_EQ(kept.length, original.size());

    // Mode -1 removes the item's data.
    EXPECT_TRUE(GraphicManager::UpdateArt(nullptr, 0, 0x4000 + 9, -1, 2));
    // The source still holds this record, so the removal has to be remembered; falling through to
    // the source would bring the item back.
    EXPECT_EQ(GetArtItem(0x4000 + 9).data, nullptr);
    EXPECT_EQ(reAdded, (std::vector<int>{9, 9}));

    // Land art is 2048 bytes.
    std::vector<uint8_t> land(2048, 7);
    // One byte short is refused, and the single redraw noted below shows that the refusal caused
    // none.
    EXPECT_FALSE(GraphicManager::UpdateArt(land.data(), 2047, 12, 0, 1));
    EXPECT_TRUE(GraphicManager::UpdateArt(land.data(), land.size(), 12, 0, 1));
    EXPECT_EQ(GetArtItem(12).length, 2048u);
    EXPECT_EQ(landRedraws, std::vector<int>{12});
}

TEST_F(GraphicManagerTest, UpdateArtTakesDataAtAnOddAddress) {
    MemoryRecordSource source;
    SetArtRecordSource(&source);
    const auto art = rendertest::MakeStaticArt(3, {{{0, {0x3333, 0x4444, 0x5555}}}, {{1, {0x0777}}}});
    // The art as it lies in a packet: one byte in, at an odd address.
    std::vector<uint8_t> packet(art.size() + 1, 0);
    std::copy(art.begin(), art.end(), packet.begin() + 1);
    const uint8_t* at = packet.data() + 1;
    // Guards the set-up: at an even address the test would no longer cover unaligned 16-bit reads.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(at) & 1, 1u);
    EXPECT_TRUE(GraphicManager::UpdateArt(at, art.size(), 0x4000 + 5, 0, 1));
    const ArtRecord drawn(GetArtItem(0x4000 + 5));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(GetArtPixel(drawn, 2, 0), 0x5555);
    EXPECT_EQ(GetArtPixel(drawn, 1, 1), 0x0777);
    // A record shorter than its header says is still refused, wherever it lies.
    std::vector<uint8_t> bad(packet);
    // Byte 6 of the art is the low byte of its height, and the 1 skips the packet's leading byte.
    // 200 rows would need a 400-byte table.
    bad[1 + 6] = 200; // a height whose row table does not fit
    EXPECT_FALSE(GraphicManager::UpdateArt(bad.data() + 1, art.size(), 0x4000 + 6, 0, 1));
}

TEST_F(GraphicManagerTest, CreateGameViewsMakesTheWorldViewAndTheMainMenu) {
    std::vector<std::string> calls;
    // Only compared, never dereferenced: no object lives at this address.
    auto* fake = reinterpret_cast<CMapGump*>(0x1000);
    Hooks().CreateMapGump = [&] {
        calls.push_back("map");
        return fake;
    };
    Hooks().RecreateMemoryDC = [&] { calls.push_back("dc"); };
    Hooks().CreateMainMenuScreen = [&] { calls.push_back("menu"); };
    GraphicManager::CreateGameViews();
    EXPECT_EQ(GraphicManager::pMapGump, fake);
    // Comparing the whole list fixes the order of the three calls as well as their number.
    EXPECT_EQ(calls, (std::vector<std::string>{"map", "dc", "menu"}));
}

TEST_F(GraphicManagerTest, TileToScreen) {
    GraphicManager::projection = {10, 100, 50};
    int x = 0;
    int y = 0;
    GraphicManager::TileToScreen(3, 1, &x, &y);
    // x follows the difference of the tile coordinates and y their sum, 22 pixels a step: 12 * 22
    // - 100 = 164 and 4 * 22 - 50 + 20 = 58.
    EXPECT_EQ(x, (3 - 1 + 10) * 22 - 100);
    EXPECT_EQ(y, (3 + 1) * 22 - 50 + 20);
}

class DrawFrameTest : public GraphicManagerTest {
protected:
    void SetUp() override {
        GraphicManagerTest::SetUp();
        GraphicManager::SetClientSize(700, 500); // a window larger than the game area
        CreateBackBuffer();
        // Runs before the counting hooks are set, so what it draws does not show up in worldRects.
        RenderWorld();
        Hooks().ClientSocketExists = [this] { return socket; };
        Hooks().DrawAllGumps = [this](const Rect& r, int flag) {
            gumpDraws.push_back(r);
            EXPECT_EQ(flag, 1);
        };
        Hooks().RedrawInputLine = [this] { ++inputLines; };
        Hooks().DrawRect = [this](const Rect&) { ++worldRects; };
        // The fade counter at the time of the call goes into the string, so one comparison covers
        // the text, the place and the moment.
        Hooks().CreateBarkGump = [this](const char* text, int hue, int font, int cx, int cy) {
            barks.push_back(std::string(text) + "/" + std::to_string(hue) + "/" + std::to_string(font) + "/" +
                            std::to_string(cx) + "," + std::to_string(cy) + "@" +
                            std::to_string(GraphicManager::DeathFadeCounter()));
        };
        Hooks().BuildDeathChoicePacket = [this](uint8_t choice) { choices.push_back(choice); };
    }
    // Rows lie 700 pixels apart counting from ringStart, and the modulo brings positions past the
    // buffer's end back to its start.
    uint16_t GamePixel(int x, int y) {
        return BackBuffer::Pixels()[(BackBuffer::ringStart + static_cast<size_t>(y) * 700 + x) %
                                    BackBuffer::Size()];
    }

    bool socket = true;
    std::vector<Rect> gumpDraws;
    int inputLines = 0;
    int worldRects = 0;
    std::vector<std::string> barks;
    std::vector<uint8_t> choices;
};

TEST_F(DrawFrameTest, NothingWithoutTheClientSocket) {
    socket = false;
    DirtyRect(Rect{0, 0, 10, 10});
    GraphicManager::DrawFrame();
    EXPECT_EQ(worldRects, 0);
    EXPECT_TRUE(gumpDraws.empty());
    // The rectangle has to stay queued, or the area would miss its redraw in a later frame.
    EXPECT_EQ(DirtyRectCount(), 1);
}

TEST_F(DrawFrameTest, RendersTheWorldThenTheGumpsAndTheInputLine) {
    DirtyRect(Rect{0, 0, 10, 10});
    GraphicManager::DrawFrame();
    EXPECT_EQ(worldRects, 1);
    ASSERT_EQ(gumpDraws.size(), 1u);
    EXPECT_EQ(gumpDraws[0], (Rect{0, 0, 700, 500}));
    EXPECT_EQ(inputLines, 1);
}

TEST_F(DrawFrameTest, DeathFadeDarkensTheRingShowsTheTextAndSendsTheChoice) {
    ScrollBackBuffer(-13, 77); // the game area wraps around the buffer's end
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x7FFF);
    GraphicManager::StartDeathFade();
    for (int frame = 1; frame <= 30; ++frame) {
        GraphicManager::DrawFrame();
        // The fade starts at 1 and each frame adds one, so it stands at 31 after the loop.
        EXPECT_EQ(GraphicManager::DeathFadeCounter(), frame + 1);
    }
    EXPECT_EQ(worldRects, 0);
    // One bark for the whole fade, made while the counter is 16 and placed at the centre of the
    // 640 x 480 area.
    EXPECT_EQ(barks, std::vector<std::string>{"You are dead./0/3/320,240@16"});
    // Each game-area pixel was darkened once per frame; pixels beside the game area were not.
    for (int y = 0; y < 480; y += 13) {
        for (int x = 0; x < 640; x += 7) {
            ASSERT_EQ(GamePixel(x, y), pixel::Make(1, 1, 1)) << x << "," << y;
        }
    }
    EXPECT_EQ(GamePixel(639, 479), pixel::Make(1, 1, 1));
    EXPECT_EQ(GamePixel(650, 10), 0x7FFF);
    EXPECT_EQ(GamePixel(10, 490), 0x7FFF);
    EXPECT_TRUE(choices.empty());
    GraphicManager::DrawFrame(); // the 31st step ends the fade
    EXPECT_EQ(GraphicManager::DeathFadeCounter(), 0);
    EXPECT_EQ(choices, std::vector<uint8_t>{2});
    // The world has to be drawn afresh after the fade: a full redraw is waiting, the ring is back
    // at its start and its first pixel is black. Gumps were drawn on all 31 frames, the last
    // included.
    EXPECT_TRUE(FullRedrawPending());
    EXPECT_EQ(BackBuffer::ringStart, 0u);
    EXPECT_EQ(BackBuffer::Pixels()[0], 0);
    EXPECT_EQ(gumpDraws.size(), 31u);
}

TEST_F(DrawFrameTest, ChoiceIsNotSentWhenTheSocketIsGoneAtTheEnd) {
    GraphicManager::StartDeathFade();
    int frames = 0;
    Hooks().BuildDeathChoicePacket = [this](uint8_t c) { choices.push_back(c); };
    // The variable counts socket checks, not frames. Frames 1 to 30 make one each; frame 31 makes
    // check 31, which passes, and check 32, which fails just before the choice would go out.
    Hooks().ClientSocketExists = [&] { return ++frames <= 31; }; // gone at the second check of frame 31
    for (int i = 0; i < 31; ++i) {
        GraphicManager::DrawFrame();
    }
    EXPECT_EQ(GraphicManager::DeathFadeCounter(), 0);
    EXPECT_TRUE(choices.empty());
}

} // namespace
