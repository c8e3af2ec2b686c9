#pragma once
// The start-up sequence: every manager is started in one fixed order and its stop registered on
// the stop stack right after its start returns.
#include "shell/StopStack.h"

#include <functional>
#include <string>
#include <vector>

struct StartStep {
    std::string name;
    // Returns KEEP_GOING, or the exit code when the process must end here.
    std::function<int()> start;
    // The stop registered after the start; empty for a manager without stop work.
    std::function<void()> stop;
};

constexpr int KEEP_GOING = -1;

// The 31 start steps in their order.
std::vector<StartStep> MakeStartSteps();

// Runs the steps in order, registering each stop right after its start. Returns KEEP_GOING when
// every step ran, else the exit code of the step that ended the start-up (its own stop is not
// registered; the stops of the steps before it are on the stack).
int RunStartSteps(const std::vector<StartStep>& steps, StopStack& stops);

// Step 2's check: another main window of the program exists.
int CheckMainWindowClass();

// The checks after the last start step: the instance mapping and a running patcher. The instance
// mapping, once taken, stays held until CloseInstanceMapping.
int CheckInstanceMapping();
int CheckPatcher();
void CloseInstanceMapping();

// The name of the main window's class, also the name of the lock a running window holds.
inline constexpr const char* MAIN_WINDOW_CLASS = "Korvane";
inline constexpr const char* INSTANCE_MAPPING_NAME = "VoZizeroDuz";
inline constexpr const char* PATCHER_MAPPING_NAME = "RiRevedIze";
