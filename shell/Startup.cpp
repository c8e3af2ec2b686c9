/*
 * Carries the program from the first start step to the last stop. RunWinMain installs the hooks,
 * runs the start list and, if it passes, hands over to RunAfterStartSteps, which makes the
 * remaining checks, loads data, opens the window, runs the main loop and deletes what it made.
 * Control then returns to RunWinMain, which empties the stop stack whether the start-up succeeded
 * or not. Cleanup therefore has two stages: the objects created here are deleted directly, then
 * the managers follow through their stops.
 */
#include "shell/Startup.h"

#include "app/CDHDCache.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "app/Verdata.h"
#include "app/WordLists.h"
#include "gump/CInputWindow.h"
#include "gump/MouseManager.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/ClientSock.h"
#include "net/Deployment.h"
#include "net/GMSSock.h"
#include "net/TranslationLink.h"
#include "net/VersionManager.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "shell/CApp.h"
#include "shell/HookWiring.h"
#include "shell/MainWindow.h"
#include "shell/MouseTimer.h"
#include "shell/StartSteps.h"
#include "shell/VerdataTables.h"
#include "shell/WindowLoopHost.h"
#include "windows/TextManager.h"
#include "world/CMultiPreview.h"
#include "world/CPlayerMobile.h"
#include "world/WorldServices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CNetInfo> netInfo;

const char* const COLOR_MODE_TEXT =
    "ERROR: Korvane requires that Windows be in 16-bit color mode in order to run.\n\nPlease go to the "
    "Windows "
    "Display Settings in the Control Panel and change the color setting before attempting to run KV.";

// The translation link from its settings; installed once, after the language manager.
void InstallTranslationLink() {
    if (settings.TranslationServer) {
        LanguageTranslationServer::enable();
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    char rest = 0;
    // The trailing %c catches leftovers: four numbers alone give 4, a further character makes it
    // 5, and three numbers give 3. Only exactly 4, with each number below 256, sets the address;
    // otherwise it is not touched.
    if (std::sscanf(settings.TranslationServerAddress.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) == 4 &&
        a < 256 && b < 256 && c < 256 && d < 256) {
        LanguageTranslationServer::setIPAddress(a << 24 | b << 16 | c << 8 | d);
    }
    // Checked before the cast, which keeps just the low 16 bits and would turn 65537 into 1.
    if (settings.TranslationServerPort > 0 && settings.TranslationServerPort <= 0xFFFF) {
        LanguageTranslationServer::setPort(static_cast<uint16_t>(settings.TranslationServerPort));
    }
    LanguageTranslationServer::setTranslatorName(settings.TranslationServerTranslatorName);
    LanguageTranslationServer::install(FileManager::getHDPath());
    if (const char* code = LanguageManager::getUserLanguageCodeString()) {
        LanguageTranslationServer::setUserLanguageCode(code);
    }
}

} // namespace

bool LoadInstallDeployment() {
    std::filesystem::path file = std::filesystem::path(FileManager::getHDPath()) / kDeploymentFileName;
    // A failure is reported and returned but shows no message box, and RunAfterStartSteps goes on
    // without the data.
    if (!LoadDeployment(file)) {
        KVReport::warning("WinMain: no deployment data; the client cannot connect to a server.\n");
        return false;
    }
    return true;
}

// Called by the teardown and again as a registered stop; the second call finds no running timer to
// kill.
void KillMouseTimer() {
    KillCursorTimer();
}

bool WindowResizeAllowedAtStart(int screenWidth, int screenHeight, const char* gamePlayWindowSize,
                                bool setting) {
    if (screenWidth == 640 && screenHeight == 480) {
        return false;
    }
    int gameWidth = 0;
    int gameHeight = 0;
    // On an 800 by 600 screen "800x600" forbids resizing, while "640x480", a null text or one
    // without two numbers leaves the choice to setting.
    if (gamePlayWindowSize && std::sscanf(gamePlayWindowSize, "%dx%d", &gameWidth, &gameHeight) == 2 &&
        screenWidth == 800 && screenHeight == 600 && gameWidth == 800 && gameHeight == 600) {
        return false;
    }
    return setting;
}

