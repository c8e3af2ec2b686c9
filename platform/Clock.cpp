#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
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
std::atomic<Clock*> currentClock{&systemClock};

std::mutex waitMutex;
std::condition_variable waitChanged;

} // namespace

Clock& GetClock() {
    return *currentClock.load();
}

void SetClock(Clock* clock) {
    currentClock.store(clock ? clock : &systemClock);
    NotifyClockWaiters();
}

bool WaitForClock(uint64_t deadlineMs, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(waitMutex);
    for (;;) {
        if (stop.load()) {
            return false;
        }
        uint64_t now = GetClock().MonotonicMs();
        if (now >= deadlineMs) {
            return true;
        }
        // A real clock gets there by itself; a fake one wakes us when it moves. The cap keeps a
        // swapped clock from leaving us asleep on the old one's terms.
        uint64_t wait = std::min<uint64_t>(deadlineMs - now, 100);
        waitChanged.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

void NotifyClockWaiters() {
    // Taking the mutex orders this wake-up after a waiter's last look at its stop flag.
    std::lock_guard<std::mutex> lock(waitMutex);
    waitChanged.notify_all();
}

LocalTime FakeClock::Now() {
    return ToLocal(static_cast<std::time_t>(UnixTime()));
}

} // namespace platform
