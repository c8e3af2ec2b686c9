#pragma once
// Inside the platform layer: turning SDL keys into virtual keys and scan codes, and the held-key
// state behind IsKeyDown.
#include <SDL.h>
#include <cstdint>

namespace platform {

struct TranslatedKey {
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;
    bool extended = false;
};

TranslatedKey TranslateSdlKey(const SDL_Keysym& key);

void NoteKeyState(uint16_t virtualKey, bool down);
void ClearKeyState();

} // namespace platform
