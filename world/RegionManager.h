#pragma once
// The region table read from "regions.mul": up to 8192 records by region number. The file's
// first 16-bit word chooses the record layout (58, 103 or 107 bytes).
#include <cstddef>
#include <cstdint>

struct RegionRecord {
    char name[41] = {};
    int16_t values[6] = {};
    uint32_t value32 = 0;
    char secondName[41] = {};
    int16_t trailing1 = 0;
    int16_t trailing2 = 0;
    int16_t trailing3 = 0;
    uint8_t trailing4 = 0;
    int16_t trailing5 = 0;
};

class RegionManager {
public:
    static constexpr int kMaxRegions = 8192;
    static constexpr uint16_t kVersionWord = 0xFACE;
    static constexpr size_t kShortRecord = 58;
    static constexpr size_t kMiddleRecord = 103;
    static constexpr size_t kLongRecord = 107;

    static void startup();
    static void shutdown();
    static void readRegionsIntoMemory();
    // Parses an image of the file into the table (the fuzz target and tests use it).
    static void readRegionsFromMemory(const uint8_t* data, size_t size);

    static const RegionRecord* Region(int number);
    static int Count();
    static void Clear();
};
