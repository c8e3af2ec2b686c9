#pragma once
// The main loop's host over the main window's message queue: it dispatches the window's events
// to MainWndProc and waits for the next one, the client socket or the deadline.
#include "shell/MainLoop.h"

#include <memory>

std::unique_ptr<LoopHost> MakeWindowLoopHost();
