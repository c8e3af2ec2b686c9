// Any UTF-16 text as an HTML document: parsed, drawn into a small picture with a built-in font,
// hit-tested at a few points and asked for caret positions. The first two input bytes choose the
// document flags.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzArt.h"
#include "gump/HTMLDocument.h"
#include "render/UnicodeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    fuzzsupport::UseTestUnicodeFonts();
    const uint32_t flags = static_cast<uint32_t>(data[0] | (data[1] << 8)) & 0x1D7B;
    std::u16string text;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        text += c == 0 ? u' ' : c;
    }
    HTMLDocument doc(text.c_str(), flags, 0x7FFF);
    static std::vector<uint16_t> pixels(64 * 48);
    const Rect clip{2, 3, 60, 40};
    doc.Render(pixels.data(), 64, 48, &clip, static_cast<int>(size % 40), 1, static_cast<int>(size % 7),
               true);
    std::u16string target;
    for (int y = 0; y < 48; y += 9) {
        for (int x = 0; x < 64; x += 13) {
            doc.GetLinkAt(x, y, target);
        }
    }
    int x = 0;
    int y = 0;
    doc.CharIndexAt(30, 20, &clip, 0);
    doc.CharPosition(static_cast<int>(size / 3), x, y, &clip, 0);
    HTMLVisitedRing::Shutdown();
    std::tm out{};
    ParseHTMLDate(out, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
