// "animdata.mul" from bytes of any length: no record may count more frames than it has offsets.
#include "world/AnimData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnimData::LoadFromMemory(data, size);
    for (int i = 0; i < AnimData::kRecords; i += 31) {
        if (AnimData::Record(i).frameCount > AnimData::kMaxFrames) {
            __builtin_trap();
        }
    }
    return 0;
}
