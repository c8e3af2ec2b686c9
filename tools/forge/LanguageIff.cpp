/*
 * Builds tagged binary blocks in memory and assembles language sections from them. Each builder
 * returns finished bytes, so nesting runs from the inside out: LanguageSectionFile fills the chunk
 * bodies, IffChunk puts tag and size before each, and IffForm wraps the joined chunks in LANG and
 * then DATA. That way a block's size is known before its header is written. PutLanguageSection
 * stores the result in the install.
 */
#include "LanguageIff.h"

namespace forge {
namespace {

// Writes exactly four characters, so the tag must have at least four; its terminating zero is not
// stored.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        b.u8(static_cast<uint8_t>(tag[i]));
    }
}

// Zero-terminated 8-bit text.
void PutText(Bytes& b, const std::string& s) {
    b.raw(s.data(), s.size()).u8(0);
}

} // namespace

std::vector<uint8_t> IffForm(const char* type, const std::vector<uint8_t>& contents) {
    Bytes b;
    PutTag(b, "FORM");
    // The size counts the four bytes of the type but not "FORM" and the size field: 100 bytes of
    // contents give 104.
    b.u32be(static_cast<uint32_t>(contents.size() + 4));
    PutTag(b, type);
    b.append(contents);
    return b.data;
}

std::vector<uint8_t> IffChunk(const char* tag, const std::vector<uint8_t>& data) {
    Bytes b;
    PutTag(b, tag);
    b.u32be(static_cast<uint32_t>(data.size()));
    b.append(data);
    // The pad byte is left out of the stored size: 23 bytes of data keep the size 23.
    if (data.size() & 1) {
        b.u8(0);
    }
    return b.data;
}

std::vector<uint8_t> LanguageSectionFile(const LanguageSectionData& section) {
    const uint32_t count = static_cast<uint32_t>(section.strings.size());
    Bytes info;
    PutText(info, section.code);
    info.u32(static_cast<uint32_t>(section.charSize));
    info.u32(0);
    PutText(info, section.name.empty() ? section.file : section.name);
    info.u32(0);
    info.u32(count);

    Bytes text;
    for (const std::u16string& s : section.strings) {
        for (char16_t c : s) {
            if (section.charSize == 1) {
                text.u8(static_cast<uint8_t>(c));
            } else {
                text.u16(c);
            }
        }
        // An empty string still writes its terminator, so the strings after it keep their numbers.
        if (section.charSize == 1) {
            text.u8(0);
        } else {
            text.u16(0);
        }
    }

    Bytes lang;
    lang.append(IffChunk("INFO", info.data));
    lang.append(IffChunk("TEXT", text.data));
    if (!section.times.empty()) {
        Bytes t;
        for (const auto& f : section.times) {
            t.i32(f.first).i32(f.last);
        }
        lang.append(IffChunk("TIME", t.data));
    }
    if (!section.colors.empty()) {
        Bytes c;
        for (uint32_t rgb : section.colors) {
            // One 32-bit word per channel: 0x00FF8000 becomes 255, 128, 0.
            c.u32((rgb >> 16) & 0xFF).u32((rgb >> 8) & 0xFF).u32(rgb & 0xFF);
        }
        lang.append(IffChunk("COLR", c.data));
    }
    if (!section.fonts.empty()) {
        Bytes f;
        for (int32_t font : section.fonts) {
            f.i32(font);
        }
        lang.append(IffChunk("FONT", f.data));
    }
    if (!section.keys.empty()) {
        Bytes k;
        for (size_t i = 0; i < section.keys.size(); ++i) {
            k.u32(static_cast<uint32_t>(i)).u32(static_cast<uint32_t>(section.keys[i].size()));
            for (int32_t key : section.keys[i]) {
                k.i32(key);
            }
        }
        lang.append(IffChunk("TKEY", k.data));
    }
    return IffForm("DATA", IffForm("LANG", lang.data));
}

void PutLanguageSection(Install& install, const LanguageSectionData& section) {
    install.File("language/" + section.file + "." + section.code) = LanguageSectionFile(section);
}

} // namespace forge
