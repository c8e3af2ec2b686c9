/*
 * Turns one IFF language file into a list of strings and the colours, fonts, positions, frame
 * times and keys that go with them. Loading picks the first usable file name, then parsing reads
 * the INFO chunk before the rest, because its character size and string count govern how the other
 * tables are read. Only a complete parse marks the section as loaded. Afterwards strings are
 * fetched by number, by key when the file has a key table, or by frame.
 */
#include "app/LanguageSection.h"

#include "app/Iff.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char* const kLoad = "LanguageSection::load:";
const char* const kLoadText = "LanguageSection::loadText:";

// True when `records` records of `values` 32-bit numbers each fit in what is left of the block.
bool TableFits(Iff& iff, int records, int values) {
    // Done in 64 bits so that the product cannot wrap: 1000000000 records of 3 values need
    // 12000000000 bytes, more than 32 bits hold.
    const uint64_t needed = static_cast<uint64_t>(records) * static_cast<uint64_t>(values) * 4u;
    return needed <= iff.charsLeft();
}

// Reads a chunk of `count` records of `Values` little-endian 32-bit numbers into out, each
// record made by make; the chunk must hold exactly that.
template <int Values, typename T, typename Make>
bool ReadRecords(Iff& iff, IffTag tag, int count, std::vector<T>& out, Make make) {
    if (!iff.enterChunk(tag)) {
        return false;
    }
    // A second chunk with the same tag replaces the values of the first.
    out.clear();
    // Comes before reserve, so a count the chunk cannot back does not cost a large allocation.
    if (!TableFits(iff, count, Values)) {
        iff.reportError("int Iff::readInt32", "At end of CHUNK. Not enough data ?", true);
        return false;
    }
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int32_t v[Values];
        for (int32_t& value : v) {
            value = iff.readInt32(false);
        }
        out.push_back(make(v));
    }
    return !iff.hasFailed() && iff.exitChunk(tag, true);
}

} // namespace

// Tries the wanted, the user's and the default language in turn. For gt_1010 in deu with user code
// fra, that is gt_1010.deu, the same name in the language directory, then such a pair for fra and
// for enu. The first non-empty file is final: if it does not parse, later names are not tried.
bool LanguageSection::load(const char* file, const char* code, const char* name) {
    if (!file || !name) {
        return false;
    }
    const std::string user = LanguageManager::getUserLanguageCodeString();
    const std::string fallback = LanguageManager::DEFAULT_CODE;
    const std::string wanted = code ? code : user;
    std::vector<std::string> candidates;
    for (const std::string* c : {&wanted, &user, &fallback}) {
        for (const std::string& path :
             {std::string(file) + "." + *c, "language\\" + std::string(file) + "." + *c}) {
            // Equal codes would give the same path twice; when all three are enu, only two names
            // remain.
            if (std::find(candidates.begin(), candidates.end(), path) == candidates.end()) {
                candidates.push_back(path);
            }
        }
    }
    std::vector<uint8_t> bytes;
    const std::string* found = nullptr;
    for (const std::string& path : candidates) {
        // Only the last name's failure is a warning: the earlier ones are the search.
        const bool last = &path == &candidates.back();
        if (LanguageManager::LoadFile(path, bytes, !last) && !bytes.empty()) {
            found = &path;
            break;
        }
    }
    if (!found) {
        KVReport::warning("LanguageSection::load: cannot load from file '%s'.\n", file);
        return false;
    }
    if (!parse(bytes.data(), bytes.size(), found->c_str())) {
        return false;
    }
    // Has to follow parse, which resets the whole object. The name is kept as requested, without
    // the added directory and extension, because findSection compares it with the caller's.
    fileName = file;
    return true;
}

