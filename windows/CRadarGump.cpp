#include "windows/CRadarGump.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/LightShade.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>

namespace {

constexpr const char* kColourFile = "radarcol.mul";
constexpr int kMinimisedWidth = 40;
constexpr int kMinimisedHeight = 20;
constexpr uint16_t kMinimisedFill = 0x1414;
constexpr int kFrameCount = 2;
constexpr int kMinimisedFrame = 1;

// The world: the wrapping part is 5120 x 4096; the area "below" runs from x 5120 to 6143.
constexpr int kWrapWidth = 5120;
constexpr int kWorldWidth = 6144;
constexpr int kWorldHeight = 4096;
constexpr int kBlocksHigh = 512;
constexpr int kLastBlockX = 767;
constexpr int kLastBlockY = 511;
constexpr int kBlockBytes = 196;
constexpr int kCellBytes = 3;
constexpr int kBlockHeaderBytes = 4;
constexpr int kStaticRecordBytes = 7;

constexpr uint16_t kLastLandTile = 0x3FFF;
constexpr uint16_t kNoDrawLand = 2;
constexpr uint32_t kItemColourBase = 0x4000;
constexpr uint16_t kItemGraphicMask = 0x3FFF;
constexpr uint16_t kHighestHue = 1024;
constexpr int kHeightBias = 128;

// Hue records as one array of 16-bit words that starts one record before the first hue.
constexpr int kHueWords = 44;
constexpr int kHueColourWords = 32;

constexpr uint16_t kWhite555 = 0x7FFF;
constexpr int kLightGrey = 243;
constexpr uint16_t kDotPixel555 = 0x7FFF;
constexpr uint16_t kDotPixel565 = 0xFFFF;

constexpr int kBlinkPeriod = 4;
constexpr uint16_t kBlinkAfterRender = 100;

// The window keeps this much of itself on screen while dragged.
constexpr int kKeepOnScreen = 160;

CRadarGump* theRadar = nullptr;

// The word of the hue array at `index`: colours, start, end, then the name two bytes a word.
uint16_t HueWord(uint32_t index) {
    if (index < static_cast<uint32_t>(kHueWords)) {
        return 0; // the record before the first hue
    }
    const uint32_t record = index / kHueWords - 1;
    if (record >= static_cast<uint32_t>(HueManager::kRecordCount)) {
        return 0;
    }
    const HueRecord& hue = HueManager::Record(static_cast<int>(record));
    const int word = static_cast<int>(index % kHueWords);
    if (word < kHueColourWords) {
        return hue.colors[word];
    }
    if (word == kHueColourWords) {
        return hue.startColor;
    }
    if (word == kHueColourWords + 1) {
        return hue.endColor;
    }
    const int at = (word - kHueColourWords - 2) * 2;
    return static_cast<uint16_t>(static_cast<uint8_t>(hue.name[at]) |
                                 (static_cast<uint8_t>(hue.name[at + 1]) << 8));
}

// The eight cells of a block row (24 bytes: tile number, z): the tile numbers, and the heights
// (z + 128, the z byte with its top bit turned over).
void SplitLandRowPlain(const uint8_t* cell, uint16_t tiles[8], uint8_t heights[8]) {
    for (int k = 0; k < 8; ++k) {
        tiles[k] = static_cast<uint16_t>(cell[3 * k] | (cell[3 * k + 1] << 8));
        heights[k] = static_cast<uint8_t>(cell[3 * k + 2] ^ 0x80);
    }
}

__attribute__((target("ssse3"))) void SplitLandRowSsse3(const uint8_t* cell, uint16_t tiles[8],
                                                        uint8_t heights[8]) {
    // Bytes 0 to 15 and 8 to 23 of the row; -1 picks a zero.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 8));
    const __m128i tileLow = _mm_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 12, 13, -1, -1, -1, -1, -1, -1);
    const __m128i tileHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 7, 8, 10, 11, 13, 14);
    const __m128i zLow = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i zHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i t = _mm_or_si128(_mm_shuffle_epi8(low, tileLow), _mm_shuffle_epi8(high, tileHigh));
    const __m128i z = _mm_xor_si128(_mm_or_si128(_mm_shuffle_epi8(low, zLow), _mm_shuffle_epi8(high, zHigh)),
                                    _mm_set1_epi8(static_cast<char>(0x80)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tiles), t);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(heights), z);
}

