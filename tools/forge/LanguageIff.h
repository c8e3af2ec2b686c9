#pragma once
// Building blocks of the language files: nested FORM/CHUNK blocks with big-endian sizes, and
// language sections (one numbered list of strings per file and language). Other writers that
// need a section of their own call PutLanguageSection.
#include "Forge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// "FORM", big-endian size (type + contents), type, contents.
std::vector<uint8_t> IffForm(const char* type, const std::vector<uint8_t>& contents);
// Tag, big-endian size, data, and a pad byte when the size is odd.
std::vector<uint8_t> IffChunk(const char* tag, const std::vector<uint8_t>& data);

struct LanguageSectionData {
    std::string file; // file name without extension, e.g. "cliloc-1"
    std::string code; // language code, e.g. "enu"
    std::string name; // the section name stored in INFO (the file name when empty)
    int charSize = 2; // 2: UTF-16 little-endian, 1: 8-bit
    std::vector<std::u16string> strings;
    struct Frames {
        int32_t first;
        int32_t last;
    };
    std::vector<Frames> times;              // one per string when not empty
    std::vector<std::vector<int32_t>> keys; // one key list per string when not empty
    std::vector<uint32_t> colors;           // 0x00RRGGBB per string when not empty
    std::vector<int32_t> fonts;             // per string when not empty
};

// The whole section file.
std::vector<uint8_t> LanguageSectionFile(const LanguageSectionData& section);
// Writes "language/<file>.<code>".
void PutLanguageSection(Install& install, const LanguageSectionData& section);

} // namespace forge
