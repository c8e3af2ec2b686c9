/*
 * Checks the order in which the client starts and stops its parts, and the conditions that refuse
 * a start. The step list is the real one, but its actions are swapped for recorders, so order and
 * early exit are tested without starting anything. The instance tests hold a named lock themselves
 * to play the other program, then read the returned code and the recorded message box. The last
 * tests cover the resize policy and loading the deployment data from the install folder.
 */
#include "ShellFixture.h"

#include "net/Deployment.h"
#include "platform/InstanceLock.h"
#include "platform/Registry.h"
#include "shell/StartSteps.h"
#include "shell/Startup.h"
#include "shell/StopStack.h"

namespace {

// The one reference for three checks: the names in the step list, the order of the starts and,
// read backwards, the order of the stops. A step added to the list or moved in it has to be
// changed here too, along with the counts of 31 below.
const std::vector<std::string> kStartOrder = {
    "KVReport::start",
    "main window check",
    "MemoryManager::start",
    "CPointerList",
    "MonochromeMonitor::startup",
    "FileManager::startup",
    "MouseManager::startup",
    "GraphicManager::startup",
    "DrawManager::Reset",
    "DrawManager::startup",
    "TextManager::startup",
    "MapManager::startup",
    "SkipDrawHandler::startup",
    "CVersionManager::startup",
    "HueManager::startup",
    "FontManager::startup",
    "CObjectManager::startup",
    "CGumpManager::startup",
    "PacketManager::startup",
    "COM",
    "CDHDCache::startup",
    "CApp::startup",
    "MusicManager start",
    "SoundManager start",
    "PathManager::startup",
    "ResetObjectNodes",
    "MrizeDonager::startup",
    "RegionManager::startup",
    "WeatherManager::startup",
    "LoadAnimData",
    "thelightthingie::startup",
};

// The real step list with every start and stop replaced by a recorder.
std::vector<StartStep> RecordingSteps(std::vector<std::string>& log, int endAt = -1, int exitCode = 0) {
    std::vector<StartStep> steps = MakeStartSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string name = steps[i].name;
        // The default endAt of -1 matches no index, so every step then returns KEEP_GOING.
        bool ends = static_cast<int>(i) == endAt;
        // The recorders hold a reference to the caller's log, which must therefore outlive the
        // steps and any StopStack they were pushed on. The name is copied, because the loop's
        // string is gone when they run.
        steps[i].start = [&log, name, ends, exitCode] {
            log.push_back("start " + name);
            return ends ? exitCode : KEEP_GOING;
        };
        // Every step gets a stop here, so the stop order can be checked against the full list of
        // names.
        steps[i].stop = [&log, name] { log.push_back("stop " + name); };
    }
    return steps;
}

} // namespace

TEST(StartStepsTest, ThirtyOneStepsInTheirOrder) {
    std::vector<StartStep> steps = MakeStartSteps();
    std::vector<std::string> names;
    for (const StartStep& step : steps) {
        names.push_back(step.name);
        // Checks only that a start action is present; none of the real ones is run.
        EXPECT_TRUE(static_cast<bool>(step.start)) << step.name;
    }
    EXPECT_EQ(names, kStartOrder);
}

TEST(StartStepsTest, StopsRunInExactReverseOfTheStarts) {
    std::vector<std::string> log;
    StopStack stops;
    ASSERT_EQ(RunStartSteps(RecordingSteps(log), stops), KEEP_GOING);
    ASSERT_EQ(log.size(), 31u);
    for (size_t i = 0; i < kStartOrder.size(); ++i) {
        EXPECT_EQ(log[i], "start " + kStartOrder[i]);
    }
    // Every stop is registered right after its start: the stack holds them in start order.
    EXPECT_EQ(stops.Names(), kStartOrder);

    // Emptied so that the stops are counted from index 0.
    log.clear();
    stops.RunAll();
    ASSERT_EQ(log.size(), 31u);
    for (size_t i = 0; i < kStartOrder.size(); ++i) {
        // The first stop is entry 30, the last step started, and the final one is entry 0,
        // KVReport::start.
        EXPECT_EQ(log[i], "stop " + kStartOrder[kStartOrder.size() - 1 - i]);
    }
    EXPECT_EQ(stops.Size(), 0u);
}

TEST(StartStepsTest, AStepThatEndsTheStartLeavesOnlyEarlierStops) {
    std::vector<std::string> log;
    StopStack stops;
    // Step 1 ends the start with code 0, so 0 is a real exit code and distinct from KEEP_GOING.
    // That step has logged its start, but its own stop is not registered, which leaves only step 0
    // to undo.
    EXPECT_EQ(RunStartSteps(RecordingSteps(log, 1, 0), stops), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"start KVReport::start", "start main window check"}));
    log.clear();
    stops.RunAll();
    EXPECT_EQ(log, (std::vector<std::string>{"stop KVReport::start"}));
}

