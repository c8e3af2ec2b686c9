#include "platform/Window.h"

#include "platform/DisplayLock.h"
#include "platform/Events.h"
#include "platform/Internal.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>

namespace platform {
namespace {
// Live SdlVideoRef holders. Other threads (posting events, marking the picture dirty) read this
// instead of asking SDL, whose own init counts are not meant to be read across threads.
std::atomic<int> videoUsers{0};
} // namespace

SdlVideoRef::SdlVideoRef() {
    // Closing the window is the program's decision (a Destroy event), not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is also a click, and full screen stays up on Alt+Tab.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
        videoUsers.fetch_add(1);
        // On X11 the window surface stays a plain shared image: SDL would otherwise put it
        // behind a renderer, which without a GPU is a software GL rasteriser with a pool of
        // threads. Drivers without a surface of their own (Wayland) keep SDL's renderer.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_CHECKED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LEAK_CHECKED_BUILD = true;
#else
constexpr bool LEAK_CHECKED_BUILD = false;
#endif
#else
constexpr bool LEAK_CHECKED_BUILD = false;
#endif

// Parts of the names of the display libraries SDL loads and unloads itself (the D-Bus client,
// Mesa's GL and DRI drivers).
constexpr const char* DISPLAY_LIBRARIES[] = {"libdbus-1.so", "libGLX_mesa.so", "libEGL_mesa.so", "_dri.so",
                                             "libgallium"};

int PinDisplayLibrary(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (!name || !*name) {
        return 0;
    }
    for (const char* library : DISPLAY_LIBRARIES) {
        if (std::strstr(name, library)) {
            // Already loaded: the call only marks it to stay until the process ends.
            ::dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
    return 0;
}

// In the sanitizer builds the leak report at exit names the module of each allocation; memory
// the display libraries keep for the process (and their suppressions) can only be matched while
// they are still loaded, so they are kept loaded when SDL lets go of them.
void KeepDisplayLibrariesForLeakReport() {
    if (LEAK_CHECKED_BUILD) {
        ::dl_iterate_phdr(PinDisplayLibrary, nullptr);
    }
}

} // namespace

SdlVideoRef::~SdlVideoRef() {
    if (ok) {
        KeepDisplayLibrariesForLeakReport();
        videoUsers.fetch_sub(1);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit(); // the last user: let SDL free what it keeps beside the subsystems
        }
    }
}

bool SdlEventsReady() {
    return videoUsers.load() > 0;
}

std::string LastError() {
    return SDL_GetError();
}

namespace {

// The X display connection's descriptor of the window, for the event wait to sleep on; -1 on
// other window systems.
int X11ConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        return -1;
    }
    // SDL loaded the X library; its own copy is asked.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) {
        return -1;
    }
    using ConnectionNumber = int (*)(Display*);
    auto connectionNumber = reinterpret_cast<ConnectionNumber>(::dlsym(x11, "XConnectionNumber"));
    const int fd = connectionNumber ? connectionNumber(info.info.x11.display) : -1;
    ::dlclose(x11);
    return fd;
}

} // namespace

Window::Window(std::unique_ptr<State> s) : state(std::move(s)) {}

Window::~Window() {
    NoteWindowSystemDescriptor(-1);
    // Nothing may be drawing into the picture while the window goes away.
    std::lock_guard<DisplayLock> lock(GetDisplayLock());
    state->converted.reset();
    state->image.reset();
    state->window.reset();
}

std::unique_ptr<Window> Window::Create(const std::string& title, int clientWidth, int clientHeight) {
    auto state = std::make_unique<State>();
    if (!state->video.Ok()) {
        return nullptr;
    }
    state->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         clientWidth, clientHeight, SDL_WINDOW_HIDDEN));
    if (!state->window || !SDL_GetWindowSurface(state->window.get())) {
        return nullptr;
    }
    SDL_StartTextInput();
    NoteWindowSystemDescriptor(X11ConnectionOf(state->window.get()));
    Event created;
    created.kind = EventKind::Create;
    PostEvent(created);
    return std::unique_ptr<Window>(new Window(std::move(state)));
}

void Window::Show() {
    NoteDisplayTalk();
    SDL_ShowWindow(state->window.get());
}

void Window::Hide() {
    NoteDisplayTalk();
    SDL_HideWindow(state->window.get());
}

