#pragma once
// What the client-packet senders need from the layers above the network layer. The shell
// fills these in at start-up; the defaults do nothing.
#include <cstdint>
#include <functional>

struct BuilderHooks {
    // Ends targeting mode (the target cursor goes away).
    std::function<void()> endTargeting = [] {};
    // Forgets a pending name request (a target cancel answers it).
    std::function<void()> forgetNameRequest = [] {};
    // Opens the last-target health bar for a mobile.
    std::function<void(uint32_t serial)> openLastTarget = [](uint32_t) {};
    // The player's own serial (0 before the player exists).
    std::function<uint32_t()> playerSerial = [] { return 0u; };
};

BuilderHooks& GetBuilderHooks();
// Tests: back to the defaults.
void ResetBuilderHooksForTests();
