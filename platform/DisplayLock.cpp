#include "platform/DisplayLock.h"

#include "platform/TimerThread.h"

namespace platform {

void DisplayLock::lock() {
    std::unique_lock<std::mutex> guard(mutex);
    const std::thread::id me = std::this_thread::get_id();
    freed.wait(guard, [&] { return depth == 0 || owner == me; });
    owner = me;
    ++depth;
}

bool DisplayLock::try_lock() {
    std::lock_guard<std::mutex> guard(mutex);
    const std::thread::id me = std::this_thread::get_id();
    if (depth != 0 && owner != me) {
        return false;
    }
    owner = me;
    ++depth;
    return true;
}

void DisplayLock::unlock() {
    std::lock_guard<std::mutex> guard(mutex);
    // Only the holder releases: a stray unlock from another thread must not free the lock under
    // the thread that is drawing.
    if (depth == 0 || owner != std::this_thread::get_id()) {
        return;
    }
    if (--depth == 0) {
        owner = std::thread::id();
        freed.notify_all();
    }
}

bool DisplayLock::LockUnlessCancelled() {
    const std::atomic<bool>* cancelled = CurrentTimerStopFlag();
    std::unique_lock<std::mutex> guard(mutex);
    const std::thread::id me = std::this_thread::get_id();
    freed.wait(guard, [&] { return depth == 0 || owner == me || (cancelled && cancelled->load()); });
    if (depth != 0 && owner != me) {
        return false; // our timer is being killed: give up the wait
    }
    owner = me;
    ++depth;
    return true;
}

void DisplayLock::WakeWaiters() {
    std::lock_guard<std::mutex> guard(mutex);
    freed.notify_all();
}

DisplayLock& GetDisplayLock() {
    // Never destroyed: the stops on the exit list take it after static destruction has begun.
    static DisplayLock* lock = new DisplayLock;
    return *lock;
}

} // namespace platform
