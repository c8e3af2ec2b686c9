// A Unicode font file of any contents, mapped from disk as the program maps its fonts, then
// measured, wrapped and drawn in every style. The glyph table points a few characters at offsets
// taken from the input (most of them into the input's own bytes, some anywhere), so that glyph
// headers and rows of every shape are read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/CMMF.h"
#include "fuzz/FuzzUserRoot.h"
#include "render/Bitmap16.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

namespace {

const char16_t kCharacters[16] = {u'a',   u'b',   u'c',   u'd',   u'e',   u'f',  u'g', u'h',
                                  0x4E00, 0x4E01, 0x3002, 0x300C, 0xAC00, u'\n', u'.', u'W'};

// The font file: the glyph table is written whole once; each input then rewrites only the sixteen
// entries it sets and the bytes after the table, and cuts the file to its new length.
const std::filesystem::path& FilePath() {
    static std::filesystem::path path;
    if (path.empty()) {
        path = fuzzsupport::ScratchFile("unifont");
        path += ".mul";
        const std::vector<uint8_t> table(UNICODE_FONT_TABLE_BYTES, 0);
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(table.data(), 1, table.size(), out);
            std::fclose(out);
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        });
    }
    return path;
}

bool WriteFontFile(const uint8_t (&entries)[std::size(kCharacters)][4], const uint8_t* tail,
                   size_t tailSize) {
    FILE* out = std::fopen(FilePath().c_str(), "r+b");
    if (!out) {
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < std::size(kCharacters) && ok; ++i) {
        ok = std::fseek(out, static_cast<long>(kCharacters[i]) * 4, SEEK_SET) == 0 &&
             std::fwrite(entries[i], 1, 4, out) == 4;
    }
    ok = ok && std::fseek(out, static_cast<long>(UNICODE_FONT_TABLE_BYTES), SEEK_SET) == 0 &&
         std::fwrite(tail, 1, tailSize, out) == tailSize;
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    std::filesystem::resize_file(FilePath(), UNICODE_FONT_TABLE_BYTES + tailSize, ec);
    return ok && !ec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t entries[std::size(kCharacters)][4];
    size_t used = 0;
    auto next = [&]() -> uint8_t { return used < size ? data[used++] : 0; };
    for (auto& entry : entries) {
        const uint8_t how = next();
        uint32_t offset = static_cast<uint32_t>(next()) | (static_cast<uint32_t>(next()) << 8);
        if (how & 0x80) {
            offset |= (static_cast<uint32_t>(next()) << 16) | (static_cast<uint32_t>(next()) << 24);
        } else {
            offset += static_cast<uint32_t>(UNICODE_FONT_TABLE_BYTES);
        }
        for (int i = 0; i < 4; ++i) {
            entry[i] = static_cast<uint8_t>(offset >> (8 * i));
        }
    }
    const uint8_t style = next();
    const uint8_t spaceWidth = next();
    const uint8_t wrap = next();
    if (!WriteFontFile(entries, data + used, size - used)) {
        return 0;
    }
    CMMF mapped(FilePath().c_str());
    if (!mapped.open()) {
        return 0;
    }
    UnicodeResetForTests();
    UnicodeSetFontData(0, mapped.getBase(), mapped.getSize());
    UnicodeSetSpaceWidth(spaceWidth % 21 + 1);
    UnicodeSetAntiAlias(style & 1);
    PushUnicodeStyle((style & 0x8) ? 0x10 | 0x8 | 0x20 : 0);

    // A text of the mapped characters chosen by the input's bytes.
    std::u16string text;
    for (size_t i = 0; i < 40 && i < size; ++i) {
        const uint8_t b = data[(used + i) % size];
        text += (b & 0x10) ? u' ' : kCharacters[b & 0xF];
    }
    int width = 0, height = 0, zero = 0, x = 0, y = 0;
    UnicodeGetStringWidth(text.c_str());
    UnicodeGetWordWidth(text.c_str());
    UnicodeGetFitCount(text.c_str(), wrap);
    UnicodeFindBreak(text.c_str(), wrap);
    UnicodeCalcInfo(text.c_str(), width, height, zero);
    UnicodeCalcInfoWrap(text.c_str(), wrap, width, height, zero);
    UnicodeGetWrapEndXY(static_cast<int>(text.size() / 2), text.c_str(), wrap, x, y);
    UnicodeTrimToFit(text.c_str(), wrap, wrap / 2, 40);

    Bitmap16 picture(64, 40);
    const Rect clip{0, 0, 64, 40};
    UnicodeDrawString(picture.Pixels(), picture.width, text.c_str(), -5, 3, 0x7FFF, clip);
    UnicodeDrawStringWrapSelected(picture.Pixels(), wrap, picture.width, text.c_str(), 2, -4, 0x7C00, clip,
                                  0x1F, 2, 9);
    UnicodeDrawStringWrap(picture.Pixels(), wrap, picture.width, text.c_str(), 0, 0, 0x03E0, clip, true);
    PopUnicodeStyle();
    UnicodeResetForTests();
    return 0;
}