// Starts from an empty object, so nothing of an earlier file remains. INFO has to come first; the
// other chunks may stand in any order or be absent. After a failure some tables can be filled, but
// loaded is not set.
bool LanguageSection::parse(const uint8_t* bytes, size_t size, const char* messageName) {
    *this = LanguageSection{};
    Iff iff(bytes, size);
    iff.setFileName(messageName);
    iff.setFatalErrors(LanguageManager::MalformedFilesFatal());
    if (!iff.enterForm(MakeIffTag("DATA")) || !iff.enterForm(MakeIffTag("LANG")) ||
        !iff.enterChunk(MakeIffTag("INFO"))) {
        return false;
    }
    if (!readInfo(iff)) {
        return false;
    }
    while (!iff.atEndOfChunk()) {
        bool ok = true;
        if (iff.isChunk(MakeIffTag("TEXT"))) {
            ok = loadText(iff);
        } else if (iff.isChunk(MakeIffTag("COLR"))) {
            // Packs three numbers into one, keeping the low byte of each: 255, 128, 0 becomes
            // 0xFF8000.
            ok = ReadRecords<3>(iff, MakeIffTag("COLR"), stringCount, colors, [](const int32_t* rgb) {
                return (static_cast<uint32_t>(rgb[0] & 0xFF) << 16) |
                       (static_cast<uint32_t>(rgb[1] & 0xFF) << 8) | static_cast<uint32_t>(rgb[2] & 0xFF);
            });
        } else if (iff.isChunk(MakeIffTag("FONT"))) {
            ok = ReadRecords<1>(iff, MakeIffTag("FONT"), stringCount, fonts,
                                [](const int32_t* v) { return v[0]; });
        } else if (iff.isChunk(MakeIffTag("POSN"))) {
            ok = ReadRecords<2>(iff, MakeIffTag("POSN"), stringCount, positions, [](const int32_t* v) {
                return Position{v[0], v[1]};
            });
        } else if (iff.isChunk(MakeIffTag("TIME"))) {
            ok = ReadRecords<2>(iff, MakeIffTag("TIME"), stringCount, times, [](const int32_t* v) {
                return FrameRange{v[0], v[1]};
            });
        } else if (iff.isChunk(MakeIffTag("TKEY"))) {
            ok = readKeys(iff);
        } else if (iff.isForm(0) || iff.charsLeft() >= 8) {
            // An unknown chunk is skipped, not refused, so a file with extra chunk types still
            // loads.
            iff.reportError(kLoad, "Ignoring Unexpected FORM or CHUNK.", false);
            ok = iff.skipBlock();
        } else {
            iff.reportError(kLoad, "Very Strange Error. Maybe Premature EOF?", false);
            break;
        }
        if (!ok || iff.hasFailed()) {
            return false;
        }
    }
    if (!iff.exitForm(MakeIffTag("LANG")) || !iff.exitForm(MakeIffTag("DATA"))) {
        return false;
    }
    loaded = true;
    return true;
}

bool LanguageSection::readInfo(Iff& iff) {
    // Each field is read only while the ones before it were there, so a short chunk gives one report.
    auto text = [&iff](std::string& out) {
        char buffer[MAX_INFO_TEXT];
        if (!iff.readString(buffer, sizeof(buffer))) {
            return false;
        }
        out = buffer;
        return true;
    };
    auto number = [&iff](int32_t& out) {
        // Any 32-bit value can be real data, so failure is taken from the reader's flag and not
        // from the number.
        out = iff.readInt32(false);
        return !iff.hasFailed();
    };
    // The fields carry no tags, so the order of these calls is the layout of the chunk.
    if (!text(languageCode) || !number(charSize) || !number(infoValue1) || !text(sectionName) ||
        !number(infoValue2) || !number(stringCount)) {
        return false;
    }
    if (!iff.atEndOfChunk()) {
        iff.reportError(kLoad, "Extra data in CHUNK INFO.", true);
        return false;
    }
    if (charSize != 1 && charSize != 2) {
        iff.reportError(kLoad, "Illegal character size.", true);
        return false;
    }
    // From here on the count is at least 1, which the casts to unsigned types and the reserve
    // calls rely on.
    if (stringCount <= 0) {
        iff.reportError(kLoad, "stringCount <= 0.", true);
        return false;
    }
    return iff.exitChunk(MakeIffTag("INFO"), true);
}

bool LanguageSection::loadText(Iff& iff) {
    if (!iff.enterChunk(MakeIffTag("TEXT"))) {
        return false;
    }
    // The strings are decoded straight from these bytes and not through the reader, which is why
    // both decoders end by advancing it.
    const uint8_t* start = iff.getCurrentPointer();
    const size_t size = iff.charsLeft();
    strings.clear();
    // Every string takes at least its terminator, so a count the chunk cannot hold is refused
    // before anything is made.
    if (static_cast<uint64_t>(stringCount) * static_cast<uint64_t>(charSize) > size) {
        iff.reportError(kLoadText, "NOT ENOUGH DATA! Check string count.", true);
        return false;
    }
    const bool ok = charSize == 1 ? loadText8(iff, start, size) : loadText16(iff, start, size);
    if (!ok) {
        // Leaves no half-filled list behind when the text ends early or runs on too long.
        strings.clear();
        return false;
    }
    return iff.exitChunk(MakeIffTag("TEXT"), false);
}

// Each string ends with a zero byte. For the 7 bytes of "Yes" and "No" with their terminators and
// a count of 2, at goes from 0 to 4 to 7, which equals size.
bool LanguageSection::loadText8(Iff& iff, const uint8_t* start, size_t size) {
    strings.reserve(static_cast<size_t>(stringCount));
    size_t at = 0;
    for (int i = 0; i < stringCount; ++i) {
        const void* zero = at < size ? std::memchr(start + at, 0, size - at) : nullptr;
        if (!zero) {
            iff.reportError(kLoadText, "NOT ENOUGH DATA! Check string count.", true);
            return false;
        }
        strings.emplace_back(reinterpret_cast<const char*>(start + at));
        at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) + 1;
    }
    if (at != size) {
        iff.reportError(kLoadText, "TOO MUCH DATA! Check string count.", true);
        return false;
    }
    return iff.advance(at);
}

