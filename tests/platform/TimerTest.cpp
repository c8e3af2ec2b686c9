/*
 * Tests the periodic timer, the display lock and the replaceable clock together. With a FakeClock
 * installed, time moves only on Advance, so a test steps the clock, calls WaitUntilIdle to let the
 * timer thread catch up, and then reads an exact tick count. Counters are atomic because callbacks
 * run on the timer's thread. The clock is process-wide: a test that installs a fake has to remove
 * it before the fake is destroyed, and stop whatever still waits on it.
 */
#include "platform/Timer.h"
#include "platform/Clock.h"
#include "platform/DisplayLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t WAIT = 10000; // real-time bound for the timer thread to catch up

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    // The timer is stopped before the clock is taken away, since its thread reads that clock.
    void TearDown() override {
        timer.Kill();
        platform::SetClock(nullptr);
    }
    // Starts at 1000 rather than 0, so the timer has to count from its start and not from the
    // clock's zero.
    platform::FakeClock clock{1000};
    platform::PeriodicTimer timer;
};

TEST_F(TimerTest, FakeClockDrivesTheTwentyFiveMillisecondTimer) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(25, [&] { ++ticks; }));
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 0);

    clock.Advance(24);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 0);

    clock.Advance(1);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);

    // Advanced one period at a time: a single step of 100 would count as one late tick, not four.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(25);
        ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    }
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(timer.TicksFired(), 5u);
}

TEST_F(TimerTest, ALateTickFiresOnceAndKeepsThePhase) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(25, [&] { ++ticks; }));
    // Skips the deadlines at 25, 50, 75 and 100 in one step. One tick stands for them, and the
    // next deadline is 125, not 110 + 25 = 135.
    clock.Advance(110); // four periods late
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
    clock.Advance(14); // 124: the next deadline is still on the 25 ms grid (125)
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 2);
}

// Covers Rest called from the callback and Wake called both from another thread and from within
// the callback. The two flags let one callback play each part in turn.
TEST_F(TimerTest, ARestingTimerTicksNoMoreUntilItIsWoken) {
    std::atomic<int> ticks{0};
    std::atomic<bool> rest{true};
    std::atomic<bool> wakeWhileRunning{false};
    ASSERT_TRUE(timer.Start(25, [&] {
        ++ticks;
        if (rest) {
            timer.Rest();
        }
        if (wakeWhileRunning) {
            timer.Wake();
        }
    }));
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(timer.IsResting());
    // Twenty periods pass without a tick. WaitUntilIdle still returns, so a resting timer counts
    // as idle.
    clock.Advance(500);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);

    // Woken, it ticks again one period later.
    rest = false;
    timer.Wake();
    // The wake takes effect on the timer's own thread, so it is polled for, up to about ten
    // seconds of real time. Advancing the clock earlier could move time on before the timer had a
    // deadline again.
    for (int i = 0; i < 10000 && timer.IsResting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(timer.IsResting());
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 2);

    // A wake that comes while the callback runs ends the rest it asked for at once.
    rest = true;
    wakeWhileRunning = true;
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.IsResting());
    // With the wake gone, the next tick rests as asked, which shows that the earlier wake was used
    // up and does not linger.
    wakeWhileRunning = false;
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(timer.IsResting());
}

TEST_F(TimerTest, KillStopsTheTimerAndItCanStartAgain) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(25, [&] { ++ticks; }));
    EXPECT_FALSE(timer.Start(25, [] {})); // already running
    timer.Kill();
    EXPECT_FALSE(timer.IsRunning());
    clock.Advance(100);
    // Gives a thread that was wrongly left running some real time to tick; 100 ms on the clock
    // would be four periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ticks, 0);
    ASSERT_TRUE(timer.Start(25, [&] { ++ticks; }));
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Start(0, [] {}));
}

// Kill is called by the very thread that holds the lock the callback wants. If it simply waited
// for the callback, neither could go on, so the callback's wait for the lock has to be given up.
TEST_F(TimerTest, KillUnderTheDisplayLockDoesNotDeadlock) {
    std::atomic<bool> waiting{false};
    std::atomic<int> drew{0};
    std::atomic<int> gaveUp{0};
    ASSERT_TRUE(timer.Start(25, [&] {
        waiting = true;
        platform::DisplayGuard guard; // the cursor timer draws under the display lock
        // The guard tests false when its wait was abandoned, so a callback must check it before
        // drawing.
        if (guard) {
            ++drew;
        } else {
            ++gaveUp;
        }
    }));
    {
        platform::DisplayGuard mainThread;
        ASSERT_TRUE(mainThread);
        clock.Advance(25);
        // Once waiting is set the callback is at or about to reach the guard, and it cannot get
        // past it while this thread has the lock.
        while (!waiting) {
            std::this_thread::yield();
        }
        timer.Kill(); // the callback waits for the lock we hold
        EXPECT_FALSE(timer.IsRunning());
    }
    EXPECT_EQ(drew, 0);
    // Read straight after Kill, with no further wait: the callback has to have given up by the
    // time Kill returns.
    EXPECT_EQ(gaveUp, 1);
}

