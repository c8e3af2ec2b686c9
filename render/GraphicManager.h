#pragma once
// The manager of everything that concerns pixels as a whole: pixel formats, the data files'
// palette, the grey table, the game-area and client sizes, the tile projection, the per-frame
// draw of the game window (with the death fade), art replacement and the animation speed table.
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/Bitmap16.h"
#include "render/PixelFormat.h"
#include "render/RecordSource.h"
#include "render/Rect.h"

class CMapGump;

struct AnimSpeed {
    int8_t walk = 4; // frames per tile when walking
    int8_t run = 2;  // frames per tile when running
};

class GraphicManager {
public:
    static constexpr int kAnimInfoEntries = 1000;

    static void startup();
    static void shutdown();
    // Tests: back to the state before startup (640 x 480, 5:5:5, no fade, empty tables).
    static void ResetForTests();

    // The use565 configuration key: resets the shifts and masks to 5:5:5 and sets the flag when
    // the value is "on" or "yes" (any case).
    static void ApplyUse565Key(const char* value);
    static void SetUse565(bool on);
    static bool Use565();

    static uint16_t RGBToPixel(int r, int g, int b);

    static int getGameplayWindowPixelWidth() { return gameWidth; }
    static int getGameplayWindowPixelHeight() { return gameHeight; }
    static int getGameplayWindowCenterX() { return gameWidth / 2; }
    static int getGameplayWindowCenterY() { return gameHeight / 2; }
    // Only 640 x 480 and 800 x 600; anything else is fatal.
    static void setGameplayWindowPixelWidthAndHeight(int width, int height);

    static int GetClientWidth() { return clientWidth; }
    static int GetClientHeight() { return clientHeight; }
    // The client size (the back buffer's size); callers recreate the back buffer afterwards.
    static void SetClientSize(int width, int height);

    // Tile to screen: the draw grid's column offset and view scroll are in `projection`. The
    // column offset starts as the draw grid's own (6144), so that a point lands where the grid
    // draws the tile.
    struct Projection {
        int32_t columnOffset = 6144;
        int32_t viewScrollX = 0;
        int32_t viewScrollY = 0;
    };
    static Projection projection;
    static void TileToScreen(int tileX, int tileY, int* screenX, int* screenY);

    // The land art of (id & 0x7FFF), or land art 0 when that one is absent.
    static DataRecord GetLandArt(int id);

    // Art replacement sent by the server. data/length are the bytes given; mode -1 removes the
    // art. Returns false when the data is refused.
    static bool UpdateArt(const uint8_t* data, size_t length, int artId, int mode, uint32_t version);

    static void CreateGameViews();
    static void DrawFrame();
    static void LoadAnimInfo();
    // Loaders behind startup, also usable on their own (tests, tools).
    static void LoadPalette(const uint8_t* data, size_t length);
    static void LoadAnimInfo(const uint8_t* data, size_t length);
    static void BuildGreyTable();

    static const std::array<uint8_t, 768>& Palette() { return palette; }
    static const std::array<uint16_t, 32768>& GreyTable() { return greyTable; }
    static const std::array<AnimSpeed, kAnimInfoEntries>& AnimInfo() { return animInfo; }

    // Starts (or restarts) the death fade.
    static void StartDeathFade() { deathFadeCounter = 1; }
    static int DeathFadeCounter() { return deathFadeCounter; }
    static bool DeathFadeRunning() { return deathFadeCounter != 0; }

    static CMapGump* pMapGump;

    // Channel layout values the use565 key resets.
    static int redShift;
    static int greenShift;

private:
    static void DarkenGameArea();

    static int gameWidth;
    static int gameHeight;
    static int clientWidth;
    static int clientHeight;
    static int deathFadeCounter;
    static std::array<uint8_t, 768> palette;
    static std::array<uint16_t, 32768> greyTable;
    static std::array<AnimSpeed, kAnimInfoEntries> animInfo;
};

// One death-fade step over a run of pixels: every channel that is not 0 goes down by 1 (5:6:5
// pixels with use565 set).
void DarkenPixels(uint16_t* pixels, int count);
