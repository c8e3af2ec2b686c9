#pragma once
// Calls from the rendering layer into layers above it (network, gumps, windows, screens, world,
// shell). The shell sets them at start-up; an unset hook is skipped (or answers "no"), so the
// rendering code runs on its own in tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/Rect.h"

class CMapGump;

struct RenderHooks {
    // Data files read whole by name (tests); when unset they are read through the file manager
    // (mode "rb"). False when the file is missing.
    std::function<bool(const std::string& name, std::vector<uint8_t>& out)> ReadDataFile;

    // Network: whether the client socket exists; the death-choice builder (packet 0x2C with the
    // given choice), which also sends it.
    std::function<bool()> ClientSocketExists;
    std::function<void(uint8_t choice)> BuildDeathChoicePacket;

    // The "You are dead." bark: a CBarkGump with no owner, the text, hue, font, no extra data,
    // not pinned, placed so that its centre is at (centreX, centreY).
    std::function<void(const char* text, int hue, int font, int centreX, int centreY)> CreateBarkGump;

    // Gumps: draw all gumps over a rect of the client area, then the speech input line.
    std::function<void(const Rect& area, int flag)> DrawAllGumps;
    std::function<void()> RedrawInputLine;
    // CGumpManager::RecreateMemoryDC; when unset the back buffer is recreated directly.
    std::function<void()> RecreateMemoryDC;
    // Start-up windows: the world view (hidden) and the main-menu screen added as a top-level gump.
    std::function<CMapGump*()> CreateMapGump;
    std::function<void()> CreateMainMenuScreen;

    // Software cursor around a present.
    std::function<void()> SyncCursorPos;
    std::function<void()> RestoreUnderCursor;
    std::function<void(bool on)> SetSoftwareCursor;

    // World drawing over one dirty rect and its light pass.
    std::function<void(const Rect&)> DrawRect;
    // The world drawing of a frame's dirty rects at once (one walk of the draw grid); rect i goes
    // through the span target at offsets[i]. When unset each rect goes through DrawRect.
    std::function<void(const Rect* rects, const ptrdiff_t* offsets, int count)> DrawRects;
    std::function<void(const Rect&)> CompositeLightsColored;
    std::function<void(const Rect&)> CompositeLightsMono;
    // The multi-placement preview: active?, show it under the mouse when the world view is
    // there, and take its pieces out again.
    std::function<bool()> MultiPreviewActive;
    std::function<void()> ShowMultiPreviewUnderMouse;
    std::function<void()> HideMultiPreview;

    // The drawn world follows an art replacement.
    std::function<void(int landId)> InvalidateLandGraphic;
    std::function<void(int graphic)> ReAddGraphic;

    // Shell: post a window command (40089 toggles full screen), save all options, whether a
    // character is in the game world, the install and CD paths.
    std::function<void(int command)> PostCommand;
    std::function<void()> SaveConfigOptions;
    std::function<bool()> InGameWorld;
    std::function<std::string()> GetHDPath;
    std::function<std::string()> GetCDPath;

    // Movie playback: the program's own movie container. Unset means no player.
    std::function<void(const std::string& path)> PlayMovie;
    std::function<bool()> MusicOn;
    std::function<void(bool on)> SetMusic;
};

RenderHooks& Hooks();
// Tests: every hook unset.
void ResetRenderHooks();
