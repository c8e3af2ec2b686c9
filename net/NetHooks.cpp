/*
 * Keeps one shared set of hooks, built on first use, and sends debug text to its hook or stderr.
 */
#include "net/NetHooks.h"

#include <cstdio>

namespace {

NetHooks& Hooks() {
    static NetHooks hooks;
    return hooks;
}

} // namespace

NetHooks& GetNetHooks() {
    return Hooks();
}

void ResetNetHooksForTests() {
    // Assigns in place, so references from GetNetHooks stay valid.
    Hooks() = NetHooks();
}

void NetDebugOutput(const char* text) {
    if (Hooks().debugOutput) {
        Hooks().debugOutput(text);
    } else {
        std::fputs(text, stderr);
    }
}
