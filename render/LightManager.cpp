/*
 * Applies night and light to a rect that is already drawn. Both passes first call PrepareScene,
 * which has the registered source fill the scene, keeps the lights that have a map and returns the
 * base darkness. ForEachBlock then cuts the rect into blocks; in each, a darkness buffer starts at
 * the base, the overlapping lights are subtracted from it, and the shade table turns darkness and
 * old channel into the new channel. The scene and the prepared lights live in one shared
 * LightState that each pass overwrites, so passes must not run inside one another.
 */
#include "render/LightManager.h"

#include <algorithm>
#include <cstddef>

#include "app/Settings.h"
#include "render/LightFiles.h"
#include "render/LightShade.h"
#include "render/PixelFormat.h"
#include "render/StaticArt.h"

namespace {

// The buffers keep a row stride of 64 even for a narrower block at the rect's edge.
constexpr int kBlockPixels = kLightBlockWidth * kLightBlockHeight;

// One source ready for the blocks: its box and map, and its colour in the coloured pass.
struct PreparedLight {
    Rect box;
    // Points into the memory of the light files, so the list is rebuilt for each pass.
    LightMap map;
    LightColour colour = LightColour::White;
};

// What a light of one colour takes from each channel, for every signed light value.
struct ColourTable {
    int8_t red[256];
    int8_t green[256];
    int8_t blue[256];
};

struct LightState {
    std::function<void(LightScene&)> source;
    LightScene scene;
    std::vector<PreparedLight> lights;
    // Sized by DimmerYellow, which must stay the last enumerator: a colour added after it would
    // index past the end.
    ColourTable colours[static_cast<int>(LightColour::DimmerYellow) + 1];
    bool coloursBuilt = false;
};

LightState& State() {
    static LightState state;
    return state;
}

// Fills the tables for all colours on the first call. A signed light value v is stored at v &
// 0xFF, so -3 sits at 253, and readers must mask the same way.
const ColourTable& ColoursOf(LightColour colour) {
    LightState& s = State();
    if (!s.coloursBuilt) {
        for (int c = 0; c <= static_cast<int>(LightColour::DimmerYellow); ++c) {
            for (int v = -128; v < 128; ++v) {
                const ChannelLight l = ColouredLight(static_cast<LightColour>(c), v);
                s.colours[c].red[v & 0xFF] = static_cast<int8_t>(l.red);
                s.colours[c].green[v & 0xFF] = static_cast<int8_t>(l.green);
                s.colours[c].blue[v & 0xFF] = static_cast<int8_t>(l.blue);
            }
        }
        s.coloursBuilt = true;
    }
    return s.colours[static_cast<int>(colour)];
}

// Asks the world for the scene and turns its sources into boxes; returns the base darkness.
int PrepareScene(bool coloured) {
    LightState& s = State();
    // Without a source these zeros stay, which gives base darkness 0 and no lights.
    s.scene.globalLevel = 0;
    s.scene.personalLevel = 0;
    s.scene.playerIsGhost = false;
    s.scene.sources.clear();
    if (s.source) {
        s.source(s.scene);
    }
    s.lights.clear();
    for (const LightSource& src : s.scene.sources) {
        int id = src.lightId;
        if (id < 0 || id >= kLightIdCount) {
            continue;
        }
        // The swap comes before the map and the box are looked up, so both belong to light 2. It
        // follows the range test, so a source with id 100 stays dark whatever its graphic.
        if (coloured && UsesColouredLightTwo(src.graphic)) {
            id = 2;
        }
        PreparedLight light;
        light.map = thelightthingie::Map(id);
        if (!light.map) {
            continue;
        }
        // The box is exactly as large as the map; ForEachLitPixel relies on this when it indexes
        // the map by the distance from the box's corner.
        light.box = LightBox(id, src.anchorX, src.anchorY);
        light.colour = LightColourOf(src.graphic);
        s.lights.push_back(light);
    }
    return BaseDarkness(s.scene.globalLevel, s.scene.personalLevel, settings.DarkNights,
                        s.scene.playerIsGhost);
}

// The pixels of row y, columns [left, right) of the span target; null when the row does not lie
// wholly inside the target.
uint16_t* TargetRow(const SpanTarget& t, int y, int left, int right) {
    if (!t.pixels || right <= left) {
        return nullptr;
    }
    const ptrdiff_t index = t.offset + static_cast<ptrdiff_t>(y) * t.pitch + left;
    const size_t count = static_cast<size_t>(right - left);
    // The index is signed, so a row that starts before the buffer is refused before the casts.
    // Testing it against the limit first keeps the subtraction from wrapping: with limit 1000 and
    // index 950, a row of 64 pixels exceeds the 50 left and gives null.
    if (index < 0 || static_cast<size_t>(index) > t.limit || count > t.limit - static_cast<size_t>(index)) {
        return nullptr;
    }
    return t.pixels + index;
}

// Channels must be 0-31. In 5:6:5 the five green bits go to bits 6-10 and bit 5 stays 0, so full
// white becomes 0xFFDF.
inline uint16_t Pack(int r, int g, int b, bool use565) {
    return use565 ? static_cast<uint16_t>((r << 11) | (g << 6) | b) : pixel::Make(r, g, b);
}

// Calls fn(light value, index into the block's buffer) for every pixel of the block under the
// light's box.
template <typename Fn> void ForEachLitPixel(const PreparedLight& light, const Rect& block, Fn&& fn) {
    const int left = std::max(block.left, light.box.left);
    const int right = std::min(block.right, light.box.right);
    const int top = std::max(block.top, light.box.top);
    const int bottom = std::min(block.bottom, light.box.bottom);
    for (int y = top; y < bottom; ++y) {
        const int8_t* row = light.map.values + static_cast<size_t>(y - light.box.top) * light.map.width;
        // Folds the block's left edge into the row start, so that base + x is the buffer index.
        // For block.left 128, the third row and x 130, base is 2 * 64 - 128 = 0 and the index 130,
        // which is row 2, column 2.
        const int base = (y - block.top) * kLightBlockWidth - block.left;
        for (int x = left; x < right; ++x) {
            fn(row[x - light.box.left], base + x);
        }
    }
}

// Blocks are laid out from the rect's own corner and cut at its right and bottom edges: a rect 100
// wide gives blocks of 64 and 36.
template <typename BlockFn> void ForEachBlock(const Rect& rect, BlockFn&& fn) {
    for (int top = rect.top; top < rect.bottom; top += kLightBlockHeight) {
        for (int left = rect.left; left < rect.right; left += kLightBlockWidth) {
            fn(Rect{left, top, std::min(left + kLightBlockWidth, rect.right),
                    std::min(top + kLightBlockHeight, rect.bottom)});
        }
    }
}

// A block with no darkness and no light: shading by 0 levels keeps every channel, so only the
// unused top bit is cleared, as the full pass would.
void KeepBlock(const SpanTarget& t, const Rect& block) {
    for (int y = block.top; y < block.bottom; ++y) {
        if (uint16_t* row = TargetRow(t, y, block.left, block.right)) {
            for (int x = 0; x < block.Width(); ++x) {
                row[x] &= 0x7FFF;
            }
        }
    }
}

// The clamp keeps the result a valid row of the shade table. As it acts after each light, the
// order of the lights can matter: from 5, the values 10 then -3 give 0 then 3, but -3 then 10 give
// 8 then 0.
inline int8_t Lighten(int d, int value) {
    return static_cast<int8_t>(std::clamp(d - value, 0, kMaxDarkness));
}

} // namespace

