#pragma once
// The program's start-up, main loop and teardown.
#include "shell/MainLoop.h"
#include "shell/StopStack.h"

// The start-up after the 31 start steps, the main loop on host, and the teardown of what the
// start-up created. Pushes the stops it registers onto stops; returns the exit code.
int RunAfterStartSteps(StopStack& stops, LoopHost& host);

// The whole program: the start steps, the rest of the start-up, the loop, the teardown and then
// the registered stops in reverse order. A null host uses the main window's message queue.
int RunWinMain(LoopHost* host);

// Reads the deployment file of the install folder; without it no connection can start.
bool LoadInstallDeployment();

// The stop of the cursor timer: kills it under the display lock when it runs.
void KillMouseTimer();

// Tests: the window-size policy of start-up for a screen and the GamePlayWindowSize setting.
bool WindowResizeAllowedAtStart(int screenWidth, int screenHeight, const char* gamePlayWindowSize,
                                bool setting);
