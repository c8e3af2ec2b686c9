/*
 * Runs an 8-bit and then a UTF-16 word filter over one text, editing it in place.
 */
#include "render/UnicodeSpeechFilter.h"

#include <string>

#include "app/WordLists.h"

void FilterSpeechObscenity(char16_t* text) {
    if (!text) {
        return;
    }
    std::string narrow;
    for (const char16_t* p = text; *p; ++p) {
        // One byte per UTF-16 unit, blanks included, so index i names the same character in both
        // strings.
        narrow += *p >= 128 ? ' ' : static_cast<char>(*p);
    }
    const std::string before = narrow;
    FilterObscenity(narrow.data());
    for (size_t i = 0; i < narrow.size(); ++i) {
        if (text[i] < 128 && narrow[i] != before[i]) {
            text[i] = static_cast<unsigned char>(narrow[i]);
        }
    }
    FilterObscenityW(text);
}
