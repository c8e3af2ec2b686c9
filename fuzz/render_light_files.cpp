// "lightidx.mul" and "light.mul" from bytes of any length: the first two bytes give the index's
// share of the input, the rest is light.mul. Every map that is kept must be readable whole.
#include "render/LightFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    size_t indexSize = static_cast<size_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    if (indexSize > size) {
        indexSize = size;
    }
    thelightthingie::LoadFromMemory(data, indexSize, data + indexSize, size - indexSize);
    int sum = 0;
    for (int id = -1; id <= kLightIdCount; ++id) {
        const LightMap map = thelightthingie::Map(id);
        if (!map) {
            continue;
        }
        if (map.width <= 0 || map.height <= 0) {
            __builtin_trap();
        }
        sum += map.At(0, 0) + map.At(map.width - 1, map.height - 1);
    }
    // Keeps the reads from being optimised away.
    asm volatile("" : : "r"(sum));
    return 0;
}
