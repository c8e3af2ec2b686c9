#pragma once
// Finding a word in a text without regard to case (name checks, obscenity filtering, searching
// the lines of a text box). Both are a Boyer-Moore search over lowered characters: a
// bad-character table and a good-suffix table, the word compared from its last character
// backwards and the larger shift taken.
#include <cstddef>
#include <cstdint>
#include <vector>

// The index of the first occurrence of the word in the text, characters compared after tolower,
// or -1 (also for a null or empty word, a null text and a word longer than the text).
int FindSubstringNoCase(const char* word, const char* text);
// The same for UTF-16, characters compared after WideToLower.
int FindSubstringNoCaseW(const char16_t* word, const char16_t* text);

// One UTF-16 word's tables, made once and used over many texts (the lines of a text box).
class NoCaseSearchW {
public:
    // A null word is taken as empty (found nowhere).
    explicit NoCaseSearchW(const char16_t* word);
    // The index of the first occurrence in text[0, length), or -1.
    int Find(const char16_t* text, size_t length) const;
    int Find(const char16_t* text) const;

private:
    std::vector<uint16_t> lowered;
    std::vector<uint32_t> bad; // 65,536 entries
    std::vector<size_t> good;
};
