// A "fonts.mul" of any contents, then every present font measured, wrapped (with indents) and
// drawn with and without hues and shading.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/KVReport.h"
#include "app/Settings.h"
#include "render/Bitmap16.h"
#include "render/FontManager.h"
#include "render/HueManager.h"
#include "render/Rect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        HueManager::ResetForTests();
        started = true;
    }
    // With the first byte's high bit set, a well-formed file is built around the input: font 0 and,
    // with bit 6 set, one more font of small glyphs whose sizes and pixels come from the input's
    // bytes, so that measuring and drawing see glyphs of every shape (most glyphs are tiny, a size
    // byte with its high bit set gives up to 11 x 13). Otherwise the input is the file as it stands.
    if (size > 1 && (data[0] & 0x80)) {
        // Room for the largest file this can build, kept for the whole run.
        constexpr size_t kMaxGlyphBytes = 3 + 11 * 13 * 2;
        static std::vector<uint8_t> buffer(FontManager::kFontCount + 2 * CFont::kGlyphCount * kMaxGlyphBytes);
        uint8_t* out = buffer.data();
        size_t at = 0;
        // The input after its first byte, read round and round.
        const uint8_t* const ring = data + 1;
        const size_t ringSize = size - 1;
        auto next = [&]() -> uint8_t {
            const uint8_t b = ring[at];
            at = at + 1 == ringSize ? 0 : at + 1;
            return b;
        };
        // n bytes of the ring at once, as n calls of next() would give them.
        auto copyNext = [&](uint8_t* to, size_t n) {
            while (n > 0) {
                const size_t run = std::min(n, ringSize - at);
                std::memcpy(to, ring + at, run);
                to += run;
                n -= run;
                at = at + run == ringSize ? 0 : at + run;
            }
        };
        for (int font = 0; font < FontManager::kFontCount; ++font) {
            const bool present =
                font == 0 || ((data[0] & 0x40) && font == (data[0] & 0x3F) % FontManager::kFontCount);
            *out++ = present ? 1 : 0;
            if (!present) {
                continue;
            }
            for (int g = 0; g < CFont::kGlyphCount; ++g) {
                const uint8_t widthByte = next();
                const uint8_t heightByte = next();
                const uint8_t width = widthByte % ((widthByte & 0x80) ? 12 : 4);
                const uint8_t height = heightByte % ((heightByte & 0x80) ? 14 : 4);
                *out++ = width;
                *out++ = height;
                *out++ = next();
                const size_t pixelBytes = static_cast<size_t>(width) * height * 2;
                copyNext(out, pixelBytes);
                out += pixelBytes;
            }
        }
        const std::span<const uint8_t> file(buffer.data(), static_cast<size_t>(out - buffer.data()));
        FontManager::LoadFontsFromBytes(file.data(), file.size());
        // A verdata-style replacement of one font from the raw bytes.
        FontManager::ReplaceFontFromBytes(data[1] % FontManager::kFontCount, data, size);
    } else {
        FontManager::LoadFontsFromBytes(data, size);
    }
    std::string text;
    for (size_t i = 0; i < 64 && i < size; ++i) {
        const uint8_t b = data[size - 1 - i];
        text += static_cast<char>(b == 0 ? ' ' : b);
    }
    const int wrap = size ? data[0] % 64 : 10;
    const int indent = size > 1 ? data[1] % 40 : 0;
    Bitmap16 picture(64, 64);
    const Rect clip{0, 0, 64, 64};
    for (int font = 0; font < FontManager::kFontCount; ++font) {
        if (!FontManager::IsFontLoaded(font)) {
            continue;
        }
        int width = 0, height = 0, baseline = 0, x = 0, y = 0;
        FontManager::GetStringInfo(font, text.c_str(), width, height, baseline);
        FontManager::FindBreak(font, text.c_str(), wrap);
        FontManager::GetFitCount(font, text.c_str(), wrap);
        FontManager::CalcInfoWrap(font, text.c_str(), wrap, width, height, baseline, indent);
        FontManager::GetStringWrapEndXY(font, 5, text.c_str(), wrap, x, y);
        FontManager::TrimToFit(font, text.c_str(), wrap, 30, 30);
        settings.ShadedFonts = (font & 1) != 0;
        FontManager::DrawString(2, 10, font, font, text.c_str(), picture.Pixels(), 64, clip);
        FontManager::DrawStringBufEllips(-3, 20, font, 0, text.c_str(), picture.Pixels(), 64, clip);
        FontManager::DrawstringBuf(0, -5, font, 3, text.c_str(), wrap, picture.Pixels(), 64, clip, indent, 0,
                                   font & 2);
    }
    settings.ShadedFonts = false;
    // Nothing of this input's stays allocated: libFuzzer looks for leaks in every input that ends
    // with more allocations than it began with, and that check is slow.
    FontManager::ResetForTests();
    return 0;
}
