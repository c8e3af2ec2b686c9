#pragma once
// The main window. There is one at a time; its events arrive through platform/Events.h and it is
// drawn through platform/Present.h.
#include "platform/Geometry.h"

#include <memory>
#include <string>

namespace platform {

class Window {
public:
    // Creates the window hidden with the given client size; Show() puts it on the screen.
    // A Create event is queued. Null on failure (LastError() says why).
    static std::unique_ptr<Window> Create(const std::string& title, int clientWidth, int clientHeight);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show();
    void Hide();
    bool IsShown() const;
    bool IsMinimized() const;
    // Maximised by the user or by Maximize(): the window fills the desktop's work area.
    void Maximize();
    bool IsMaximized() const;
    bool HasKeyboardFocus() const;

    void SetTitle(const std::string& title);
    std::string Title() const;

    // The client area's size, without frame and caption.
    void SetClientSize(int width, int height);
    Size ClientSize() const;
    void SetMinimumClientSize(int width, int height);
    void SetResizable(bool resizable);

    // The window's position on the screen.
    void Move(int x, int y);
    Point Position() const;

    // Switches between a framed window and full screen (the desktop's resolution, the picture
    // scaled to fit). Takes the display lock. False when the switch failed.
    bool SetFullScreen(bool on);
    bool IsFullScreen() const;

    // While captured, the window keeps receiving mouse events outside its client area.
    void CaptureMouse(bool on);

    // Closes the window the way the user's close button does: a Destroy event follows.
    void RequestClose();

    // The desktop's size and colour depth (bits per pixel) on the window's display.
    static Size DesktopSize();
    static int DesktopBitsPerPixel();

    struct State;
    State& Internal() { return *state; }

private:
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// The window system's text for the last failure.
std::string LastError();

} // namespace platform
