/*
 * Routes platform events to the code that handles them: window life cycle, size, keys, mouse
 * buttons, commands and music. The system cursor's visibility is worked out again before each
 * event, so it follows focus and position without an event of its own. A size event passes through
 * ClientSizeForWindow into the shared client size, from which the back buffer and the gump drawing
 * surface are then rebuilt. Pasting from the clipboard is here as well and is also used by the
 * macro actions.
 */
#include "shell/MainWndProc.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "media/MusicManager.h"
#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "platform/Events.h"
#include "platform/Window.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "shell/CApp.h"
#include "shell/KeyRules.h"
#include "shell/MainWindow.h"

#include <algorithm>
#include <cstdint>

namespace {

// Adding 3 and clearing the two low bits rounds upward: 641 becomes 644 and 640 stays.
int RoundUpTo4(int value) {
    return (value + 3) & ~3;
}

// The system cursor is hidden while the mouse is over the client area (or full screen) and the
// window has the keyboard focus; ShowSystemCursor is called only when that changes.
void UpdateSystemCursor() {
    platform::Window* window = GetMainWindow();
    // While a movie plays the cursor is left as it is.
    if (!window || Display().moviePlaying) {
        return;
    }
    platform::Point p = platform::GetCursorPosition();
    // The far edges are exclusive: at a width of 640, x = 639 is inside and 640 is not.
    bool inside = p.x >= 0 && p.x < clientWidth && p.y >= 0 && p.y < clientHeight;
    bool hide = (window->IsFullScreen() || inside) && window->HasKeyboardFocus();
    // The two flags are opposites when all is well, so equal values mean a change is due. If hide
    // and shown are both true, shown becomes false and the cursor is hidden.
    if (hide == systemCursorShown) {
        systemCursorShown = !hide;
        platform::ShowSystemCursor(systemCursorShown);
    }
}

// A zero dimension, as a minimized window can report, is ignored so that the last usable size and
// buffers remain.
void OnSize(int width, int height) {
    if (width == 0 || height == 0) {
        return;
    }
    int gameWidth = GraphicManager::getGameplayWindowPixelWidth();
    int gameHeight = GraphicManager::getGameplayWindowPixelHeight();
    // The last two arguments are the global client sizes, so they are already updated when
    // SetClientSize and RecreateMemoryDC run below.
    ClientSizeForWindow(width, height, settings.AllowWindowResize, gameWidth, gameHeight, clientWidth,
                        clientHeight);
    // A fixed-size window shows the whole game area, so its scroll offsets return to 0. A
    // resizable one keeps its offsets, held at 0 or above.
    if (settings.AllowWindowResize) {
        viewScrollX = std::max(viewScrollX, 0);
        viewScrollY = std::max(viewScrollY, 0);
    } else {
        viewScrollX = 0;
        viewScrollY = 0;
    }
    GraphicManager::SetClientSize(clientWidth, clientHeight);
    CGumpManager::RecreateMemoryDC();
}

// The window may not get smaller than the game area; without resizing it keeps that size.
void OnPositionChanging() {
    platform::Window* window = GetMainWindow();
    if (!window || Display().moviePlaying) {
        return;
    }
    int gameWidth = GraphicManager::getGameplayWindowPixelWidth();
    int gameHeight = GraphicManager::getGameplayWindowPixelHeight();
    if (settings.AllowWindowResize) {
        window->SetResizable(true);
        window->SetMinimumClientSize(gameWidth, gameHeight);
    } else {
        window->SetResizable(false);
        platform::Size size = window->ClientSize();
        // Resizing only on a mismatch leaves a window that already fits alone, rather than
        // resizing it on each position event.
        if (size.width != gameWidth || size.height != gameHeight) {
            window->SetClientSize(gameWidth, gameHeight);
        }
    }
}

} // namespace

