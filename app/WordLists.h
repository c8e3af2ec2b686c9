#pragma once
// The player's ignore list ("ignore.lst") and the list of words the obscenity filter masks
// ("kvbscene.lst"), and the filter itself.
//
// "ignore.lst": 34-byte records without a header: a 30-byte zero-padded name, then a 32-bit
// little-endian serial.
// "kvbscene.lst": the words one after another, each as its UTF-16 units followed by one line
// feed unit, every unit stored little-endian as (unit + OBSCENITY_LIST_SHIFT) modulo 65,536.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int MAX_IGNORED_PLAYERS = 20;
inline constexpr size_t IGNORE_NAME_FIELD = 30; // bytes, the name's terminator included
inline constexpr int MAX_OBSCENE_WORDS = 80;
inline constexpr size_t MAX_OBSCENE_WORD_LENGTH = 29;
inline constexpr uint16_t OBSCENITY_LIST_SHIFT = 0x4B56;
inline constexpr size_t MAX_FILTERED_TEXT = 8191; // FilterObscenity masks at most this many characters
inline constexpr char OBSCENITY_MASK[7] = {'!', '@', '#', '$', '%', '&', '*'};

struct IgnoreEntry {
    std::string name; // at most 29 characters
    uint32_t serial = 0;
};

extern std::vector<IgnoreEntry> ignoreList;       // at most MAX_IGNORED_PLAYERS
extern std::vector<std::u16string> obscenityList; // at most MAX_OBSCENE_WORDS

// Adders that keep the lists within their limits (false when full or the entry is empty).
bool AddIgnoredPlayer(const std::string& name, uint32_t serial);
bool AddObsceneWord(const std::u16string& word);

// Reads both lists (through the search paths, the player's copies first). Entries beyond the
// limits are skipped; longer names and words are cut.
void LoadLists();
// 0 writes the obscenity list, 1 the ignore list, into the player's config folder. Returns the
// close result: 0 when written, SAVE_LIST_CLOSE_FAILED when the file was opened but its bytes did
// not reach the disk (the old file is kept); 0 as well when the file cannot be opened, and for a
// which that is neither list. Both failures are reported.
inline constexpr int SAVE_LIST_CLOSE_FAILED = -1; // the C library's EOF
int SaveList(int which);

bool IsIgnored(uint32_t serial);

// Masks every listed word (compared without case) in a zero-terminated UTF-16 text, in place:
// each character of an occurrence becomes OBSCENITY_MASK[code % 7].
void FilterObscenityW(char16_t* text);
// The same for 8-bit text (each byte taken as a character code), at most MAX_FILTERED_TEXT
// characters.
void FilterObscenity(char* text);

// Tests: both lists empty.
void ResetWordListsForTests();
