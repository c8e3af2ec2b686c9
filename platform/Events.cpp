#include "platform/Events.h"

#include "platform/Internal.h"
#include "platform/KeyCodes.h"
#include "platform/KeyTranslation.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// Events posted by any thread (and by tests), waiting for the main thread.
std::mutex postedMutex;
std::deque<Event> posted;
bool wakeRequested = false;

// The longest sleep between two looks at a socket the wait cannot watch itself (under the
// window system's own wait, or a test's socket backend), and between two looks at the input of
// a video driver that cannot wait for it.
constexpr int SOCKET_SLICE_MS = 5;
constexpr int INPUT_SLICE_MS = 10;

// How the main thread sleeps until the next event.
enum class WaitMode {
    WindowSystem, // SDL blocks on the window system's own connection (X11, Wayland)
    OwnOnly,      // no outside input at all (dummy, offscreen): only what we post wakes us
    Sliced,       // outside input SDL cannot wait for: our own wait, cut in INPUT_SLICE_MS slices
};

WaitMode CurrentWaitMode() {
    if (!SdlEventsReady()) {
        return WaitMode::OwnOnly;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        return WaitMode::OwnOnly;
    }
    const std::string_view name(driver);
    if (name == "x11" || name == "wayland") {
        return WaitMode::WindowSystem;
    }
    if (name == "dummy" || name == "offscreen") {
        return WaitMode::OwnOnly;
    }
    return WaitMode::Sliced;
}

// The main thread's own wake-up descriptor: PostEvent and WakeEventWait write a byte to it, and
// the wait sleeps in poll() on it. Never closed: other threads may post until the process ends.
class WakePipe {
public:
    WakePipe() {
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            fds[0] = fds[1] = -1;
        }
    }
    void Signal() const {
        if (fds[1] >= 0) {
            const char byte = 1;
            // A full pipe already wakes the reader; the byte is not needed then.
            [[maybe_unused]] ssize_t put = ::write(fds[1], &byte, 1);
        }
    }
    void Drain() const {
        char bytes[64];
        while (fds[0] >= 0 && ::read(fds[0], bytes, sizeof(bytes)) > 0) {
        }
    }
    int ReadEnd() const { return fds[0]; }

private:
    int fds[2] = {-1, -1};
};

const WakePipe& Wake() {
    static const WakePipe* pipe = new WakePipe();
    return *pipe;
}

// Whether the socket is ready for the wait; readable (when given) is set when it has bytes to
// read, its end or an error.
bool SocketReady(const WaitSocket& socket, bool* readable = nullptr) {
    const SocketReadiness ready = SocketPoll(socket.handle, socket.wantWrite, 0);
    const bool incoming = ready.readable || ready.exception || ready.failed;
    if (incoming && readable) {
        *readable = true;
    }
    return incoming || (socket.wantWrite && ready.writable);
}

// The window system's connection, when the window has one that poll() can watch (X11); -1
// otherwise.
std::atomic<int> windowSystemDescriptor{-1};

// The window system's queue as the last pump left it: empty. Pumping it again (a few calls that
// read the connection) finds nothing new until the connection has data, something talks to the
// display (a frame shown, from any thread), a signal interrupts the wait (SDL turns SIGINT and
// SIGTERM into a quit event when it pumps), or DRAINED_FOR_MS pass: the last is the safety net
// for display calls that do not say so and for events SDL makes by itself. It is longer than a
// frame, so that a frame tick with nothing to show does not pump. Main thread only, and only
// where the wait watches the connection.
constexpr int DRAINED_FOR_MS = 500;
std::atomic<uint64_t> displayTalks{0};
struct DrainedQueue {
    bool valid = false;
    uint64_t talks = 0;
    std::chrono::steady_clock::time_point at;
};
DrainedQueue drained;

// The thread that takes the events (the main thread), once it has.
std::atomic<std::thread::id> eventThread{};

