// Any bytes as a character's desktop file. The reader takes what is whole and writing it again
// gives bytes that read back to the same records; then the client loads the file as it does on
// entering the world (windows opened, placed on the screen, containers queued and the queue
// served), and every window it opened lies at least partly on the screen.
#include "app/CharacterFolder.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/Desktop.h"
#include "gump/GumpScreen.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "render/RecordSource.h"
#include "world/CPlayerMobile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Both objects are handed over by address in SetUpOnce, so they live at file scope and last for
// the whole run.
platform::FakeClock fuzzClock{1000};
MemoryRecordSource gumpArt;

class SizedGump : public CGump {
public:
    SizedGump(int w, int h) : CGump(0, 0, nullptr, nullptr, 1, w, h) {
        miniWidth = 20;
        miniHeight = 20;
    }
    // Takes whatever size it is given, zero and negative included; the check at the end of the
    // input has to cope with that.
    void Resize(int w, int h, int) override {
        width = w;
        height = h;
    }
};

// AddGump links the window into the manager's list, which is what the final walk over pHead
// inspects.
CGump* MakeWindow() {
    auto* g = new SizedGump(100, 80);
    CGumpManager::AddGump(g, nullptr);
    return g;
}

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    platform::SetClock(&fuzzClock);
    // The extra word holds the width in its high half and the height in its low half. The shift
    // binds before the OR, so this is 6553600 + 80, a picture of 100 x 80 like the SizedGump
    // windows.
    gumpArt.Put(5000, {0, 0}, 100 << 16 | 80);
    gumpArt.Put(5001, {0, 0}, 100 << 16 | 80);
    SetGumpArtRecordSource(&gumpArt);
    CurrentGumpScreen().width = kScreenW;
    CurrentGumpScreen().height = kScreenH;
    // The character's folder needs a shard and a character name; with either empty there would be
    // no character in use to load a desktop for.
    settings.AcctID = "acct";
    settings.PlayerName = "Ann";
    settings.RememberAcctPW = true;
    CharacterFolder::setShardName("Shard");
    SetDesktopSenderForTests([](std::span<const uint8_t>) {});
    pPlayerObject = new CPlayerMobile(1, 400, 0);
}

// Runs for every input, because the resets at the end of each one drop the hooks.
void InstallWindows() {
    const auto factory = [](CObj*, int, CGump*, int, int) -> CGump* { return new SizedGump(100, 80); };
    for (int kind : {7, 5000, 5010, 5011}) {
        CGumpManager::RegisterGumpFactory(kind, factory);
    }
    DesktopHooks& h = GetDesktopHooks();
    h.openOwnStatus = [](int, int, bool) { return MakeWindow(); };
    h.openFightingWindow = [](int, int, bool) { return MakeWindow(); };
    // This hook returns a bool and no window, so it must apply x and y itself.
    h.openSpellIcon = [](int x, int y, int) {
        CGump* g = MakeWindow();
        PlaceGumpOnScreen(g, x, y);
        return true;
    };
    h.messengerLinkOpen = [] { return true; };
    h.openMessengerWeb = [] { return MakeWindow() != nullptr; };
    h.openMessengerMessages = [] { return MakeWindow() != nullptr; };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<DesktopFile> file = ReadDesktopFile(bytes);
    if (file) {
        const std::string written = WriteDesktopFile(*file);
        const std::optional<DesktopFile> again =
            ReadDesktopFile({reinterpret_cast<const uint8_t*>(written.data()), written.size()});
        // The second writing is compared with the first and not with the input, since the reader
        // may have dropped an incomplete tail.
        if (!again || again->serial != file->serial || again->records != file->records ||
            WriteDesktopFile(*again) != written) {
            std::abort();
        }
    }

    // Loaded as on entering the world, for this character.
    const std::optional<std::filesystem::path> path = CharacterFolder::pathForWriting("desktop.kvs");
    // The raw input goes to disk, not the rewritten bytes, so the loader also meets files the
    // reader refused.
    if (!path || platform::WriteFileAtomic(
                     *path, std::string_view(reinterpret_cast<const char*>(data), size)) == false) {
        return 0;
    }
    CGumpManager::ResetForTests();
    InstallWindows();
    inGameFlag = true;
    CGumpManager::LoadDesktop();
    // Four rounds at most, so a queue that stays active cannot hang the run; stepping the fake
    // clock lets time pass without waiting.
    for (int i = 0; i < 4 && CGumpManager::IsReopenQueueActive(); ++i) {
        fuzzClock.StepWallClock(3);
        CGumpManager::UpdateReopenQueue();
    }
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        // A size below 1 counts as one pixel, otherwise an empty window at x = 0 would fail as off
        // the screen.
        const int w = std::max(g->minimized ? g->miniWidth : g->width, 1);
        const int h = std::max(g->minimized ? g->miniHeight : g->height, 1);
        // With a width of 100, x = -99 passes (one column shows) and x = -100 aborts; on the right
        // 639 passes and 640 aborts.
        if (w > 8192 || h > 8192 || g->x >= kScreenW || g->y >= kScreenH || g->x + w <= 0 || g->y + h <= 0) {
            std::abort();
        }
    }
    DesktopPlacement p;
    // Takes the saved placements until both kinds run out; the values themselves are not checked.
    while (CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, p) ||
           CGumpManager::TakeSavedPlacement(DSK_SKILLS, p)) {
    }
    CGumpManager::ClearReopenQueue();
    CGumpManager::ResetForTests();
    ResetDesktopHooks();
    return 0;
}
