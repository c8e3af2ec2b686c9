/*
 * Keeps the pixel format, window sizes and colour tables as static state, replaces art at run time
 * and draws each frame of the game window. startup fills the tables from data files and clears
 * pMapGump, so CreateGameViews has to come after it to make the map gump and the back buffer.
 * While deathFadeCounter is not 0, DrawFrame darkens the picture already in the ring-shaped back
 * buffer instead of rendering the world; gumps and the input line go on top either way. Other
 * parts of the program are reached through Hooks(), whose entries may be unset and are tested
 * before use.
 */
#include "render/GraphicManager.h"

#include <cstring>
#include <vector>

#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "render/BackBuffer.h"
#include "render/CDrawItem.h"
#include "render/CacheRecordSource.h"
#include "render/DirtyRects.h"
#include "render/FrameDamage.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"

CMapGump* GraphicManager::pMapGump = nullptr;
GraphicManager::Projection GraphicManager::projection;
// Stops the build if the default written in the header drifts from the draw grid's constant, as
// TileToScreen would then miss the drawn tiles.
static_assert(GraphicManager::Projection{}.columnOffset == kProjectionColumnOffset);
int GraphicManager::redShift = 10;
int GraphicManager::greenShift = 5;
int GraphicManager::gameWidth = 640;
int GraphicManager::gameHeight = 480;
int GraphicManager::clientWidth = 640;
int GraphicManager::clientHeight = 480;
int GraphicManager::deathFadeCounter = 0;
std::array<uint8_t, 768> GraphicManager::palette{};
std::array<uint16_t, 32768> GraphicManager::greyTable{};
std::array<AnimSpeed, GraphicManager::kAnimInfoEntries> GraphicManager::animInfo{};

namespace {

// Folds ASCII letters only and needs two non-null strings. The loop stops at the shorter string's
// end, so the last comparison is what tells "on" from "one".
bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

void GraphicManager::startup() {
    KVReport::message("GraphicManager::startup: begin.\n");
    std::vector<uint8_t> bytes;
    // A missing palette file leaves the palette as it was; the grey table is computed and needs no
    // file.
    if (ReadDataFile("palette.mul", bytes)) {
        LoadPalette(bytes.data(), bytes.size());
    }
    BuildGreyTable();
    pMapGump = nullptr;
    deathFadeCounter = 0;
    LoadAnimInfo();
}

void GraphicManager::shutdown() {
    // No GDI palette on this platform: the 8-bit desktop path is not taken.
}

void GraphicManager::ResetForTests() {
    pMapGump = nullptr;
    projection = Projection{};
    redShift = 10;
    greenShift = 5;
    settings.use565 = false;
    gameWidth = 640;
    gameHeight = 480;
    clientWidth = 640;
    clientHeight = 480;
    deathFadeCounter = 0;
    palette.fill(0);
    greyTable.fill(0);
    animInfo.fill(AnimSpeed{});
}

// The shifts return to 10 and 5 even for "on", so RGBToPixel goes on packing 5:5:5 while the flag
// is set. Null or any other word turns the flag off.
void GraphicManager::ApplyUse565Key(const char* value) {
    redShift = 10;
    greenShift = 5;
    settings.use565 = value && (EqualsNoCase(value, "on") || EqualsNoCase(value, "yes"));
}

void GraphicManager::SetUse565(bool on) {
    settings.use565 = on;
}

bool GraphicManager::Use565() {
    return settings.use565;
}

// Only the low 8 bits of each channel count, so 256 acts as 0. With shifts 10 and 5, (255, 128, 0)
// becomes 31, 16, 0 and packs to 0x7E00.
uint16_t GraphicManager::RGBToPixel(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xFF) >> 3) << redShift | ((g & 0xFF) >> 3) << greenShift |
                                 ((b & 0xFF) >> 3));
}

void GraphicManager::setGameplayWindowPixelWidthAndHeight(int width, int height) {
    if (!((width == 640 && height == 480) || (width == 800 && height == 600))) {
        KVReport::fatal("GraphicManager::setGameplayWindowPixelWidthAndHeight: Currently only supports "
                        "640x480 & 800x600.\n");
        return;
    }
    gameWidth = width;
    gameHeight = height;
}

void GraphicManager::SetClientSize(int width, int height) {
    clientWidth = width > 0 ? width : 0;
    clientHeight = height > 0 ? height : 0;
}

// Tiles lie on a diamond grid: a step in x moves right and down by 22 pixels, a step in y left and
// down. With the default offset and no scroll, tile (10, 4) gives x = (6 + 6144) * 22 = 135300 and
// y = 14 * 22 + 20 = 328. Either output may be null.
void GraphicManager::TileToScreen(int tileX, int tileY, int* screenX, int* screenY) {
    if (screenX) {
        *screenX = (tileX - tileY + projection.columnOffset) * 22 - projection.viewScrollX;
    }
    if (screenY) {
        *screenY = (tileX + tileY) * 22 - projection.viewScrollY + 20;
    }
}

