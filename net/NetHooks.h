#pragma once
// What the network layer needs from the layers above it (the application state, the login
// flow, the window framework). Those layers fill these in at start-up; until they do, the
// defaults below keep the connection code working on its own (and tests set what they need).
#include <cstdint>
#include <functional>

#include "net/Packet.h"

struct NetHooks {
    // The process-wide quitting flag (set when the main window goes away).
    std::function<bool()> quitting = [] { return false; };
    // Whether a login connection run is armed (lost connections are handled only then).
    std::function<bool()> loginConnected = [] { return false; };
    // Whether the player is in the world (no automatic reconnect then).
    std::function<bool()> playerInWorld = [] { return false; };
    // Whether the lost-connection message is showing.
    std::function<bool()> lostConnectionMessageShown = [] { return false; };
    // Deletes the drag window of a held item and opens the lost-connection message with this
    // text (not blocking, resets to the main menu when closed).
    std::function<void(const char* text)> showLostConnectionMessage = [](const char*) {};
    // Chooses a server from a login-server list (0 the main list, 1 the backup list) and gives
    // its address and port (host order); false when none can be chosen.
    std::function<bool(int list, uint32_t& address, uint16_t& port)> chooseServer =
        [](int, uint32_t&, uint16_t&) { return false; };
    // Sends the account login again with the remembered account name, password and login key.
    std::function<void()> sendAccountLogin = [] {};
    // Redraws the game window.
    std::function<void()> redrawFrame = [] {};
    // Called between the waits of a connection attempt, so the screen keeps being serviced. It may
    // run the main loop (polls and flushes of every client socket do nothing meanwhile, and the
    // connecting socket takes no packets) but must not delete the connecting socket.
    std::function<void()> serviceWhileConnecting = [] {};
    // The debugger output of the connection's diagnostics (stderr by default).
    std::function<void(const char* text)> debugOutput;
    // Sees every packet that reaches the dispatch switch, before its handler (a packet log).
    std::function<void(PacketSpan packet)> packetDispatched;
};

NetHooks& GetNetHooks();
// Tests: back to the defaults.
void ResetNetHooksForTests();
// Writes text to the debugger output.
void NetDebugOutput(const char* text);
