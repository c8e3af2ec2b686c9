#pragma once
// Statics and items whose graphic has the animated tile flag step their graphic increment
// through their animdata record, once per world tick.
#include <cstdint>

class animCrap {
public:
    static void Update();
    static uint32_t Tick();
    static void ResetForTests();
};
