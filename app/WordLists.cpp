/*
 * Keeps two bounded lists, ignored players and masked words, in global vectors and moves them to
 * and from two binary files. LoadLists empties and refills the vectors through the adders, which
 * enforce the limits, and SaveList writes the same formats back. Both public filters only measure
 * or widen their text and leave searching and masking to FilterUnits, which takes its words from
 * obscenityList, so they change nothing while that list is empty.
 */
#include "app/WordLists.h"

#include "app/ByteReader.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/WideStr.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <cstring>

std::vector<IgnoreEntry> ignoreList;
std::vector<std::u16string> obscenityList;

namespace {

constexpr const char* OBSCENITY_FILE = "kvbscene.lst";
constexpr const char* IGNORE_FILE = "ignore.lst";
constexpr size_t MAX_LIST_FILE = 1 << 20;

std::optional<std::vector<uint8_t>> ReadList(const char* name) {
    auto path = FileManager::findFile(name);
    if (!path) {
        return std::nullopt;
    }
    return platform::ReadWholeFile(*path, MAX_LIST_FILE);
}

// The first occurrence of word in text at or after from, compared without case; npos if none.
size_t FindNoCase(const char16_t* text, size_t length, size_t from, const std::u16string& word) {
    // An empty word would match everywhere with no length to step over, and the loop in
    // FilterUnits would never end.
    if (word.empty() || word.size() > length) {
        return std::u16string::npos;
    }
    // The bound keeps text[i + k] inside the text: with 10 characters and a word of 4, the last
    // start tried is 6.
    for (size_t i = from; i + word.size() <= length; ++i) {
        size_t k = 0;
        while (k < word.size() && WideToLower(text[i + k]) == WideToLower(word[k])) {
            ++k;
        }
        if (k == word.size()) {
            return i;
        }
    }
    return std::u16string::npos;
}

void FilterUnits(char16_t* text, size_t length) {
    // Words are applied in list order to the same buffer, so a later word is compared with text
    // that earlier ones have already masked.
    for (const std::u16string& word : obscenityList) {
        // The search goes on after each masked occurrence, so a word that masks to itself (the
        // at sign does) cannot be found again and again.
        size_t pos = FindNoCase(text, length, 0, word);
        while (pos != std::u16string::npos) {
            for (size_t k = 0; k < word.size(); ++k) {
                // The unfolded code picks the mask, so case shows in the result: "A" is 65, 65 % 7
                // = 2, which gives "#"; "a" is 97, 97 % 7 = 6, which gives "*".
                text[pos + k] = static_cast<char16_t>(OBSCENITY_MASK[text[pos + k] % 7]);
            }
            pos = FindNoCase(text, length, pos + word.size(), word);
        }
    }
}

} // namespace

bool AddIgnoredPlayer(const std::string& name, uint32_t serial) {
    if (static_cast<int>(ignoreList.size()) >= MAX_IGNORED_PLAYERS) {
        return false;
    }
    // The name ends at its first zero or after 29 bytes, so it fits the file's field with a
    // terminator.
    ignoreList.push_back({name.substr(0, strnlen(name.c_str(), IGNORE_NAME_FIELD - 1)), serial});
    return true;
}

bool AddObsceneWord(const std::u16string& word) {
    if (word.empty() || static_cast<int>(obscenityList.size()) >= MAX_OBSCENE_WORDS) {
        return false;
    }
    obscenityList.push_back(word.substr(0, MAX_OBSCENE_WORD_LENGTH));
    return true;
}

