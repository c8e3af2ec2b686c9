#pragma once
// The light maps of "light.mul", found through "lightidx.mul" (12-byte records: u32 offset into
// light.mul, u32 length, u16 width, u16 height, indexed by light id). A map is width x height
// signed bytes row by row: a positive value takes darkness away, a negative one adds it. Light
// ids 0-99 exist; 100 and above mean no light. Both files stay mapped from start-up to shutdown.
#include <cstddef>
#include <cstdint>

constexpr int kLightIdCount = 100;
constexpr size_t kLightIndexRecordBytes = 12;

struct LightMap {
    const int8_t* values = nullptr; // null when the light has no usable map
    int width = 0;
    int height = 0;
    explicit operator bool() const { return values != nullptr; }
    int At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

class thelightthingie {
public:
    // Maps "lightidx.mul" and "light.mul" from the install path and checks every map against
    // light.mul; a missing file leaves every light without a map.
    static void startup();
    static void shutdown();

    // The same checks over bytes held in memory (tests, tools); the bytes are copied.
    static void LoadFromMemory(const uint8_t* index, size_t indexSize, const uint8_t* maps, size_t mapsSize);

    // The map of a light id; an empty map for ids outside 0-99 and for refused entries.
    static LightMap Map(int lightId);
    // Tests: no files, no maps.
    static void ResetForTests();
};
