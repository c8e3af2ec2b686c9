#include "shell/HookWiring.h"

#include "app/FileManager.h"
#include "app/Settings.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/CMapGump.h"
#include "gump/ControlFocus.h"
#include "gump/ControlHooks.h"
#include "gump/GameAreaEdgeGump.h"
#include "gump/GenericGump.h"
#include "gump/GumpHooks.h"
#include "gump/MouseManager.h"
#include "gump/ToolTipGump.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/RegisterPacketHandlers.h"
#include "media/MusicManager.h"
#include "net/ActionBuilders.h"
#include "net/BuilderHooks.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/NetHooks.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/LightManager.h"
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
#include "shell/ScreenOps.h"
#include "shell/WindowLoopHost.h"
#include "windows/CBarkGump.h"
#include "windows/CStackGump.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CMultiPreview.h"
#include "world/CPlayerMobile.h"
#include "world/GridMaintenance.h"
#include "world/LightSources.h"
#include "world/MobileDrawing.h"
#include "world/ObjectHiding.h"
#include "world/Sitting.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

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
    // The world's drawing: each dirty rect through the draw grid; replaced art redrawn.
    render.DrawRect = [](const Rect& clip) { DrawManager::DrawRect(clip); };
    render.InvalidateLandGraphic = [](int land) { InvalidateLandGraphic(land); };
    render.ReAddGraphic = [](int graphic) { ReAddGraphic(graphic); };
    InstallWorldDrawingHooks();
    // A view that jumps (entering the world, a teleport) is drawn anew; a changed object redraws
    // its own rectangle.
    WorldHooks& worldHooks = GetWorldHooks();
    worldHooks.InvalidateView = [] { InvalidateAll(); };
    worldHooks.InvalidateObject = [](CObj* object) { object->Invalidate(); };
    // The placement preview is drawn while it has a component set; its pieces go after each frame.
    render.MultiPreviewActive = [] { return pMultiPreview && pMultiPreview->Set() != nullptr; };
    render.HideMultiPreview = [] {
        if (pMultiPreview) {
            pMultiPreview->Hide();
        }
    };

    // The light pass after each dirty rect, lit by the world's light sources.
    render.CompositeLightsColored = [](const Rect& r) { CompositeLightsColored(r); };
    render.CompositeLightsMono = [](const Rect& r) { CompositeLightsMono(r); };
    SetLightSceneSource(GatherLightScene);
    GetWorldHooks().InvalidateLightArea = [](CObj* object) { InvalidateLightArea(object); };
    SetPlayerWalkOffsetSource([](int& x, int& y) {
        x = playerWalk.offsetX;
        y = playerWalk.offsetY;
    });
    // A player between two tiles does not sit.
    SetPlayerMovingSource([] { return playerWalk.moving; });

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
        gump.drawWithoutFocus = [](CGump* oldFocus) {
            if (!DrawControlWithoutFocus(oldFocus) && oldFocus && IsLiveGump(oldFocus) &&
                oldFocus->IsGenericGump()) {
                static_cast<GenericGump*>(oldFocus)->LoseFocus();
            }
        };
    }

    // The amount picker (gump kind 49): its window, its closing when its pile goes, and its
    // caret going with the keyboard focus (before the other windows' focus loss).
    RegisterStackGump();
    gump.drawWithoutFocus = [others = gump.drawWithoutFocus](CGump* oldFocus) {
        if (!DrawStackGumpWithoutFocus(oldFocus) && others) {
            others(oldFocus);
        }
    };

    ControlHooks& controls = GetControlHooks();
    controls.systemMessage = [](int hue, int font, const char* text) {
        TextManager::SystemMessage(hue, font, text);
    };
    controls.isTargeting = [] { return CApp::targeting; };
    controls.endTargeting = [] { EndTargeting(); };

    BuilderHooks& builders = GetBuilderHooks();
    builders.endTargeting = [] { EndTargeting(); };
    builders.playerSerial = [] { return pPlayerObject ? pPlayerObject->serial : 0u; };

    // The walk, the object manager and the path search send through the network layer.
    WorldActionHooks& actions = GetWorldActionHooks();
    actions.HasGameConnection = [] { return pClientSock != nullptr; };
    actions.SendWalkRequest = [](uint8_t direction, uint8_t sequence, uint32_t key) {
        uint8_t packet[7];
        BuildWalkRequestPacket(packet, direction, sequence, key);
        SendOnClientSock(packet);
    };
    actions.SendResyncRequest = [] {
        uint8_t packet[3];
        BuildResyncRequestPacket(packet);
        SendOnClientSock(packet);
    };
    actions.SendUseRequest = [](uint32_t serial) {
        uint8_t packet[5];
        BuildDoubleClickPacket(packet, serial);
        SendOnClientSock(packet);
    };
    actions.SendPickUpRequest = [](uint32_t serial, uint16_t amount) {
        uint8_t packet[7];
        BuildPickUpPacket(packet, serial, amount);
        SendOnClientSock(packet);
    };
    actions.IsMouseNearCentre = [] { return MouseManager::IsMouseNearCentre(); };
    actions.GameAreaWidth = [] { return GraphicManager::getGameplayWindowPixelWidth(); };
    actions.GameAreaHeight = [] { return GraphicManager::getGameplayWindowPixelHeight(); };
    actions.ScrollView = [](int dx, int dy) { ScrollView(dx, dy); };
    actions.PublishWalk = [](int offsetX, int offsetY, int counter, bool running, bool moving) {
        playerWalk = PlayerWalkState{offsetX, offsetY, counter, running, moving};
    };
    actions.UpdateRoofCutoff = [] { ::UpdateRoofCutoff(); };
    // Overhead texts follow the view as it scrolls, and their owners as they step.
    actions.RestackBarks = [] { CBarkGump::RestackAll(); };
    actions.BarksFollowOwner = [](CObj* owner) { CBarkGump::FollowOwnerChain(owner); };
    // What is under the mouse in the world view comes from the draw grid.
    CMapGump::SetPicker(
        [](int x, int y, bool objectsOnly) { return DrawManager::PickItemAt(x, y, objectsOnly); });
    // The navigation keys walk while the speech line is empty. A key's screen direction (Up 0,
    // Right 2...) is the walk's direction plus one: Up walks north-west, up the screen.
    GetInputLineHooks().walkKey = [](int direction, unsigned keyFlags) {
        constexpr unsigned kAutoRepeatFlag = 0x40000000;
        WalkKey(direction, (keyFlags & kAutoRepeatFlag) != 0, platform::IsKeyDown(platform::vk::CONTROL));
    };
    // A pile picked up from the world asks for the amount first; the picker follows the mouse.
    actions.OpenAmountGump = [](CDynamicObj* pile) -> CGump* {
        CGump* picker = CGumpManager::OpenGump(pile, 49, nullptr, false);
        if (picker) {
            if (picker->IsStackGump()) {
                static_cast<CStackGump*>(picker)->dragging = 1;
            }
            picker->grabX = picker->width / 2;
            picker->grabY = picker->height / 2;
            MouseManager::SetCapture(picker);
        }
        return picker;
    };
    actions.SystemMessage = [](const char* text, int hue, int font) {
        TextManager::SystemMessage(hue, font, text);
    };

    render.CreateMapGump = [] { return new CMapGump(); };

    EnterWorldHooks& enter = GetEnterWorldHooks();
    enter.ShowWorldView = [] {
        if (CMapGump* view = CMapGump::Instance()) {
            view->visible = 1;
        }
    };
    enter.RebuildGameAreaEdges = [] {
        if (settings.AllowWindowResize) {
            GameAreaEdgeGump::RebuildAll();
        }
    };
    enter.ResetWorldState = [] { ResetWorldState(); };
    enter.SetWindowTitle = [](const std::string& title) { SetWindowTitle(title.c_str()); };
    enter.ClearBackBuffer = [] { ClearBackBuffer(); };
    enter.SystemMessage = [](const char* text, int hue, int font) {
        TextManager::SystemMessage(hue, font, text);
    };

    // The server packets' handlers live above the network layer; its dispatch reaches them
    // through its handler table.
    RegisterPacketHandlers();
}