void SetLightSceneSource(std::function<void(LightScene& scene)> source) {
    State().source = std::move(source);
}

// Centres the map on the anchor and lifts it by 22 pixels. A 100 x 80 map at anchor (200, 150)
// covers x 150 to 250 and y 88 to 168, right and bottom excluded.
Rect LightBox(int lightId, int anchorX, int anchorY) {
    const LightMap map = thelightthingie::Map(lightId);
    if (!map) {
        return {};
    }
    const int left = anchorX - map.width / 2;
    const int top = anchorY - map.height / 2 - kLightBoxRaise;
    return Rect{left, top, left + map.width, top + map.height};
}

void CompositeLightsMono(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    const int base = PrepareScene(false);
    const SpanTarget t = GetSpanTarget();
    const uint8_t* shade = GetLightShadeTables().ShadeTable();
    const bool use565 = settings.use565;
    const std::vector<PreparedLight>& lights = State().lights;
    int8_t darkness[kBlockPixels];
    ForEachBlock(rect, [&](const Rect& block) {
        for (int y = 0; y < block.Height(); ++y) {
            std::fill_n(darkness + y * kLightBlockWidth, block.Width(), static_cast<int8_t>(base));
        }
        bool lit = false;
        for (const PreparedLight& light : lights) {
            if (RectsOverlap(block, light.box)) {
                lit = true;
                ForEachLitPixel(light, block,
                                [&](int value, int i) { darkness[i] = Lighten(darkness[i], value); });
            }
        }
        // With use565 even an unlit block needs the full loop, because its pixels still have to be
        // rewritten as 5:6:5.
        if (!lit && base == 0 && !use565) {
            KeepBlock(t, block);
            return;
        }
        for (int y = block.top; y < block.bottom; ++y) {
            uint16_t* row = TargetRow(t, y, block.left, block.right);
            if (!row) {
                continue;
            }
            const int8_t* d = darkness + (y - block.top) * kLightBlockWidth;
            for (int x = 0; x < block.Width(); ++x) {
                // Picks the 32-entry row for this darkness; at 16 levels a channel of 20 becomes
                // 10.
                const uint8_t* s = shade + d[x] * kLightLevels;
                const uint16_t p = row[x];
                row[x] = Pack(s[pixel::Red(p)], s[pixel::Green(p)], s[pixel::Blue(p)], use565);
            }
        }
    });
}