void GraphicManager::LoadPalette(const uint8_t* data, size_t length) {
    // Cleared first so that a short or null input leaves zeros, not old colours, behind it; bytes
    // past 768 are ignored.
    palette.fill(0);
    if (data) {
        std::memcpy(palette.data(), data, length < palette.size() ? length : palette.size());
    }
}

void GraphicManager::BuildGreyTable() {
    greyTable[0] = 0;
    for (int p = 1; p < 32768; ++p) {
        const int r = p >> 10;
        const int g = (p >> 5) & 31;
        const int b = p & 31;
        // The weights add up to 800, so dividing by 100 gives a value on an 8-bit scale and the
        // shift brings it back to five bits. White (31, 31, 31) gives 24800 / 100 = 248, then 31;
        // pure red gives 16616 / 100 = 166, then 20.
        const int grey = ((536 * r + 104 * g + 160 * b) / 100) >> 3;
        greyTable[p] = static_cast<uint16_t>(grey << 10 | grey << 5 | grey);
    }
}

void GraphicManager::LoadAnimInfo() {
    std::vector<uint8_t> bytes;
    if (ReadDataFile("animinfo.mul", bytes)) {
        LoadAnimInfo(bytes.data(), bytes.size());
    } else {
        animInfo.fill(AnimSpeed{});
    }
}

void GraphicManager::LoadAnimInfo(const uint8_t* data, size_t length) {
    // Entries past the end of a short file keep the defaults.
    animInfo.fill(AnimSpeed{});
    // An entry is taken only when both its bytes are present: 5 bytes set entries 0 and 1, and the
    // odd byte is dropped.
    for (size_t i = 0; i < animInfo.size() && data && 2 * i + 1 < length; ++i) {
        animInfo[i].walk = static_cast<int8_t>(data[2 * i]);
        animInfo[i].run = static_cast<int8_t>(data[2 * i + 1]);
    }
}

// Ids below 0x4000 are land art of fixed size, the rest carry a header that gives their size.
// Every check comes before SetReplacedArt, so refused data leaves the current art in place and no
// hook runs.
bool GraphicManager::UpdateArt(const uint8_t* data, size_t length, int artId, int mode, uint32_t version) {
    (void)version; // the in-memory copy has no version stamp
    if (artId < 0 || artId > 65535) {
        platform::ShowMessageBox("damn art bug", "Tried to update art less than 0 or greater then 65535.");
        return false;
    }
    if (mode == -1) {
        SetReplacedArt(static_cast<uint32_t>(artId), nullptr, 0);
    } else {
        size_t needed = 0;
        if (artId < 0x4000) {
            needed = 2048;
        } else {
            if (!data || length < 8) {
                KVReport::error("GraphicManager::UpdateArt: art %d is %zu bytes, too short for its header.\n",
                                artId, length);
                return false;
            }
            const uint32_t runBytes = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                                      (static_cast<uint32_t>(data[2]) << 16) |
                                      (static_cast<uint32_t>(data[3]) << 24);
            const uint32_t height = static_cast<uint32_t>(data[6]) | (static_cast<uint32_t>(data[7]) << 8);
            // Run data, one 16-bit entry per row and the 8-byte header: 100 run bytes and height
            // 10 need 100 + 20 + 8 = 128 bytes. Bytes beyond that are left out of the copy.
            needed = static_cast<size_t>(runBytes) + 2 * static_cast<size_t>(height) + 8;
        }
        if (!data || length < needed) {
            KVReport::error("GraphicManager::UpdateArt: art %d needs %zu bytes but %zu were given.\n", artId,
                            needed, length);
            return false;
        }
        // The data usually lies inside a packet at any address: it is checked as the 16-bit
        // aligned copy that is kept, never refused for where it lies.
        std::vector<uint16_t> copy((needed + 1) / 2, 0);
        std::memcpy(copy.data(), data, needed);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(copy.data());
        if (artId >= 0x4000 && !ArtRecord(bytes, needed)) {
            KVReport::error("GraphicManager::UpdateArt: art %d is malformed.\n", artId);
            return false;
        }
        SetReplacedArt(static_cast<uint32_t>(artId), bytes, needed);
    }
    // Reached after a removal as well as a replacement, since what was built from the old art is
    // stale in both cases. The second hook counts its ids from 0, hence the subtraction.
    if (artId < 0x4000) {
        if (Hooks().InvalidateLandGraphic) {
            Hooks().InvalidateLandGraphic(artId);
        }
    } else if (Hooks().ReAddGraphic) {
        Hooks().ReAddGraphic(artId - 0x4000);
    }
    return true;
}

