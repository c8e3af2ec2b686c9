/*
 * Keeps one shared hook table, which a reset empties in place, so references stay valid.
 */
#include "world/WorldHooks.h"

namespace {
WorldHooks hooks;
}

WorldHooks& GetWorldHooks() {
    return hooks;
}

void ResetWorldHooks() {
    hooks = WorldHooks{};
}
