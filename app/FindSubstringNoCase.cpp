/*
 * Finds a word in a text whatever the letter case, for byte strings and for UTF-16. Both routes
 * lower the word, build two shift tables from it and pass them to one templated search, which
 * lowers the text as it reads. Word and text must go through the same lowering, because the tables
 * are built from lowered characters and indexed by them.
 */
#include "app/FindSubstringNoCase.h"

#include "app/WideStr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kByteAlphabet = 256;
constexpr size_t kWideAlphabet = 65536;

// The good-suffix shifts of a lowered word: good[i] is how far the word may move when the
// characters from i on matched and the one before i did not.
template <typename T> std::vector<size_t> GoodSuffix(const std::vector<T>& word) {
    const size_t m = word.size();
    // The first loop fills the shifts where the matched suffix recurs behind a different
    // character. The second fills the rest from the longest prefix of the word that also ends it.
    // For "abab" the result is {2, 2, 2, 4, 1}; no entry is 0, so the search keeps moving.
    std::vector<size_t> shift(m + 1, 0);
    std::vector<size_t> border(m + 1, 0);
    size_t i = m;
    size_t j = m + 1;
    border[i] = j;
    while (i > 0) {
        while (j <= m && word[i - 1] != word[j - 1]) {
            if (shift[j] == 0) {
                shift[j] = j - i;
            }
            j = border[j];
        }
        --i;
        --j;
        border[i] = j;
    }
    j = border[0];
    for (i = 0; i <= m; ++i) {
        if (shift[i] == 0) {
            shift[i] = j;
        }
        if (i == j) {
            j = border[j];
        }
    }
    return shift;
}

// The distance of each lowered character's last place from the word's end (the word's length
// where it does not occur).
template <typename T, typename Table> void BadCharacters(const std::vector<T>& word, Table& bad) {
    const size_t m = word.size();
    std::fill(bad.begin(), bad.end(), static_cast<typename Table::value_type>(m));
    // The last character is left out, so no entry of a non-empty word is 0: in "abab", b gets 2
    // from its earlier place and a gets 1.
    for (size_t k = 0; k + 1 < m; ++k) {
        bad[word[k]] = static_cast<typename Table::value_type>(m - 1 - k);
    }
}

template <typename T, typename Table, typename Lower>
int Search(const std::vector<T>& word, const Table& bad, const std::vector<size_t>& good, size_t textLength,
           Lower lowerAt) {
    const size_t m = word.size();
    if (m == 0 || m > textLength) {
        return -1;
    }
    size_t s = 0;
    while (s + m <= textLength) {
        size_t i = m;
        while (i > 0 && word[i - 1] == lowerAt(s + i - 1)) {
            --i;
        }
        if (i == 0) {
            return static_cast<int>(s);
        }
        // The table counts from the word's end, so the m - i characters already matched are taken
        // off, with 1 as the least move. For "abab" in "abcbabab", the c gives 4 - 1 = 3, the good
        // suffix gives 4, and the match is found at 4.
        const size_t b = bad[lowerAt(s + i - 1)];
        const size_t fromBad = b > m - i ? b - (m - i) : 1;
        s += std::max(fromBad, good[i]);
    }
    return -1;
}

// WideToLower of every code unit, made once: the search lowers every character it looks at.
const std::vector<char16_t>& WideLowerTable() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(kWideAlphabet);
        for (size_t c = 0; c < kWideAlphabet; ++c) {
            t[c] = WideToLower(static_cast<char16_t>(c));
        }
        return t;
    }();
    return table;
}

// The inner cast is needed because tolower is undefined for negative values other than EOF.
uint8_t LowerByte(char c) {
    return static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

int FindSubstringNoCase(const char* word, const char* text) {
    if (!word || !text) {
        return -1;
    }
    std::vector<uint8_t> lowered;
    for (const char* p = word; *p; ++p) {
        lowered.push_back(LowerByte(*p));
    }
    std::vector<size_t> bad(kByteAlphabet);
    BadCharacters(lowered, bad);
    const std::vector<size_t> good = GoodSuffix(lowered);
    return Search(lowered, bad, good, std::strlen(text), [&](size_t i) { return LowerByte(text[i]); });
}

NoCaseSearchW::NoCaseSearchW(const char16_t* word) : bad(kWideAlphabet) {
    for (const char16_t* p = word; p && *p; ++p) {
        lowered.push_back(WideToLower(*p));
    }
    BadCharacters(lowered, bad);
    good = GoodSuffix(lowered);
}

// The length alone ends the text here: a zero inside it is compared like other characters.
int NoCaseSearchW::Find(const char16_t* text, size_t length) const {
    if (!text) {
        return -1;
    }
    const char16_t* lower = WideLowerTable().data();
    return Search(lowered, bad, good, length, [&](size_t i) { return lower[text[i]]; });
}

int NoCaseSearchW::Find(const char16_t* text) const {
    if (!text) {
        return -1;
    }
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return Find(text, n);
}

int FindSubstringNoCaseW(const char16_t* word, const char16_t* text) {
    if (!word || !text) {
        return -1;
    }
    return NoCaseSearchW(word).Find(text);
}
