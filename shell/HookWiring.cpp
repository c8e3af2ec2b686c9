#include "shell/HookWiring.h"
#include "shell/PartyWiring.h"

#include "app/CharData.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "chat/ChatSend.h"
#include "chat/GMPage.h"
#include "chat/GMSCommands.h"
#include "chat/MessageStore.h"
#include "chat/MessengerListGump.h"
#include "chat/MessengerWebGump.h"
#include "gump/CDragGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CInputWindow.h"
#include "gump/CMapGump.h"
#include "gump/CMissileGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/ControlFocus.h"
#include "gump/ControlHooks.h"
#include "gump/GameAreaEdgeGump.h"
#include "gump/GenericGump.h"
#include "gump/GumpHooks.h"
#include "gump/HTMLBox.h"
#include "gump/Macros.h"
#include "gump/MouseManager.h"
#include "gump/ToolTipGump.h"
#include "gump/WeatherManager.h"
#include "handlers/ContainerPackets.h"
#include "handlers/DyePackets.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/RegisterPacketHandlers.h"
#include "handlers/SpeechPackets.h"
#include "handlers/StatusPackets.h"
#include "handlers/TargetPackets.h"
#include "handlers/WorldStatePackets.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/ActionBuilders.h"
#include "net/BuilderHooks.h"
#include "net/ClientSock.h"
#include "net/GMSSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/NetHooks.h"
#include "net/PingServerList.h"
#include "net/ProfileBuilders.h"
#include "net/TargetBuilders.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/LightManager.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"
#include "render/TransparencyCircle.h"
#include "render/UnicodeFont.h"
#include "screens/CHueGump.h"
#include "screens/CLoginGump.h"
#include "screens/CMainMenuGump.h"
#include "screens/CShardChoiceGump.h"
#include "screens/CYesNoGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginWaysBack.h"
#include "screens/OptionKeys.h"
#include "screens/OptionsGump.h"
#include "shell/CApp.h"
#include "shell/CreditsRun.h"
#include "shell/DesktopWiring.h"
#include "shell/IntroMovie.h"
#include "shell/MacroActions.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/ScreenOps.h"
#include "shell/WindowLoopHost.h"
#include "windows/CBBGump.h"
#include "windows/CBarkGump.h"
#include "windows/CBookGump.h"
#include "windows/CContainerGump.h"
#include "windows/CCourseGump.h"
#include "windows/CObjPickerGump.h"
#include "windows/CPaperdollGump.h"
#include "windows/CProfileGump.h"
#include "windows/CRadarGump.h"
#include "windows/CShopGump.h"
#include "windows/CSkillGump.h"
#include "windows/CSpellbookGump.h"
#include "windows/CStackGump.h"
#include "windows/CStatusGump.h"
#include "windows/CStringPickerGump.h"
#include "windows/CStringQueryGump.h"
#include "windows/CTextGump.h"
#include "windows/CTipsGump.h"
#include "windows/CTradeGump.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/SkillGroups.h"
#include "windows/SpeechQueue.h"
#include "windows/TextManager.h"
#include "world/CMultiPreview.h"
#include "world/CPlayerMobile.h"
#include "world/GridMaintenance.h"
#include "world/LightSources.h"
#include "world/MobileDrawing.h"
#include "world/ObjectHiding.h"
#include "world/ScreenMissiles.h"
#include "world/Sitting.h"
#include "world/SkillTable.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
// Window events handled between two waits of a connection attempt, at most.
constexpr int kMessagesPerConnectSlice = 16;
// Entering the world puts the see-through circle this far above the game area's middle.
constexpr int kCircleTransEnterRise = 5;