// Takes the same steps as the monochrome pass with one darkness buffer per channel. A Red light of
// value 10 over base 20 leaves red at 10 and keeps green and blue at 20.
void CompositeLightsColored(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    const int base = PrepareScene(true);
    const SpanTarget t = GetSpanTarget();
    const uint8_t* shade = GetLightShadeTables().ShadeTable();
    const bool use565 = settings.use565;
    const std::vector<PreparedLight>& lights = State().lights;
    int8_t red[kBlockPixels];
    int8_t green[kBlockPixels];
    int8_t blue[kBlockPixels];
    ForEachBlock(rect, [&](const Rect& block) {
        for (int y = 0; y < block.Height(); ++y) {
            std::fill_n(red + y * kLightBlockWidth, block.Width(), static_cast<int8_t>(base));
            std::fill_n(green + y * kLightBlockWidth, block.Width(), static_cast<int8_t>(base));
            std::fill_n(blue + y * kLightBlockWidth, block.Width(), static_cast<int8_t>(base));
        }
        bool lit = false;
        for (const PreparedLight& light : lights) {
            if (RectsOverlap(block, light.box)) {
                lit = true;
                const ColourTable& c = ColoursOf(light.colour);
                ForEachLitPixel(light, block, [&](int value, int i) {
                    const int v = value & 0xFF;
                    red[i] = Lighten(red[i], c.red[v]);
                    green[i] = Lighten(green[i], c.green[v]);
                    blue[i] = Lighten(blue[i], c.blue[v]);
                });
            }
        }
        if (!lit && base == 0 && !use565) {
            KeepBlock(t, block);
            return;
        }
        for (int y = block.top; y < block.bottom; ++y) {
            uint16_t* row = TargetRow(t, y, block.left, block.right);
            if (!row) {
                continue;
            }
            const int at = (y - block.top) * kLightBlockWidth;
            for (int x = 0; x < block.Width(); ++x) {
                // The old pixel is read as 5:5:5 even when 5:6:5 is written back, so the pass must
                // run once over freshly drawn pixels; a second run would misread its own output.
                const uint16_t p = row[x];
                row[x] = Pack(shade[red[at + x] * kLightLevels + pixel::Red(p)],
                              shade[green[at + x] * kLightLevels + pixel::Green(p)],
                              shade[blue[at + x] * kLightLevels + pixel::Blue(p)], use565);
            }
        }
    });
}

// The colour tables stay built, since they depend on nothing but constants.
void ResetLightManagerForTests() {
    LightState& s = State();
    s.source = nullptr;
    s.scene = LightScene{};
    s.lights.clear();
}