void LoadLists() {
    // Cleared before the file is looked for, so a missing file leaves an empty list and a second
    // load does not add to the first.
    obscenityList.clear();
    if (auto bytes = ReadList(OBSCENITY_FILE)) {
        ByteReader in(bytes->data(), bytes->size());
        std::u16string word;
        bool full = false;
        while (in.Has(2) && !full) {
            // The cast wraps the difference to 16 bits, undoing the shift: stored 0x4BB7 minus
            // 0x4B56 is 0x61, "a".
            char16_t unit = static_cast<char16_t>(in.U16LE() - OBSCENITY_LIST_SHIFT);
            if (unit == u'\n' || unit == u'\r') {
                if (!word.empty()) {
                    // The word is not empty here, so a refusal can only mean that the list is
                    // full.
                    full = !AddObsceneWord(word);
                }
                word.clear();
                continue;
            }
            // Units past the 29th are still read but dropped, so the rest of a long word is not
            // taken for a new one.
            if (word.size() < MAX_OBSCENE_WORD_LENGTH) {
                word.push_back(unit);
            }
        }
        // The last word need not be followed by a line end.
        if (!word.empty() && !full) {
            AddObsceneWord(word);
        }
        if (full || in.Has(2)) {
            KVReport::warning("CApp::LoadLists: '%s' holds more than %d words; the rest are ignored.\n",
                              OBSCENITY_FILE, MAX_OBSCENE_WORDS);
        }
    }
    ignoreList.clear();
    if (auto bytes = ReadList(IGNORE_FILE)) {
        ByteReader in(bytes->data(), bytes->size());
        while (in.Has(IGNORE_NAME_FIELD)) {
            std::string name = in.FixedString(IGNORE_NAME_FIELD);
            uint32_t serial = in.U32LE();
            // The loop condition covers only the 30 name bytes; a record that breaks off within
            // its serial is caught here and not added.
            if (!in.Ok()) {
                break;
            }
            if (!AddIgnoredPlayer(name, serial)) {
                KVReport::warning("CApp::LoadLists: '%s' holds more than %d players; the rest are ignored.\n",
                                  IGNORE_FILE, MAX_IGNORED_PLAYERS);
                break;
            }
        }
    }
}

int SaveList(int which) {
    std::string bytes;
    const char* name = nullptr;
    if (which == 0) {
        name = OBSCENITY_FILE;
        auto put = [&](char16_t unit) {
            // Wraps at 16 bits like the load, low byte first: "a" (0x61) becomes 0x4BB7, written
            // as B7 4B.
            uint16_t v = static_cast<uint16_t>(unit + OBSCENITY_LIST_SHIFT);
            bytes.push_back(static_cast<char>(v & 0xFF));
            bytes.push_back(static_cast<char>(v >> 8));
        };
        for (const std::u16string& word : obscenityList) {
            for (char16_t unit : word) {
                put(unit);
            }
            put(u'\n');
        }
    } else if (which == 1) {
        name = IGNORE_FILE;
        for (const IgnoreEntry& entry : ignoreList) {
            std::string field = entry.name.substr(0, IGNORE_NAME_FIELD - 1);
            // Padding to the full 30 bytes keeps each record at 34, which the load relies on
            // because nothing separates the records.
            field.resize(IGNORE_NAME_FIELD, '\0');
            bytes += field;
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<char>((entry.serial >> (8 * i)) & 0xFF));
            }
        }
    } else {
        return 0;
    }
    auto path = FileManager::userPath(name);
    // A path that userPath does not supply counts as Refused and is reported like a file that
    // cannot be opened.
    platform::WriteStatus status =
        path ? platform::WriteUserFile(platform::ConfigDir(), *path, bytes) : platform::WriteStatus::Refused;
    switch (status) {
    case platform::WriteStatus::Written:
        return 0;
    case platform::WriteStatus::Refused:
    case platform::WriteStatus::OpenFailed:
        KVReport::warning("CApp::SaveList: cannot open file '%s' with mode '%s'.\n", name, "wb");
        return 0;
    case platform::WriteStatus::WriteFailed:
        break;
    }
    KVReport::warning("CApp::SaveList: writing '%s' failed; the old file is kept.\n", name);
    return SAVE_LIST_CLOSE_FAILED;
}

bool IsIgnored(uint32_t serial) {
    // The serial alone decides; the stored name plays no part.
    for (const IgnoreEntry& entry : ignoreList) {
        if (entry.serial == serial) {
            return true;
        }
    }
    return false;
}

void FilterObscenityW(char16_t* text) {
    if (!text) {
        return;
    }
    size_t length = 0;
    while (text[length]) {
        ++length;
    }
    FilterUnits(text, length);
}

void FilterObscenity(char* text) {
    if (!text) {
        return;
    }
    size_t length = strnlen(text, MAX_FILTERED_TEXT);
    std::u16string wide(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
        // Going through unsigned char keeps bytes of 128 and above at 128-255; a signed char would
        // be extended to a code such as 0xFFE9 and match no Latin-1 letter.
        wide[i] = static_cast<unsigned char>(text[i]);
    }
    FilterUnits(wide.data(), length);
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(wide[i] & 0xFF);
    }
}

void ResetWordListsForTests() {
    ignoreList.clear();
    obscenityList.clear();
}
