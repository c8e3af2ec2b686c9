// The course map: mrizedop.rle and the chart window's gump art. mrizedop.rle is a one-bit picture
// of the land, one pixel per world cell of the 5120 x 4096 wrapping world: u32 width, u32 height
// (little-endian), then run bytes row by row, a run continuing into the next row: bit 7 clear
// skips (bits 0-6) pixels, bit 7 set sets them. The land shown is the landscape's own (all but
// water and the empty void) on a coast of a large island around it. The arts: the edit toggle
// (5016 off, 5017 on), the clear button (5018), the pin (5020), the compass rose in the chart's
// corner (5021) and the chart's parchment frame in nine parts (5170-5178); and the map item's art
// (item graphic 0x0100).
#include "Forge.h"
#include "Landscape.h"
#include "Pictures.h"
#include "Tiles.h"

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace forge {
namespace {

constexpr int kDensityWidth = 5120;
constexpr int kDensityHeight = 4096;
constexpr int kIslandRadius = 360;
constexpr int kMaxRun = 127;
constexpr uint8_t kSetRun = 0x80;

constexpr uint32_t kEditOff = 5016;
constexpr uint32_t kEditOn = 5017;
constexpr uint32_t kClear = 5018;
constexpr uint32_t kPin = 5020;
constexpr uint32_t kCompass = 5021;
constexpr uint32_t kChartFrame = 5170;

const uint16_t kParchment = Rgb(27, 24, 18);
const uint16_t kParchmentDark = Rgb(20, 16, 10);
const uint16_t kInk = Rgb(6, 4, 2);
const uint16_t kRed = Rgb(24, 3, 3);

// The island's edge: a circle roughened by a few waves.
bool OnIsland(int x, int y) {
    const double dx = x - kStartX;
    const double dy = y - kStartY;
    const double angle = std::atan2(dy, dx);
    const double edge = kIslandRadius * (1.0 + 0.18 * std::sin(3 * angle) + 0.09 * std::cos(7 * angle + 1.0));
    return dx * dx + dy * dy < edge * edge;
}

bool IsLand(int x, int y) {
    if (InLandscape(x, y)) {
        const uint16_t tile = LandscapeAt(x, y).tile;
        return tile != LandWater && tile != LandVoid;
    }
    return OnIsland(x, y);
}

// Run-length codes a one-bit picture (row by row, runs across rows).
std::vector<uint8_t> EncodeDensity(const std::vector<bool>& pixels, uint32_t width, uint32_t height) {
    Bytes out;
    out.u32(width).u32(height);
    size_t i = 0;
    const size_t total = static_cast<size_t>(width) * height;
    while (i < total) {
        const bool set = pixels[i];
        size_t run = 1;
        while (i + run < total && pixels[i + run] == set && run < kMaxRun) {
            ++run;
        }
        out.u8((set ? kSetRun : 0) | static_cast<uint8_t>(run));
        i += run;
    }
    return out.data;
}

} // namespace

FORGE_WRITER(CourseMapFiles, 30) {
    std::vector<bool> land(static_cast<size_t>(kDensityWidth) * kDensityHeight, false);
    for (int y = kStartY - 2 * kIslandRadius; y < kStartY + 2 * kIslandRadius; ++y) {
        for (int x = kStartX - 2 * kIslandRadius; x < kStartX + 2 * kIslandRadius; ++x) {
            if (x >= 0 && y >= 0 && x < kDensityWidth && y < kDensityHeight && IsLand(x, y)) {
                land[static_cast<size_t>(y) * kDensityWidth + x] = true;
            }
        }
    }
    install.File("mrizedop.rle") = EncodeDensity(land, kDensityWidth, kDensityHeight);

    // The map item (graphic 0x0100, a chart by its tile data): a rolled-up parchment.
    {
        Picture roll(20, 12);
        roll.FillRect(2, 2, 16, 8, kParchment);
        roll.Frame(2, 2, 16, 8, 1, Rgb(14, 9, 4));
        roll.FillRect(0, 1, 3, 10, kParchmentDark);
        roll.FillRect(17, 1, 3, 10, kParchmentDark);
        roll.Line(5, 5, 14, 6, kRed);
        install.Indexed("artidx.mul", "art.mul").Put(0x4000 + 0x0100, EncodeItemArt(roll));
    }

    IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    auto put = [&gumps](uint32_t id, const Picture& p) { gumps.Put(id, EncodeGumpArt(p), GumpExtra(p)); };
    for (auto [id, label, face] :
         {std::tuple{kEditOff, "PLOT", Rgb(8, 10, 20)}, std::tuple{kEditOn, "STOP", kRed}}) {
        Picture b(48, 18, face);
        b.Bevel(0, 0, 48, 18, Rgb(20, 20, 26), Rgb(3, 3, 6));
        b.TextCentred(0, 0, 48, 18, label, Rgb(30, 28, 20));
        put(id, b);
    }
    {
        Picture b(60, 18, Rgb(8, 10, 20));
        b.Bevel(0, 0, 60, 18, Rgb(20, 20, 26), Rgb(3, 3, 6));
        b.TextCentred(0, 0, 60, 18, "CLEAR", Rgb(30, 28, 20));
        put(kClear, b);
    }
    {
        Picture pin(9, 9);
        pin.FillCircle(4, 4, 4, kInk);
        pin.FillCircle(4, 4, 2, kRed);
        put(kPin, pin);
    }
    {
        Picture rose(40, 40);
        rose.FillCircle(20, 20, 16, kParchmentDark);
        rose.FillCircle(20, 20, 13, kParchment);
        for (int i = 0; i < 14; ++i) {
            rose.FillRect(19, 6 + i, 2, 1, i < 7 ? kRed : kInk);
            rose.FillRect(6 + i, 19, 1, 2, kInk);
            rose.FillRect(34 - i, 19, 1, 2, kInk);
            rose.FillRect(19, 34 - i, 2, 1, kInk);
        }
        rose.Text(18, 0, "N", kInk);
        put(kCompass, rose);
    }
    // The frame: corners 16 x 16, edges 16 thick, a 32 x 32 centre.
    const int sizes[9][2] = {{16, 16}, {32, 16}, {16, 16}, {16, 32}, {32, 32},
                             {16, 32}, {16, 16}, {32, 16}, {16, 16}};
    for (int part = 0; part < 9; ++part) {
        Picture p(sizes[part][0], sizes[part][1], kParchment);
        for (int y = 0; y < p.Height(); ++y) {
            for (int x = 0; x < p.Width(); ++x) {
                if (Noise(x, y, 17 + part) % 11 == 0) {
                    p.Set(x, y, kParchmentDark);
                }
            }
        }
        const int col = part % 3;
        const int row = part / 3;
        if (row == 0) {
            p.FillRect(0, 2, p.Width(), 3, Rgb(14, 9, 4));
        }
        if (row == 2) {
            p.FillRect(0, p.Height() - 5, p.Width(), 3, Rgb(14, 9, 4));
        }
        if (col == 0) {
            p.FillRect(2, 0, 3, p.Height(), Rgb(14, 9, 4));
        }
        if (col == 2) {
            p.FillRect(p.Width() - 5, 0, 3, p.Height(), Rgb(14, 9, 4));
        }
        put(kChartFrame + static_cast<uint32_t>(part), p);
    }
}

} // namespace forge
