#include "platform/Timer.h"

#include "platform/Clock.h"
#include "platform/DisplayLock.h"
#include "platform/TimerThread.h"

#include <chrono>

namespace platform {
namespace {
thread_local const std::atomic<bool>* timerStopFlag = nullptr;
} // namespace

const std::atomic<bool>* CurrentTimerStopFlag() {
    return timerStopFlag;
}

PeriodicTimer::~PeriodicTimer() {
    Kill();
    if (thread.joinable()) {
        thread.detach(); // destroyed from its own callback (see the header): do not also abort
    }
}

bool PeriodicTimer::Start(uint32_t periodMs, Callback newCallback) {
    if (periodMs == 0 || !newCallback) {
        return false;
    }
    if (thread.joinable()) {
        // A thread that was not told to stop is still running. One that was (killed from its own
        // callback) may still be finishing that callback: wait for it, unless this is it.
        if (!stopping.load() || std::this_thread::get_id() == thread.get_id()) {
            return false;
        }
        thread.join();
    }
    callback = std::move(newCallback);
    period = periodMs;
    stopping.store(false);
    fired.store(0);
    // The first deadline is taken here, so a test that advances a fake clock right after Start
    // fires the timer exactly as often as the time it advanced allows.
    const uint64_t now = GetClock().MonotonicMs();
    nextDeadline = now + period;
    waitingFor.store(0);
    running.store(true);
    thread = std::thread([this] { Run(); });
    return true;
}

void PeriodicTimer::Run() {
    timerStopFlag = &stopping;
    for (;;) {
        {
            // Everything up to the present has been acted on: the thread now waits.
            std::lock_guard<std::mutex> lock(idleMutex);
            waitingFor.store(nextDeadline);
            idleChanged.notify_all();
        }
        if (!WaitForClock(nextDeadline, stopping)) {
            break;
        }
        const uint64_t now = GetClock().MonotonicMs();
        nextDeadline += period;
        if (nextDeadline <= now) {
            // Late by more than a period: keep the phase, drop the missed ticks.
            nextDeadline += ((now - nextDeadline) / period + 1) * period;
        }
        if (stopping.load()) {
            break;
        }
        {
            // A wake from here on may come after the callback looked: it ends a rest.
            std::lock_guard<std::mutex> lock(restMutex);
            woken = false;
        }
        callback();
        fired.fetch_add(1);
        if (restRequested.exchange(false)) {
            RestUntilWoken();
        }
    }
    timerStopFlag = nullptr;
    running.store(false);
    std::lock_guard<std::mutex> lock(idleMutex);
    idleChanged.notify_all();
}

void PeriodicTimer::RestUntilWoken() {
    std::unique_lock<std::mutex> lock(restMutex);
    if (woken || stopping.load()) {
        woken = false;
        return;
    }
    resting.store(true);
    {
        std::lock_guard<std::mutex> idle(idleMutex);
        waitingFor.store(UINT64_MAX); // idle for as long as it rests
        idleChanged.notify_all();
    }
    restChanged.wait(lock, [&] { return woken || stopping.load(); });
    woken = false;
    nextDeadline = GetClock().MonotonicMs() + period;
    {
        std::lock_guard<std::mutex> idle(idleMutex);
        waitingFor.store(nextDeadline);
        idleChanged.notify_all();
    }
    resting.store(false);
}

void PeriodicTimer::Rest() {
    restRequested.store(true);
}

void PeriodicTimer::Wake() {
    {
        std::lock_guard<std::mutex> lock(restMutex);
        woken = true;
    }
    restChanged.notify_all();
}

void PeriodicTimer::Kill() {
    if (!thread.joinable()) {
        return;
    }
    stopping.store(true);
    { std::lock_guard<std::mutex> lock(restMutex); }
    restChanged.notify_all();
    NotifyClockWaiters();
    GetDisplayLock().WakeWaiters(); // a callback waiting for the display lock gives up
    if (std::this_thread::get_id() == thread.get_id()) {
        return; // from the callback: the loop ends when it returns
    }
    thread.join();
}

bool PeriodicTimer::WaitUntilIdle(uint32_t realTimeoutMs) {
    std::unique_lock<std::mutex> lock(idleMutex);
    return idleChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] {
        return !running.load() || waitingFor.load() > GetClock().MonotonicMs();
    });
}

} // namespace platform
