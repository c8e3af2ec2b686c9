#include "ShellFixture.h"

#include "shell/MainWindow.h"

#include <atomic>
#include <thread>

namespace {

// A message queue on the fake clock: messages are actions due at a tick count; waiting moves the
// clock to the deadline or the next message, whichever is first.
class FakeHost : public LoopHost {
public:
    explicit FakeHost(platform::FakeClock& clock) : clock(clock) {}

    bool DispatchNextMessage() override {
        if (queue.empty() || static_cast<int32_t>(clock.TickCount() - queue.front().first) < 0) {
            return false;
        }
        auto action = queue.front().second;
        queue.erase(queue.begin());
        ++dispatched;
        action();
        return true;
    }

    void Wait(uint32_t ms) override {
        waits.push_back(ms);
        uint32_t step = ms;
        if (!queue.empty()) {
            uint32_t untilMessage = queue.front().first - clock.TickCount();
            if (static_cast<int32_t>(untilMessage) < 0) {
                untilMessage = 0;
            }
            step = std::min(step, untilMessage);
        }
        clock.Advance(step);
        if (waits.size() > 100000) {
            PostQuitMessage(99); // a runaway loop ends the test
        }
    }

    void At(uint32_t tick, std::function<void()> action) { queue.emplace_back(tick, std::move(action)); }

    platform::FakeClock& clock;
    std::vector<std::pair<uint32_t, std::function<void()>>> queue;
    std::vector<uint32_t> waits;
    int dispatched = 0;
};

class MainLoopTest : public ShellTest {};

} // namespace

TEST_F(MainLoopTest, WaitsToEachDeadlineInsteadOfSpinning) {
    CApp::startup();
    FakeHost host(clock);
    uint32_t start = clock.TickCount();
    host.At(start + 1001, [] { PostQuitMessage(7); });
    EXPECT_EQ(RunMainLoop(host), 7);
    // 20 ticks in one second, each reached by a single wait of the whole interval.
    EXPECT_EQ(CGumpManager::GetCounters().update, 20);
    ASSERT_GE(host.waits.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(host.waits[i], 50u) << i;
    }
    EXPECT_LE(host.waits.size(), 21u);
}

TEST_F(MainLoopTest, MessagesAreHandledBetweenTicksAndUpdateTheSound) {
    CApp::startup();
    FakeHost host(clock);
    uint32_t start = clock.TickCount();
    int handled = 0;
    host.At(start + 10, [&] { ++handled; });
    host.At(start + 20, [&] { ++handled; });
    host.At(start + 120, [] { OnMainWindowDestroyed(); });
    ASSERT_TRUE(CreateMainWindow());
    EXPECT_EQ(RunMainLoop(host), 0);
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(quitting);
    EXPECT_EQ(CGumpManager::GetCounters().saveDesktop, 1);
    // Sound after each message and on each idle pass.
    EXPECT_GE(SoundManager::UpdateCount(), host.dispatched);
    ReleaseMainWindow();
}

TEST_F(MainLoopTest, ALateLoopRunsOneCatchUpTickWithFrameSkipping) {
    CApp::startup();
    settings.FrameSkipping = true;
    FakeHost host(clock);
    uint32_t start = clock.TickCount();
    // A message that takes 130 ms to handle makes the loop late by more than two intervals.
    host.At(start + 10, [this] { clock.Advance(130); });
    host.At(start + 145, [] { PostQuitMessage(0); });
    EXPECT_EQ(RunMainLoop(host), 0);
    // At 140 the catch-up tick runs both groups without drawing; the normal tick that follows at
    // the same tick count finds both groups already done.
    EXPECT_EQ(CGumpManager::GetCounters().update, 1);
    EXPECT_EQ(UpdateWalkCount(), 1);
    EXPECT_EQ(CApp::drawFrameCount, 0);
}

TEST_F(MainLoopTest, CursorTimerSkipsWhileTheAudioHoldsTheBusyFlag) {
    CApp::startup();
    cursorTimerId = 5;
    auto reader = [](int& x, int& y) {
        x = 10;
        y = 20;
    };
    MouseTimerProc(5, 1, reader);
    int x = 0, y = 0;
    MouseManager::GetMousePos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(MouseManager::DrawCursorCount(), 1);

    AcquireSoundLock();
    MouseTimerProc(5, 1, [](int& x, int& y) {
        x = 30;
        y = 40;
    });
    EXPECT_EQ(SkippedMouseTicks(), 1);
    EXPECT_EQ(MouseManager::DrawCursorCount(), 1);
    ReleaseSoundLock();

    // An unchanged position and cursor draws nothing; a stale timer id does nothing.
    MouseTimerProc(5, 1, reader);
    EXPECT_EQ(MouseManager::DrawCursorCount(), 1);
    MouseTimerProc(4, 1, [](int& x, int& y) {
        x = 1;
        y = 1;
    });
    EXPECT_EQ(MouseManager::DrawCursorCount(), 1);
    EXPECT_FALSE(timerBusy);
}

TEST_F(MainLoopTest, AudioWaitsForARunningCursorTick) {
    CApp::startup();
    cursorTimerId = 5;
    std::atomic<bool> inTick{false};
    std::atomic<bool> release{false};
    std::thread timer([&] {
        MouseTimerProc(5, 1, [&](int& x, int& y) {
            inTick = true;
            while (!release) {
                std::this_thread::yield();
            }
            x = 3;
            y = 4;
        });
    });
    while (!inTick) {
        std::this_thread::yield();
    }
    std::atomic<bool> acquired{false};
    platform::SetClock(nullptr); // the audio side sleeps for real between tries
    std::thread audio([&] {
        AcquireSoundLock();
        acquired = true;
        ReleaseSoundLock();
    });
    EXPECT_FALSE(acquired);
    release = true;
    timer.join();
    audio.join();
    EXPECT_TRUE(acquired);
    platform::SetClock(&clock);
}
