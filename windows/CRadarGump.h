#pragma once
// CRadarGump: the overview map. One pixel per world cell around the player, coloured from
// radarcol.mul by the land, the statics and the multi pieces, darkened by the light level and
// turned by 45 degrees into the key-coloured diamond of its frame art (5010 small, 5011 large) so
// that it matches the isometric view. The player is a blinking white dot in the middle.
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CRadarGump : public CGump {
public:
    static constexpr int kSmallArt = 5010;
    static constexpr int kLargeArt = 5011;
    static constexpr size_t kColourCount = 65536;
    static constexpr size_t kColourFileBytes = kColourCount * 2;
    static constexpr uint32_t kRenderInterval = 500;
    // Frame-art pixels of this value are where the map shows through.
    static constexpr uint16_t kKeyColour555 = 0x0421;
    static constexpr uint16_t kKeyColour565 = 0x0841;

    CRadarGump(int x, int y, int gumpArtId);

    // --- virtual operations, in table order ---
    // 0: clears the one radar pointer.
    ~CRadarGump() override;
    // 3: the turned picture (the minimised frame while minimised).
    void Draw(const Rect& clip) override;
    // 4: an opaque pixel of the shown picture.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    // 11: moves with the mouse, kept at least 160 pixels on screen.
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // 25: renders every 500 ms and blinks the dot.
    void Update() override;
    bool IsRadarGump() const override { return true; }

    // Rebuilds the map picture around the player and turns it into the shown picture.
    void Render();
    // Toggles the player's dot on every fifth call.
    void BlinkPlayer();

    // The shown picture (W x H) and the unturned map (w x h, one pixel per cell).
    const Bitmap16& TurnedPicture() const { return *Frame(0); }
    const Bitmap16& MapPicture() const { return picture; }
    int TopLeftX() const { return x0; }
    int TopLeftY() const { return y0; }
    const std::vector<uint16_t>& Colours() const { return colours; }

    // The key colour of the display mode in use.
    static uint16_t KeyColour();
    // The 65,536 colours of radarcol.mul bytes; false (with a log line) for a short file, leaving
    // the table as it was.
    static bool ParseColours(const uint8_t* data, size_t length, std::vector<uint16_t>& out);
    // A 5:5:5 world colour finished for the map: pure white made light grey, the whole converted to
    // the display mode, darkened by `level` (0-31) and bit 0 set so that no map pixel is 0.
    static uint16_t FinishColour(uint16_t colour555, int level);
    // The same for a pixel already in the display mode (the key colour).
    static uint16_t FinishPixel(uint16_t pixel, int level);
    // The colour of an item graphic with a hue (hues above 1024 count as none).
    uint16_t ItemColour(uint16_t graphic, uint16_t hue) const;

private:
    void LoadColours();
    uint16_t Finished(uint16_t colour555, int level);
    int LightLevel() const;
    void DrawLand(bool below, int level);
    void DrawItem(int wx, int wy, int z, uint16_t graphic, uint16_t hue, int level);
    void DrawStatics(bool below, int level);
    void DrawMultis(int level);
    void PrepareFinished(int level);
    void BuildTurnRuns();
    void Turn();

    // A run of `count` pixels of a row of the turned picture from `turned` on: the even ones of
    // the run from map pixel `even`, the odd ones from `odd`, each two pixels on moving up a map
    // row and right a column.
    struct TurnRun {
        uint32_t turned;
        uint32_t even;
        uint32_t odd;
        uint32_t count;
    };

    int artId;
    int mapWidth;  // w = W / 2
    int mapHeight; // h = H / 2
    int x0 = 0;
    int y0 = 0;
    std::vector<uint16_t> colours;
    Bitmap16 picture;
    std::vector<uint8_t> heights;
    Bitmap16 art;               // the frame art, decoded once
    bool turnedFromArt = false; // the shown picture holds the frame art
    uint16_t savedPixel = 0;
    uint16_t blinkCounter = 0;
    uint32_t lastRender = 0;
    DragClickState mouse;
    // The finished pixel of every world colour at the light level and display mode they were
    // made for, 0 where not yet made (a finished pixel always has bit 0 set).
    std::vector<uint16_t> finished;
    // The same for every land tile number, the key colour's for the tiles that draw none.
    std::vector<uint16_t> landFinished;
    int finishedLevel = -1;
    bool finished565 = false;
    // Where the map shows through the frame art, found once from the art.
    std::vector<TurnRun> turnRuns;
    bool turnRunsBuilt = false;
};

// Makes the radar the window of gump kinds 5010 and 5011 and lets the world ask it to render.
void RegisterRadarWindow();