// A step without a stop action may still be pushed: "b" is passed over. The second RunAll adds
// nothing because the first one emptied the stack.
TEST(StartStepsTest, StopStackRunsNewestFirstAndOnlyOnce) {
    std::vector<int> order;
    StopStack stops;
    stops.Push("a", [&] { order.push_back(1); });
    stops.Push("b", nullptr);
    stops.Push("c", [&] { order.push_back(3); });
    stops.RunAll();
    stops.RunAll();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

class InstanceCheckTest : public ShellTest {};

TEST_F(InstanceCheckTest, ASecondCopyStopsAtTheWindowClass) {
    // The returned lock must stay in a variable, as it plays the other copy's window for as long
    // as it is held.
    auto window = platform::InstanceLock::TryAcquire(MAIN_WINDOW_CLASS);
    ASSERT_TRUE(window);
    // This refusal ends the program with 0, while the mapping check below uses 1.
    EXPECT_EQ(CheckMainWindowClass(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].text, "Another copy of KV is already running!");
}

TEST_F(InstanceCheckTest, ASecondCopyWithoutWindowStopsAtTheMapping) {
    auto first = platform::InstanceLock::TryAcquire(INSTANCE_MAPPING_NAME);
    ASSERT_TRUE(first);
    // Nobody holds the window class here, so the first check lets the start go on and the mapping
    // is what catches the second copy.
    EXPECT_EQ(CheckMainWindowClass(), KEEP_GOING);
    EXPECT_EQ(CheckInstanceMapping(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "Another instance of KV is already running.");
    CloseInstanceMapping();
}

TEST_F(InstanceCheckTest, TheMappingIsHeldUntilClosed) {
    EXPECT_EQ(CheckInstanceMapping(), KEEP_GOING);
    // The check does more than look: on success it keeps the mapping, and that is what a later
    // copy runs into.
    EXPECT_TRUE(platform::InstanceLock::IsHeldElsewhere(INSTANCE_MAPPING_NAME));
    CloseInstanceMapping();
    EXPECT_FALSE(platform::InstanceLock::IsHeldElsewhere(INSTANCE_MAPPING_NAME));
}

TEST_F(InstanceCheckTest, ARunningPatcherRefusesTheStart) {
    auto patcher = platform::InstanceLock::TryAcquire(PATCHER_MAPPING_NAME);
    ASSERT_TRUE(patcher);
    // The refusal has to come before the main loop. If the loop is reached after all, the host
    // records a failure and posts a quit, so the test ends instead of hanging.
    class NeverHost : public LoopHost {
    public:
        bool DispatchNextMessage() override {
            ADD_FAILURE() << "the loop must not be reached";
            PostQuitMessage(0);
            return false;
        }
        void Wait(uint32_t) override {}
    } host;
    StopStack stops;
    EXPECT_EQ(RunAfterStartSteps(stops, host), 1);
    // The refusal registers no stops of its own, so the caller has nothing extra to undo.
    EXPECT_EQ(stops.Size(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "An instance of KV Patch is already running.");
    CloseInstanceMapping();
    EXPECT_FALSE(platform::InstanceLock::IsHeldElsewhere(INSTANCE_MAPPING_NAME));
}

// In these rows resizing is forced off when the size text names the whole screen, as with 800x600
// on an 800 x 600 screen. A smaller size leaves the setting as it is, whether on or off, and so
// does a text that is no size.
TEST(WindowResizePolicyTest, SmallScreensForceResizingOff) {
    struct Case {
        int width, height;
        const char* size;
        bool setting, expected;
    } cases[] = {
        {640, 480, "640x480", true, false},   {800, 600, "800x600", true, false},
        {800, 600, "640x480", true, true},    {1024, 768, "800x600", true, true},
        {1024, 768, "640x480", false, false}, {800, 600, "junk", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowResizeAllowedAtStart(c.width, c.height, c.size, c.setting), c.expected)
            << c.width << "x" << c.height << " " << c.size;
    }
}

class DeploymentAtStartTest : public ShellTest {
protected:
    void StartFilesAt(const std::filesystem::path& folder) {
        // The path is stored before FileManager::startup so that the folder is in place when it
        // starts. Only the folder matters: client.exe need not exist, as the test with an empty
        // folder shows.
        ASSERT_TRUE(platform::Registry::Set("ExePath", (folder / "client.exe").string()));
        FileManager::startup();
    }
    void TearDown() override {
        // The observer refers to a vector local to the test body, which is already gone here, so
        // it is removed before the base TearDown runs its resets.
        KVReport::SetObserver(nullptr);
        ResetDeploymentForTests();
        ShellTest::TearDown();
    }
};

TEST_F(DeploymentAtStartTest, TheInstallFoldersFileIsPutInUse) {
    StartFilesAt(testsupport::FixtureDir());
    EXPECT_TRUE(LoadInstallDeployment());
    EXPECT_NE(GetDeployment(), nullptr);
}

TEST_F(DeploymentAtStartTest, AMissingFileIsReportedAndLeavesNoData) {
    testsupport::TempDir empty;
    StartFilesAt(empty.Path());
    std::vector<std::string> reports;
    KVReport::SetObserver([&](const std::string&, const std::string& text) { reports.push_back(text); });
    EXPECT_FALSE(LoadInstallDeployment());
    EXPECT_EQ(GetDeployment(), nullptr);
    // Calling back() on an empty vector is undefined, so an empty list has to stop the test here.
    // Only the last report is compared; others may come before it.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "WinMain: no deployment data; the client cannot connect to a server.\n");
}
