#pragma once
// The program's only source of time. Every part of the program reads time through GetClock(),
// so tests can install a FakeClock and drive time by hand.
#include <atomic>
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 1970; // full year
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0; // 0 = Sunday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the old tick count, so always
    // compare with unsigned subtraction.
    virtual uint32_t TickCount() = 0;
    // Milliseconds on a monotonic source that never steps backwards and never wraps.
    virtual uint64_t MonotonicMs() = 0;
    // Wall-clock seconds since 1970 (the calendar time).
    virtual int64_t UnixTime() = 0;
    virtual LocalTime Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// The clock in use: the system clock unless a test installed another one.
Clock& GetClock();
// Installs a clock (not owned); nullptr restores the system clock.
void SetClock(Clock* clock);

// Blocks the calling thread until GetClock().MonotonicMs() reaches deadlineMs or stop is set;
// true when the deadline was reached. Whoever sets stop calls NotifyClockWaiters() after it.
bool WaitForClock(uint64_t deadlineMs, const std::atomic<bool>& stop);
// Makes every WaitForClock look at the clock and its stop flag again (a FakeClock calls it
// whenever it moves).
void NotifyClockWaiters();

// A clock that only moves when told to. Sleep advances it. Safe to read from other threads
// (timer threads wait on it) while a test moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t startTick = 0, int64_t startUnix = 1000000000)
        : tick(startTick), unixMs(startUnix * 1000) {}
    uint32_t TickCount() override { return tick.load(); }
    uint64_t MonotonicMs() override { return monotonic.load(); }
    int64_t UnixTime() override { return unixMs.load() / 1000; }
    LocalTime Now() override;
    void Sleep(uint32_t ms) override { Advance(ms); }

    void Advance(uint32_t ms) {
        tick += ms; // wraps
        monotonic += ms;
        unixMs += ms;
        NotifyClockWaiters();
    }
    // Sets the tick count only (to test its wrap); the monotonic source keeps going forward.
    void SetTick(uint32_t t) { tick = t; }
    // Steps the wall clock only (as a user changing the date would).
    void StepWallClock(int64_t seconds) { unixMs += seconds * 1000; }

private:
    std::atomic<uint32_t> tick;
    std::atomic<uint64_t> monotonic{0};
    std::atomic<int64_t> unixMs;
};

} // namespace platform
