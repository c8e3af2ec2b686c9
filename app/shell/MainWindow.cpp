/*
 * Holds the main window's shared state and stands in for its life cycle: a flag says whether it
 * exists, and a lock marks the running copy. CreateMainWindow sets both, starts the cursor timer
 * if configured and builds the title. DestroyMainWindow ends the program but leaves the lock held;
 * ReleaseMainWindow gives it up.
 */
#include "app/shell/MainWindow.h"

#include "app/ShellState.h"
#include "app/shell/MainLoop.h"
#include "app/shell/PlatformSeam.h"
#include "app/shell/ShellSettings.h"
#include "app/shell/StartSteps.h"
#include "gump/CGumpManager.h"
#include "platform/InstanceLock.h"

#include <memory>

int clientWidth = 640;
int clientHeight = 480;
int viewScrollX = 0;
int viewScrollY = 0;
bool systemCursorShown = false;
bool fullScreenSwitchInProgress = false;
std::atomic<uint32_t> cursorTimerId{0};
int lastRawKey = 0;
uint32_t lastRawKeyFlags = 0;
bool keyCtrlDown = false;
bool keyShiftDown = false;
bool keyAltDown = false;

namespace {
// A running main window holds the lock named after its class, so a second copy finds it.
std::unique_ptr<platform::InstanceLock> windowClassLock;
bool windowExists = false;
std::string windowTitle;
} // namespace

void ResetMainWindowFlags() {
    cursorTimerId = 0;
    fullScreenSwitchInProgress = false;
}

std::string BuildWindowTitle(const char* text) {
    std::string title = "Korvane";
    // Null leaves the bare program name, while an empty text still adds the dash.
    if (text) {
        title += " - ";
        title += text;
    }
    return title;
}

void SetWindowTitle(const char* text) {
    windowTitle = BuildWindowTitle(text);
}

bool CreateMainWindow() {
    windowClassLock = platform::InstanceLock::TryAcquire(MAIN_WINDOW_CLASS);
    windowExists = true;
    // The create message starts the cursor timer.
    if (shellsettings::MouseThread) {
        shellplatform::StartCursorTimer();
    }
    // Both parts are needed: "7" and "Ann" give "7 Ann", but one alone leaves the plain title.
    if (!shellsettings::AcctID.empty() && !shellsettings::AcctLastName.empty()) {
        std::string account = shellsettings::AcctID + " " + shellsettings::AcctLastName;
        SetWindowTitle(account.c_str());
    } else {
        SetWindowTitle(nullptr);
    }
    return true;
}

void DestroyMainWindow() {
    if (!windowExists) {
        return;
    }
    // Cleared first, so a repeated call returns at once and the desktop is not saved twice.
    windowExists = false;
    // During a full-screen switch the window goes away without the program ending, so nothing is
    // saved and no quit is posted.
    if (!fullScreenSwitchInProgress) {
        CGumpManager::SaveDesktop();
        quitting = true;
        PostQuitMessage(0);
    }
}

void ReleaseMainWindow() {
    windowExists = false;
    windowClassLock.reset();
}

void SetMainWindowRect(int, int, int, int) {}

void GetMainWindowPos(int& left, int& top) {
    left = 0;
    top = 0;
}

void RequestFullScreenToggle() {}
