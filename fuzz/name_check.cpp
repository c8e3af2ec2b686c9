// Typed character names of any bytes through the name check. A name it accepts starts with a
// letter, holds only letters and separators, never two separators in a row, and keeps being
// accepted with its letters' case changed (titles and word lists ignore case).
#include "app/NameCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char* text = name.c_str(); // up to the first NUL, as the program passes it
    if (IsInvalidName(text)) {
        return 0;
    }
    const std::string accepted(text);
    if (accepted.empty() || !Letter(accepted[0])) {
        std::abort();
    }
    for (size_t i = 0; i < accepted.size(); ++i) {
        if (IsBadNameChar(accepted[i]) ||
            (i > 0 && IsNameSeparator(accepted[i]) && IsNameSeparator(accepted[i - 1]))) {
            std::abort();
        }
    }
    std::string flipped = accepted;
    for (char& c : flipped) {
        if (Letter(c)) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    if (IsInvalidName(flipped.c_str())) {
        std::abort();
    }
    return 0;
}