void SplitLandRow(const uint8_t* cell, uint16_t tiles[8], uint8_t heights[8]) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        SplitLandRowSsse3(cell, tiles, heights);
    } else {
        SplitLandRowPlain(cell, tiles, heights);
    }
}

int Wrap(int v, int size) {
    if (v < 0) {
        return v + size;
    }
    if (v >= size) {
        return v - size;
    }
    return v;
}

} // namespace

uint16_t CRadarGump::KeyColour() {
    return GraphicManager::Use565() ? kKeyColour565 : kKeyColour555;
}

bool CRadarGump::ParseColours(const uint8_t* data, size_t length, std::vector<uint16_t>& out) {
    if (!data || length < kColourFileBytes) {
        KVReport::warning(
            "CRadarGump::CRadarGump: %s holds %zu bytes, fewer than %zu; its colours are not used.\n",
            kColourFile, data ? length : 0, kColourFileBytes);
        return false;
    }
    ByteReader r(data, kColourFileBytes);
    out.resize(kColourCount);
    for (uint16_t& c : out) {
        c = r.U16LE();
    }
    return r.Ok();
}

uint16_t CRadarGump::FinishColour(uint16_t colour555, int level) {
    if (colour555 == kWhite555) {
        return FinishPixel(GraphicManager::RGBToPixel(kLightGrey, kLightGrey, kLightGrey), level);
    }
    const uint16_t pixel = GraphicManager::Use565()
                               ? static_cast<uint16_t>(((colour555 & 0x7FE0) << 1) | (colour555 & 0x1F))
                               : colour555;
    return FinishPixel(pixel, level);
}

uint16_t CRadarGump::FinishPixel(uint16_t pixel, int level) {
    const LightShadeTables& light = GetLightShadeTables();
    const int d = std::clamp(level, 0, kMaxDarkness);
    if (GraphicManager::Use565()) {
        const int r = light.Shade(d, (pixel >> 11) & 31);
        const int g = light.Shade(d, (pixel >> 6) & 31);
        const int b = light.Shade(d, pixel & 31);
        return static_cast<uint16_t>((r << 11) | (g << 6) | b | 1);
    }
    const int r = light.Shade(d, (pixel >> 10) & 31);
    const int g = light.Shade(d, (pixel >> 5) & 31);
    const int b = light.Shade(d, pixel & 31);
    return static_cast<uint16_t>((r << 10) | (g << 5) | b | 1);
}

uint16_t CRadarGump::ItemColour(uint16_t graphic, uint16_t hue) const {
    const uint16_t entry = colours[kItemColourBase + (graphic & kItemGraphicMask)];
    if (hue > kHighestHue || hue == 0) {
        return entry;
    }
    return HueWord(static_cast<uint32_t>(entry) + static_cast<uint32_t>(kHueWords) * hue);
}

CRadarGump::CRadarGump(int px, int py, int gumpArtId)
    : CGump(px, py, nullptr, nullptr, kFrameCount, 0, 0), artId(gumpArtId) {
    gumpName = "radar gump";
    theRadar = this;
    CGumpManager::pRadarGump = this;
    gumpArt = gumpArtId;
    int artWidth = 0;
    int artHeight = 0;
    GetGumpArtSize(static_cast<uint32_t>(gumpArtId), &artWidth, &artHeight);
    width = pitch = artWidth;
    height = artHeight;
    miniWidth = kMinimisedWidth;
    miniHeight = kMinimisedHeight;
    mapWidth = width / 2;
    mapHeight = height / 2;
    picture.Resize(static_cast<uint16_t>(mapWidth), static_cast<uint16_t>(mapHeight));
    heights.assign(static_cast<size_t>(mapWidth) * mapHeight, 0);
    art.Resize(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    if (width > 0 && height > 0) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(gumpArtId), 0, 0, art.Pixels(), width, height);
    }
    CreateFrame(0, width, height);
    CreateFrame(kMinimisedFrame, kMinimisedWidth, kMinimisedHeight)->Fill(kMinimisedFill);
    colours.assign(kColourCount, 0);
    LoadColours();
    Render();
}

