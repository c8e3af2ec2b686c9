// The radar: its map pixels against colours worked out here from the forge's radarcol.mul and
// map bytes, the turn into the frame, the blinking dot, the size and light goldens, the area
// beyond the wrapping world, and a short colour file.
#include "tests/windows/WindowsTestSupport.h"

#include "app/CDHDCache.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "windows/CRadarGump.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/WorldServices.h"

#include <fstream>

namespace {

// Opens the radar through the gump manager and compares its two pictures, the upright map and the
// turned diamond, with values computed from the raw data files. The helpers read those files on
// their own, so a mistake in the radar's loader cannot hide in the expected values. Where the
// player stands at render time fixes the top left cell, and the light levels set the darkness, so
// tests set both before opening. Any test that opens a radar must call RegisterRadarWindow first.
constexpr int kStartX = 1496;
constexpr int kStartY = 1624;

// The forge's item graphics the table below names.
constexpr uint16_t kRoof = 0x0090;
// Its colour in the file is pure white, the value the radar keeps for the player's dot.
constexpr uint16_t kSign = 0x00A0;
constexpr uint16_t kRock = 0x0030;

std::vector<uint8_t> FixtureBytes(const char* name) {
    const auto b = testsupport::ReadFileBytes(testsupport::FixtureDir() / name);
    return {b.begin(), b.end()};
}

// A radarcol.mul entry straight from the file.
uint16_t FileColour(const std::vector<uint8_t>& file, uint32_t entry) {
    // Entries are two bytes, low byte first. Land tiles use their number directly and items start
    // at 0x4000, so the roof is entry 0x4090 at byte 0x8120.
    return static_cast<uint16_t>(file[entry * 2] | (file[entry * 2 + 1] << 8));
}

// The land tile of a cell straight from map0.mul.
uint16_t FileLandTile(int x, int y) {
    // Blocks are stored column by column, 512 to a column, each 196 bytes: a 4 byte header and 64
    // cells of 3 bytes, row by row. For 1496, 1624 the block is 187 * 512 + 203 = 95947, and its
    // first cell starts at byte 18805616. Coordinates must not be negative.
    const size_t block = static_cast<size_t>(x / 8) * 512 + static_cast<size_t>(y / 8);
    const size_t at = block * 196 + 4 + static_cast<size_t>(((y % 8) * 8 + (x % 8)) * 3);
    std::ifstream in(testsupport::FixtureDir() / "map0.mul", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(at));
    unsigned char b[2] = {};
    in.read(reinterpret_cast<char*>(b), 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// What the radar should show for a 5:5:5 colour in darkness d (5:5:5 display).
uint16_t Expected(uint16_t c, int d) {
    // White becomes 0x7BDE before the light is applied, so no world cell can look like the dot.
    if (c == 0x7FFF) {
        c = static_cast<uint16_t>((30 << 10) | (30 << 5) | 30); // 243 grey
    }
    // Integer division rounds down: a channel of 30 in darkness 9 gives 30 * 23 / 32 = 21. In
    // darkness 31 every channel comes to 0.
    const int r = ((c >> 10) & 31) * (32 - d) / 32;
    const int g = ((c >> 5) & 31) * (32 - d) / 32;
    const int b = (c & 31) * (32 - d) / 32;
    // The lowest blue bit is set in every result, so even black comes out as 1 and not 0.
    return static_cast<uint16_t>((r << 10) | (g << 5) | b | 1);
}

// Supplies the file-backed map, the hues and the raw colour table, and owns the player and the
// multi pieces a test places. Radars a test leaves open are left to the gump manager's reset.
class RadarTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetWorldServicesForTests();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::ResetForTests();
        const auto hues = FixtureBytes("hues.mul");
        HueManager::Load(hues.data(), hues.size());
        radarFile = FixtureBytes("radarcol.mul");
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        for (CObj* piece : pieces) {
            // Unlinked before it is deleted, or the multi list would keep a dangling pointer.
            RemoveMultiComp(piece);
            delete piece;
        }
        delete pPlayerObject;
        // PlacePlayer creates a player only when this is null, so a stale pointer would be written
        // through in the next test.
        pPlayerObject = nullptr;
        // The light levels are globals and would darken the radars of later tests.
        globalLightLevel = 0;
        personalLightLevel = 0;
        HueManager::ResetForTests();
        MapManager::ResetForTests();
        CDHDCache::ResetForTests();
        ResetWorldServicesForTests();
        windowstest::WindowsTest::TearDown();
    }
    // Creates the player on the first call and only moves it afterwards. An open radar does not
    // follow until it renders again.
    void PlacePlayer(int x, int y) {
        if (!pPlayerObject) {
            pPlayerObject = new CPlayerMobile(1, 400, 0);
        }
        pPlayerObject->x = static_cast<int16_t>(x);
        pPlayerObject->y = static_cast<int16_t>(y);
    }
    // Puts one piece of a multi into the world list. The pointer is also kept in pieces, which
    // TearDown uses to unlink and delete it.
    void AddPiece(int x, int y, int z, uint16_t graphic) {
        CObj* piece = new CObj;
        piece->graphic = graphic;
        piece->SetMultiComponent();
        piece->x = static_cast<int16_t>(x);
        piece->y = static_cast<int16_t>(y);
        piece->z = static_cast<int8_t>(z);
        AddMultiComp(piece);
        pieces.push_back(piece);
    }
    // Returns null when no window opened or when it is not a radar, so the cast is made only on a
    // checked type. The kind asked for is not always the one that opens: with a radar already
    // open, the large one comes.
    CRadarGump* Open(int kind) {
        CGump* g = CGumpManager::OpenGump(nullptr, kind, nullptr, false);
        return g && g->IsRadarGump() ? static_cast<CRadarGump*>(g) : nullptr;
    }

    std::vector<uint8_t> radarFile;
    std::vector<CObj*> pieces;
};

TEST_F(RadarTest, MapPixelsMatchTheColourFileForLandStaticsAndMultiPiecesInEveryLight) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    // A rock of a multi on bare land west of the start.
    AddPiece(kStartX - 20, kStartY + 1, 0, kRock);
    struct Cell {
        int dx;
        int dy;
        int item; // -1: the land shows
    };
    const Cell cells[] = {
        {0, 0, -1},     // the crossroads
        {-12, 14, -1},  // open land
        {6, 6, kRoof},  // the house: its roof, 20 above the floor, is on top
        {-2, 2, kSign}, // a pure white world colour turns light grey
        {-20, 1, kRock},
    };
    for (int light : {0, 9, 31}) {
        // The darkness is the global level less the personal one: 11 - 2 = 9. Raising both by 2
        // shows that the personal level really is subtracted.
        globalLightLevel = light + 2;
        personalLightLevel = 2;
        CRadarGump* radar = Open(CRadarGump::kSmallArt);
        ASSERT_NE(radar, nullptr);
        for (const Cell& c : cells) {
            const int wx = kStartX + c.dx;
            const int wy = kStartY + c.dy;
            const uint32_t entry = c.item < 0 ? FileLandTile(wx, wy) : 0x4000u + c.item;
            // The picture is indexed from its top left cell. The player is 40 cells in from there,
            // so the rock at -20, 1 is read at 20, 41.
            const uint16_t shown = radar->MapPicture().At(wx - radar->TopLeftX(), wy - radar->TopLeftY());
            EXPECT_EQ(shown, Expected(FileColour(radarFile, entry), light))
                << "cell " << c.dx << "," << c.dy << " in light " << light;
        }
        // Without this the next Open would find a radar and bring up the large one.
        delete radar;
    }
}

