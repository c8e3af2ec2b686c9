/*
 * Turns the environment's display settings and, when those do not settle it, a trial start of SDL
 * video into a message for the user. FindDisplayProblem gathers the real values, and
 * DisplayProblem applies the rule to them, asking for the driver last because that means starting
 * SDL.
 */
#include "platform/DisplayCheck.h"

#include "platform/Internal.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

bool Set(const char* value) {
    return value && *value;
}

// The drivers that show nothing on any screen.
bool Invisible(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

constexpr const char* HEADLESS_HINT = "For a headless run start a virtual X server and name it, for example "
                                      "\"Xvfb :99 & DISPLAY=:99 korvane\", or use \"xvfb-run korvane\".";

} // namespace

std::string DisplayProblem(const char* chosenDriver, const char* display, const char* waylandDisplay,
                           const std::function<std::string()>& driverInUse) {
    // Even an invisible driver passes here: "dummy" with no display set gives an empty answer.
    if (Set(chosenDriver)) {
        return {};
    }
    if (!Set(display) && !Set(waylandDisplay)) {
        return std::string("korvane: there is no display to show the window on: DISPLAY is not set (nor "
                           "WAYLAND_DISPLAY). Run it from a desktop session. ") +
               HEADLESS_HINT;
    }
    const std::string driver = driverInUse ? driverInUse() : std::string();
    if (driver.empty() || Invisible(driver)) {
        // DISPLAY is the one named when both are set. Otherwise the check above has shown
        // waylandDisplay to be non-null, so it can be appended.
        const std::string named = Set(display) ? std::string("DISPLAY=") + display
                                               : std::string("WAYLAND_DISPLAY=") + waylandDisplay;
        return "korvane: the display " + named +
               " could not be opened (is its server running, and may this user reach it?). " + HEADLESS_HINT;
    }
    return {};
}

std::string FindDisplayProblem() {
    return DisplayProblem(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                          std::getenv("WAYLAND_DISPLAY"), [] {
                              SdlVideoRef video;
                              // The name is copied into the returned string before video goes out
                              // of scope.
                              return video.Ok() ? VideoDriverName() : std::string();
                          });
}

std::string VideoDriverName() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

} // namespace platform
