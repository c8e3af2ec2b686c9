// Frame ranges of language strings ("[first-second]") in text of any shape, read as UTF-16: never
// a crash or an overflow, and a range written with decimal digits reads as its numbers.
#include "app/CUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The number written with 1 to 9 decimal digits from position i up to the character end (or
// the end of the text); nullopt for anything else. i is left at the end character.
std::optional<int> Digits(const std::u16string& text, size_t& i, char16_t end) {
    int value = 0;
    int count = 0;
    for (; i < text.size() && text[i] != end; ++i) {
        if (text[i] < u'0' || text[i] > u'9' || ++count > 9) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    const CUnicodeString string(text.c_str());
    int first = -1;
    int second = -1;
    string.ParseRange(first, second);

    size_t i = text.find(u'[');
    if (i == std::u16string::npos) {
        if (first != 0 || second != 0) {
            std::abort();
        }
        return 0;
    }
    ++i;
    const std::optional<int> low = Digits(text, i, u'-');
    if (!low) {
        return 0;
    }
    if (i >= text.size()) {
        if (first != *low || second != 0) {
            std::abort(); // "[first" alone
        }
        return 0;
    }
    ++i;
    const std::optional<int> high = Digits(text, i, u']');
    if (high && (first != *low || second != *high)) {
        std::abort();
    }
    return 0;
}
