#pragma once
// The display lock: presenting, the full-screen switch, killing the cursor timer and drawing the
// software cursor into the front image all happen under it, so the cursor thread never draws
// while the picture or the window changes. It is recursive (the thread holding it may take it
// again).
//
// On a PeriodicTimer thread the lock must be taken through DisplayGuard: when the timer is
// killed while its thread waits for the lock, the wait ends without the lock (Held() false) and
// the callback must return. That keeps PeriodicTimer::Kill safe under the display lock.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class DisplayLock {
public:
    void lock();
    bool try_lock();
    void unlock();

    // Takes the lock; on a timer thread that is being killed gives up and returns false.
    bool LockUnlessCancelled();
    // Wakes every waiter so cancelled timer threads can give up.
    void WakeWaiters();

private:
    std::mutex mutex;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
};

DisplayLock& GetDisplayLock();

class DisplayGuard {
public:
    DisplayGuard() : held(GetDisplayLock().LockUnlessCancelled()) {}
    ~DisplayGuard() {
        if (held) {
            GetDisplayLock().unlock();
        }
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
    bool Held() const { return held; }
    explicit operator bool() const { return held; }

private:
    bool held;
};

} // namespace platform