TEST_F(RadarTest, PictureTurnsIntoTheKeyDiamondAndTheDotBlinksEveryFifthCall) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    CRadarGump* radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    const Bitmap16& map = radar->MapPicture();
    // A reference to the radar's own picture, so the checks below see each blink without fetching
    // it again.
    const Bitmap16& turned = radar->TurnedPicture();
    const int w = turned.width;
    ASSERT_EQ(map.width, w / 2);
    // Interior pixels land twice along their down-right diagonal.
    for (auto [c, r] : {std::pair{10, 10}, std::pair{40, 3}, std::pair{5, 70}, std::pair{60, 60}}) {
        // One step along a map row moves right and down, one step down a column moves left and
        // down. Cell 40, 3 lands in column w / 2 + 36, on rows 43 and 44.
        const int tx = w / 2 - 1 - r + c;
        if (tx == w / 2 && r + c == turned.height / 2) {
            continue; // the dot
        }
        EXPECT_EQ(turned.At(tx, r + c), map.At(c, r)) << c << "," << r;
        EXPECT_EQ(turned.At(tx, r + c + 1), map.At(c, r)) << c << "," << r;
    }
    const int cx = w / 2;
    const int cy = turned.height / 2;
    EXPECT_EQ(turned.At(cx, cy), 0x7FFF) << "shown at once after a render";
    // Four calls leave the dot alone and the fifth flips it, so a full cycle takes ten calls.
    for (int i = 0; i < 4; ++i) {
        radar->BlinkPlayer();
        EXPECT_EQ(turned.At(cx, cy), 0x7FFF);
    }
    radar->BlinkPlayer();
    EXPECT_NE(turned.At(cx, cy), 0x7FFF);
    for (int i = 0; i < 5; ++i) {
        radar->BlinkPlayer();
    }
    EXPECT_EQ(turned.At(cx, cy), 0x7FFF);
    // The only white pixel is the dot, though the sign's colour is white.
    int white = 0;
    for (uint16_t p : turned.pixels) {
        white += p == 0x7FFF;
    }
    EXPECT_EQ(white, 1);
}

