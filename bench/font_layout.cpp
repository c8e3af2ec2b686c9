// Laying out and drawing a 30,000-character text with the forged fonts, against a plain copy of
// the picture it is drawn into.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/TempUserFolders.h"
#include "render/Bitmap16.h"
#include "render/FontManager.h"
#include "render/HueManager.h"
#include "render/Rect.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

namespace {

constexpr int kTextLength = 30000;
constexpr int kWrapWidth = 600;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// Reads the whole file as bytes; one that cannot be opened gives an empty vector and no error.
std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the font files' bytes as members, because the font code is handed bare pointers into these
// vectors.
struct Fonts {
    std::vector<uint8_t> unicode[3];
    std::vector<uint8_t> ascii;

    Fonts() {
        const char* names[3] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
        for (int i = 0; i < 3; ++i) {
            unicode[i] = ReadFixture(names[i]);
            UnicodeSetFontData(i, unicode[i].data(), unicode[i].size());
        }
        ascii = ReadFixture("fonts.mul");
        FontManager::LoadFontsFromBytes(ascii.data(), ascii.size());
        HueManager::ResetForTests();
    }
};

// The fonts are loaded on the first call and kept until the program ends. Each text benchmark
// calls this before its timed loop, so file reading is not measured.
Fonts& SharedFonts() {
    static Fonts fonts;
    return fonts;
}

// Words of varied length with some ideographs and full stops mixed in.
std::u16string WideText() {
    std::u16string text;
    const char16_t* words[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"a", u"lazy", u"dog."};
    for (int i = 0; static_cast<int>(text.size()) < kTextLength; ++i) {
        // Each 17th token is two ideographs and a full stop in place of a word: i = 16 gives
        // 0x4E10, 0x4E30 and 0x3002.
        if (i % 17 == 16) {
            text += static_cast<char16_t>(0x4E00 + i % 64);
            text += static_cast<char16_t>(0x4E00 + (i * 7) % 64);
            text += 0x3002;
        } else {
            text += words[i % 9];
        }
        text += u' ';
    }
    // The last token can run past the target by a few characters. Cutting to exactly kTextLength
    // matters because the item counts below assume that length.
    text.resize(kTextLength);
    return text;
}

std::string AsciiText() {
    std::string text;
    const std::u16string wide = WideText();
    for (char16_t c : wide) {
        // One byte per character keeps the length at 30,000; an ideographic token becomes "xxx".
        text += c < 128 ? static_cast<char>(c) : 'x';
    }
    return text;
}

void BM_UnicodeLayout(benchmark::State& state) {
    SharedFonts();
    SetUnicodeFont(1);
    const std::u16string text = WideText();
    for (auto _ : state) {
        int width = 0, height = 0, zero = 0;
        UnicodeCalcInfoWrap(text.c_str(), kWrapWidth, width, height, zero);
        benchmark::DoNotOptimize(height);
    }
    // Items are characters, so the reported rate is characters per second.
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_UnicodeLayout);

void BM_UnicodeLayoutAndDraw(benchmark::State& state) {
    SharedFonts();
    const std::u16string text = WideText();
    int lines = 0;
    {
        // One untimed layout finds the height of the wrapped text, which sizes the picture below.
        int width = 0, height = 0, zero = 0;
        SetUnicodeFont(1);
        UnicodeCalcInfoWrap(text.c_str(), kWrapWidth, width, height, zero);
        lines = height;
    }
    // The height must fit 16 bits. Without the cap a layout of 70,000 rows plus the spare 18 would
    // wrap round to 4,482; with it the picture stops at 65,535 rows and the clip follows the
    // picture's real size.
    Bitmap16 picture(kPictureWidth, static_cast<uint16_t>(std::min(lines + 18, 65535)));
    const Rect clip{0, 0, picture.width, picture.height};
    for (auto _ : state) {
        // Argument 0 draws with style 0 and argument 1 with the three flags combined, 0x38. The
        // push is matched by a pop in the same pass, so the passes do not pile up styles.
        PushUnicodeStyle(state.range(0) ? 0x10 | 0x8 | 0x20 : 0);
        UnicodeDrawStringWrap(picture.Pixels(), kWrapWidth, picture.width, text.c_str(), 4, 0, 0x7FFF, clip,
                              false);
        PopUnicodeStyle();
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_UnicodeLayoutAndDraw)->Arg(0)->Arg(1);

// The 8-bit layout keeps at most 255 bytes per call, so the text goes in blocks of 250.
void BM_AsciiLayoutAndDraw(benchmark::State& state) {
    SharedFonts();
    const std::string text = AsciiText();
    Bitmap16 picture(kPictureWidth, kPictureHeight);
    const Rect clip{0, 0, kPictureWidth, kPictureHeight};
    for (auto _ : state) {
        int y = 0;
        // 30,000 characters make 120 calls per pass.
        for (size_t at = 0; at < text.size(); at += 250) {
            const std::string block = text.substr(at, 250);
            // The returned amounts add up in y, and the remainder brings the start row back into
            // the picture: a y of 500 draws at row 20, over earlier text. The picture can
            // therefore stay at 480 rows however long the text is.
            y += FontManager::DrawstringBuf(4, y % kPictureHeight, 1, 5, block.c_str(), kWrapWidth,
                                            picture.Pixels(), kPictureWidth, clip, 0, 0, false);
        }
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_AsciiLayoutAndDraw);

// Baseline: copying a 640 x 480 picture.
void BM_CopyPicture(benchmark::State& state) {
    Bitmap16 from(kPictureWidth, kPictureHeight, 0x1234);
    Bitmap16 to(kPictureWidth, kPictureHeight);
    for (auto _ : state) {
        // Pixels are two bytes each, so this copies 614,400 bytes.
        std::memcpy(to.Pixels(), from.Pixels(), from.pixels.size() * 2);
        benchmark::DoNotOptimize(to.pixels.data());
    }
}
BENCHMARK(BM_CopyPicture);

} // namespace

// The temporary user folders are set up before the benchmarks run and removed when main returns,
// also when it returns early on an unknown argument.
KORVANE_BENCHMARK_MAIN()