CRadarGump::~CRadarGump() {
    if (theRadar == this) {
        theRadar = nullptr;
    }
    if (CGumpManager::pRadarGump == this) {
        CGumpManager::pRadarGump = nullptr;
    }
}

void CRadarGump::LoadColours() {
    FILE* file = FileManager::open(kColourFile, "rb");
    if (!file) {
        KVReport::warning("CRadarGump::CRadarGump: cannot open %s; the radar has no colours.\n", kColourFile);
        return;
    }
    std::vector<uint8_t> bytes(kColourFileBytes);
    const size_t got = FileManager::read(bytes.data(), 1, bytes.size(), file);
    FileManager::close(file);
    ParseColours(bytes.data(), got, colours);
}

int CRadarGump::LightLevel() const {
    if (pPlayerObject && pPlayerObject->IsGhost()) {
        return 0;
    }
    return std::max(globalLightLevel - personalLightLevel, 0);
}

void CRadarGump::PrepareFinished(int level) {
    // The finished colours stay good while the light level and the display mode stay.
    const bool use565 = GraphicManager::Use565();
    if (finished.size() != kColourCount || finishedLevel != level || finished565 != use565) {
        finished.assign(kColourCount, 0);
        landFinished.assign(kColourCount, 0);
        finishedLevel = level;
        finished565 = use565;
    }
}

uint16_t CRadarGump::Finished(uint16_t colour555, int level) {
    uint16_t& pixel = finished[colour555];
    if (pixel == 0) {
        pixel = FinishColour(colour555, level);
    }
    return pixel;
}

void CRadarGump::DrawLand(bool below, int level) {
    const uint16_t darkKey = FinishPixel(KeyColour(), level);
    // The picture is walked in groups of cells that share one map block: wrapping moves a cell by
    // whole blocks (5120 and 4096 are multiples of 8), so every cell of a group shares the block's
    // fate too.
    for (int j = 0; j < mapHeight;) {
        const int rowWorldY = y0 + j;
        const int jEnd = std::min(mapHeight, j + 8 - (rowWorldY & 7));
        for (int i = 0; i < mapWidth;) {
            const int colWorldX = x0 + i;
            const int iEnd = std::min(mapWidth, i + 8 - (colWorldX & 7));
            int wx = colWorldX;
            int wy = rowWorldY;
            bool inside;
            if (below) {
                inside = wx >= kWrapWidth && wx < kWorldWidth && wy >= 0 && wy < kWorldHeight;
            } else {
                wx = Wrap(wx, kWrapWidth);
                wy = Wrap(wy, kWorldHeight);
                inside = wx >= 0 && wx < kWorldWidth && wy >= 0 && wy < kWorldHeight;
            }
            // A missing block reads as tile 0 at height 0. A map record is always whole (the
            // cache and the patches hand out none shorter), and it is read where it lies.
            static constexpr uint8_t kZeroBlock[kBlockBytes] = {};
            const uint8_t* block = kZeroBlock;
            if (inside) {
                if (const uint8_t* data =
                        CDHDCache::GetRecord(CDHDCache::MAP0, (wx / 8) * kBlocksHigh + (wy / 8))) {
                    block = data;
                }
            }
            // Hoisted so that the stores into the picture do not make the compiler fetch them
            // again for every cell.
            uint16_t* const land = landFinished.data();
            const size_t n = static_cast<size_t>(iEnd - i);
            for (int jj = j; jj < jEnd; ++jj) {
                uint16_t* row = picture.Row(jj) + i;
                uint8_t* rowHeights = heights.data() + static_cast<size_t>(jj) * mapWidth + i;
                if (!inside) {
                    std::fill_n(row, n, darkKey);
                    std::fill_n(rowHeights, n, uint8_t{0});
                    continue;
                }
                // A group stays inside its block, so its cells are consecutive in the block's
                // row; the last cell's offset is below 4 + 64 x 3, inside the block.
                const int cellY = (wy + (jj - j)) & 7;
                const uint8_t* cell =
                    block + kBlockHeaderBytes + static_cast<size_t>((cellY * 8 + (wx & 7)) * kCellBytes);
                auto landPixel = [&](uint16_t tile) {
                    uint16_t pixel = land[tile];
                    if (pixel == 0) {
                        pixel = land[tile] = (tile > kLastLandTile || tile == kNoDrawLand)
                                                 ? darkKey
                                                 : Finished(colours[tile], level);
                    }
                    return pixel;
                };
                if (n == 8) {
                    // A whole block row: its tile numbers and heights split out at once.
                    uint16_t tiles[8];
                    SplitLandRow(cell, tiles, rowHeights);
#pragma GCC unroll 8
                    for (int k = 0; k < 8; ++k) {
                        row[k] = landPixel(tiles[k]);
                    }
                    continue;
                }
                for (size_t k = 0; k < n; ++k, cell += kCellBytes) {
                    row[k] = landPixel(static_cast<uint16_t>(cell[0] | (cell[1] << 8)));
                    rowHeights[k] = static_cast<uint8_t>(static_cast<int8_t>(cell[2]) + kHeightBias);
                }
            }
            i = iEnd;
        }
        j = jEnd;
    }
}