bool QueueStillDrained() {
    return drained.valid && displayTalks.load(std::memory_order_acquire) == drained.talks &&
           std::chrono::steady_clock::now() - drained.at < std::chrono::milliseconds(DRAINED_FOR_MS) &&
           windowSystemDescriptor.load() >= 0 && CurrentWaitMode() == WaitMode::WindowSystem;
}

void NoteQueueDrained() {
    drained =
        DrainedQueue{true, displayTalks.load(std::memory_order_acquire), std::chrono::steady_clock::now()};
}

// Sleeps up to ms on the wake-up descriptor, the window system's connection when given (>= 0)
// and, when it is a real one, the socket. Tells whether the socket was watched and found ready
// (with bytes to read, or only for writing): a socket watched and not reported was quiet when
// the sleep ended.
enum class SocketSeen { NotWatched, Quiet, Ready, Readable };
SocketSeen SleepOnOwnDescriptors(int ms, const WaitSocket& socket, bool watchSocket, int windowFd = -1) {
    pollfd fds[3] = {};
    nfds_t count = 0;
    int wakeAt = -1;
    int windowAt = -1;
    int socketAt = -1;
    if (Wake().ReadEnd() >= 0) {
        wakeAt = static_cast<int>(count);
        fds[count++] = {Wake().ReadEnd(), POLLIN, 0};
    }
    if (windowFd >= 0) {
        windowAt = static_cast<int>(count);
        fds[count++] = {windowFd, POLLIN, 0};
    }
    if (watchSocket) {
        socketAt = static_cast<int>(count);
        fds[count++] = {socket.handle,
                        static_cast<short>(POLLIN | POLLPRI | (socket.wantWrite ? POLLOUT : 0)), 0};
    }
    if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return SocketSeen::NotWatched;
    }
    const int woken = ::poll(fds, count, ms);
    if (woken < 0) {
        if (errno == EINTR) {
            drained.valid = false; // a signal: SDL may have an event for it
        }
        Wake().Drain();
        return SocketSeen::NotWatched;
    }
    if (windowAt >= 0 && fds[windowAt].revents != 0) {
        drained.valid = false; // the connection has data
    }
    // The wake-up bytes only end the sleep (what they announce is kept beside them); a byte
    // written after poll() looked ends the next sleep at once and is drained then.
    if (wakeAt >= 0 && fds[wakeAt].revents != 0) {
        Wake().Drain();
    }
    if (socketAt < 0) {
        return SocketSeen::NotWatched;
    }
    const short revents = fds[socketAt].revents;
    if (revents & (POLLIN | POLLPRI | POLLERR | POLLHUP | POLLNVAL)) {
        return SocketSeen::Readable;
    }
    return revents != 0 ? SocketSeen::Ready : SocketSeen::Quiet;
}

// Main thread: translated events not yet handed out (one SDL event can make several).
std::deque<Event> pending;

// The modifiers of the last key press: text typed by that press follows it in SDL's queue.
Uint16 lastKeyDownMods = KMOD_NONE;

// The SDL event that only wakes a waiting main thread; what it carries sits in `posted`.
constexpr Uint32 WAKE_EVENT = SDL_USEREVENT;

void PushWake() {
    if (SdlEventsReady()) {
        SDL_Event e{};
        e.type = WAKE_EVENT;
        SDL_PushEvent(&e);
    }
}

Event KeyEvent(EventKind kind, const SDL_KeyboardEvent& key) {
    const TranslatedKey t = TranslateSdlKey(key.keysym);
    Event e;
    e.kind = kind;
    e.virtualKey = t.virtualKey;
    e.scanCode = t.scanCode;
    e.extended = t.extended;
    e.repeat = kind == EventKind::KeyDown && key.repeat != 0;
    e.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    e.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    e.alt = (key.keysym.mod & KMOD_ALT) != 0;
    return e;
}