TEST_F(RadarTest, GoldenPicturesAtNoonAndAtNightInBothSizes) {
    RegisterRadarWindow();
    // Off the block corner, so the picture starts partway into a map block.
    PlacePlayer(kStartX + 3, kStartY - 2);
    for (auto [kind, name] :
         {std::pair{CRadarGump::kSmallArt, "small"}, std::pair{CRadarGump::kLargeArt, "large"}}) {
        for (auto [light, when] : {std::pair{0, "noon"}, std::pair{18, "night"}}) {
            globalLightLevel = light;
            CRadarGump* radar = Open(kind);
            ASSERT_NE(radar, nullptr);
            gumptest::ExpectGolden(std::string("radar_") + name + "_" + when + ".txt",
                                   radar->TurnedPicture());
            // Closed each time, since an open radar would turn the next small request into a large
            // one.
            delete radar;
        }
    }
}

TEST_F(RadarTest, OpeningAgainReplacesTheRadarWithTheLargeOne) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    CRadarGump* small = Open(CRadarGump::kSmallArt);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(CGumpManager::pRadarGump, small);
    // Asks for the small kind again on purpose. The old pointer is not used after this, as its
    // window has been replaced.
    CRadarGump* large = Open(CRadarGump::kSmallArt);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->width, GumpArtWidth(CRadarGump::kLargeArt));
    EXPECT_EQ(CGumpManager::pRadarGump, large);
}

TEST_F(RadarTest, RendersOnTheWorldHookAndEveryHalfSecond) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    CRadarGump* radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    PlacePlayer(kStartX + 1, kStartY);
    radar->Update();
    // The top left cell changes only on a render, which makes it the sign of whether one ran. Here
    // no time has passed since opening, so the player's step is not yet picked up.
    EXPECT_EQ(radar->TopLeftX(), kStartX - 40) << "not yet due";
    clock.Advance(500);
    radar->Update();
    EXPECT_EQ(radar->TopLeftX(), kStartX + 1 - 40);
    PlacePlayer(kStartX + 2, kStartY);
    // Renders at once, with no wait for the half second: the clock has not moved since the last
    // update.
    GetWorldHooks().RenderRadar();
    EXPECT_EQ(radar->TopLeftX(), kStartX + 2 - 40);
    delete radar;
    GetWorldHooks().RenderRadar(); // no radar: nothing happens
}