// The server's menus (0x7C) and text requests (0xAB): the picker and query windows, made at top
// level. A menu whose first entry has a graphic is a strip of pictures at (0, 0); any other is the
// modal list of texts; the query is modal too. Each window answers the server itself.
void InstallPickerWindowHooks() {
    SpeechWindowHooks& speech = GetSpeechWindowHooks();
    auto columns = [](const PickerMenu& menu, std::vector<uint16_t>& graphics, std::vector<uint16_t>& hues,
                      std::vector<std::string>& texts) {
        for (const PickerMenu::Entry& e : menu.entries) {
            graphics.push_back(e.graphic);
            hues.push_back(e.hue);
            texts.push_back(e.text);
        }
    };
    speech.openObjectPicker = [columns](const PickerMenu& menu) {
        std::vector<uint16_t> graphics;
        std::vector<uint16_t> hues;
        std::vector<std::string> texts;
        columns(menu, graphics, hues, texts);
        CGumpManager::AddGump(
            new CObjPickerGump(0, 0, menu.question.c_str(), menu.serial, menu.menuId, graphics, hues, texts),
            nullptr);
    };
    speech.openStringPicker = [columns](const PickerMenu& menu) {
        std::vector<uint16_t> graphics;
        std::vector<uint16_t> hues;
        std::vector<std::string> texts;
        columns(menu, graphics, hues, texts);
        CGumpManager::AddGump(
            new CStringPickerGump(menu.question.c_str(), menu.serial, menu.menuId, graphics, texts), nullptr);
    };
    speech.openStringQuery = [](const TextEntryRequest& request) {
        const uint8_t flags = request.cancelAllowed ? CStringQueryGump::kCancelAllowed : 0;
        CGumpManager::AddGump(new CStringQueryGump(request.serial, request.entryId, request.title.c_str(),
                                                   flags, request.style, request.maximum,
                                                   request.description.c_str()),
                              nullptr);
    };
}

// What the speech line looks like: its text with prefix and caret, its mode and hues, the text
// kind and the height of the game view it sits at the bottom of.
struct InputLineLook {
    std::u16string shown;
    int mode = 0;
    int speechHue = 0;
    int emoteHue = 0;
    bool unicode = false;
    int viewHeight = 0;
    bool operator==(const InputLineLook&) const = default;
};

InputLineLook CurrentInputLineLook() {
    return InputLineLook{pInputWindow->ShownText(), pInputWindow->Mode(),
                         characterHues.speechHue,   characterHues.emoteHue,
                         settings.UnicodeSpeech,    GraphicManager::getGameplayWindowPixelHeight()};
}

InputLineLook lastFrameInputLine;

// The speech line belongs to the world: outside it the line is neither made nor redrawn.
void RedrawInputLineInWorld() {
    if (inGameFlag && pInputWindow) {
        pInputWindow->Redraw();
        lastFrameInputLine = CurrentInputLineLook();
    }
}

// Each frame keeps the speech line drawn and in front of the other windows. A frame whose line
// would look the same, in front already, draws nothing (a quiet world then costs no redraws);
// the frame counter changes the line with every frame.
void RedrawInputLineForFrame() {
    if (!inGameFlag || !pInputWindow) {
        return;
    }
    InputLineLook now = CurrentInputLineLook();
    const bool inFront = CGumpManager::pHead && CGumpManager::pHead->IsInputGump();
    if (inFront && !settings.FrameCounter && now == lastFrameInputLine) {
        return;
    }
    pInputWindow->Redraw();
    lastFrameInputLine = std::move(now);
}

// The pointer refreshed as the world shows it (the wait cursor while the wait count is up).
void RefreshPointerAsInWorld() {
    const bool was = inGameFlag;
    inGameFlag = true;
    MouseManager::SetCursorKind(MouseManager::kKindPointer);
    inGameFlag = was;
}

void ForgetPlayerStats() {
    if (pPlayerObject) {
        pPlayerObject->ForgetReportedStats();
    }
}

// The shard list's ping blocks the main thread: the wait cursor shows while it runs, and its
// failures are small message boxes.
void InstallPingHooks() {
    PingHooks& ping = GetPingHooks();
    ping.beginWait = [] {
        MouseManager::BeginWait();
        RefreshPointerAsInWorld();
    };
    ping.endWait = [] {
        MouseManager::EndWait();
        RefreshPointerAsInWorld();
    };
    ping.showMessage = [](const char* text) {
        CGumpManager::OpenMessageGump(text, nullptr, false, false, false);
    };
}
} // namespace

