#pragma once
// Small pictures in the art files' own layouts, for the fuzz targets that draw windows: they
// give the windows something to draw without the forged install.
#include "render/RecordSource.h"
#include "render/UnicodeFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzsupport {

// A square of one colour in gump-art layout: a row-offset word per row, then one run per row.
inline std::vector<uint8_t> SquareGumpArt(int side, uint16_t colour) {
    std::vector<uint8_t> out;
    const auto word = [&out](uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
    };
    for (int row = 0; row < side; ++row) {
        word(static_cast<uint32_t>(side + row));
    }
    for (int row = 0; row < side; ++row) {
        word(colour | (static_cast<uint32_t>(side) << 16));
    }
    return out;
}

// A small item picture in item-art layout: header, size, row offsets, then per row one run of
// half the width after a skip, and the end run.
inline std::vector<uint8_t> SmallItemArt(int w, int h, uint16_t colour) {
    std::vector<uint16_t> words;
    words.push_back(0);
    words.push_back(0);
    words.push_back(static_cast<uint16_t>(w));
    words.push_back(static_cast<uint16_t>(h));
    std::vector<uint16_t> rows;
    for (int y = 0; y < h; ++y) {
        words.push_back(0); // filled below
    }
    for (int y = 0; y < h; ++y) {
        rows.push_back(static_cast<uint16_t>(words.size() - 4 - static_cast<size_t>(h)));
        const int skip = y % 3;
        const int count = w / 2;
        words.push_back(static_cast<uint16_t>(skip));
        words.push_back(static_cast<uint16_t>(count));
        for (int i = 0; i < count; ++i) {
            words.push_back(colour);
        }
        words.push_back(0);
        words.push_back(0);
    }
    for (int y = 0; y < h; ++y) {
        words[4 + static_cast<size_t>(y)] = rows[static_cast<size_t>(y)];
    }
    std::vector<uint8_t> out;
    for (uint16_t v : words) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// A square picture of the given side for each id.
template <size_t N> void PutSquareGumpArts(MemoryRecordSource& art, const uint32_t (&ids)[N], int side) {
    for (uint32_t id : ids) {
        art.Put(id, SquareGumpArt(side, 0x1234),
                (static_cast<uint32_t>(side) << 16) | static_cast<uint32_t>(side));
    }
}

// A built-in Unicode font standing in for the font files: every character from 0x21 to 0x7F
// has a 2 x 3 glyph.
inline const std::vector<uint8_t>& TestUnicodeFont() {
    static const std::vector<uint8_t> font = [] {
        std::vector<uint8_t> file(65536 * 4, 0);
        for (uint32_t c = 0x21; c < 0x80; ++c) {
            const uint32_t offset = static_cast<uint32_t>(file.size());
            for (int i = 0; i < 4; ++i) {
                file[c * 4 + i] = static_cast<uint8_t>(offset >> (8 * i));
            }
            const uint8_t glyph[] = {0, 2, 2, 3, 0xC0, 0x40, 0xC0};
            file.insert(file.end(), glyph, glyph + sizeof glyph);
        }
        return file;
    }();
    return font;
}

// The test font as all three Unicode fonts.
inline void UseTestUnicodeFonts() {
    for (int i = 0; i < 3; ++i) {
        UnicodeSetFontData(i, TestUnicodeFont().data(), TestUnicodeFont().size());
    }
}

} // namespace fuzzsupport
