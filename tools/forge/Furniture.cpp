// Seats for sitting: an arm chair facing south-west (graphic 2896), a bench (2861) and a stool
// (3315), with their tile data patched into tiledata.mul and their item art added to art.mul.
#include "Forge.h"
#include "Pictures.h"

#include <cstddef>

namespace forge {
namespace {

constexpr uint16_t kArmChair = 2896;
constexpr uint16_t kBench = 2861;
constexpr uint16_t kStool = 3315;
constexpr uint32_t kArticleA = 0x4000;
constexpr uint32_t kSurface = 0x200;
// tiledata.mul: 512 land groups of 4 + 32 x 26 bytes, then item groups of 4 + 32 x 37 bytes.
constexpr size_t kItemGroups = 512 * (4 + 32 * 26);
constexpr size_t kItemGroupBytes = 4 + 32 * 37;
constexpr size_t kItemRecordBytes = 37;

struct Seat {
    uint16_t graphic;
    uint8_t height;
    const char* name;
};

constexpr Seat kSeats[] = {
    {kArmChair, 5, "chair"},
    {kBench, 3, "bench"},
    {kStool, 3, "stool"},
};

Picture SeatPicture(uint16_t graphic) {
    const uint16_t wood = Rgb(16, 10, 5);
    const uint16_t dark = Shade(wood, 2, 3);
    const uint16_t cushion = Rgb(20, 4, 6);
    switch (graphic) {
    case kArmChair: {
        Picture p(44, 64);
        p.FillRect(6, 4, 30, 34, wood); // back
        p.Frame(6, 4, 30, 34, 2, dark);
        p.FillRect(4, 36, 36, 10, cushion); // seat
        p.FillRect(2, 30, 6, 18, dark);     // arm rests
        p.FillRect(36, 30, 6, 18, dark);
        p.FillRect(6, 46, 4, 18, dark); // legs
        p.FillRect(34, 46, 4, 18, dark);
        return p;
    }
    case kBench: {
        Picture p(44, 30);
        p.FillRect(0, 6, 44, 8, wood);
        p.Frame(0, 6, 44, 8, 1, dark);
        p.FillRect(3, 14, 4, 16, dark);
        p.FillRect(37, 14, 4, 16, dark);
        return p;
    }
    default: {
        Picture p(30, 30);
        p.FillCircle(15, 8, 8, wood);
        p.FillRect(6, 14, 3, 16, dark);
        p.FillRect(21, 14, 3, 16, dark);
        return p;
    }
    }
}

} // namespace

FORGE_WRITER(FurnitureFiles, 30) {
    std::vector<uint8_t>& tiles = install.File("tiledata.mul");
    IndexedFile& art = install.Indexed("artidx.mul", "art.mul");
    for (const Seat& seat : kSeats) {
        Bytes record;
        record.u32(kArticleA | kSurface).u8(20).u8(0).u32(0).u16(0).u16(0).u16(0).u8(seat.height);
        record.text(seat.name, 20);
        const size_t at =
            kItemGroups + (seat.graphic / 32) * kItemGroupBytes + 4 + (seat.graphic % 32) * kItemRecordBytes;
        if (at + kItemRecordBytes <= tiles.size()) {
            for (size_t i = 0; i < kItemRecordBytes; ++i) {
                tiles[at + i] = record.data[i];
            }
        }
        art.Put(0x4000u + seat.graphic, EncodeItemArt(SeatPicture(seat.graphic)));
    }
}

} // namespace forge
