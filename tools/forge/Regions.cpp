// regions.mul: named regions of the world. The first 16-bit word chooses the record layout:
// below 0xFACE there is no version word and records have 58 bytes; 0xFACE gives 103-byte
// records and above it 107-byte ones. The install gets the 107-byte layout; the other two go
// to "layouts/" for the tests.
#include "Forge.h"
#include "Landscape.h"

#include <string>
#include <vector>

namespace forge {
namespace {

struct Region {
    std::string name;
    uint16_t number;
    int16_t x1, y1, x2, y2, z1, z2;
    uint32_t value;
    std::string second;
};

std::vector<Region> Regions() {
    return {
        {"Crossroads", 1, kStartX - 8, kStartY - 8, kStartX + 8, kStartY + 8, -128, 127, 7, "cobbles"},
        {"Pond", 2, kStartX + 8, kStartY - 20, kStartX + 20, kStartY - 4, -128, 127, 0, "water"},
        {"Hill", 40, kStartX - 26, kStartY + 4, kStartX - 6, kStartY + 24, -128, 127, 3, "rock"},
        // A number past the table: the client skips it.
        {"Nowhere", 9000, 0, 0, 1, 1, 0, 0, 0, ""},
        // A later record of the same number replaces the earlier one.
        {"Crossroads Square", 1, kStartX - 4, kStartY - 4, kStartX + 4, kStartY + 4, -128, 127, 9, "square"},
    };
}

std::vector<uint8_t> Write(int layout) {
    Bytes b;
    if (layout == 103) {
        b.u16(0xFACE);
    } else if (layout == 107) {
        b.u16(0xFACF);
    }
    for (const Region& r : Regions()) {
        b.text(r.name, 40).u16(r.number);
        b.i16(r.x1).i16(r.y1).i16(r.x2).i16(r.y2).i16(r.z1).i16(r.z2).u32(r.value);
        if (layout == 58) {
            continue;
        }
        b.text(r.second, 40).i16(r.number * 2).i16(-r.number);
        if (layout == 103) {
            b.u8(r.number & 0xFF);
        } else {
            b.i16(r.number * 3).u8(5).i16(-7);
        }
    }
    return b.data;
}

} // namespace

FORGE_WRITER(RegionsFile, 20) {
    install.File("regions.mul") = Write(107);
    install.File("layouts/regions-58.mul") = Write(58);
    install.File("layouts/regions-103.mul") = Write(103);
    install.File("layouts/regions-107.mul") = Write(107);
}

} // namespace forge