Event CharEvent(uint16_t unit) {
    Event e;
    e.kind = EventKind::Char;
    e.character = unit;
    return e;
}

// The characters the old system's keyboard translation made for keys that type no text:
// Enter, Escape, Backspace, Tab and the Ctrl+letter control codes. Nothing while Alt is held.
int ControlCharacter(const Event& key) {
    if (key.alt) {
        return -1;
    }
    switch (key.virtualKey) {
    case vk::RETURN:
        return key.ctrl ? 10 : 13;
    case vk::ESCAPE:
        return 27;
    case vk::BACK:
        return key.ctrl ? 127 : 8;
    case vk::TAB:
        return key.ctrl ? -1 : 9;
    default:
        break;
    }
    if (key.ctrl && key.virtualKey >= 'A' && key.virtualKey <= 'Z') {
        return key.virtualKey - 'A' + 1;
    }
    return -1;
}

MouseButton Button(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return MouseButton::None;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& w, std::deque<Event>& out) {
    Event e;
    switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        e.kind = EventKind::Paint;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        e.kind = EventKind::Size;
        e.width = w.data1;
        e.height = w.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        e.kind = EventKind::Size;
        e.minimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED: {
        SDL_Window* window = SDL_GetWindowFromID(w.windowID);
        if (!window) {
            return;
        }
        e.kind = w.event == SDL_WINDOWEVENT_RESTORED ? EventKind::Size : EventKind::PositionChanging;
        SDL_GetWindowSize(window, &e.width, &e.height);
        SDL_GetWindowPosition(window, &e.x, &e.y);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        e.kind = EventKind::Activate;
        e.active = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        NoteCursorInWindow(w.event == SDL_WINDOWEVENT_ENTER);
        return;
    case SDL_WINDOWEVENT_CLOSE:
        e.kind = EventKind::Destroy;
        break;
    default:
        return;
    }
    out.push_back(e);
}

