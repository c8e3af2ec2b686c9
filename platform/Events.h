#pragma once
// The program's own window events. Everything the window system reports is translated at the
// edge into these plain records; the shell's window procedure dispatches on Event::kind.
//
// All functions here are for the main thread, except PostEvent, PostMusicNotify, PostQuit and
// WakeEventWait, which any thread may call.
#include "platform/Socket.h"

#include <cstdint>

namespace platform {

enum class EventKind : uint8_t {
    Create,           // the main window exists (first event after Window::Create)
    Destroy,          // the main window is going away (closed by the user, RequestClose, a signal)
    Size,             // client area resized (width, height; both 0 and minimized when minimised)
    Activate,         // the window gained (active) or lost the keyboard focus
    Paint,            // the window's contents were lost and need presenting again
    PositionChanging, // the user moved or resized the window: x, y, width, height (client)
    KeyDown,          // virtualKey, scanCode, extended, repeat, ctrl, shift, alt
    KeyUp,            // same fields
    Char,             // one UTF-16 code unit in character (a surrogate pair comes as two events)
    Command,          // command id in command (from the accelerators or posted)
    MouseDown,        // button, x, y (client), clicks (2 for a double click)
    MouseUp,          // button, x, y
    MouseMove,        // x, y
    MusicNotify,      // a song ended; code is the music system's value
    Quit,             // the main loop should end; code is the process exit code
};

enum class MouseButton : uint8_t { None, Left, Right, Middle };

// Command ids of the two accelerators.
constexpr int COMMAND_TOGGLE_FOOTSTEPS = 40143;   // Ctrl+Shift+F
constexpr int COMMAND_TOGGLE_FULL_SCREEN = 40089; // Alt+Enter

struct Event {
    EventKind kind = EventKind::Paint;

    // KeyDown, KeyUp (and Command from an accelerator, which also carries repeat).
    uint16_t virtualKey = 0; // Windows virtual-key number (platform::vk)
    uint16_t scanCode = 0;   // PC set-1 scan code, 0 when the key has none
    bool extended = false;   // one of the E0-prefixed keys (right Ctrl/Alt, arrows, Insert ...)
    bool repeat = false;     // KeyDown sent by auto-repeat while the key is held
    bool ctrl = false;       // modifier state at the time of the key event
    bool shift = false;
    bool alt = false;

    uint16_t character = 0; // Char
    int command = 0;        // Command

    MouseButton button = MouseButton::None; // MouseDown, MouseUp
    uint8_t clicks = 0;                     // MouseDown: 1, or 2 for a double click
    int x = 0;                              // mouse events: client coordinates;
    int y = 0;                              // PositionChanging: window position on the screen

    int width = 0; // Size, PositionChanging: client size
    int height = 0;
    bool minimized = false; // Size
    bool active = false;    // Activate

    int32_t code = 0; // MusicNotify value, Quit exit code
};

// Takes the next event without waiting; false when there is none.
bool PollEvent(Event& event);

// A socket whose readiness also ends a wait: bytes (or an end, or an error) to read, or, with
// wantWrite, room to send.
struct WaitSocket {
    SocketHandle handle = kInvalidSocket;
    bool wantWrite = false;
    // Set (when given) if the wait found bytes to read on the socket (or its end or an error),
    // before or during the wait.
    bool* sawReadable = nullptr;
};
// Waits at most timeoutMs for the next event; false on time-out, when WakeEventWait was called
// or when the socket (if one is given) became ready. The thread sleeps until one of those:
// in the window system's own wait where it has one, else on the program's own wake-up
// descriptor (and the socket) with the deadline.
bool WaitEvent(Event& event, uint32_t timeoutMs, const WaitSocket& socket = {});

// Queues an event as if the window system had sent it (other threads, and tests injecting input).
void PostEvent(const Event& event);
void PostMusicNotify(int32_t code);
void PostQuit(int exitCode);
// Ends a WaitEvent early (for example when a socket became readable).
void WakeEventWait();

// The old 32-bit key-flags layout of a key event, for the stored formats that keep it: repeat
// count 1 in bits 0-15, scan code in 16-23, extended in 24, Alt in 29, previous key state (auto
// repeat, or a key up) in 30, released in 31.
uint32_t PackKeyFlags(const Event& keyEvent);

// Tests: drops every queued event and forgets the key and button state.
void ResetEventsForTests();

} // namespace platform
