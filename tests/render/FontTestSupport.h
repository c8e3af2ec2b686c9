#pragma once
// Small font files built inside the tests, so that every width and pixel a test expects can be
// read off the test itself.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/Bitmap16.h"

namespace fonttest {

// A 1-bit glyph drawn as text rows: '#' is a lit pixel.
struct UniGlyph {
    int offsetX = 0;
    int offsetY = 0;
    std::vector<std::string> rows;
    int width = -1; // -1: the longest row's length
};

// The bytes of a Unicode font file with these glyphs.
inline std::vector<uint8_t> BuildUnicodeFont(const std::map<char16_t, UniGlyph>& glyphs) {
    std::vector<uint8_t> file(65536 * 4, 0);
    for (const auto& [c, g] : glyphs) {
        const uint32_t offset = static_cast<uint32_t>(file.size());
        for (int i = 0; i < 4; ++i) {
            file[c * 4 + i] = static_cast<uint8_t>(offset >> (8 * i));
        }
        int width = g.width;
        if (width < 0) {
            width = 0;
            for (const auto& row : g.rows) {
                width = std::max(width, static_cast<int>(row.size()));
            }
        }
        file.push_back(static_cast<uint8_t>(g.offsetX));
        file.push_back(static_cast<uint8_t>(g.offsetY));
        file.push_back(static_cast<uint8_t>(width));
        file.push_back(static_cast<uint8_t>(g.rows.size()));
        for (const auto& row : g.rows) {
            std::vector<uint8_t> bytes((width + 7) / 8, 0);
            for (int x = 0; x < static_cast<int>(row.size()) && x < width; ++x) {
                if (row[x] == '#') {
                    bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
    }
    return file;
}

// A solid glyph of the given size.
inline UniGlyph Block(int width, int height, int offsetX = 0, int offsetY = 0) {
    UniGlyph g;
    g.offsetX = offsetX;
    g.offsetY = offsetY;
    g.rows.assign(height, std::string(width, '#'));
    return g;
}

// One glyph of an 8-bit font: pixels row by row, and the rows below the baseline.
struct AsciiGlyph {
    int width = 0;
    int height = 0;
    int descent = 0;
    std::vector<uint16_t> pixels;
};

inline AsciiGlyph SolidGlyph(int width, int height, int descent, uint16_t colour) {
    return AsciiGlyph{width, height, descent, std::vector<uint16_t>(width * height, colour)};
}

// The bytes of a fonts file: fonts[n] empty means font n is absent; a present font lists the
// glyphs it has (the others are 0 x 0).
inline std::vector<uint8_t> BuildFontsFile(const std::vector<std::map<unsigned, AsciiGlyph>>& fonts,
                                           const std::vector<bool>& present) {
    std::vector<uint8_t> out;
    for (int font = 0; font < 25; ++font) {
        const bool has = font < static_cast<int>(present.size()) && present[font];
        out.push_back(has ? 1 : 0);
        if (!has) {
            continue;
        }
        for (unsigned c = 32; c < 256; ++c) {
            AsciiGlyph g;
            if (font < static_cast<int>(fonts.size())) {
                auto it = fonts[font].find(c);
                if (it != fonts[font].end()) {
                    g = it->second;
                }
            }
            out.push_back(static_cast<uint8_t>(g.width));
            out.push_back(static_cast<uint8_t>(g.height));
            out.push_back(static_cast<uint8_t>(g.descent));
            for (uint16_t p : g.pixels) {
                out.push_back(static_cast<uint8_t>(p));
                out.push_back(static_cast<uint8_t>(p >> 8));
            }
        }
    }
    return out;
}

// A picture as text rows: '.' for 0 and a letter per distinct colour given in the legend.
inline std::vector<std::string> Picture(const Bitmap16& bitmap, const std::map<uint16_t, char>& legend) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x) {
            const uint16_t p = bitmap.At(x, y);
            auto it = legend.find(p);
            row += p == 0 ? '.' : (it != legend.end() ? it->second : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace fonttest
