#include "LanguageIff.h"

namespace forge {
namespace {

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
    if (data.size() & 1) {
        b.u8(0);
    }
    return b.data;
}

std::vector<uint8_t> LanguageSectionFile(const LanguageSectionSpec& spec) {
    const uint32_t count = static_cast<uint32_t>(spec.strings.size());
    Bytes info;
    PutText(info, spec.code);
    info.u32(static_cast<uint32_t>(spec.charSize));
    info.u32(0);
    PutText(info, spec.name.empty() ? spec.file : spec.name);
    info.u32(0);
    info.u32(count);

    Bytes text;
    for (const std::u16string& s : spec.strings) {
        for (char16_t c : s) {
            if (spec.charSize == 1) {
                text.u8(static_cast<uint8_t>(c));
            } else {
                text.u16(c);
            }
        }
        if (spec.charSize == 1) {
            text.u8(0);
        } else {
            text.u16(0);
        }
    }

    Bytes lang;
    lang.append(IffChunk("INFO", info.data));
    lang.append(IffChunk("TEXT", text.data));
    if (!spec.times.empty()) {
        Bytes t;
        for (const auto& f : spec.times) {
            t.i32(f.first).i32(f.last);
        }
        lang.append(IffChunk("TIME", t.data));
    }
    if (!spec.colors.empty()) {
        Bytes c;
        for (uint32_t rgb : spec.colors) {
            c.u32((rgb >> 16) & 0xFF).u32((rgb >> 8) & 0xFF).u32(rgb & 0xFF);
        }
        lang.append(IffChunk("COLR", c.data));
    }
    if (!spec.fonts.empty()) {
        Bytes f;
        for (int32_t font : spec.fonts) {
            f.i32(font);
        }
        lang.append(IffChunk("FONT", f.data));
    }
    if (!spec.keys.empty()) {
        Bytes k;
        for (size_t i = 0; i < spec.keys.size(); ++i) {
            k.u32(static_cast<uint32_t>(i)).u32(static_cast<uint32_t>(spec.keys[i].size()));
            for (int32_t key : spec.keys[i]) {
                k.i32(key);
            }
        }
        lang.append(IffChunk("TKEY", k.data));
    }
    return IffForm("DATA", IffForm("LANG", lang.data));
}

void PutLanguageSection(Install& install, const LanguageSectionSpec& spec) {
    install.File("language/" + spec.file + "." + spec.code) = LanguageSectionFile(spec);
}

} // namespace forge