static void InstallContainerWindowHooks();

// The see-through circle: its radius and centre settings are applied as they are read, and
// entering the world centres it a little above the middle of the game area.
static void InstallCircleTransWiring() {
    AddConfigListener([](int id) {
        if (id == ConfigKey::CircleTransRadius) {
            SetCircleTransRadius(settings.CircleTransRadius);
        } else if (id == ConfigKey::CircleTransPos) {
            SetCircleTransPos(settings.CircleTransPosX, settings.CircleTransPosY);
        }
    });
    GetEnterWorldHooks().CentreTransparencyCircle = [] {
        SetCircleTransPos(GraphicManager::getGameplayWindowPixelWidth() / 2,
                          GraphicManager::getGameplayWindowPixelHeight() / 2 - kCircleTransEnterRise);
    };
}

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
    // The death fade's "You are dead.": a bark without an owner, centred on the point given.
    render.CreateBarkGump = [](const char* text, int hue, int font, int centreX, int centreY) {
        if (CBarkGump* bark = CBarkGump::Create(nullptr, text, hue, font, nullptr, false)) {
            bark->x = centreX - bark->width / 2;
            bark->y = centreY - bark->height / 2;
        }
    };
    // The speech line: redrawn when the focus changes hands and kept up to date by each frame.
    render.RedrawInputLine = [] { RedrawInputLineForFrame(); };
    GetGumpHooks().redrawInputLine = [] { RedrawInputLineInWorld(); };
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
    render.PlayMovie = [](const std::string& path) { PlayIntroMovieFile(path); };
    // The world's drawing: each dirty rect through the draw grid; replaced art redrawn.
    render.DrawRect = [](const Rect& clip) {
        DrawManager::DrawRect(clip);
        ScreenMissiles::DrawAll(clip);
    };
    render.DrawRects = [](const Rect* rects, const ptrdiff_t* offsets, int count) {
        DrawManager::DrawRects(rects, offsets, count);
        const SpanTarget saved = GetSpanTarget();
        SpanTarget target = saved;
        for (int i = 0; i < count; ++i) {
            target.offset = offsets[i];
            SetSpanTarget(target);
            ScreenMissiles::DrawAll(rects[i]);
        }
        SetSpanTarget(saved);
    };
    render.InvalidateLandGraphic = [](int land) { InvalidateLandGraphic(land); };
    render.ReAddGraphic = [](int graphic) { ReAddGraphic(graphic); };
    InstallWorldDrawingHooks();
    // A view that jumps (entering the world, a teleport) is drawn anew; a changed object redraws
    // its own rectangle.
    WorldHooks& worldHooks = GetWorldHooks();
    worldHooks.InvalidateView = [] { InvalidateAll(); };
    worldHooks.InvalidateObject = [](CObj* object) { object->Invalidate(); };
    // The view going below the land (the underground cut-off starts) clears the game area before
    // it is drawn anew.
    worldHooks.ClearGameArea = [] { ClearGameArea(); };
    // A mobile that goes hidden takes every top-level window it owns (its texts, its status bar)
    // with it. Deleting a window may delete others; the manager's safe next pointer follows.
    worldHooks.DeleteOwnedGumps = [](CMobile* mobile) {
        CGumpManager::DeleteWhere([mobile](CGump* g) { return g->pOwner == mobile; });
    };
    // The world's sounds: the player's own (footsteps, a fall) unplaced, others at their tile.
    worldHooks.PlaySound = [](int sound) { SoundManager::PlaySound(sound, 0, 0, 0, 0, 0); };
    worldHooks.PlaySoundAt = [](int sound, int x, int y, int, double volume) {
        SoundManager::PlaySoundAt(sound, SoundPosition{static_cast<uint16_t>(x), static_cast<uint16_t>(y)},
                                  static_cast<float>(volume), 0, 0, 0);
    };
    // What picks a mobile out in the drawing: the target cursor, the attack target the server
    // confirmed, the serials the server highlights.
    worldHooks.TargetingActive = [] { return CApp::targeting; };
    worldHooks.ConfirmedAttackTarget = [] { return GetCombatState().attackConfirmed; };
    worldHooks.IsHighlightedSerial = [](uint32_t serial) {
        return pLoginSession && pLoginSession->highlighted.count(serial) != 0;
    };
    InstallCircleTransWiring();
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

    InstallPingHooks();
    // The login road: the first screen is the main menu, opened with the saved account.
    InstallLoginFlowHooks();
    // The shard choice, the character selection and the ways back to the main menu.
    InstallShardChoiceHooks();
    InstallCharacterListHooks();
    InstallWaysBackHooks();
    GetWaysBackHooks().playIntroMovie = [] { PlayIntroMovie(); };
    InstallMinimizedSlotHooks();
    // --- The journal window ---
    // Gump kind 7 of the gump manager's openers.
    RegisterJournalWindow();
    // --- end of the journal window ---
    // --- The paperdoll ---
    // Gump kind 10, the drag window's paperdoll questions and the figure following the equipment;
    // the war/peace button asks the shell's war mode.
    RegisterPaperdollWindow();
    RegisterOptionsWindow();
    GetPaperdollHooks().requestWarMode = [](int mode) { RequestWarMode(mode); };
    GetPaperdollHooks().quitQuestion = [] { QuitQuestionCallback(); };
    // The chat button raises the chat window or asks the server to open the chat.
    GetPaperdollHooks().openChat = [] { RequestChatOpen(); };
    // The mail icon shows whether the message store holds unread messages.
    GetPaperdollHooks().unreadMessages = [] { return MessengerCountUnread(); };
    // The right button on the GM page box opens the page menu.
    GetHTMLBoxShared().rightButtonDown = [](HTMLBox* box, int x, int y) { ShowGMPageMenu(box, x, y); };
    // The lines of the messenger and GM chat link.
    GetGMSHooks().handleLine = [](const uint8_t* bytes, size_t length) { HandleGMSLine(bytes, length); };
    // A lost link leaves the message store unavailable; the session value decides reconnects.
    GetGMSHooks().resetMessageStore = [] { messengerStoreState = kMessengerNotAvailable; };
    GetGMSHooks().messengerSession = [] { return messengerSession; };
    // The messenger link runs while a character is in the world with the messenger enabled; the
    // full reset to the main menu forgets the stored mail and ends the session.
    GetEnterWorldHooks().SetCharacterInPlay = [previous = GetEnterWorldHooks().SetCharacterInPlay] {
        if (previous) {
            previous();
        }
        if (settings.EnableMessenger) {
            messengerSession = 0;
        }
    };
    // A return to the main menu forgets the statistics last reported for the player.
    GetWaysBackHooks().clearPlayerFields = ForgetPlayerStats;
    GetWaysBackHooks().clearMessageStore = [] {
        MessengerClearMessages();
        MessengerClearAddresses();
        messengerSession = -1;
        messengerStoreState = kMessengerNotAvailable;
    };
    // The server's help e-mail form opens the messenger's prefilled message window.
    GetExtendedPacketHooks().sendMessengerMail = [](const std::u16string& title,
                                                    const std::array<std::u16string, 4>& fields) {
        SendMessengerHelpMail(title, fields);
    };
    // --- end of the paperdoll ---
    // --- The messenger windows ---
    // The store's changes redraw the windows; the paperdoll's mail icon, the macro "Mail" and the
    // desktop open the Messages window through the gump manager's openers.
    InstallMessengerWindowHooks();
    GetGumpHooks().openMessenger = [] { OpenMessengerListWindow(); };
    GetGumpHooks().openMessengerWeb = [] { OpenMessengerWebWindow(); };
    GetPaperdollHooks().openMessenger = [] { CGumpManager::OpenMessengerGump(); };
    // --- end of the messenger windows ---
    // --- The radar ---
    // Gump kinds 5010 and 5011, and the world's requests to render it.
    RegisterRadarWindow();
    // --- end of the radar ---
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
    login.runCredits = [] { RunCreditsRoll(); };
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

    // Popup help asks about the dynamic object under the mouse in the world view.
    gump.pickHelpObject = [](int viewX, int viewY) -> uint32_t {
        CObj* object = CMapGump::ObjectAt(viewX, viewY);
        return object && object->IsDynamic() ? static_cast<CDynamicObj*>(object)->serial : 0;
    };
    // A field that gets the focus back from a closed message box shows its focused look again.
    gump.redrawFocused = [](CGump* regained) {
        if (!regained || !IsLiveGump(regained)) {
            return;
        }
        if (regained->IsInputControlGump()) {
            static_cast<CInputControlGump*>(regained)->Redraw();
        } else if (regained->IsUnicodeInputControlGump()) {
            static_cast<CUnicodeInputControlGump*>(regained)->Redraw();
        }
    };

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
    builders.playerSerial = [] { return pPlayerObject ? pPlayerObject->serial : 0u; };

    // --- Effects, sequences and weather ---
    // The effects answer the world's hooks and the drag animation; the game time packet sets the
    // shell's clock.
    InstallWorldStatePacketHooks();
    GetWorldStatePacketHooks().setGameTime = [](int hour, int minute, int second) {
        CApp::gameHour = hour;
        CApp::gameMinute = minute;
        CApp::gameSecond = second;
    };
    // --- end of effects ---

    // --- The course map ---
    // Packet 0x90 opens a map item's chart; 0x56 redraws it or follows the server's answer to an
    // edit request.
    GetWorldStatePacketHooks().openCourseMap = [](const CourseMapRequest& r) {
        OpenCourseMap(r.mapItem, r.gumpArt, r.x1, r.y1, r.x2, r.y2, r.width, r.height);
    };
    GetWorldStatePacketHooks().renderCourseMap = [](CGump* window) {
        if (window && IsLiveGump(window) && window->IsCourseGump()) {
            static_cast<CCourseGump*>(window)->RenderMap();
        }
    };
    GetWorldStatePacketHooks().setCourseMapEditing = [](CGump* window, bool allowed) {
        if (window && IsLiveGump(window) && window->IsCourseGump()) {
            static_cast<CCourseGump*>(window)->SetEditing(allowed);
        }
    };
    // --- end of the course map ---

    // --- Target requests ---
    // The server's target requests arm the target cursor; the world view shows a placement
    // preview under the mouse in each drawn frame; an answered or cancelled target takes the
    // preview away (a cancelled placement would otherwise follow the mouse until a click).
    GetTargetPacketHooks().beginTargeting = [] { BeginTargeting(); };
    render.ShowMultiPreviewUnderMouse = [] { CMapGump::ShowPlacementPreview(); };
    builders.endTargeting = [] {
        EndTargeting();
        if (pMultiPreview) {
            pMultiPreview->Hide();
            pMultiPreview->Clear();
        }
    };
    // --- end of target requests ---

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
    actions.ScrollView = [](int dx, int dy) {
        ScrollView(dx, dy);
        // Effects and weather particles keep their place in the world.
        ShiftMissileGumps(dx, dy);
        WeatherManager::ShiftParticles(dx, dy);
    };
    actions.PublishWalk = [](int offsetX, int offsetY, int counter, bool running, bool moving) {
        playerWalk = PlayerWalkState{offsetX, offsetY, counter, running, moving};
    };
    actions.UpdateRoofCutoff = [] { ::UpdateRoofCutoff(); };
    // A scroll used in the world starts its targeted text command, with its serial as the value.
    actions.SendItemTargetCommand = [](const char* command, uint32_t serial, int mode) {
        ::SendItemTargetCommand(command ? command : "", mode, static_cast<int>(serial));
    };
    // The walk waits while the death fade runs.
    actions.DeathFadeRunning = [] { return GraphicManager::DeathFadeRunning(); };
    // The player's own words (an "ouch!" after a fall) in the player's speech hue and font.
    actions.SpeechHue = [] { return static_cast<int>(characterHues.speechHue); };
    actions.SpeechFont = [] { return speechFont; };
    // A chart whose window is open raises that window instead of asking the server again.
    actions.BringToFront = [](CGump* window) {
        if (window && IsLiveGump(window)) {
            window->BringToFront(false);
        }
    };
    // Overhead texts follow the view as it scrolls, and their owners as they step.
    actions.RestackBarks = [] { CBarkGump::RestackAll(); };
    actions.BarksFollowOwner = [](CObj* owner) { CBarkGump::FollowOwnerChain(owner); };
    // An object deleted and sent again keeps its overhead texts: each is described when the object
    // goes and made again, not journalled a second time, with its old start and lifetime when it
    // comes back. A Unicode text keeps its characters up to 255; one with others is not kept.
    actions.DescribeBark = [](CBarkGump* bark, BarkDescription& out) {
        if (!bark || !IsLiveGump(bark)) {
            return false;
        }
        out.text = bark->text;
        if (auto* wide = dynamic_cast<CUnicodeBarkGump*>(bark); wide && out.text.empty()) {
            for (char16_t c : wide->wideText) {
                if (c > 0xFF) {
                    return false;
                }
                out.text.push_back(static_cast<char>(c));
            }
        }
        out.hue = static_cast<int16_t>(bark->hue);
        out.font = static_cast<int16_t>(bark->font);
        out.startTime = bark->createdTick;
        out.lifetime = bark->lifetime;
        return true;
    };
    actions.SetBarkTiming = [](CBarkGump* bark, uint32_t startTime, uint32_t lifetime) {
        if (bark && IsLiveGump(bark)) {
            bark->createdTick = startTime;
            bark->lifetime = lifetime;
        }
    };
    actions.SuppressJournal = [](bool suppressed) { JournalSuppressed = suppressed; };
    // A double click on a mobile's or a corpse's overhead text is a double click on its owner in
    // the world.
    GetBarkClickHooks().doubleClickOwner = [](CObj* owner) {
        if (CMapGump* view = CMapGump::Instance()) {
            view->HandleDoubleClick(owner);
        }
    };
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

    // --- Dragging items ---
    // A pick-up puts the item's picture on the mouse; a refused drop plays the refusal sound. The
    // paperdoll and container-window hooks of the drop (GetDragGumpHooks) are set by those windows.
    actions.CreateDragGump = []() -> CGump* { return new CDragGump(); };
    GetDragGumpHooks().playSound = [](int sound) { SoundManager::PlaySound(sound, 0, 0, 0, 0, 0); };
    // --- end of dragging items ---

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
    // The title names the character and the shard chosen on the login road.
    enter.ShardName = [] { return LoginFlow.CurrentShardName; };
    // A log-in starts with no statistics reported: the first status prints no change.
    enter.ResetPlayerSerialFields = ForgetPlayerStats;
    enter.ClearBackBuffer = [] { ClearBackBuffer(); };
    enter.SystemMessage = [](const char* text, int hue, int font) {
        TextManager::SystemMessage(hue, font, text);
    };

    // --- The skills window ---
    // It opens when a full skill list arrives while asked for (RequestSkillsWindow, the opener
    // for the open-window macro and the paperdoll's button, sets the request and asks the
    // server for the list); entering the world asks for the list without opening the window. The skill groups
    // load with each character's layout (until then the one default group stands), the skill names right
    // after them.
    enter.ClearSkillGumpRequest = [] { SetSkillGumpRequested(false); };
    // The character's desktop: the skill groups and names, then the saved windows.
    InstallDesktopHooks();
    enter.LoadDesktop = [previous = enter.LoadDesktop] {
        if (previous) {
            previous();
        }
        CGumpManager::LoadDesktop();
    };
    // The paperdoll's skills button asks for the window the same way.
    GetPaperdollHooks().skillGumpRequested = [] { SetSkillGumpRequested(true); };
    // --- end of the skills window ---

    // Tips and notices: the tip packet's handler hands its lines to the tips window.
    GetSpeechWindowHooks().openTips = [](const std::vector<std::string>& lines, bool tip) {
        OpenTipsWindow(lines, tip);
    };
    // The picker and query windows the speech handlers open.
    InstallPickerWindowHooks();
    // --- Macros: the runner hands each action to the shell; LastTarget waits for a cursor.
    GetMacroHooks().RunAction = [](const MacroAction& action) { return RunMacroAction(action); };
    GetMacroHooks().TargetCursorUp = [] { return CApp::targeting; };
    // --- end of macros ---
    // The option keys: sound, music and their volumes, and full screen take effect at once.
    OptionHooks& options = GetOptionHooks();
    options.EnableSound = [](bool on) { SoundManager::EnableSound(on); };
    options.EnableMusic = [](bool on) { MusicManager::EnableMusic(on); };
    options.SetSoundVolume = [](int volume) { SoundManager::SetVolume(volume); };
    options.SetMusicVolume = [](int volume) { MusicManager::SetVolume(volume); };
    options.SetFullScreen = [](bool on) { SetFullScreen(on); };
    options.IsFullScreen = [] { return settings.FullScreen; };
    // A switch to or from full screen writes the option values.
    render.SaveConfigOptions = [] { SaveConfigOptions(); };
    // --- The status windows and the status packets ---
    // Gump kind 8 of the gump manager's openers. The war-mode answer keeps its echo for the next
    // request and redraws the player's status window; the death asks for peace; the player turns
    // toward the last swing's defender; a party spell from a bar answers the target cursor.
    RegisterStatusWindow();
    {
        StatusPacketHooks& status = GetStatusPacketHooks();
        status.setWarMode = [](int mode) {
            const auto& echo = GetCombatState().warModeEcho;
            std::copy(echo.begin(), echo.end(), fightingStyle);
            SetWarMode(mode);
            if (CStatusGump* window = FindStatusGump(pPlayerObject)) {
                window->Redraw(1, 1, 1, 1);
            }
        };
        status.requestWarMode = [](int mode) { RequestWarMode(mode); };
        // The player's gold, as the status packet gives it, shows on a shop's bill.
        status.shopGold = [](uint32_t gold) {
            SetShopPlayerGold(static_cast<uint16_t>(std::min<uint32_t>(gold, 0xFFFF)));
        };
        GetWorldActionHooks().LastSwingSerial = [] { return GetCombatState().swingOpponent; };
        GetStatusGumpHooks().answerPartyCast = [](CMobile* member) {
            TargetPick pick;
            pick.kind = TargetPick::Kind::Dynamic;
            pick.isMobile = true;
            pick.serial = member->serial;
            pick.x = static_cast<uint16_t>(member->x);
            pick.y = static_cast<uint16_t>(member->y);
            pick.z = static_cast<int16_t>(member->z);
            SendTargetObject(pick);
        };
    }
    // --- end of the status windows ---
    InstallContainerWindowHooks();
    // --- The shop window and its bill ---
    // Gump kind 48 of the gump manager's openers; the vendors' sale containers tell their open
    // shop windows when an item arrives (after the container windows' own notice).
    RegisterShopWindow();
    // --- end of the shop window ---
    // --- Books: the page sound ---
    GetBookWindowHooks().playSound = [](int sound) { SoundManager::PlaySound(sound, 0, 0, 0, 0, 0); };
    // The book's caret and the profile's editing end with the keyboard focus.
    GetGumpHooks().drawWithoutFocus = [others = GetGumpHooks().drawWithoutFocus](CGump* oldFocus) {
        if (oldFocus && IsLiveGump(oldFocus) && oldFocus->IsProfileGump()) {
            static_cast<CProfileGump*>(oldFocus)->LoseFocus();
        } else if (oldFocus && IsLiveGump(oldFocus) && oldFocus->IsBookGump()) {
            static_cast<CBookGump*>(oldFocus)->RedrawPages();
        } else if (others) {
            others(oldFocus);
        }
    };
    // --- end of books ---
    // --- Spellbooks: the open-container packet makes or redraws a book's window ---
    ContainerPacketHooks& containerPackets = GetContainerPacketHooks();
    containerPackets.openSpellbook = CSpellbookGump::Open;
    containerPackets.redrawSpellbook = CSpellbookGump::Redraw;
    // --- The dye tub's hue picker: its closing answers the server ---
    SetDyeWindowOpener([](uint32_t serial, uint16_t value, uint16_t graphic) {
        CGumpManager::AddGump(new CHueGump(serial, value, graphic), nullptr);
    });
    // --- Profiles: the paperdoll's profile icon asks the server ---
    GetPaperdollHooks().requestProfile = [](uint32_t serial) {
        uint8_t packet[kProfileRequestLength];
        RequestProfile(packet, serial);
        SendOnClientSock(packet);
    };
    // --- Trade: a partner leaving the world leaves the window without an owner ---
    RegisterTradeWindow();
    // --- Bulletin boards: a message leaving the world takes its line off the board ---
    RegisterBulletinBoards();

    // The party, its windows, the target bars, the fighting style and the quest pointer.
    InstallPartyHooks();

    // The server packets' handlers live above the network layer; its dispatch reaches them
    // through its handler table.
    RegisterPacketHandlers();
}