// The returned data can still be null when art 0 is missing too.
DataRecord GraphicManager::GetLandArt(int id) {
    DataRecord art = GetArtItem(static_cast<uint32_t>(id & 0x7FFF));
    if (!art.data) {
        art = GetArtItem(0);
    }
    return art;
}

void GraphicManager::CreateGameViews() {
    pMapGump = Hooks().CreateMapGump ? Hooks().CreateMapGump() : nullptr;
    // The hook takes the place of the default back buffer creation, so just one of the two runs,
    // and before the main menu screen is made.
    if (Hooks().RecreateMemoryDC) {
        Hooks().RecreateMemoryDC();
    } else {
        CreateBackBuffer();
    }
    if (Hooks().CreateMainMenuScreen) {
        Hooks().CreateMainMenuScreen();
    }
}

void DarkenPixels(uint16_t* pixels, int count) {
    if (!pixels) {
        return;
    }
    // 5:5:5, or 5:6:5 with use565 set, where green is the top five bits of its six.
    const bool is565 = GraphicManager::Use565();
    const int redShift = is565 ? 11 : 10;
    const int greenShift = is565 ? 6 : 5;
    for (int i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        int r = (p >> redShift) & 31;
        int g = (p >> greenShift) & 31;
        int b = p & 31;
        // Subtracting the comparison takes 1 from a channel above 0 and nothing from 0, so black
        // stays black and cannot wrap round to 31.
        r -= r != 0;
        g -= g != 0;
        b -= b != 0;
        // In 5:6:5 green's lowest bit is dropped here: 0x07E0 reads as 31 and is written back as
        // 30 << 6, or 0x0780.
        pixels[i] = static_cast<uint16_t>(r << redShift | g << greenShift | b);
    }
}

void GraphicManager::DarkenGameArea() {
    uint16_t* buffer = BackBuffer::Pixels();
    const size_t size = BackBuffer::Size();
    const size_t pitch = static_cast<size_t>(BackBuffer::Pitch());
    if (!buffer || size == 0) {
        return;
    }
    // A game area wider than the buffer is cut to one row, or a row would run into the next and
    // darken it twice.
    const size_t width = static_cast<size_t>(gameWidth) < pitch ? static_cast<size_t>(gameWidth) : pitch;
    size_t start = BackBuffer::ringStart % size;
    for (int row = 0; row < gameHeight; ++row) {
        // The buffer is a ring, so a row may cross its end. With size 307200, width 640 and start
        // 306900, 300 pixels are done at the end and the other 340 from the beginning.
        if (start + width > size) {
            const size_t first = size - start;
            DarkenPixels(buffer + start, static_cast<int>(first));
            DarkenPixels(buffer, static_cast<int>(width - first));
        } else {
            DarkenPixels(buffer + start, static_cast<int>(width));
        }
        start += pitch;
        // One subtraction is enough as long as the pitch is no larger than the buffer.
        if (start >= size) {
            start -= size;
        }
    }
}

void GraphicManager::DrawFrame() {
    RenderHooks& hooks = Hooks();
    if (!hooks.ClientSocketExists || !hooks.ClientSocketExists()) {
        return;
    }
    // What this frame draws is reported to the present, which then looks only there.
    FrameDamage::BeginTrackedFrame();
    // The world is not rendered during the fade, so each step darkens the result of the one
    // before. The counter runs from 1 to 31, and those 31 steps are just enough to take a full
    // channel of 31 down to 0.
    if (deathFadeCounter != 0) {
        DarkenGameArea();
        // Darkening writes straight to the buffer, so the present would not know of the change
        // without this.
        FrameDamage::MarkAll();
        ++deathFadeCounter;
        if (deathFadeCounter == 16 && hooks.CreateBarkGump) {
            hooks.CreateBarkGump("You are dead.", 0, 3, gameWidth / 2, gameHeight / 2);
        }
        if (deathFadeCounter >= 32) {
            deathFadeCounter = 0;
            // The fade has left the game area black, and the next frame goes back to RenderWorld,
            // which then has to redraw all of it.
            InvalidateAll();
            if (hooks.BuildDeathChoicePacket && hooks.ClientSocketExists()) {
                hooks.BuildDeathChoicePacket(2);
            }
        }
    } else {
        RenderWorld();
    }
    if (hooks.DrawAllGumps) {
        hooks.DrawAllGumps(Rect{0, 0, clientWidth, clientHeight}, 1);
    }
    if (hooks.RedrawInputLine) {
        hooks.RedrawInputLine();
    }
}