TEST_F(RadarTest, BeyondTheWrappingWorldOnlyTheAreaBelowIsLookedUp) {
    RegisterRadarWindow();
    globalLightLevel = 10;
    const uint16_t darkKey = CRadarGump::FinishPixel(CRadarGump::kKeyColour555, 10);
    // The key colour is darkened too. If it were not, the checks below could not tell a finished
    // pixel from a raw key.
    EXPECT_NE(darkKey, CRadarGump::kKeyColour555);
    // Standing below near its top edge: rows above y 0 and columns past 6143 show the dark key.
    PlacePlayer(6140, 10);
    // The top left cell is 6100, -30, so pixel 0, 0 lies above the map and pixel 79, 79 is cell
    // 6179, 49, beyond its east edge.
    CRadarGump* radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    const Bitmap16& map = radar->MapPicture();
    EXPECT_EQ(map.At(0, 0), darkKey);
    EXPECT_EQ(map.At(79, 79), darkKey) << "x 6179 is past the area below";
    const uint16_t land = map.At(10, 60); // x 6110, y 30
    EXPECT_EQ(land, Expected(FileColour(radarFile, FileLandTile(6110, 30)), 10));
    delete radar;
    // In the wrapping world a cell west of x 0 shows the land of the far east.
    PlacePlayer(3, 2000);
    radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->MapPicture().At(0, 40), Expected(FileColour(radarFile, FileLandTile(5043, 2000)), 10));
    delete radar;
}

TEST_F(RadarTest, ItemHuesAboveTheLastAreIgnored) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    CRadarGump* radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    const uint16_t plain = FileColour(radarFile, 0x4000u + kRoof);
    // ItemColour gives the raw file colour, before the light step and the set blue bit. Hue 0 and
    // a hue past the last both leave it unchanged.
    EXPECT_EQ(radar->ItemColour(kRoof, 0), plain);
    EXPECT_EQ(radar->ItemColour(kRoof, 1025), plain);
    // 0xC090 loses its two top bits and becomes 0x0090 again, so a graphic cannot index past the
    // item half.
    EXPECT_EQ(radar->ItemColour(kRoof | 0xC000, 0), plain) << "the graphic is masked to the table";
    delete radar;
}

TEST_F(RadarTest, ShortColourFileIsRefusedWithALogLine) {
    // Filled with 7 so that a partial write by a refused file would show.
    std::vector<uint16_t> table(CRadarGump::kColourCount, 7);
    testsupport::ReportLog log;
    std::vector<uint8_t> bytes(CRadarGump::kColourFileBytes - 1, 0xFF);
    EXPECT_FALSE(CRadarGump::ParseColours(bytes.data(), bytes.size(), table));
    EXPECT_EQ(table[0], 7) << "the table stays as it was";
    EXPECT_EQ(log.Count("radarcol.mul holds 131071 bytes"), 1);
    // The one missing byte brings the size to exactly 131072, two for each of 65536 colours. The
    // first entry is then 0x34 followed by 0xFF, low byte first: 0xFF34.
    bytes.push_back(0x12);
    bytes[0] = 0x34;
    EXPECT_TRUE(CRadarGump::ParseColours(bytes.data(), bytes.size(), table));
    EXPECT_EQ(table[0], 0xFF34);
}

TEST_F(RadarTest, DraggingKeepsAQuarterOfTheWindowOnScreen) {
    RegisterRadarWindow();
    PlacePlayer(kStartX, kStartY);
    CRadarGump* radar = Open(CRadarGump::kSmallArt);
    ASSERT_NE(radar, nullptr);
    radar->HandleLButtonDown(50, 50);
    radar->HandleMouseDrag(-1000, -1000);
    // The limit leaves 160 pixels in view on either axis: going left and up, the window's far
    // edges stop at 160, and going right and down its near edges stop at 480 and 320.
    EXPECT_EQ(radar->x, 160 - radar->width);
    EXPECT_EQ(radar->y, 160 - radar->height);
    radar->HandleMouseDrag(5000, 5000);
    EXPECT_EQ(radar->x, 640 - 160);
    EXPECT_EQ(radar->y, 480 - 160);
    radar->HandleLButtonUp(0, 0);
    // Moves count only between button down and button up, so this one is ignored.
    radar->HandleMouseDrag(100, 100);
    EXPECT_EQ(radar->x, 640 - 160) << "released: stays";
}

} // namespace
