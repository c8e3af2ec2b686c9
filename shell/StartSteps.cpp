/*
 * Builds the start-up list and runs it until a step returns something other than KEEP_GOING,
 * filling the stop stack on the way. The list's order read backwards is also the order of the
 * stops, so moving a step moves its stop too. One single-instance check sits inside the list as
 * its second step; the instance mapping and patcher checks are separate functions for the caller
 * to run after it. The mapping is kept in a file-level pointer, since it has to outlive the check
 * that takes it.
 */
#include "shell/StartSteps.h"

#include "app/CDHDCache.h"
#include "app/CPointerList.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/MemoryManager.h"
#include "app/MonochromeMonitor.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "gump/WeatherManager.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/Packet.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "render/DrawManager.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/LightFiles.h"
#include "render/StaticArt.h"
#include "shell/CApp.h"
#include "shell/MainWindow.h"
#include "windows/TextManager.h"
#include "world/AnimData.h"
#include "world/CObjectManager.h"
#include "world/MapManager.h"
#include "world/MrizeDonager.h"
#include "world/PathManager.h"
#include "world/RegionManager.h"
#include "world/WorldServices.h"

#include <memory>

namespace {

// Holds the lock from a successful CheckInstanceMapping until CloseInstanceMapping; null means
// that this process does not have it.
std::unique_ptr<platform::InstanceLock> instanceMapping;

// A start that cannot end the process.
std::function<int()> Always(void (*start)()) {
    // The function pointer is copied into the lambda, so the step can be run long after this call
    // has returned.
    return [start] {
        start();
        return KEEP_GOING;
    };
}

// The version table holds index ranges that change no behaviour; its start only reports.
void VersionManagerStartup() {
    KVReport::print("CVersionManager::startup: begin.\n");
}

} // namespace

// Ends the process with exit code 0, where the other two checks give 1. Because KEEP_GOING is -1,
// a 0 still stops the start-up.
int CheckMainWindowClass() {
    if (platform::InstanceLock::IsHeldElsewhere(MAIN_WINDOW_CLASS)) {
        platform::ShowMessageBox("", "Another copy of KV is already running!",
                                 platform::MessageBoxIcon::Information);
        return 0;
    }
    return KEEP_GOING;
}

int CheckInstanceMapping() {
    // A null result means the lock was not obtained; ownership of a good one passes to
    // instanceMapping and so lasts past this function.
    instanceMapping = platform::InstanceLock::TryAcquire(INSTANCE_MAPPING_NAME);
    if (!instanceMapping) {
        platform::ShowMessageBox("ERROR", "Another instance of KV is already running.");
        return 1;
    }
    return KEEP_GOING;
}

// Only looks for the patcher's lock and takes nothing, so there is nothing to release afterwards.
int CheckPatcher() {
    if (platform::InstanceLock::IsHeldElsewhere(PATCHER_MAPPING_NAME)) {
        platform::ShowMessageBox("ERROR", "An instance of KV Patch is already running.");
        return 1;
    }
    return KEEP_GOING;
}

// Dropping the pointer destroys the lock object; with none held this does nothing.
void CloseInstanceMapping() {
    instanceMapping.reset();
}

