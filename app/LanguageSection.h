#pragma once
// One loaded language section: a numbered list of strings in one language, read from one IFF
// file (FORM DATA > FORM LANG > CHUNK INFO, then optional TEXT, COLR, FONT, POSN, TIME and TKEY
// chunks), answering look-ups by number or by key.
#include "app/CUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Iff;

class LanguageSection {
public:
    // The largest key count of one TKEY record.
    static constexpr int MAX_KEYS_PER_STRING = 1000;
    // The largest INFO text field, terminator included.
    static constexpr size_t MAX_INFO_TEXT = 512;

    struct FrameRange {
        int32_t first = 0;
        int32_t last = 0;
    };
    struct Position {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct KeyRecord {
        int32_t index = 0;
        std::vector<int32_t> keys;
    };

    // Finds the file (file.code, language\file.code, then the user and the default language the
    // same way) and reads it. False when no file is found or the file is malformed.
    bool load(const char* fileName, const char* languageCode, const char* sectionName);
    // Reads a section from bytes already in memory; fileName names it in messages.
    bool parse(const uint8_t* bytes, size_t size, const char* fileName);

    // The strings the section holds: the INFO count once its TEXT chunk is read, 0 for a section
    // without one, so that a walk over the numbers never runs to a count the file only claims.
    int getCount() const { return static_cast<int>(strings.size()); }
    // The count the INFO chunk gives.
    int getHeaderCount() const { return stringCount; }
    // The string with this number (or, with a key table, the string whose keys hold it); null
    // when there is none, logged unless quiet.
    CUnicodeString* getStr(int number, bool quiet);
    // The first string whose frame range holds the frame, and its index; null and -1 when none.
    CUnicodeString* getStrForFrame(int frame, int& index);

    bool isLoaded() const { return loaded; }
    const std::string& getFileName() const { return fileName; }
    const std::string& getLanguageCode() const { return languageCode; }
    const std::string& getSectionName() const { return sectionName; }
    int getCharSize() const { return charSize; }
    int32_t getInfoValue1() const { return infoValue1; }
    int32_t getInfoValue2() const { return infoValue2; }
    const std::vector<FrameRange>& getTimes() const { return times; }
    const std::vector<Position>& getPositions() const { return positions; }
    const std::vector<uint32_t>& getColors() const { return colors; }
    const std::vector<int32_t>& getFonts() const { return fonts; }
    const std::vector<KeyRecord>& getKeys() const { return keyRecords; }
    bool hasKeys() const { return hasKeyTable; }

private:
    bool readInfo(Iff& iff);
    bool loadText(Iff& iff);
    bool loadText8(Iff& iff, const uint8_t* start, size_t size);
    bool loadText16(Iff& iff, const uint8_t* start, size_t size);
    bool readKeys(Iff& iff);

    bool loaded = false;
    std::string fileName;
    std::string languageCode;
    std::string sectionName;
    int32_t charSize = 0;
    int32_t infoValue1 = 0;
    int32_t infoValue2 = 0;
    int32_t stringCount = 0;
    std::vector<CUnicodeString> strings;
    std::vector<FrameRange> times;
    std::vector<Position> positions;
    std::vector<uint32_t> colors;
    std::vector<int32_t> fonts;
    std::vector<KeyRecord> keyRecords;
    // Each key of the TKEY table and the first record (in string order) that holds it.
    std::unordered_map<int32_t, size_t> keyIndex;
    bool hasKeyTable = false;
};