void Translate(const SDL_Event& s, std::deque<Event>& out) {
    switch (s.type) {
    case SDL_KEYDOWN: {
        lastKeyDownMods = s.key.keysym.mod;
        const Event key = KeyEvent(EventKind::KeyDown, s.key);
        if (key.virtualKey == 0) {
            break; // a key with no virtual-key number (it would match a macro of key 0)
        }
        // The accelerators come first, as a command; the key itself follows.
        Event command;
        command.kind = EventKind::Command;
        command.repeat = key.repeat;
        if (key.ctrl && key.shift && !key.alt && key.virtualKey == 'F') {
            command.command = COMMAND_TOGGLE_FOOTSTEPS;
            out.push_back(command);
        } else if (key.alt && !key.ctrl && !key.shift && key.virtualKey == vk::RETURN) {
            command.command = COMMAND_TOGGLE_FULL_SCREEN;
            out.push_back(command);
        }
        out.push_back(key);
        const int c = ControlCharacter(key);
        if (c >= 0) {
            out.push_back(CharEvent(static_cast<uint16_t>(c)));
        }
        break;
    }
    case SDL_KEYUP: {
        const Event key = KeyEvent(EventKind::KeyUp, s.key);
        if (key.virtualKey != 0) {
            out.push_back(key);
        }
        break;
    }
    case SDL_TEXTINPUT:
        // A key pressed with the left Alt (and no Ctrl) is a system key: it types nothing, so
        // Alt+letter shortcuts do not also put their letter in the text. AltGr (right Alt)
        // still types its characters.
        if ((lastKeyDownMods & KMOD_LALT) && !(lastKeyDownMods & KMOD_CTRL)) {
            break;
        }
        for (char16_t unit : Utf8ToUtf16(s.text.text)) {
            out.push_back(CharEvent(unit));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Event e;
        e.kind = s.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
        e.button = Button(s.button.button);
        if (e.button == MouseButton::None) {
            return;
        }
        e.clicks = s.type == SDL_MOUSEBUTTONDOWN ? s.button.clicks : 0;
        e.x = s.button.x;
        e.y = s.button.y;
        out.push_back(e);
        break;
    }
    case SDL_MOUSEMOTION: {
        Event e;
        e.kind = EventKind::MouseMove;
        e.x = s.motion.x;
        e.y = s.motion.y;
        out.push_back(e);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(s.window, out);
        break;
    case SDL_QUIT: {
        // A signal or the session ending: close the window as its close button would.
        Event e;
        e.kind = EventKind::Destroy;
        out.push_back(e);
        break;
    }
    default:
        break;
    }
}

uint16_t ButtonKey(MouseButton b) {
    switch (b) {
    case MouseButton::Left:
        return vk::LBUTTON;
    case MouseButton::Right:
        return vk::RBUTTON;
    case MouseButton::Middle:
        return vk::MBUTTON;
    default:
        return 0;
    }
}

// Keeps the key, button and cursor state that other services report, as each event is handed
// out (so posted test events count too).
void Deliver(const Event& e) {
    switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
        const bool down = e.kind == EventKind::KeyDown;
        NoteKeyState(e.virtualKey, down);
        // A modifier's side is noted, and the generic key is held while either side is.
        uint16_t left = 0;
        uint16_t right = 0;
        bool isRight = e.extended;
        if (e.virtualKey == vk::SHIFT) {
            left = vk::LSHIFT;
            right = vk::RSHIFT;
            isRight = e.scanCode == 0x36;
        } else if (e.virtualKey == vk::CONTROL) {
            left = vk::LCONTROL;
            right = vk::RCONTROL;
        } else if (e.virtualKey == vk::MENU) {
            left = vk::LMENU;
            right = vk::RMENU;
        }
        if (left != 0) {
            NoteKeyState(isRight ? right : left, down);
            NoteKeyState(e.virtualKey, IsKeyDown(left) || IsKeyDown(right));
        }
        break;
    }
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        NoteKeyState(ButtonKey(e.button), e.kind == EventKind::MouseDown);
        NoteCursorPosition(e.x, e.y);
        break;
    case EventKind::MouseMove:
        NoteCursorPosition(e.x, e.y);
        break;
    case EventKind::Activate:
        if (!e.active) {
            ClearKeyState(); // keys released elsewhere never report their release to us
        }
        break;
    default:
        break;
    }
}

bool TakePosted(Event& event) {
    std::lock_guard<std::mutex> lock(postedMutex);
    if (posted.empty()) {
        return false;
    }
    event = posted.front();
    posted.pop_front();
    return true;
}

bool TakeWake() {
    std::lock_guard<std::mutex> lock(postedMutex);
    const bool was = wakeRequested;
    wakeRequested = false;
    return was;
}

} // namespace

bool PollEvent(Event& event) {
    eventThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    for (;;) {
        if (!pending.empty()) {
            event = pending.front();
            pending.pop_front();
            Deliver(event);
            return true;
        }
        if (TakePosted(event)) {
            Deliver(event);
            return true;
        }
        if (!SdlEventsReady()) {
            return false;
        }
        if (QueueStillDrained()) {
            return false;
        }
        SDL_Event s;
        if (!SDL_PollEvent(&s)) {
            NoteQueueDrained();
            return false;
        }
        drained.valid = false;
        Translate(s, pending);
    }
}