int RunAfterStartSteps(StopStack& stops, LoopHost& host) {
    // Single-instance checks and the colour depth.
    int exitCode = CheckInstanceMapping();
    if (exitCode != KEEP_GOING) {
        return exitCode;
    }
    exitCode = CheckPatcher();
    if (exitCode != KEEP_GOING) {
        return exitCode;
    }
    int bitsPerPixel = platform::Window::DesktopBitsPerPixel();
    // A depth of 0 or less does not count as too low and lets the start go on.
    if (bitsPerPixel > 0 && bitsPerPixel < 16) {
        platform::ShowMessageBox("Error: Color Mode", COLOR_MODE_TEXT);
        return 1;
    }
    // The window shows its own cursor while the program starts: there is no starting cursor to
    // keep and restore.

    stops.Push("CloseInstanceMapping", CloseInstanceMapping);
    // Registered after the mapping's stop, so it runs before it: the timer ends while the instance
    // mapping is still held.
    stops.Push("KillMouseTimer", KillMouseTimer);

    pMultiPreview = new CMultiPreview();
    LoadLists();

    platform::Size screen = platform::Window::DesktopSize();
    settings.AllowWindowResize = WindowResizeAllowedAtStart(
        screen.width, screen.height, settings.GamePlayWindowSize.c_str(), settings.AllowWindowResize);

    CDHDCache::Init();
    LoadVersionFile();
    ApplyVerdataTablePatches();

    MouseManager::LoadCursors();
    CApp::LoadPlayerFile();
    LoadSkillTable();

    // A failed window does not return early: it falls through to the teardown below, which frees
    // what was already made.
    if (!CreateMainWindow()) {
        platform::ShowMessageBox("ERROR", "The main window could not be created.");
        exitCode = 1;
    } else {
        HideSystemCursorIfShown();
        MouseManager::EnableSoftwareCursor(true);
        SoundManager::InitDirectSound();

        netInfo = std::make_unique<CNetInfo>();
        LoadInstallDeployment();
        LanguageManager::startup();
        CVersionManager::startup();
        InstallTranslationLink();

        if (settings.ShowIntroAnim || settings.ClientFirstLaunch) {
            // Remembered before the movie; the saved setting is changed only after playback
            // returns, so a run that ends during it leaves the first launch pending.
            bool firstLaunch = settings.ClientFirstLaunch;
            PlayIntroMovie();
            if (firstLaunch) {
                settings.ClientFirstLaunch = false;
                saveConfigDirective(ConfigKey::ClientFirstLaunch, "no");
            }
        }

        // Accelerator table 142 is the platform window's (Ctrl+Shift+F and Alt+Enter become
        // commands there).

        GraphicManager::CreateGameViews();

        pInputWindow = new CInputWindow();
        pInputWindow->SetFocus();

        delete pClientSock;
        pClientSock = new CClientSock();
        delete pGMSSock;
        pGMSSock = new CGMSSock();

        MusicManager::PlaySong(8, 1, 0);

        // Registered last, so it runs first and both flags are set before the managers' stops. It
        // is on the stack only when the window was created.
        stops.Push("shutdownSequenceStarted", [] {
            shutdownSequenceStarted = true;
            CDHDCache::setShutdownSequenceStarted(true);
        });

        KVReport::print("WinMain: just before main program loop.\n");
        exitCode = RunMainLoop(host);

        LanguageTranslationServer::uninstall();
        LanguageManager::shutdown();
    }

    // Teardown of what the start-up created.
    KillMouseTimer();
    // Deleting null is allowed, so this also serves the path where the window failed; clearing
    // each pointer leaves no dangling one for the stops that follow.
    delete pPlayerObject;
    pPlayerObject = nullptr;
    delete pInputWindow;
    pInputWindow = nullptr;
    delete pClientSock;
    pClientSock = nullptr;
    delete pGMSSock;
    pGMSSock = nullptr;
    netInfo.reset();
    TextManager::CloseJournalLog();
    delete pMultiPreview;
    pMultiPreview = nullptr;
    ReleaseMainWindow();
    return exitCode;
}

int RunWinMain(LoopHost* host) {
    InstallLayerHooks();
    // Static so that the handler's captureless lambda can reach it.
    static StopStack stops;
    // A fatal report ends the process: whatever stops are registered by then run first, newest
    // first, as a normal end would run them.
    KVReport::SetFatalExitHandler([] { stops.RunAll(); });
    std::vector<StartStep> steps = MakeStartSteps();
    int exitCode = RunStartSteps(steps, stops);
    if (exitCode == KEEP_GOING) {
        if (host) {
            exitCode = RunAfterStartSteps(stops, *host);
        } else {
            std::unique_ptr<LoopHost> windowHost = MakeWindowLoopHost();
            exitCode = RunAfterStartSteps(stops, *windowHost);
        }
    }
    // Removed first so that a fatal report from within a stop does not start RunAll a second time.
    KVReport::SetFatalExitHandler(nullptr);
    stops.RunAll();
    return exitCode;
}
