#pragma once
// The mapped Unicode font files behind render/UnicodeFont.h.
#include <cstddef>
#include <cstdint>

struct UnicodeFontFileView {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The file name of a font: "unifont.mul" for font 0, "unifont%d.mul" for the others.
const char* UnicodeFontFileName(int font);

// Maps one font file whole and keeps it mapped until UnmapUnicodeFontFiles. A file that does not
// open is fatal; a file that opens but cannot be mapped, or is too short for its glyph table,
// gives an empty view (that font is unavailable).
UnicodeFontFileView MapUnicodeFontFile(int font);
void UnmapUnicodeFontFiles();
