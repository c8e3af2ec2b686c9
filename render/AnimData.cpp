/*
 * Keeps one table of animation records, filled from animdata.mul and then changed by the Verdata
 * patches. Both loading paths keep frameCount within kMaxFrames and frame below frameCount, or at
 * 0 when there are no frames. Advance relies on that to index the frames. StepsAt only tells
 * whether a tick is due; Advance does not check it, so the caller combines them.
 */
#include "render/AnimData.h"

#include <vector>

#include "app/ByteReader.h"
#include "app/KVReport.h"
#include "app/Verdata.h"
#include "render/CacheRecordSource.h"

AnimDataRecord AnimData::table[AnimData::kRecords];

void AnimData::Reset() {
    for (AnimDataRecord& r : table) {
        r = AnimDataRecord{};
        r.interval = kDefaultInterval;
    }
}

void AnimData::LoadFromMemory(const uint8_t* data, size_t size) {
    Reset();
    if (!data) {
        return;
    }
    ByteReader in(data, size);
    for (int i = 0; i < kRecords; ++i) {
        // Each group of records is preceded by a header that is not used.
        if (i % kRecordsPerGroup == 0) {
            in.Skip(kGroupHeaderBytes);
        }
        AnimDataRecord r;
        for (int8_t& f : r.frames) {
            f = static_cast<int8_t>(in.U8());
        }
        r.frame = in.U8();
        r.frameCount = in.U8();
        r.interval = in.U8();
        r.startDelay = in.U8();
        // Tested before storing, so a record cut short is dropped and it and the later ones keep
        // their Reset defaults.
        if (!in.Ok()) {
            KVReport::message("AnimData::LoadFromMemory: the file ends at record %d.\n", i);
            return;
        }
        if (r.frameCount > kMaxFrames) {
            r.frameCount = kMaxFrames;
        }
        if (r.frame >= r.frameCount) {
            r.frame = 0;
        }
        table[i] = r;
    }
}

void AnimData::Load() {
    std::vector<uint8_t> bytes;
    if (ReadDataFile("animdata.mul", bytes)) {
        LoadFromMemory(bytes.data(), bytes.size());
    } else {
        Reset();
    }
    // Patches go on last, over the file's records or over the defaults when the file could not be
    // read.
    Verdata::applyAnimDataPatches([](int index, const Verdata::AnimDataFields& f) {
        AnimDataRecord& r = Record(index);
        for (int i = 0; i < kMaxFrames; ++i) {
            r.frames[i] = f.frames[i];
        }
        r.frameCount = f.frameCount > kMaxFrames ? kMaxFrames : f.frameCount;
        r.frame = f.startFrame < r.frameCount ? f.startFrame : 0;
        r.interval = f.interval;
        r.startDelay = f.startDelay;
    });
}

bool AnimData::StepsAt(int graphic, uint32_t tick) {
    const AnimDataRecord& r = Record(graphic);
    // The zero test also guards the modulo. With interval 4 and startDelay 1, ticks 3, 7 and 11
    // step.
    return r.interval != 0 && (tick + r.startDelay) % r.interval == 0;
}

int AnimData::Advance(int graphic, uint32_t tick) {
    AnimDataRecord& r = Record(graphic);
    // Many items can share a graphic; this moves it one frame per tick however often it is asked
    // for.
    if (r.lastTick != tick) {
        r.frame = static_cast<uint8_t>(r.frame + 1);
        if (r.frame >= r.frameCount) {
            r.frame = 0;
        }
        r.lastTick = tick;
    }
    return r.frameCount ? r.frames[r.frame] : 0;
}
