/*
 * Reports a message through the installed sink alone, or else on stderr and, where a display seems
 * to exist, in a blocking SDL box.
 */
#include "platform/MessageBox.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
MessageBoxSink sink;

// Judges by environment variables only, without connecting to a display. SDL's dummy and offscreen
// drivers rule a box out even when DISPLAY is set, and an empty variable counts as unset.
bool HaveDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        return false;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
} // namespace

void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
    if (sink) {
        sink(caption, text);
        return;
    }
    std::fprintf(stderr, "%s %s\n", caption.c_str(), text.c_str());
    // Flushed first because the box below blocks until it is dismissed.
    std::fflush(stderr);
    if (HaveDisplay()) {
        const Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                             : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                               : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
    }
}

void SetMessageBoxSink(MessageBoxSink newSink) {
    sink = std::move(newSink);
}

} // namespace platform