bool WaitEvent(Event& event, uint32_t timeoutMs, const WaitSocket& socket) {
    using namespace std::chrono;
    bool hasSocket = socket.handle != kInvalidSocket;
    if (hasSocket && SocketReady(socket, socket.sawReadable)) {
        // Ready before the wait began: the caller could not take what waits there (a full input
        // buffer, a connection under way). The wait ends after one slice, so such a socket costs
        // one pass of the loop per slice, not a spinning core.
        hasSocket = false;
        timeoutMs = std::min<uint32_t>(timeoutMs, SOCKET_SLICE_MS);
    }
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    // poll() can watch the socket itself only when it is one of the system's.
    const bool realSocket = hasSocket && &GetSocketBackend() == &SystemSocketBackend();
    // What is known of the socket without asking again: it was just found quiet above, and
    // after each sleep that watched it, poll() has said.
    SocketSeen seen = hasSocket ? SocketSeen::Quiet : SocketSeen::NotWatched;
    for (;;) {
        if (PollEvent(event)) {
            return true;
        }
        if (TakeWake()) {
            return false;
        }
        if (hasSocket && (seen == SocketSeen::Ready || seen == SocketSeen::Readable ||
                          (seen == SocketSeen::NotWatched && SocketReady(socket, socket.sawReadable)))) {
            if (seen == SocketSeen::Readable && socket.sawReadable) {
                *socket.sawReadable = true;
            }
            return false;
        }
        seen = SocketSeen::NotWatched;
        const auto now = steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        int remaining = static_cast<int>(duration_cast<milliseconds>(deadline - now).count()) + 1;
        const WaitMode mode = CurrentWaitMode();
        const int windowFd = windowSystemDescriptor.load();
        if (mode == WaitMode::WindowSystem && windowFd >= 0 && (!hasSocket || realSocket)) {
            // One sleep on the display's connection and the socket together: PollEvent above
            // has taken everything the window system had queued, so what comes next arrives on
            // the connection.
            seen = SleepOnOwnDescriptors(remaining, socket, realSocket, windowFd);
            continue;
        }
        if (mode == WaitMode::WindowSystem) {
            if (hasSocket) {
                remaining = std::min(remaining, SOCKET_SLICE_MS);
            }
            SDL_Event s;
            if (SDL_WaitEventTimeout(&s, remaining)) {
                Translate(s, pending);
            }
            continue;
        }
        if (mode == WaitMode::Sliced) {
            remaining = std::min(remaining, INPUT_SLICE_MS);
        }
        if (hasSocket && !realSocket) {
            remaining = std::min(remaining, SOCKET_SLICE_MS);
        }
        seen = SleepOnOwnDescriptors(remaining, socket, realSocket);
    }
}

bool OnEventThread() {
    return eventThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void NoteDisplayTalk() {
    displayTalks.fetch_add(1, std::memory_order_release);
}

void NoteWindowSystemDescriptor(int fd) {
    windowSystemDescriptor.store(fd);
}

void PostEvent(const Event& event) {
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.push_back(event);
    }
    Wake().Signal();
    PushWake();
}

void PostMusicNotify(int32_t code) {
    Event e;
    e.kind = EventKind::MusicNotify;
    e.code = code;
    PostEvent(e);
}

void PostQuit(int exitCode) {
    Event e;
    e.kind = EventKind::Quit;
    e.code = exitCode;
    PostEvent(e);
}

void WakeEventWait() {
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        wakeRequested = true;
    }
    Wake().Signal();
    PushWake();
}

uint32_t PackKeyFlags(const Event& key) {
    uint32_t flags = 1; // repeat count
    flags |= static_cast<uint32_t>(key.scanCode & 0xFF) << 16;
    if (key.extended) {
        flags |= 1u << 24;
    }
    if (key.alt) {
        flags |= 1u << 29;
    }
    if (key.kind == EventKind::KeyUp) {
        flags |= (1u << 30) | (1u << 31);
    } else if (key.repeat) {
        flags |= 1u << 30;
    }
    return flags;
}

void ResetEventsForTests() {
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.clear();
        wakeRequested = false;
    }
    pending.clear();
    drained = DrainedQueue{};
    lastKeyDownMods = KMOD_NONE;
    if (SdlEventsReady()) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ClearKeyState();
    NoteCursorPosition(0, 0);
    NoteCursorInWindow(false);
}

} // namespace platform
