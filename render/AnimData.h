#pragma once
// animdata.mul: the frame table of animated statics, 16384 records indexed by item graphic
// (2048 groups of a 4-byte header and 8 records of 68 bytes: 64 signed graphic increments, the
// initial frame, the frame count, the interval in ticks, the start delay). Absent records step
// every 8 ticks through an empty table.
#include <cstddef>
#include <cstdint>

struct AnimDataRecord {
    int8_t frames[64] = {};
    uint8_t frame = 0;      // the current frame, always below frameCount (0 when it is 0)
    uint8_t frameCount = 0; // at most 64
    uint8_t interval = 0;   // ticks per step, 0 = not animated
    uint8_t startDelay = 0;
    uint32_t lastTick = 0;
};

class AnimData {
public:
    static constexpr int kRecords = 16384;
    static constexpr int kRecordsPerGroup = 8;
    static constexpr size_t kGroupHeaderBytes = 4;
    static constexpr size_t kRecordBytes = 68;
    static constexpr int kMaxFrames = 64;
    static constexpr uint8_t kDefaultInterval = 8;
    static constexpr size_t kFileBytes =
        (kRecords / kRecordsPerGroup) * (kGroupHeaderBytes + kRecordsPerGroup * kRecordBytes);

    // Reads "animdata.mul" (a missing file leaves the defaults), then its verdata patches.
    static void Load();
    // Parses an image of the file; a short image fills the records it holds.
    static void LoadFromMemory(const uint8_t* data, size_t size);
    static void Reset();

    static AnimDataRecord& Record(int graphic) { return table[graphic & (kRecords - 1)]; }
    // Whether objects of this graphic step at this tick: interval non-zero and (tick + start
    // delay) a multiple of it.
    static bool StepsAt(int graphic, uint32_t tick);
    // Advances the record's frame once per tick (later calls in the same tick do nothing) and
    // gives the graphic increment of the current frame.
    static int Advance(int graphic, uint32_t tick);

private:
    static AnimDataRecord table[kRecords];
};
