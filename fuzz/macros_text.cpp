// Any bytes as keynames.txt and macros.txt. The first byte splits the input: the bytes before
// the split are the key-name file, the rest the macro file. Whatever is read is valid (at most
// 10 actions per macro, every key in the table) and is written so that reading the saved text
// again gives the same list and the same text: a save never loses what was read.
#include "gump/Macros.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t split = data[0] * size / 256;
    std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    split = split > all.size() ? all.size() : split;
    SetKeyNames(all.substr(0, split));
    std::vector<MacroDef> list = ParseMacrosText(all.substr(split));
    for (const MacroDef& macro : list) {
        if (macro.actions.size() > static_cast<size_t>(MacroDef::MAX_ACTIONS)) {
            std::abort();
        }
        if (FindKeyName(KeyNameAt(static_cast<int>((macro.keyData >> 16) & 0xFF))) < 0) {
            std::abort();
        }
    }
    std::string written = WriteMacrosText(list);
    std::vector<MacroDef> again = ParseMacrosText(written);
    if (WriteMacrosText(again) != written || again.size() != list.size()) {
        std::abort();
    }
    return 0;
}
