#pragma once
// The settings the rendering layer reads. The configuration code stores the key values here
// (use565 itself goes through GraphicManager::ApplyUse565Key).
#include <cstdint>
#include <string>

struct RenderSettings {
    bool FullScreen = false;     // requested display mode, saved with the options
    bool GDIFullScreen = false;  // present through the surface's device context
    bool PageFlip = false;       // a back surface is flipped
    std::string FullScreenRes;   // "%dx%d", the in-game full-screen mode
    bool ColoredLighting = true; // coloured or mono light pass
    uint16_t CensoredBloodColor = 0x03E0;
};

RenderSettings& Settings();
void ResetRenderSettings();
