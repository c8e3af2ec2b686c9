#pragma once
// The hue table: 3000 records of 32-colour ramps that replace the grey levels of art, glyphs and
// animations, read from "hues.mul" and made safe for drawing, and the notoriety highlight hues.
#include <array>
#include <cstddef>
#include <cstdint>

struct HueRecord {
    uint16_t colors[32] = {};
    uint16_t startColor = 0;
    uint16_t endColor = 0;
    char name[20] = {};
};

class HueManager {
public:
    static constexpr int kRecordCount = 3000;
    static constexpr int kIndexMask = 0x3FFF;
    static constexpr size_t kRecordBytes = 88;
    static constexpr size_t kGroupHeaderBytes = 4;
    static constexpr size_t kFileBytes = 375 * (kGroupHeaderBytes + 8 * kRecordBytes);

    static void startup();
    // Tests: the all-zero table of a missing file, sanitised, and the initial notoriety hues.
    static void ResetForTests();

    // Reads the records from hues.mul bytes (a short file fills what it holds), then sanitises.
    static void Load(const uint8_t* data, size_t length);
    // Every colour that is 0 or above 0x7FFF becomes 1.
    static void Sanitise();

    // The one look-up of a hue record: the index is masked to 14 bits and an index of 3000 or
    // more gives record 0. Callers pass the record their drawing names (most take hue h as
    // record h - 1).
    static const HueRecord& Record(int index);
    static HueRecord& MutableRecord(int index); // verdata patches
    static int RecordIndex(int index) {
        int i = index & kIndexMask;
        return i < kRecordCount ? i : 0;
    }

    // Notoriety highlight hues, indexed by notoriety class 0-6 (the settings' HighlightHue table,
    // whose entries 1 to 6 the HighlightColor keys set).
    static constexpr int kNotorietyCount = 7;
    static int GetNotorietyTableHue(int notoriety);
    // HighlightColorInnocent .. HighlightColorMurderer set entries 1 to 6.
    static void SetNotorietyHue(int notoriety, int hue);

private:
    static std::array<HueRecord, kRecordCount> table;
};