bool Window::IsShown() const {
    return (SDL_GetWindowFlags(state->window.get()) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::IsMinimized() const {
    return (SDL_GetWindowFlags(state->window.get()) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Maximize() {
    NoteDisplayTalk();
    SDL_MaximizeWindow(state->window.get());
}

bool Window::IsMaximized() const {
    return (SDL_GetWindowFlags(state->window.get()) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool Window::HasKeyboardFocus() const {
    return (SDL_GetWindowFlags(state->window.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::SetTitle(const std::string& title) {
    NoteDisplayTalk();
    SDL_SetWindowTitle(state->window.get(), title.c_str());
}

std::string Window::Title() const {
    return SDL_GetWindowTitle(state->window.get());
}

void Window::SetClientSize(int width, int height) {
    NoteDisplayTalk();
    SDL_SetWindowSize(state->window.get(), width, height);
}

Size Window::ClientSize() const {
    Size s;
    SDL_GetWindowSize(state->window.get(), &s.width, &s.height);
    return s;
}

void Window::SetMinimumClientSize(int width, int height) {
    NoteDisplayTalk();
    SDL_SetWindowMinimumSize(state->window.get(), width, height);
}

void Window::SetResizable(bool resizable) {
    NoteDisplayTalk();
    SDL_SetWindowResizable(state->window.get(), resizable ? SDL_TRUE : SDL_FALSE);
}

void Window::Move(int x, int y) {
    NoteDisplayTalk();
    SDL_SetWindowPosition(state->window.get(), x, y);
}

Point Window::Position() const {
    Point p;
    SDL_GetWindowPosition(state->window.get(), &p.x, &p.y);
    return p;
}

bool Window::SetFullScreen(bool on) {
    NoteDisplayTalk();
    std::lock_guard<DisplayLock> lock(GetDisplayLock());
    if (on == state->fullScreen) {
        return true;
    }
    if (SDL_SetWindowFullscreen(state->window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        return false;
    }
    state->fullScreen = on;
    return true;
}

bool Window::IsFullScreen() const {
    return state->fullScreen;
}

void Window::CaptureMouse(bool on) {
    NoteDisplayTalk();
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void Window::RequestClose() {
    Event e;
    e.kind = EventKind::Destroy;
    PostEvent(e);
}

namespace {
SDL_DisplayMode DesktopMode() {
    SdlVideoRef video;
    SDL_DisplayMode mode{};
    if (!video.Ok() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        mode.w = 0;
        mode.h = 0;
        mode.format = SDL_PIXELFORMAT_UNKNOWN;
    }
    return mode;
}
} // namespace

Size Window::DesktopSize() {
    const SDL_DisplayMode mode = DesktopMode();
    return {mode.w, mode.h};
}

namespace {

// The default depth of the X display named by DISPLAY, asked of the X library itself (loaded
// when needed, so the program does not depend on it elsewhere). 0 when there is no X display.
int X11DisplayDepth() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return 0;
    }
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) {
        return 0;
    }
    using OpenDisplay = void* (*)(const char*);
    using DefaultScreen = int (*)(void*);
    using DefaultDepth = int (*)(void*, int);
    using CloseDisplay = int (*)(void*);
    auto openDisplay = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
    auto defaultScreen = reinterpret_cast<DefaultScreen>(::dlsym(x11, "XDefaultScreen"));
    auto defaultDepth = reinterpret_cast<DefaultDepth>(::dlsym(x11, "XDefaultDepth"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(::dlsym(x11, "XCloseDisplay"));
    int depth = 0;
    if (openDisplay && defaultScreen && defaultDepth && closeDisplay) {
        if (void* connection = openDisplay(nullptr)) {
            depth = defaultDepth(connection, defaultScreen(connection));
            closeDisplay(connection);
        }
    }
    // The library stays loaded: it may register handlers that outlive this call.
    return depth;
}

bool VideoDriverIsX11() {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    return !wanted || !*wanted || ::strcasecmp(wanted, "x11") == 0;
}

} // namespace

int Window::DesktopBitsPerPixel() {
    const SDL_DisplayMode mode = DesktopMode();
    if (mode.format != SDL_PIXELFORMAT_UNKNOWN) {
        return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    }
    // SDL names no format for displays it will not drive (an 8-bit X server has no display SDL
    // accepts): the depth then comes from the display itself.
    return VideoDriverIsX11() ? X11DisplayDepth() : 0;
}

} // namespace platform
