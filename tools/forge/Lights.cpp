// lightidx.mul and light.mul: the light maps, width x height signed bytes each. Light 1 is the
// camp fire's glow, 2 the lamp post's wide pool, 3 a candle, 4 a narrow beam wider than it is
// tall and 5 a patch of shadow (negative values that darken).
#include "Forge.h"

#include <cstdlib>

namespace forge {
namespace {

// A round glow: peak at the centre falling off with the square of the distance to 0 at the rim.
std::vector<uint8_t> Glow(int width, int height, int peak) {
    std::vector<uint8_t> out;
    const int cx = width / 2;
    const int cy = height / 2;
    const int r = (width < height ? width : height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An ellipse stretched to the map's size.
            const int dx = (x - cx) * r * 2 / width;
            const int dy = (y - cy) * r * 2 / height;
            const int d2 = dx * dx + dy * dy;
            const int v = d2 >= r * r ? 0 : peak * (r * r - d2) / (r * r);
            out.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
        }
    }
    return out;
}

struct LightShape {
    int id;
    int width;
    int height;
    int peak;
};

constexpr LightShape kShapes[] = {
    {1, 64, 64, 24}, {2, 128, 96, 31}, {3, 32, 32, 20}, {4, 96, 32, 28}, {5, 48, 48, -12},
};

} // namespace

FORGE_WRITER(LightFiles, 20) {
    Bytes index;
    Bytes maps;
    for (int id = 0; id < 100; ++id) {
        const LightShape* shape = nullptr;
        for (const LightShape& s : kShapes) {
            if (s.id == id) {
                shape = &s;
            }
        }
        if (!shape) {
            index.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(0).u16(0);
            continue;
        }
        const std::vector<uint8_t> values = Glow(shape->width, shape->height, shape->peak);
        index.u32(static_cast<uint32_t>(maps.size())).u32(static_cast<uint32_t>(values.size()));
        index.u16(static_cast<uint32_t>(shape->width)).u16(static_cast<uint32_t>(shape->height));
        maps.append(values);
    }
    install.File("lightidx.mul") = std::move(index.data);
    install.File("light.mul") = std::move(maps.data);
}

} // namespace forge
