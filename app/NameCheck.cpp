/*
 * Decides whether a typed name is rejected, running the cheap character checks first and the word
 * searches last. IsInvalidName walks the name once for bad characters and doubled separators, then
 * compares its start with the titles, then searches it for each word of the tables. Word
 * comparisons ignore case, and the same separators that a name may contain also mark where its
 * words end.
 */
#include "app/NameCheck.h"

#include <cstring>
#include <strings.h>

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* const TITLES[] = {"Lord", "Lady", "GM", "Counselor", "Seer"};

// Names of the game's own people and roles.
const char* const RESERVED_ROLES[32] = {
    "admin",  "administrator", "gamemaster", "moderator", "system",  "server",    "korvane", "quellbrook",
    "staff",  "support",       "official",   "guide",     "helper",  "developer", "dev",     "tester",
    "sysop",  "operator",      "owner",      "host",      "console", "root",      "nobody",  "unknown",
    "player", "character",     "account",    "guest",     "event",   "announcer", "herald",  "oracle",
};
// Words for the game's makers.
const char* const RESERVED_MAKERS[5] = {"designer", "producer", "programmer", "artist", "builder"};
// Offensive words.
const char* const OFFENSIVE_WORDS[23] = {
    "fuck", "shit",   "cunt",  "bitch",  "bastard", "whore",  "slut",   "cock",
    "dick", "pussy",  "penis", "vagina", "asshole", "nigger", "faggot", "fag",
    "rape", "rapist", "nazi",  "hitler", "twat",    "wank",   "wanker",
};
const char* const OFFENSIVE_WORDS_2[21] = {
    "piss", "crap",  "bollocks", "bugger",  "arse",   "tits",  "boobs", "cum",  "jizz",  "porn",   "sex",
    "anus", "dildo", "orgasm",   "scrotum", "nipple", "horny", "kike",  "spic", "chink", "retard",
};

struct WordTable {
    const char* const* words;
    int count;
};
// Each count must match its array: a smaller one skips words, a larger one reads past the end.
const WordTable TABLES[] = {
    {RESERVED_ROLES, 32},
    {RESERVED_MAKERS, 5},
    {OFFENSIVE_WORDS, 23},
    {OFFENSIVE_WORDS_2, 21},
};

// Finds the word only between separators or the ends of the name. For "dev", "Al-Dev" matches at i
// = 3, after the dash and up to the end, while "Devon" does not because an "o" follows.
bool HoldsWholeWord(const char* name, size_t length, const char* word) {
    size_t w = std::strlen(word);
    for (size_t i = 0; i + w <= length; ++i) {
        if (::strncasecmp(name + i, word, w) != 0) {
            continue;
        }
        bool startsWord = i == 0 || IsNameSeparator(name[i - 1]);
        bool endsWord = i + w == length || IsNameSeparator(name[i + w]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsNameSeparator(char c) {
    return c == ' ' || c == '\'' || c == '-' || c == '.';
}

bool IsBadNameChar(char c) {
    return !IsLetter(c) && !IsNameSeparator(c);
}

bool IsInvalidName(const char* name) {
    // An empty name fails here too, since its first character is the terminator.
    if (!name || !IsLetter(name[0])) {
        return true;
    }
    size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        if (IsBadNameChar(name[i])) {
            return true;
        }
        if (i > 0 && IsNameSeparator(name[i]) && IsNameSeparator(name[i - 1])) {
            return true;
        }
    }
    for (const char* title : TITLES) {
        // Only the start is compared, with no word boundary, so "Ladybird" is rejected as well as
        // "Lady Ann".
        if (::strncasecmp(name, title, std::strlen(title)) == 0) {
            return true;
        }
    }
    for (const WordTable& table : TABLES) {
        for (int i = 0; i < table.count; ++i) {
            if (HoldsWholeWord(name, length, table.words[i])) {
                return true;
            }
        }
    }
    return false;
}
