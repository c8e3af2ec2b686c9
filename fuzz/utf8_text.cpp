// Text from the system (typed text, the clipboard) converted to UTF-16 and back: never a crash,
// always well-formed output, and well-formed input comes back unchanged.
#include "platform/Utf16.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool WellFormedUtf16(const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = platform::Utf8ToUtf16(input);
    if (!WellFormedUtf16(wide)) {
        std::abort();
    }
    const std::string narrow = platform::Utf16ToUtf8(wide);
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(narrow)) != narrow) {
        std::abort(); // the converted text is well-formed, so it must survive a second trip
    }
    if (wide.find(u'\uFFFD') == std::u16string::npos && input.find("\xEF\xBF\xBD") == std::string::npos &&
        narrow != input) {
        std::abort(); // nothing was replaced, so nothing may have changed
    }
    // The same bytes read as UTF-16 units, lone surrogates included.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) {
        units[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    if (!WellFormedUtf16(platform::Utf8ToUtf16(platform::Utf16ToUtf8(units)))) {
        std::abort();
    }
    return 0;
}
