#pragma once
// Shared by the timer and the display lock inside the platform layer only.
#include <atomic>

namespace platform {

// The stop flag of the PeriodicTimer whose thread is calling, or null on any other thread.
const std::atomic<bool>* CurrentTimerStopFlag();

} // namespace platform
