#include "shell/IdleFrames.h"

#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"

#include <cstdint>

namespace IdleFrames {
namespace {

bool activity = true;
int quietFrames = 0;    // drawn frames in a row that changed nothing
int sinceLastDrawn = 0; // undrawn frames since the last drawn one
int skippedFrames = 0;
uint64_t lastSignature = 0;

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// What the top-level gumps are and where: a gump opened, closed, moved, resized, minimised or
// given the focus changes it.
uint64_t GumpSignature() {
    uint64_t h = Mix(0, reinterpret_cast<uintptr_t>(CGumpManager::pFocus));
    int count = 0;
    for (const CGump* g = CGumpManager::pHead; g && count < 4096; g = g->pNext, ++count) {
        h = Mix(h, reinterpret_cast<uintptr_t>(g));
        h = Mix(h, static_cast<uint32_t>(g->x) | static_cast<uint64_t>(static_cast<uint32_t>(g->y)) << 32);
        h = Mix(h, static_cast<uint32_t>(g->width) | static_cast<uint64_t>(static_cast<uint32_t>(g->height))
                                                         << 32);
        h = Mix(h, static_cast<uint64_t>(g->gumpArt) ^ static_cast<uint64_t>(g->curFrame) << 20 ^
                       static_cast<uint64_t>(g->minimized) << 40 ^ static_cast<uint64_t>(g->visible) << 48);
    }
    return Mix(h, static_cast<uint64_t>(count));
}

} // namespace

void NoteActivity() {
    activity = true;
    // The server's bytes may change what an object is (hidden, say) without a redraw: the next
    // pick under the mouse looks again.
    DrawManager::NoteGridChange();
}

bool ShouldDraw() {
    const uint64_t signature = GumpSignature();
    const bool busy = activity || signature != lastSignature || DirtyRectCount() > 0 || FullRedrawPending() ||
                      GraphicManager::DeathFadeRunning();
    activity = false;
    lastSignature = signature;
    if (busy) {
        quietFrames = 0;
    }
    if (busy || quietFrames < IDLE_AFTER_FRAMES || sinceLastDrawn + 1 >= IDLE_REDRAW_FRAMES) {
        sinceLastDrawn = 0;
        return true;
    }
    ++sinceLastDrawn;
    ++skippedFrames;
    return false;
}

void NoteDrawn(bool pictureChanged) {
    quietFrames = pictureChanged ? 0 : quietFrames + 1;
}

int SkippedFrames() {
    return skippedFrames;
}

void ResetForTests() {
    activity = true;
    quietFrames = 0;
    sinceLastDrawn = 0;
    skippedFrames = 0;
    lastSignature = 0;
}

} // namespace IdleFrames
