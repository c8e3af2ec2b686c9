/*
 * Builds the table that animated statics step through. LoadAnimData reads the file and
 * LoadFromMemory resets the table and overwrites it record by record; ApplyVerdataPatches then
 * replaces single records. Patches have to come after the load, because a load starts from the
 * defaults and would wipe them. A reset also discards the stepping position kept in each record.
 */
#include "world/AnimData.h"

#include "app/ByteReader.h"
#include "app/Verdata.h"
#include "render/CacheRecordSource.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

AnimDataRecord AnimData::table[AnimData::kRecords];

namespace {
constexpr const char* kAnimDataFile = "animdata.mul";
}

void AnimData::Reset() {
    // One copy of a prepared table: the reset runs for every load.
    static const std::vector<AnimDataRecord> defaults = [] {
        std::vector<AnimDataRecord> d(kRecords);
        for (AnimDataRecord& r : d) {
            r.interval = kDefaultInterval;
        }
        return d;
    }();
    static_assert(std::is_trivially_copyable_v<AnimDataRecord>);
    std::memcpy(table, defaults.data(), sizeof table);
}

void AnimData::LoadFromMemory(const uint8_t* data, size_t size) {
    Reset();
    ByteReader r(data, data ? size : 0);
    for (int i = 0; i < kRecords; ++i) {
        if (i % kRecordsPerGroup == 0) {
            r.Skip(4);
        }
        AnimDataRecord rec;
        for (int8_t& f : rec.frames) {
            f = r.I8();
        }
        rec.frame = r.U8();
        rec.frameCount = std::min(r.U8(), kMaxFrames);
        rec.interval = r.U8();
        rec.startDelay = r.U8();
        if (!r.Ok()) {
            // A record cut short by the end of the data is dropped whole; it and those after it
            // keep the defaults.
            break;
        }
        table[i] = rec;
    }
}

void AnimData::ApplyVerdataPatches() {
    Verdata::applyAnimDataPatches([](int n, const Verdata::AnimDataFields& f) {
        // The mask wraps a number past the table: 16385 lands on record 1.
        AnimDataRecord& rec = table[n & (kRecords - 1)];
        std::copy(std::begin(f.frames), std::end(f.frames), rec.frames);
        rec.frame = f.startFrame;
        rec.frameCount = std::min(f.frameCount, kMaxFrames);
        rec.interval = f.interval;
        rec.startDelay = f.startDelay;
        rec.lastTick = 0;
    });
}

void LoadAnimData() {
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(kAnimDataFile, bytes)) {
        AnimData::Reset();
        return;
    }
    AnimData::LoadFromMemory(bytes.data(), bytes.size());
}
