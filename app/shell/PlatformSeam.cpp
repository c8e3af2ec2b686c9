#include "app/shell/PlatformSeam.h"

#include "app/shell/MainWindow.h"
#include "platform/Clock.h"

namespace shellplatform {
namespace {

class HeadlessLoopHost : public LoopHost {
public:
    bool DispatchNextMessage() override { return false; }
    void Wait(uint32_t ms) override { platform::GetClock().Sleep(ms); }
};

} // namespace

void StartCursorTimer() {}

void KillCursorTimer() {
    cursorTimerId = 0;
}

int DesktopBitsPerPixel() {
    return 16;
}

void ScreenSize(int& width, int& height) {
    width = 1024;
    height = 768;
}

void ShowStartingCursor(bool) {}

void HideSystemCursorIfShown() {}

std::unique_ptr<LoopHost> MakeWindowLoopHost() {
    return std::make_unique<HeadlessLoopHost>();
}

} // namespace shellplatform
