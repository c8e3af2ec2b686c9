/*
 * Loads the hue table and gives access to its records and to the notoriety hues, which live in the
 * settings and not in the table. Both ways of filling the table, from the file or with empty
 * records, end with colours in the range 1 to 0x7FFF. startup has to run before records are read,
 * as the table starts zeroed.
 */
#include "render/HueManager.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "render/CacheRecordSource.h"

std::array<HueRecord, HueManager::kRecordCount> HueManager::table{};

void HueManager::startup() {
    KVReport::message("HueManager::startup: begin.");
    std::vector<uint8_t> bytes;
    if (ReadDataFile("hues.mul", bytes)) {
        Load(bytes.data(), bytes.size());
        return;
    }
    KVReport::error(
        "File:%s, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no be "
        "correct.\n",
        "hue");
    // Empty records hold colours of 0, which Sanitise then turns into 1.
    table.fill(HueRecord{});
    Sanitise();
}

void HueManager::ResetForTests() {
    table.fill(HueRecord{});
    Sanitise();
    const int initial[kNotorietyCount] = {0, 89, 63, 946, 946, 144, 34};
    for (int i = 0; i < kNotorietyCount; ++i) {
        settings.HighlightHue[i] = initial[i];
    }
}

void HueManager::Load(const uint8_t* data, size_t length) {
    ByteReader reader(data, length);
    int loaded = 0;
    for (; loaded < kRecordCount; ++loaded) {
        // Records come in groups of 8 behind a header, so one is skipped before records 0, 8, 16
        // and so on.
        if (loaded % 8 == 0) {
            reader.Skip(kGroupHeaderBytes);
        }
        // Checked before anything is written, so a cut-off record is not half loaded.
        if (!reader.Has(kRecordBytes)) {
            KVReport::warning("HueManager::startup: hues.mul ends at record %d of %d.\n", loaded,
                              kRecordCount);
            break;
        }
        HueRecord& r = table[loaded];
        for (uint16_t& c : r.colors) {
            c = reader.U16LE();
            if (c == 0 || c > 0x7FFF) {
                c = 1;
            }
        }
        r.startColor = reader.U16LE();
        r.endColor = reader.U16LE();
        reader.Bytes(r.name, sizeof(r.name));
    }
    // The records past the end of the file are empty, their colours made drawable as Sanitise does;
    // only the records read needed checking.
    HueRecord empty;
    std::fill(std::begin(empty.colors), std::end(empty.colors), uint16_t{1});
    std::fill(table.begin() + loaded, table.end(), empty);
}

void HueManager::Sanitise() {
    for (HueRecord& r : table) {
        for (uint16_t& c : r.colors) {
            if (c == 0 || c > 0x7FFF) {
                c = 1;
            }
        }
    }
}

const HueRecord& HueManager::Record(int index) {
    return table[RecordIndex(index)];
}

// Writes through this reference are not checked; call Sanitise after changing colours.
HueRecord& HueManager::MutableRecord(int index) {
    return table[RecordIndex(index)];
}

int HueManager::GetNotorietyTableHue(int notoriety) {
    if (notoriety < 0 || notoriety >= kNotorietyCount) {
        return 0;
    }
    return settings.HighlightHue[notoriety];
}

void HueManager::SetNotorietyHue(int notoriety, int hue) {
    // Slot 0 can be read but not set; other values out of range are ignored.
    if (notoriety >= 1 && notoriety < kNotorietyCount) {
        settings.HighlightHue[notoriety] = hue;
    }
}