// ---- Container windows ----
// The gump manager opens container windows through their factory; the world tells a container's
// window when an item arrives or leaves; a container that goes takes its window with it. The
// gump framework's container query (an open container's window is raised, not made twice) is
// set here only where no one else has set it.
static void InstallContainerWindowHooks() {
    RegisterContainerWindowFactory();
    ContainerWindowHooks& windows = GetContainerWindowHooks();
    windows.playSound = [](int sound) { SoundManager::PlaySound(sound, 0, 0, 0, 0, 0); };
    windows.random = [](int n) { return RandomInt(n); };
    WorldHooks& world = GetWorldHooks();
    const auto windowOf = [](CContainerObj* box) -> CContainerGump* {
        CGump* g = box ? box->pContainerGump : nullptr;
        return g && IsLiveGump(g) && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
    };
    // A spellbook's window shows its spells again when one comes or goes.
    world.ItemEnteredContainer = [windowOf](CContainerObj* box, CDynamicObj* item, ContainerKind) {
        if (CContainerGump* window = windowOf(box)) {
            window->RedrawItemArea(item);
        } else if (box) {
            CSpellbookGump::Redraw(box->pContainerGump);
        }
    };
    world.ItemLeftContainer = [windowOf](CContainerObj* box, CDynamicObj* item) {
        if (CContainerGump* window = windowOf(box)) {
            window->ItemLeaving(item);
        } else if (box) {
            CSpellbookGump::Redraw(box->pContainerGump);
        }
    };
    if (!world.DeleteGump) {
        world.DeleteGump = [](CGump* gump) {
            if (gump && IsLiveGump(gump)) {
                delete gump;
            }
        };
    }
    // The bank box's window closes when the player asks for a step.
    WorldActionHooks& actions = GetWorldActionHooks();
    if (!actions.CloseContainersOnWalk) {
        actions.CloseContainersOnWalk = [] { CloseBankBoxWindow(); };
    }
    GumpHooks& gump = GetGumpHooks();
    if (!gump.ownerIsContainer) {
        gump.ownerIsContainer = [](const CObj* o) { return o->IsContainer(); };
    }
    // The other owner queries of the gump framework (a shop or paperdoll of a mobile already open
    // is found again; barks hover over mobiles and corpses).
    gump.ownerIsPlayer = [](const CObj* o) { return o->IsPlayer(); };
    gump.ownerIsMobile = [](const CObj* o) { return o->IsMobile(); };
    gump.ownerIsCorpse = [](const CObj* o) { return o->IsCorpse(); };
    // The world view's criminal and attack questions.
    gump.askCriminalTarget = [](uint32_t serial, std::function<void(uint32_t)> yes) {
        AskCriminalAction(serial, std::move(yes));
    };
    gump.askAttack = [](uint32_t serial) { AskAttack(serial); };
    // A held item let go over a container window goes into it (the point is the window's own).
    GetDragGumpHooks().containerDropDraggedItem = [](CGump* window, int x, int y) {
        return DropOnContainerWindow(window, x, y) != 0;
    };
}