void CRadarGump::DrawItem(int wx, int wy, int z, uint16_t graphic, uint16_t hue, int level) {
    const int i = wx - x0;
    const int j = wy - y0;
    if (i < 0 || j < 0 || i >= mapWidth || j >= mapHeight) {
        return;
    }
    uint8_t& h = heights[static_cast<size_t>(j) * mapWidth + i];
    const int biased = std::clamp(z + kHeightBias, 0, 255);
    if (biased < h) {
        return;
    }
    h = static_cast<uint8_t>(biased);
    picture.At(i, j) = Finished(ItemColour(graphic, hue), level);
}

void CRadarGump::DrawStatics(bool below, int level) {
    const int s = std::max(x0 / 8, 0);
    const int t = std::max(y0 / 8, 0);
    const int lastX = std::min(s + mapWidth / 8, kLastBlockX);
    const int lastY = std::min(t + mapHeight / 8, kLastBlockY);
    std::vector<uint8_t> records;
    for (int bx = s; bx <= lastX; ++bx) {
        if ((bx * 8 >= kWrapWidth) != below) {
            continue;
        }
        for (int by = t; by <= lastY; ++by) {
            int length = 0;
            uint32_t extra = 0;
            const uint8_t* data = CDHDCache::GetCacheItem(CDHDCache::STAIDX0, CDHDCache::STATICS0,
                                                          bx * kBlocksHigh + by, &length, &extra);
            if (!data || length <= 0) {
                continue;
            }
            records.assign(data, data + length);
            ByteReader r(records.data(), records.size());
            while (r.Remaining() >= static_cast<size_t>(kStaticRecordBytes)) {
                const uint16_t graphic = r.U16LE();
                const int sx = r.U8() & 7;
                const int sy = r.U8() & 7;
                const int sz = r.I8();
                const uint16_t hue = r.U16LE();
                DrawItem(bx * 8 + sx, by * 8 + sy, sz, graphic, hue, level);
            }
        }
    }
}

void CRadarGump::DrawMultis(int level) {
    for (CObj* piece = pMultiCompHead; piece; piece = piece->multiNext) {
        DrawItem(piece->x, piece->y, piece->z, piece->graphic, piece->hue, level);
    }
}

