/*
 * Keeps the single set of hooks that the world model calls through, with helpers that test a hook
 * first, because calling an empty std::function throws.
 */
#include "world/WorldActionHooks.h"

namespace {
WorldActionHooks hooks;
// Must not be zero, since xorshift would then return zero forever.
uint32_t randomState = 0x2545F491u;
} // namespace

WorldActionHooks& GetWorldActionHooks() {
    return hooks;
}

void ResetWorldActionHooks() {
    hooks = WorldActionHooks{};
    randomState = 0x2545F491u;
}

bool HookHasGameConnection() {
    return hooks.HasGameConnection && hooks.HasGameConnection();
}

uint32_t HookRandom() {
    if (hooks.Random) {
        return hooks.Random();
    }
    // xorshift32: enough for idle animations and fall sounds.
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return randomState;
}

void HookSystemMessage(const char* text, int hue, int font) {
    if (hooks.SystemMessage) {
        hooks.SystemMessage(text, hue, font);
    }
}
