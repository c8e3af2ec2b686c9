/*
 * Masks listed words in speech text in place, with FilterObscenity working on a narrow copy before
 * FilterObscenityW takes the result.
 */
#include "app/WideStr.h"
#include "app/WordLists.h"

#include <vector>

void FilterSpeechObscenity(char16_t* text) {
    if (!text) {
        return;
    }
    const int length = WideStrLen(text);
    std::vector<char> narrow(static_cast<size_t>(length) + 1);
    for (int i = 0; i < length; ++i) {
        narrow[static_cast<size_t>(i)] = text[i] >= 128 ? ' ' : static_cast<char>(text[i]);
    }
    narrow[static_cast<size_t>(length)] = 0;
    FilterObscenity(narrow.data());
    for (int i = 0; i < length; ++i) {
        const char16_t filtered = static_cast<unsigned char>(narrow[static_cast<size_t>(i)]);
        // High characters differ from their blanks in the copy too; without the first test they
        // would be overwritten.
        if (text[i] < 128 && filtered != text[i]) {
            text[i] = filtered;
        }
    }
    FilterObscenityW(text);
}
