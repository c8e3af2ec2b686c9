#include "app/KVReport.h"
#include "platform/Events.h"
#include "platform/FrontImage.h"
#include "platform/Present.h"
#include "platform/Window.h"

#include <cstdint>

namespace {

// A plain picture until the game draws its own: the application-workspace grey with a frame.
void DrawPlaceholder(platform::FrontImage& image) {
    const uint16_t grey = (16 << 10) | (16 << 5) | 16;
    const uint16_t frame = (24 << 10) | (20 << 5) | 8;
    for (int y = 0; y < image.Height(); ++y) {
        uint16_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            const bool edge = x < 8 || y < 8 || x >= image.Width() - 8 || y >= image.Height() - 8;
            row[x] = edge ? frame : grey;
        }
    }
    image.MarkDirty();
}

} // namespace

// Start-up until the shell is built: opens the main window and runs until it is closed.
int WinMain() {
    KVReport::start();
    KVReport::message("reached winmain!\n");
    std::unique_ptr<platform::Window> window = platform::Window::Create("Korvane", 640, 480);
    if (!window) {
        KVReport::fatal("CreateMainWindow: %s\n", platform::LastError().c_str());
    }
    platform::FrontImage image(640, 480);
    DrawPlaceholder(image);
    window->Show();

    int exitCode = 0;
    for (bool running = true; running;) {
        platform::Event event;
        // Wait up to the next frame instead of spinning.
        if (platform::WaitEvent(event, 50)) {
            switch (event.kind) {
            case platform::EventKind::Destroy:
                platform::PostQuit(0);
                break;
            case platform::EventKind::Quit:
                exitCode = event.code;
                running = false;
                break;
            case platform::EventKind::Paint:
                image.MarkDirty();
                break;
            default:
                break;
            }
        }
        platform::PresentIfDirty(*window, image);
    }
    window.reset();
    KVReport::stop();
    return exitCode;
}
