/*
 * Holds the one hook table, created on the first call to Hooks(); resetting assigns a fresh table
 * in place, so references to it stay valid.
 */
#include "render/RenderHooks.h"

RenderHooks& Hooks() {
    static RenderHooks hooks;
    return hooks;
}

void ResetRenderHooks() {
    Hooks() = RenderHooks{};
}