void CRadarGump::BuildTurnRuns() {
    // Map pixel (c, r), c >= 1, lands on the down-right diagonal at (W / 2 - 1 - r + c, r + c) and
    // on the pixel below that, where the frame art holds the key colour. Row y of the shown
    // picture so takes the map pixels with r + c = y at x = 2c - y + W / 2 - 1 and those with
    // r + c = y - 1 at the x between: along a row, every second pixel comes from the map pixel up
    // a row and right a column of the one two to the left. Runs of such pixels are kept.
    turnRuns.clear();
    turnRunsBuilt = true;
    const uint16_t key = KeyColour();
    const int halfW = width / 2;
    const int64_t step = 1 - static_cast<int64_t>(mapWidth);
    std::vector<int64_t> source(static_cast<size_t>(width));
    for (int ty = 0; ty < height; ++ty) {
        std::fill(source.begin(), source.end(), -1);
        const uint16_t* frame = art.Row(ty);
        for (int second = 0; second < 2; ++second) {
            const int sum = ty - second; // r + c of the map pixels landing here
            const int cFirst = std::max(1, sum - (mapHeight - 1));
            const int cLast = std::min(mapWidth - 1, sum);
            for (int c = cFirst; c <= cLast; ++c) {
                const int tx = 2 * c - sum + halfW - 1;
                if (tx >= 0 && tx < width && frame[tx] == key) {
                    source[static_cast<size_t>(tx)] = static_cast<int64_t>(sum - c) * mapWidth + c;
                }
            }
        }
        for (int x = 0; x < width;) {
            if (source[static_cast<size_t>(x)] < 0) {
                ++x;
                continue;
            }
            TurnRun run{static_cast<uint32_t>(ty * width + x),
                        static_cast<uint32_t>(source[static_cast<size_t>(x)]), 0, 1};
            if (x + 1 < width && source[static_cast<size_t>(x) + 1] >= 0) {
                run.odd = static_cast<uint32_t>(source[static_cast<size_t>(x) + 1]);
                run.count = 2;
                while (x + static_cast<int>(run.count) < width) {
                    const uint32_t n = run.count;
                    const int64_t expected =
                        static_cast<int64_t>(n % 2 ? run.odd : run.even) + (n / 2) * step;
                    if (source[static_cast<size_t>(x) + n] != expected) {
                        break;
                    }
                    ++run.count;
                }
            }
            turnRuns.push_back(run);
            x += static_cast<int>(run.count);
        }
    }
}

void CRadarGump::Turn() {
    Bitmap16* turned = Frame(0);
    if (!turned || turned->pixels.size() != art.pixels.size()) {
        return;
    }
    // Map pixels land only where the frame art holds the key colour, and no two land on one
    // place, so the frame's other pixels never change: the art is copied in once, and later
    // renders only put back the pixel under the dot and write the map again.
    if (!turnedFromArt) {
        turned->pixels = art.pixels;
        turnedFromArt = true;
    } else if (savedPixel != 0 && turned->Contains(width / 2, height / 2)) {
        turned->At(width / 2, height / 2) = savedPixel;
    }
    if (!turnRunsBuilt) {
        BuildTurnRuns();
    }
    uint16_t* out = turned->Pixels();
    const uint16_t* map = picture.Pixels();
    const ptrdiff_t mapStep = 1 - static_cast<ptrdiff_t>(mapWidth);
    for (const TurnRun& run : turnRuns) {
        uint16_t* to = out + run.turned;
        const uint16_t* even = map + run.even;
        const uint16_t* odd = map + run.odd;
        uint32_t k = 0;
        // Four pixels to a store.
        for (; k + 4 <= run.count; k += 4, even += 2 * mapStep, odd += 2 * mapStep) {
            const uint64_t four = static_cast<uint64_t>(even[0]) | (static_cast<uint64_t>(odd[0]) << 16) |
                                  (static_cast<uint64_t>(even[mapStep]) << 32) |
                                  (static_cast<uint64_t>(odd[mapStep]) << 48);
            std::memcpy(to + k, &four, sizeof(four));
        }
        for (; k < run.count; ++k) {
            to[k] = k % 2 ? odd[(k % 4) / 2 * mapStep] : even[(k % 4) / 2 * mapStep];
        }
    }
    savedPixel = 0;
}

