#include "shell/HookWiring.h"

#include "app/FileManager.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/GameAreaEdgeGump.h"
#include "gump/MouseManager.h"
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
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/UnicodeFont.h"
#include "shell/CApp.h"
#include "shell/MainWindow.h"
#include "shell/ScreenOps.h"
#include "windows/TextManager.h"
#include "world/CMultiPreview.h"
#include "world/CPlayerMobile.h"
#include "world/WorldActionHooks.h"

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
    // The placement preview is drawn while it has a component set; its pieces go after each frame.
    render.MultiPreviewActive = [] { return pMultiPreview && pMultiPreview->Set() != nullptr; };
    render.HideMultiPreview = [] {
        if (pMultiPreview) {
            pMultiPreview->Hide();
        }
    };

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
    // A pile picked up from the world asks for the amount first; the picker follows the mouse.
    actions.OpenAmountGump = [](CDynamicObj* pile) -> CGump* {
        CGump* picker = CGumpManager::OpenGump(pile, 49, nullptr, false);
        if (picker) {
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
