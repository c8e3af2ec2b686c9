/*
 * Owns the main window, its front image and the display that frames are presented to, along with
 * the window state that other code reads and writes. CreateMainWindow builds the window first,
 * then registers the image and display with the mouse and rendering code, and sizes the buffers
 * last. ReleaseMainWindow withdraws those registrations before freeing the objects. Between the
 * two, the destroy handler turns the end of the window into the quit message that stops the main
 * loop, unless a full-screen switch is under way.
 */
#include "shell/MainWindow.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "platform/Cursor.h"
#include "platform/DisplayCheck.h"
#include "platform/DisplayLock.h"
#include "platform/FrontImage.h"
#include "platform/InstanceLock.h"
#include "platform/Present.h"
#include "platform/Window.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/PlatformDisplay.h"
#include "shell/KeyRules.h"
#include "shell/MainLoop.h"
#include "shell/MouseTimer.h"
#include "shell/StartSteps.h"

#include <algorithm>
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
std::unique_ptr<platform::Window> mainWindow;
platform::FrontImage frontImage;
std::string windowTitle = "Korvane";
// Kept apart from mainWindow because the destroy handler clears it while the window object lives
// on until ReleaseMainWindow.
bool windowExists = false;

// The display the frames are presented to: the main window's front image.
std::unique_ptr<PlatformDisplay> display;

} // namespace

void ResetMainWindowFlags() {
    cursorTimerId = 0;
    fullScreenSwitchInProgress = false;
}

// Null gives the bare name, while an empty string still adds the separator. The name and separator
// take 10 characters, so at most 489 characters of the text survive the cut.
std::string BuildWindowTitle(const char* text) {
    // The title is built in a 500-byte buffer: at most 499 characters.
    constexpr size_t kTitleLength = 499;
    std::string title = "Korvane";
    if (text) {
        title += " - ";
        title += text;
    }
    if (title.size() > kTitleLength) {
        title.resize(kTitleLength);
    }
    return title;
}

// The title is stored even when there is no window, so MainWindowTitle can still report it.
void SetWindowTitle(const char* text) {
    windowTitle = BuildWindowTitle(text);
    if (mainWindow) {
        mainWindow->SetTitle(windowTitle);
    }
}

std::string MainWindowTitle() {
    return windowTitle;
}

bool CreateMainWindow() {
    platform::Size screen = platform::Window::DesktopSize();
    clientWidth = 640;
    clientHeight = 480;
    // A desktop size of zero is taken as unknown and leaves 640 by 480. A 320 by 240 desktop
    // shrinks the client area to match.
    if (screen.width > 0 && screen.height > 0) {
        clientWidth = std::min(clientWidth, screen.width);
        clientHeight = std::min(clientHeight, screen.height);
    }
    // Created before anything is registered, so a failure can return with nothing to undo.
    mainWindow = platform::Window::Create("Korvane", clientWidth, clientHeight);
    if (!mainWindow) {
        return false;
    }
    KVReport::message("CreateMainWindow: video driver '%s'.\n", platform::VideoDriverName().c_str());
    windowClassLock = platform::InstanceLock::TryAcquire(MAIN_WINDOW_CLASS);
    windowExists = true;
    // The image gets its size before the display and the cursor code are given it.
    frontImage.Resize(clientWidth, clientHeight);
    display = std::make_unique<PlatformDisplay>(*mainWindow, frontImage);
    MouseManager::SetCursorSurface(&frontImage);
    SetDisplayDevice(display.get());

    // Both names must be filled in for the account to appear in the title.
    if (!settings.AcctID.empty() && !settings.AcctLastName.empty()) {
        std::string account = settings.AcctID + " " + settings.AcctLastName;
        SetWindowTitle(account.c_str());
    } else {
        SetWindowTitle(nullptr);
    }
    mainWindow->Show();
    // The first size makes the back buffer.
    GraphicManager::SetClientSize(clientWidth, clientHeight);
    // Follows SetClientSize, in the same order that the size handler uses.
    CGumpManager::RecreateMemoryDC();
    // Full screen comes last, when the window, display and buffers it acts on exist.
    if (settings.FullScreen) {
        HandleCommand(CMD_FULLSCREEN);
    }
    return true;
}

// Asks the platform rather than the flag, then updates the flag so that the comparison in
// UpdateSystemCursor stays correct.
void HideSystemCursorIfShown() {
    if (platform::IsSystemCursorShown()) {
        platform::ShowSystemCursor(false);
        systemCursorShown = false;
    }
}

void OnMainWindowCreated() {
    if (settings.MouseThread) {
        StartCursorTimer();
    }
}

// The flag makes a second call harmless, so the layout is saved and the quit message posted once
// per window. During a full-screen switch the flag is still cleared, but the program keeps
// running.
void OnMainWindowDestroyed() {
    if (!windowExists) {
        return;
    }
    windowExists = false;
    if (!fullScreenSwitchInProgress) {
        CGumpManager::SaveDesktop();
        quitting = true;
        PostQuitMessage(0);
    }
}

void DestroyMainWindow() {
    if (mainWindow) {
        mainWindow->RequestClose();
    } else {
        OnMainWindowDestroyed();
    }
}

// Clearing windowExists first keeps a late destroy event from saving the layout or posting another
// quit. The cursor surface and display device are withdrawn before the objects behind them go, and
// the device only if it is still this one. The display is freed before the window it was built on.
void ReleaseMainWindow() {
    windowExists = false;
    MouseManager::SetCursorSurface(nullptr);
    if (display && GetDisplayDevice() == display.get()) {
        SetDisplayDevice(nullptr);
    }
    display.reset();
    mainWindow.reset();
    windowClassLock.reset();
}

platform::Window* GetMainWindow() {
    return mainWindow.get();
}

void PresentMainWindow() {
    if (mainWindow) {
        platform::PresentIfDirty(*mainWindow, frontImage);
    }
}

void MarkFrontImageDirty() {
    frontImage.MarkDirty();
}

void SetMainWindowRect(int x, int y, int width, int height) {
    if (!mainWindow) {
        return;
    }
    mainWindow->SetClientSize(width, height);
    mainWindow->Move(x, y);
}

// Both outputs are set to 0 first, so a caller gets defined values even without a window.
void GetMainWindowPos(int& left, int& top) {
    left = 0;
    top = 0;
    if (mainWindow) {
        platform::Point p = mainWindow->Position();
        left = p.x;
        top = p.y;
    }
}

void MaximizeMainWindow() {
    if (mainWindow) {
        mainWindow->Maximize();
    }
}

bool IsMainWindowMaximized() {
    return mainWindow && mainWindow->IsMaximized();
}

void RequestFullScreenToggle() {
    HandleCommand(CMD_FULLSCREEN);
}
