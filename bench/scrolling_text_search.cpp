// Searching the 10,000 lines of a scrolling text box for a word without regard to case, against
// a plain search of the same lines already lowered (the least any search must do).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/FindSubstringNoCase.h"
#include "app/WideStr.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/ChatTextBox.h"
#include "render/UnicodeFont.h"

namespace {

constexpr int kLines = 10000;

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector and no error.
std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A parent window and a text box of 10,000 chat-like lines; the newest holds "Ferryman".
struct Box {
    // Declared first, so the font bytes are destroyed last, after the destructor has deleted the
    // window.
    std::vector<uint8_t> font = ReadFixture("unifont.mul");
    CGump* window = nullptr;
    ChatTextBox* box = nullptr;
    std::vector<std::u16string> lowered;

    Box() {
        // All three font slots are given the same bytes.
        for (int i = 0; i < 3; ++i) {
            UnicodeSetFontData(i, font.data(), font.size());
        }
        window = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
        CGumpManager::AddGump(window, nullptr);
        box = new ChatTextBox(window, false, false, kLines, 0, 0);
        const char16_t* words[] = {u"Guard",     u"says",  u"Welcome", u"to",    u"Lakeshore",
                                   u"traveller", u"the",   u"market",  u"opens", u"at",
                                   u"dawn",      u"Bring", u"coin"};
        // The fixed seed gives the same lines in every run, so timings can be compared between
        // runs.
        uint32_t seed = 12345;
        for (int i = 0; i < kLines; ++i) {
            std::u16string line;
            const int count = 5 + i % 5;
            for (int w = 0; w < count; ++w) {
                // The unsigned product wraps modulo 2^32, as the generator needs. The word is
                // picked from the upper 16 bits, because the low bits of such a generator repeat
                // quickly. The 13 must match the number of entries in words.
                seed = seed * 1103515245u + 12345u;
                line += words[(seed >> 16) % 13];
                line += u' ';
            }
            // None of the 13 words contains "ferryman", so the last line added is the only match.
            if (i == kLines - 1) {
                line += u"Ferryman";
            }
            box->AddLine(line.c_str(), 0x7FFF, 0, -1, -1, nullptr);
            // Lowered one character at a time with the same length, so the baseline searches as
            // much text as the box holds.
            std::u16string low = line;
            for (char16_t& c : low) {
                c = WideToLower(c);
            }
            lowered.push_back(low);
        }
    }
    // Only the window is deleted here. The text box was created with it as parent and gets no
    // delete of its own.
    ~Box() { delete window; }
};

Box& TheBox() {
    static Box box;
    return box;
}

void BM_TextBoxSearchNewestLine(benchmark::State& state) {
    Box& b = TheBox();
    for (auto _ : state) {
        // The word is in capitals while the line holds "Ferryman", so only a search that ignores
        // case finds it.
        benchmark::DoNotOptimize(b.box->FindLineNoCase(u"FERRYMAN"));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TextBoxSearchNewestLine);

void BM_TextBoxSearchAbsentWord(benchmark::State& state) {
    Box& b = TheBox();
    for (auto _ : state) {
        // No line contains "bridge", so no search can end early on a match. "Bring" shares its
        // first three letters, which gives partial matches along the way.
        benchmark::DoNotOptimize(b.box->FindLineNoCase(u"bridge"));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TextBoxSearchAbsentWord);

// Baseline: the same lines, lowered beforehand, searched with the library's find.
void BM_BaselineLoweredFind(benchmark::State& state) {
    Box& b = TheBox();
    const std::u16string word = u"ferryman";
    for (auto _ : state) {
        const std::u16string* found = nullptr;
        // Goes from the oldest line to the newest, so the match comes at index 9999 and all 10,000
        // lines are read before the break.
        for (const std::u16string& line : b.lowered) {
            if (line.find(word) != std::u16string::npos) {
                found = &line;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    // Counting 10,000 items per search makes the reported rate lines per second, as in the two
    // text box benchmarks.
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BaselineLoweredFind);

} // namespace

BENCHMARK_MAIN();
