// langcode.iff: the languages the install supports.
#include "LanguageIff.h"

namespace {

struct Language {
    const char* code;
    uint32_t number;
    const char* name;
    const char* country;
};

const Language kLanguages[] = {
    {"enu", 101, "English", "United States"},
    {"deu", 102, "German", "Germany"},
    {"fra", 103, "French", "France"},
};

} // namespace

FORGE_WRITER(LanguageCodes, 20) {
    std::vector<uint8_t> codes;
    for (const Language& l : kLanguages) {
        forge::Bytes record;
        for (const char* text : {l.code}) {
            record.raw(text, std::char_traits<char>::length(text)).u8(0);
        }
        record.u32(l.number);
        record.raw(l.name, std::char_traits<char>::length(l.name)).u8(0);
        record.raw(l.country, std::char_traits<char>::length(l.country)).u8(0);
        // IffChunk pads odd records, so every chunk takes an even number of bytes: the German
        // record has 4 + 4 + 7 + 8 = 23 bytes and its chunk 8 + 23 + 1 = 32.
        const std::vector<uint8_t> chunk = forge::IffChunk("CODE", record.data);
        codes.insert(codes.end(), chunk.begin(), chunk.end());
    }
    // The forms are built from the inside out, each adding 12 bytes: 100 bytes of chunks give a
    // file of 136.
    install.File("language/langcode.iff") =
        forge::IffForm("DATA", forge::IffForm("LANG", forge::IffForm("WIN3", codes)));
}
