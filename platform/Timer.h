#pragma once
// A periodic timer thread (the 25 ms cursor timer). Its deadlines are read from the program's
// clock (platform/Clock.h), so a test that installs a FakeClock fires it by advancing time.
// A late tick fires once; missed periods are not replayed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class PeriodicTimer {
public:
    using Callback = std::function<void()>;

    PeriodicTimer() = default;
    // Kills the timer and waits for its thread. A timer must not be destroyed from its own
    // callback: the thread still uses the timer when the callback returns.
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts calling callback every periodMs on the timer's own thread. False when it already
    // runs or periodMs is 0.
    bool Start(uint32_t periodMs, Callback callback);
    // Stops the timer and waits until its callback is no longer running. Safe while holding the
    // display lock (a callback waiting for it through DisplayGuard gives up). Called from the
    // callback itself it only stops further ticks.
    void Kill();
    bool IsRunning() const { return running.load(); }

    // From the callback: once it returns the timer rests, with no ticks and no wake-ups, until
    // Wake is called; it then ticks again one period after the wake. A Wake that came while
    // the callback ran ends the rest at once.
    void Rest();
    // Any thread: a resting timer ticks again.
    void Wake();
    bool IsResting() const { return resting.load(); }

    // Number of callbacks run since Start.
    uint64_t TicksFired() const { return fired.load(); }
    // Tests: waits (at most realTimeoutMs of real time) until the timer thread has acted on the
    // clock's present time and is waiting for its next deadline. False on time-out.
    bool WaitUntilIdle(uint32_t realTimeoutMs);

private:
    void Run();
    void RestUntilWoken();

    Callback callback;
    uint32_t period = 0;
    uint64_t nextDeadline = 0;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> fired{0};
    std::atomic<uint64_t> waitingFor{0}; // the deadline the thread waits for (0 while busy)
    std::mutex idleMutex;
    std::condition_variable idleChanged;
    std::atomic<bool> restRequested{false};
    std::atomic<bool> resting{false};
    std::mutex restMutex;
    std::condition_variable restChanged;
    bool woken = false; // under restMutex
};

} // namespace platform
