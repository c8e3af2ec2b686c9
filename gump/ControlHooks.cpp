/*
 * Holds the one set of hooks that the controls share.
 */
#include "gump/ControlHooks.h"

namespace {
ControlHooks hooks;
} // namespace

ControlHooks& GetControlHooks() {
    return hooks;
}

void ResetControlHooks() {
    hooks = ControlHooks{};
}