// With resizing allowed, each side is at least the game's and is rounded up to a multiple of 4: a
// window of 801 by 600 around a 640 by 480 game gives 804 by 600, and 500 by 400 gives 640 by 480.
// Otherwise the game size is returned unrounded and the window size is ignored.
void ClientSizeForWindow(int width, int height, bool allowResize, int gameWidth, int gameHeight,
                         int& outWidth, int& outHeight) {
    if (allowResize) {
        outWidth = RoundUpTo4(std::max(width, gameWidth));
        outHeight = RoundUpTo4(std::max(height, gameHeight));
    } else {
        outWidth = gameWidth;
        outHeight = gameHeight;
    }
}

void MainWndProc(const platform::Event& event) {
    UpdateSystemCursor();
    platform::Window* window = GetMainWindow();
    switch (event.kind) {
    case platform::EventKind::Create:
        OnMainWindowCreated();
        break;
    case platform::EventKind::Destroy:
        OnMainWindowDestroyed();
        break;
    case platform::EventKind::Size:
        OnSize(event.width, event.height);
        break;
    case platform::EventKind::Activate:
        // The cursor kind is set again when the window becomes active in the middle of targeting.
        if (event.active && CApp::targeting) {
            MouseManager::SetCursorKind(17);
        }
        break;
    case platform::EventKind::Paint:
        // Nothing is drawn here. The mark makes the next PresentMainWindow show the image again.
        MarkFrontImageDirty();
        break;
    case platform::EventKind::PositionChanging:
        OnPositionChanging();
        break;
    case platform::EventKind::KeyDown:
        HandleKeyDown(event.virtualKey, platform::PackKeyFlags(event), event.ctrl, event.shift, event.alt);
        break;
    case platform::EventKind::KeyUp:
        HandleKeyUp(event.virtualKey);
        break;
    case platform::EventKind::Char:
        CharHandler(event.character);
        break;
    case platform::EventKind::Command:
        HandleCommand(event.command);
        break;
    case platform::EventKind::MouseDown: {
        // Capture starts before the handler runs, so a drag that leaves the window still delivers
        // its moves and release. It applies to any button, though only left and right have
        // handlers.
        if (window) {
            window->CaptureMouse(true);
        }
        // Going through 16 signed bits keeps points left of or above the client area negative:
        // 0xFFFF becomes -1.
        int x = static_cast<int16_t>(event.x);
        int y = static_cast<int16_t>(event.y);
        if (event.button == platform::MouseButton::Left) {
            MouseManager::OnLButtonDown(x, y);
        } else if (event.button == platform::MouseButton::Right) {
            MouseManager::OnRButtonDown(x, y);
        }
        break;
    }
    case platform::EventKind::MouseUp: {
        if (window) {
            window->CaptureMouse(false);
        }
        int x = static_cast<int16_t>(event.x);
        int y = static_cast<int16_t>(event.y);
        if (event.button == platform::MouseButton::Left) {
            MouseManager::OnLButtonUp(x, y);
        } else if (event.button == platform::MouseButton::Right) {
            MouseManager::OnRButtonUp(x, y);
        }
        break;
    }
    case platform::EventKind::MouseMove:
        // The cursor timer follows the mouse too; this keeps the point current without it.
        MouseManager::SetMousePos(static_cast<int16_t>(event.x), static_cast<int16_t>(event.y));
        break;
    case platform::EventKind::MusicNotify:
        MusicManager::PlayNextSong();
        break;
    default:
        break;
    }
}

// Without clipboard text nothing is pasted. Otherwise the whole text is converted first and passed
// on in one call.
void PasteFromClipboard() {
    std::optional<std::u16string> text = platform::GetClipboardText();
    if (!text) {
        return;
    }
    // The 8-bit text of the clipboard: characters beyond 8 bits become '?'.
    std::string bytes;
    bytes.reserve(text->size());
    for (char16_t unit : *text) {
        // Works on UTF-16 units: 0xE9 stays byte 0xE9, 0x20AC becomes '?', and a character stored
        // as a surrogate pair becomes two of them.
        bytes.push_back(unit <= 0xFF ? static_cast<char>(static_cast<unsigned char>(unit)) : '?');
    }
    PasteText(bytes);
}
