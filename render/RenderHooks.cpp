#include "render/RenderHooks.h"

#include "render/RenderSettings.h"

RenderHooks& Hooks() {
    static RenderHooks hooks;
    return hooks;
}

void ResetRenderHooks() {
    Hooks() = RenderHooks{};
}

RenderSettings& Settings() {
    static RenderSettings settings;
    return settings;
}

void ResetRenderSettings() {
    Settings() = RenderSettings{};
}
