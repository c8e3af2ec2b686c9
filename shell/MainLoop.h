#pragma once
// The main loop: drain the window messages, poll the sockets, run the frame clock's ticks, then
// wait until the next deadline or the next message instead of spinning.
#include <cstdint>

class LoopHost {
public:
    virtual ~LoopHost() = default;
    // Takes one message from the queue and dispatches it; false when the queue is empty.
    virtual bool DispatchNextMessage() = 0;
    // Waits up to ms milliseconds, returning early when a message arrives or the client socket
    // has bytes to read or room for queued bytes.
    virtual void Wait(uint32_t ms) = 0;
};

// The quit message: the loop leaves with this code at its next look at the queue.
void PostQuitMessage(int exitCode);
bool IsQuitPosted();
void ResetQuitForTests();

// Runs until the quit message; returns its code.
int RunMainLoop(LoopHost& host);
