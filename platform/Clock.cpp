#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

LocalTime ToLocal(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.weekday = tm.tm_wday;
    return lt;
}

class SystemClock : public Clock {
public:
    uint32_t TickCount() override { return static_cast<uint32_t>(MonotonicMs()); }
    uint64_t MonotonicMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    int64_t UnixTime() override { return static_cast<int64_t>(std::time(nullptr)); }
    LocalTime Now() override { return ToLocal(std::time(nullptr)); }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock systemClock;
Clock* currentClock = &systemClock;

} // namespace

Clock& GetClock() {
    return *currentClock;
}

void SetClock(Clock* clock) {
    currentClock = clock ? clock : &systemClock;
}

LocalTime FakeClock::Now() {
    return ToLocal(static_cast<std::time_t>(UnixTime()));
}

} // namespace platform
