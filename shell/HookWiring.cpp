#include "shell/HookWiring.h"

#include "app/FileManager.h"
#include "app/Settings.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/ControlFocus.h"
#include "gump/ControlHooks.h"
#include "gump/GumpHooks.h"
#include "gump/MouseManager.h"
#include "gump/ToolTipGump.h"
#include "handlers/RegisterPacketHandlers.h"
#include "media/MusicManager.h"
#include "net/ActionBuilders.h"
#include "net/BuilderHooks.h"
#include "net/ClientSock.h"
#include "net/LoginConnect.h"
#include "net/NetHooks.h"
#include "platform/Events.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/UnicodeFont.h"
#include "screens/CLoginGump.h"
#include "screens/CMainMenuGump.h"
#include "screens/CShardChoiceGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginWaysBack.h"
#include "shell/CApp.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/WindowLoopHost.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CPlayerMobile.h"

#include <memory>

namespace {
// Window events handled between two waits of a connection attempt, at most.
constexpr int kMessagesPerConnectSlice = 16;
} // namespace

void InstallLayerHooks() {
    RenderHooks& render = Hooks();
    render.ReadDataFile = [](const std::string& name, std::vector<uint8_t>& out) {
        return FileManager::load(name.c_str(), out) > 0;
    };
    render.ClientSocketExists = [] { return pClientSock != nullptr; };
    render.BuildDeathChoicePacket = [](uint8_t choice) { SendDeathChoicePacket(choice); };
    render.SetSoftwareCursor = [](bool on) { MouseManager::EnableSoftwareCursor(on); };
    render.RecreateMemoryDC = [] { CGumpManager::RecreateMemoryDC(); };
    render.DrawAllGumps = [](const Rect& area, int flush) { CGumpManager::DrawAllGumps(area, flush); };
    render.SyncCursorPos = [] { MouseManager::SyncCursorPos(); };
    render.RestoreUnderCursor = [] { MouseManager::RestoreUnderCursor(); };
    render.PostCommand = [](int command) {
        platform::Event event;
        event.kind = platform::EventKind::Command;
        event.command = command;
        platform::PostEvent(event);
    };
    render.InGameWorld = [] { return inGameFlag; };
    render.GetHDPath = [] { return std::string(FileManager::getHDPath()); };
    render.GetCDPath = [] { return std::string(FileManager::getCDPath()); };
    render.MusicOn = [] { return MusicManager::IsMusicEnabled(); };
    render.SetMusic = [](bool on) { MusicManager::EnableMusic(on); };

    NetHooks& net = GetNetHooks();
    net.quitting = [] { return quitting.load(); };
    net.playerInWorld = [] { return inGameFlag; };
    net.redrawFrame = [] { GraphicManager::DrawFrame(); };
    net.loginConnected = [] { return loginConnected; };
    net.chooseServer = [](int list, uint32_t& address, uint16_t& port) {
        if (!ChooseServer(list)) {
            return false;
        }
        address = chosenServer.address;
        port = chosenServer.port;
        return true;
    };

    GetLoginStepHooks().resetTextStyle = [] { PushUnicodeStyle(0); };

    // The login road: the first screen is the main menu, opened with the saved account.
    InstallLoginFlowHooks();
    // The shard choice, the character selection and the ways back to the main menu.
    InstallShardChoiceHooks();
    InstallCharacterListHooks();
    InstallWaysBackHooks();
    GetWaysBackHooks().playIntroMovie = [] { PlayIntroMovie(); };
    InstallMinimizedSlotHooks();
    render.CreateMainMenuScreen = [] {
        LoadLoginFlowFromSettings();
        OpenMainMenu();
    };
    net.sendAccountLogin = [] {
        SendAccountLogin(LoginFlow.AccountNameBuffer.data(), LoginFlow.AccountPasswordBuffer.data(),
                         LoginFlow.nextLoginKey);
    };
    // A connection is waited for in slices; between them the window's events are handled and
    // the screen is drawn, so it never freezes.
    net.serviceWhileConnecting = [] {
        static std::unique_ptr<LoopHost> host = MakeWindowLoopHost();
        for (int i = 0; i < kMessagesPerConnectSlice && host->DispatchNextMessage(); ++i) {
        }
        GraphicManager::DrawFrame();
    };
    LoginFlowHooks& login = GetLoginFlowHooks();
    login.setWindowTitle = [](const char* text) { SetWindowTitle(text); };
    login.drawScreenNow = [] { GraphicManager::DrawFrame(); };
    login.quitProgram = [] { PostQuitMessage(0); };
    login.openWebPage = [](const char* address) { OpenWebPage(address); };
    login.leaveFullScreen = [] {
        if (settings.FullScreen) {
            RequestFullScreenToggle();
        }
    };
    login.resetWorld = [] { ResetWorldState(); };
    login.setMainWindowRect = [](int x, int y, int width, int height) {
        SetMainWindowRect(x, y, width, height);
    };
    GetSharedHandlerHooks().targeting = [] { return CApp::targeting; };

    // The gump controls: tooltips, focus loss, system messages and the target cursor. (Arming a
    // target cursor with a callback, and the mobile behind an object, wait for the world's
    // targeting.)
    GumpHooks& gump = GetGumpHooks();
    if (!gump.createToolTip) {
        gump.createToolTip = CreateToolTipGump;
    }
    if (!gump.drawWithoutFocus) {
        gump.drawWithoutFocus = [](CGump* oldFocus) { DrawControlWithoutFocus(oldFocus); };
    }
    ControlHooks& controls = GetControlHooks();
    controls.systemMessage = [](int hue, int font, const char* text) {
        TextManager::SystemMessage(hue, font, text);
    };
    controls.isTargeting = [] { return CApp::targeting; };
    controls.endTargeting = [] { EndTargeting(); };

    BuilderHooks& builders = GetBuilderHooks();
    builders.endTargeting = [] { EndTargeting(); };
    builders.playerSerial = [] { return pPlayerObject ? pPlayerObject->serial : 0u; };

    // The server packets' handlers live above the network layer; its dispatch reaches them
    // through its handler table.
    RegisterPacketHandlers();
}