bool LanguageSection::loadText16(Iff& iff, const uint8_t* start, size_t size) {
    strings.reserve(static_cast<size_t>(stringCount));
    // An odd size is rounded down here and cannot pass the final check: 7 bytes give 3 units, and
    // 2 * at is then at most 6.
    const size_t units = size / 2;
    size_t at = 0; // in units
    std::u16string text;
    for (int i = 0; i < stringCount; ++i) {
        text.clear();
        bool ended = false;
        while (at < units) {
            // Low byte first, joined byte by byte, so neither the machine's byte order nor the
            // alignment of start matters: 0x41 0x00 is 0x0041.
            const char16_t c = static_cast<char16_t>(start[2 * at] | (start[2 * at + 1] << 8));
            ++at;
            if (c == 0) {
                ended = true;
                break;
            }
            text.push_back(c);
        }
        if (!ended) {
            iff.reportError(kLoadText, "NOT ENOUGH DATA! Check string count.", true);
            return false;
        }
        strings.emplace_back(text.c_str());
    }
    if (2 * at != size) {
        iff.reportError(kLoadText, "TOO MUCH DATA! Check string count.", true);
        return false;
    }
    return iff.advance(2 * at);
}

// The chunk holds stringCount records, each an index, a count and that many keys. keyRecords keeps
// them in file order, and keyIndex maps a key to its record's position there.
bool LanguageSection::readKeys(Iff& iff) {
    const IffTag t = MakeIffTag("TKEY");
    if (!iff.enterChunk(t)) {
        return false;
    }
    keyRecords.clear();
    keyIndex.clear();
    // Two numbers are the least a record can take; the keys are checked record by record below.
    if (!TableFits(iff, stringCount, 2)) {
        iff.reportError("int Iff::readInt32", "At end of CHUNK. Not enough data ?", true);
        return false;
    }
    keyRecords.reserve(static_cast<size_t>(stringCount));
    for (int i = 0; i < stringCount; ++i) {
        KeyRecord record;
        record.index = iff.readInt32(false);
        const int32_t count = iff.readInt32(false);
        if (iff.hasFailed()) {
            return false;
        }
        if (count < 0 || count > MAX_KEYS_PER_STRING || !TableFits(iff, count, 1)) {
            iff.reportError(kLoad, "Illegal key count in CHUNK TKEY.", true);
            return false;
        }
        record.keys.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            const int32_t key = iff.readInt32(false);
            record.keys.push_back(key);
            // The record is pushed only after its keys, so the current size is the position it
            // will get.
            keyIndex.emplace(key, keyRecords.size()); // an earlier record keeps the key
        }
        keyRecords.push_back(std::move(record));
    }
    hasKeyTable = true;
    return !iff.hasFailed() && iff.exitChunk(t, true);
}

// With a key table the number is a key and never a position: a record with index 3 and key 500
// makes 500 return strings[3]. Without one, the number is the position itself. Null means no
// string, and quiet drops the log lines for callers such as getClilocString that have their own
// fallback. The section keeps ownership of the string.
CUnicodeString* LanguageSection::getStr(int number, bool quiet) {
    if (hasKeyTable) {
        const auto found = keyIndex.find(number);
        if (found != keyIndex.end()) {
            // A record may name any index: only the strings that exist are handed out.
            const KeyRecord& record = keyRecords[found->second];
            if (record.index >= 0 && static_cast<size_t>(record.index) < strings.size() &&
                strings[static_cast<size_t>(record.index)].GetBuffer()) {
                return &strings[static_cast<size_t>(record.index)];
            }
        }
        if (!quiet) {
            KVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
        }
        return nullptr;
    }
    // The count comes from INFO, while strings is empty in a file without TEXT, so both limits are
    // tested.
    if (number < 0 || number >= stringCount) {
        if (!quiet) {
            KVReport::error(
                "FILE:%s, Function:LanguageSection::getStr: given string number (%d) out of range (0-%d)\n",
                "LanguageSection", number, stringCount - 1);
        }
    } else if (static_cast<size_t>(number) < strings.size() &&
               strings[static_cast<size_t>(number)].GetBuffer()) {
        return &strings[static_cast<size_t>(number)];
    }
    if (!quiet) {
        KVReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n",
                        "LanguageSection", number);
        KVReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
    }
    return nullptr;
}

// Takes the first range holding the frame, both ends included: with 0-29 and 30-59, frame 30 gives
// index 1. A frame outside the ranges gives null and index -1.
CUnicodeString* LanguageSection::getStrForFrame(int frame, int& index) {
    index = -1;
    if (times.empty()) {
        KVReport::error("FILE:%s, Function:LanguageSection::getStrForFrame: no frame timing information\n",
                        "LanguageSection");
        return nullptr;
    }
    // Times can be present without text, so the shorter list sets the limit.
    const size_t n = std::min(times.size(), strings.size());
    for (size_t i = 0; i < n; ++i) {
        if (times[i].first <= frame && frame <= times[i].last) {
            index = static_cast<int>(i);
            return &strings[i];
        }
    }
    return nullptr;
}