std::vector<StartStep> MakeStartSteps() {
    std::vector<StartStep> steps;
    // First on the list, so KVReport::stop runs after every other stop registered from it.
    steps.push_back({"KVReport::start", Always(KVReport::start), KVReport::stop});
    steps.push_back({"main window check",
                     [] {
                         // When this check ends the start-up, KVReport::stop is the only stop that
                         // the list has put on the stack.
                         KVReport::message("reached winmain!\n");
                         return CheckMainWindowClass();
                     },
                     nullptr});
    steps.push_back({"MemoryManager::start", Always(MemoryManager::start), MemoryManager::shutdown});
    steps.push_back({"CPointerList", Always(CreatePointerList), DeletePointerList});
    steps.push_back({"MonochromeMonitor::startup",
                     [] {
                         MonochromeMonitor::startup();
                         MonochromeMonitor::setMode(MonochromeMonitor::MODE_SCROLL);
                         return KEEP_GOING;
                     },
                     nullptr});
    steps.push_back({"FileManager::startup", Always(FileManager::startup), FileManager::shutdown});
    steps.push_back({"MouseManager::startup", Always(MouseManager::startup), MouseManager::shutdown});
    steps.push_back({"GraphicManager::startup", Always(GraphicManager::startup), GraphicManager::shutdown});
    steps.push_back({"DrawManager::Reset", Always(DrawManager::Reset), nullptr});
    steps.push_back({"DrawManager::startup", Always(DrawManager::startup), nullptr});
    steps.push_back({"TextManager::startup", Always(TextManager::startup), TextManager::shutdown});
    steps.push_back({"MapManager::startup", Always(MapManager::startup), nullptr});
    steps.push_back({"SkipDrawHandler::startup", Always(SkipDrawHandler::startup), nullptr});
    // The empty lambda and nullptr both mean no stop work: RunAll calls the one and skips the
    // other.
    steps.push_back({"CVersionManager::startup", Always(VersionManagerStartup), [] {}});
    steps.push_back({"HueManager::startup", Always(HueManager::startup), nullptr});
    steps.push_back({"FontManager::startup", Always(FontManager::startup), FontManager::shutdown});
    steps.push_back({"CObjectManager::startup", Always(CObjectManager::startup), CObjectManager::shutdown});
    steps.push_back({"CGumpManager::startup", Always(CGumpManager::startup), CGumpManager::shutdown});
    steps.push_back({"PacketManager::startup", Always(PacketManager::startup), PacketManager::shutdown});
    steps.push_back({"COM",
                     [] {
                         // No component library to initialise here; the step keeps its place and log line.
                         KVReport::message("CWinApp::startup(): begin.\n");
                         ResetMainWindowFlags();
                         return KEEP_GOING;
                     },
                     [] {}});
    // Only starts the cache; CDHDCache::Init follows in RunAfterStartSteps, once the steps and the
    // later checks have passed.
    steps.push_back({"CDHDCache::startup", Always(CDHDCache::startup), CDHDCache::shutdown});
    steps.push_back({"CApp::startup", Always(CApp::startup), CApp::shutdown});
    steps.push_back({"MusicManager start", Always(MusicManager::CMusicManager), MusicManager::shutdown});
    steps.push_back({"SoundManager start", Always(SoundManager::CSoundManager), SoundManager::shutdown});
    steps.push_back({"PathManager::startup", Always(PathManager::startup), PathManager::shutdown});
    steps.push_back({"ResetObjectNodes", Always(ResetObjectNodes), nullptr});
    steps.push_back({"MrizeDonager::startup", Always(MrizeDonager::startup), nullptr});
    steps.push_back({"RegionManager::startup", Always(RegionManager::startup), RegionManager::shutdown});
    steps.push_back({"WeatherManager::startup", Always(WeatherManager::startup), WeatherManager::shutdown});
    steps.push_back({"LoadAnimData", Always(LoadAnimData), nullptr});
    steps.push_back(
        {"thelightthingie::startup", Always(thelightthingie::startup), thelightthingie::shutdown});
    return steps;
}

// The stack gets copies of the names and stops, so the list may be dropped before the stops run.
// If the third of five steps returns 1, the result is 1 and two stops have been added.
int RunStartSteps(const std::vector<StartStep>& steps, StopStack& stops) {
    for (const StartStep& step : steps) {
        // An empty start counts as passed, and its stop is still registered.
        int exitCode = step.start ? step.start() : KEEP_GOING;
        if (exitCode != KEEP_GOING) {
            return exitCode;
        }
        // Steps without stop work register an empty stop, so that every start has its place.
        stops.Push(step.name, step.stop);
    }
    return KEEP_GOING;
}
