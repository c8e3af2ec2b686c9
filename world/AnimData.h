#pragma once
// "animdata.mul": how the animated statics (tile flag 0x1000000) step through their frames.
// 2048 groups of a 4-byte header and 8 records of 68 bytes {64 signed frame offsets, start
// frame, frame count, interval in ticks (0: still), start delay}, one record per item graphic.
// Stepping the objects belongs to the world drawing; this is the table it steps from.
#include <cstddef>
#include <cstdint>

struct AnimDataRecord {
    int8_t frames[64] = {};
    uint8_t frame = 0; // the current frame, starting at the file's start frame
    uint8_t frameCount = 0;
    uint8_t interval = 0;
    uint8_t startDelay = 0;
    uint32_t lastTick = 0;
};

class AnimData {
public:
    static constexpr int kRecords = 16384;
    static constexpr int kRecordsPerGroup = 8;
    static constexpr size_t kRecordSize = 68;
    static constexpr size_t kGroupSize = 4 + kRecordsPerGroup * kRecordSize;
    static constexpr size_t kFileSize = (kRecords / kRecordsPerGroup) * kGroupSize; // 1,122,304
    static constexpr uint8_t kDefaultInterval = 8;
    static constexpr uint8_t kMaxFrames = 64;

    // Every record zero with interval 8, then the records the image holds (a frame count above
    // 64 is cut to 64, so a frame never indexes past its offsets).
    static void LoadFromMemory(const uint8_t* data, size_t size);
    static void ApplyVerdataPatches();
    static void Reset();
    static const AnimDataRecord& Record(int graphic) { return table[graphic & (kRecords - 1)]; }
    // The stepping of animated statics keeps its current frame and tick in the record.
    static AnimDataRecord& MutableRecord(int graphic) { return table[graphic & (kRecords - 1)]; }

private:
    static AnimDataRecord table[kRecords];
};

// Reads "animdata.mul" at start-up (the table stays as reset when it cannot be read).
void LoadAnimData();