void CRadarGump::Render() {
    // 1. The picture's corner from the player's position.
    int px = MapManager::CenterX();
    int py = MapManager::CenterY();
    if (pPlayerObject) {
        px = pPlayerObject->x;
        py = pPlayerObject->y;
    }
    x0 = px - mapWidth / 2;
    y0 = py - mapHeight / 2;
    const bool below = px >= kWrapWidth;
    const int level = LightLevel();
    PrepareFinished(level);
    if (mapWidth > 0 && mapHeight > 0) {
        // 2-5. Land, then statics and multi pieces on top where they stand as high or higher.
        DrawLand(below, level);
        DrawStatics(below, level);
        DrawMultis(level);
    }
    // 6. Turned into the frame.
    lastRender = platform::GetClock().TickCount();
    Turn();
    blinkCounter = kBlinkAfterRender;
    BlinkPlayer();
}

void CRadarGump::BlinkPlayer() {
    if (++blinkCounter <= kBlinkPeriod) {
        return;
    }
    blinkCounter = 0;
    Bitmap16* turned = Frame(0);
    if (!turned || !turned->Contains(width / 2, height / 2)) {
        return;
    }
    uint16_t& dot = turned->At(width / 2, height / 2);
    if (savedPixel == 0) {
        savedPixel = dot;
        dot = GraphicManager::Use565() ? kDotPixel565 : kDotPixel555;
    } else {
        dot = savedPixel;
        savedPixel = 0;
    }
}

void CRadarGump::Update() {
    if (platform::GetClock().TickCount() - lastRender >= kRenderInterval) {
        Render();
    }
    BlinkPlayer();
}

void CRadarGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

bool CRadarGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

void CRadarGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, mouse, px, py);
}

void CRadarGump::HandleLButtonUp(int, int) {
    mouse.buttonHeld = 0;
    if (mouse.dragging) {
        mouse.dragging = 0;
        mouse.clickState = 0;
    } else if (mouse.clickState == 2) {
        mouse.clickState = 0;
    }
    MouseManager::SetCapture(nullptr);
}

void CRadarGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CRadarGump::HandleMouseDrag(int px, int py) {
    RestoreDefaultCursor(0);
    if (mouse.buttonHeld && mouse.clickState != 0 &&
        (std::abs(px - grabX) > kClickSlop || std::abs(py - grabY) > kClickSlop)) {
        mouse.dragging = 1;
        mouse.clickState = 0;
    }
    if (!mouse.buttonHeld) {
        return;
    }
    const int screenW = BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : CurrentGumpScreen().width;
    const int screenH = BackBuffer::Rows() > 0 ? BackBuffer::Rows() : CurrentGumpScreen().height;
    int nx = x + px - grabX;
    int ny = y + py - grabY;
    nx = std::min(std::max(nx, kKeepOnScreen - width), screenW - kKeepOnScreen);
    ny = std::min(std::max(ny, kKeepOnScreen - height), screenH - kKeepOnScreen);
    Move(nx - x, ny - y, false);
}

void CRadarGump::HandleMouseTick() {
    ResolveClickOrDrag(mouse);
}

void RegisterRadarWindow() {
    for (int kind : {CRadarGump::kSmallArt, CRadarGump::kLargeArt}) {
        CGumpManager::RegisterGumpFactory(kind, [](CObj*, int k, CGump*, int w, int h) -> CGump* {
            if (w <= 0 || h <= 0) {
                KVReport::warning("CGumpManager::OpenGump: gump art %d for the radar is missing.\n", k);
                return nullptr;
            }
            return new CRadarGump(0, 0, k);
        });
    }
    GetWorldHooks().RenderRadar = [] {
        if (theRadar && IsLiveGump(theRadar)) {
            theRadar->Render();
        }
    };
}
