#pragma once
// Whether the program can show its window at all. Without a display the window system quietly
// falls back to a driver that draws into memory only, and the program would run unseen; that is
// refused unless the driver was chosen on purpose (SDL_VIDEODRIVER, as the tests do).
#include <functional>
#include <string>

namespace platform {

// Why no window can be shown, or empty when one can. Starts the window system for a moment when
// a display is named, to see which driver takes it.
std::string FindDisplayProblem();

// The rule behind it, on given values (null or empty: unset). driverInUse is asked only when a
// display is named and no driver was chosen: the driver the window system then starts.
std::string DisplayProblem(const char* chosenDriver, const char* display, const char* waylandDisplay,
                           const std::function<std::string()>& driverInUse);

// The video driver of the running window system, empty while it is not started.
std::string VideoDriverName();

} // namespace platform