TEST_F(TimerTest, TheCallbackMayKillItsOwnTimer) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(25, [&] {
        ++ticks;
        timer.Kill();
    }));
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT)); // returns once the thread has ended
    clock.Advance(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(TimerTest, ATimerKilledFromItsCallbackCanStartAgainAtOnce) {
    std::atomic<bool> killed{false};
    ASSERT_TRUE(timer.Start(25, [&] {
        timer.Kill();
        // Set after Kill, so the main thread's Start meets a timer already killed whose callback
        // is still sleeping.
        killed = true;
        // Still inside the callback when the main thread restarts the timer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }));
    clock.Advance(25);
    while (!killed) {
        std::this_thread::yield();
    }
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(25, [&] { ++ticks; })); // waits for the old thread to finish
    clock.Advance(25);
    ASSERT_TRUE(timer.WaitUntilIdle(WAIT));
    EXPECT_EQ(ticks, 1);
}

TEST(TimerOnTheSystemClock, FiresInRealTime) {
    platform::PeriodicTimer timer;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(5, [&] { ++ticks; }));
    // Waits for a count and not for a length of time, so a slow machine only takes longer.
    while (ticks < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    timer.Kill();
    EXPECT_GE(ticks, 3);
}

TEST(DisplayLockTest, IsRecursiveAndExclusive) {
    platform::DisplayLock& lock = platform::GetDisplayLock();
    lock.lock();
    EXPECT_TRUE(lock.try_lock()); // again on the same thread
    std::atomic<bool> otherGotIt{true};
    std::thread other([&] { otherGotIt = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two unlocks, one for lock and one for the try_lock that succeeded on this thread.
    lock.unlock();
    lock.unlock();
    // An unlock from a thread that does not hold the lock leaves it held.
    lock.lock();
    std::thread stray([&] { lock.unlock(); });
    stray.join();
    std::thread blocked([&] { otherGotIt = lock.try_lock(); });
    blocked.join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    std::thread again([&] {
        otherGotIt = lock.try_lock();
        if (otherGotIt) {
            // Released on the thread that took it, since an unlock from another thread has no
            // effect.
            lock.unlock();
        }
    });
    again.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(ClockTest, TickCountWrapsAndUnsignedDifferencesHold) {
    // Sixteen below the 32-bit wrap: 0xFFFFFFF0 + 0x20 comes round to 0x10, yet 0x10 - 0xFFFFFFF0
    // in unsigned arithmetic is 0x20 again. MonotonicMs counts from zero whatever the starting
    // tick.
    platform::FakeClock clock(0xFFFFFFF0u);
    platform::SetClock(&clock);
    const uint32_t before = platform::GetClock().TickCount();
    clock.Advance(0x20);
    const uint32_t after = platform::GetClock().TickCount();
    EXPECT_EQ(after, 0x10u);
    EXPECT_EQ(after - before, 0x20u);
    EXPECT_EQ(platform::GetClock().MonotonicMs(), 0x20u);
    platform::SetClock(nullptr);
}

TEST(ClockTest, WaitForClockEndsWhenTheFakeClockReachesTheDeadline) {
    platform::FakeClock clock;
    platform::SetClock(&clock);
    std::atomic<bool> stop{false};
    std::atomic<bool> reached{false};
    // The 50 is a point on the clock, not a length of time. Both steps may come before this thread
    // starts waiting, and at 60 the deadline has already passed.
    std::thread waiter([&] { reached = platform::WaitForClock(50, stop); });
    clock.Advance(30);
    clock.Advance(30);
    waiter.join();
    EXPECT_TRUE(reached);
    std::thread stopped([&] { reached = platform::WaitForClock(1000, stop); });
    // Set before the notify, so that a waiter woken by it finds the flag. The clock stays at 60,
    // so only the flag can end this wait.
    stop = true;
    platform::NotifyClockWaiters();
    stopped.join();
    EXPECT_FALSE(reached);
    platform::SetClock(nullptr);
}

} // namespace
