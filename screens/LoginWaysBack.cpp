#include "screens/LoginWaysBack.h"

#include "app/KVReport.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/NetHooks.h"
#include "platform/Clock.h"
#include "screens/CAcctLoginGump.h"
#include "screens/CMainMenuGump.h"
#include "screens/CYesNoGump.h"
#include "screens/LoginFlow.h"

namespace {

constexpr uint32_t kFlushPauseMs = 10;
constexpr const char* kConnectionLostText = "Connection lost";

WaysBackHooks waysBackHooks;
// The "Connection lost" message while it is up.
CGump* lostMessage = nullptr;

void DeleteIfLive(CGump*& gump) {
    CGump* g = gump;
    gump = nullptr;
    if (g && IsLiveGump(g)) {
        delete g;
    }
}

void Run(const std::function<void()>& hook, const char* what) {
    if (hook) {
        hook();
    } else {
        KVReport::print("ResetToMainMenu: %s is not built yet; skipped.\n", what);
    }
}

// The road's connection state after a way back: disarmed, off the game server, closed, and the
// title back to the product name alone.
void DisarmCloseAndClearTitle() {
    loginConnected = false;
    LoginFlow.gameConnection = 0;
    if (pClientSock) {
        pClientSock->Close();
    }
    SetWindowTitleText("");
}

} // namespace

WaysBackHooks& GetWaysBackHooks() {
    return waysBackHooks;
}

void ResetWaysBackHooksForTests() {
    waysBackHooks = WaysBackHooks{};
    lostMessage = nullptr;
}

void SendDisconnectNotice() {
    CClientSock* sock = pClientSock;
    if (!sock || !sock->IsOpen()) {
        return;
    }
    uint8_t packet[kDisconnectLength];
    BuildDisconnectPacket(packet);
    sock->SendPacket(packet);
    // A stalled server must not freeze the window: the notice gets a short deadline.
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    while (sock->IsOpen() && sock->Flush()) {
        if (clock.TickCount() - start >= kDisconnectFlushMs) {
            KVReport::warning("SendDisconnectNotice: the server took no bytes for %u ms; closing.\n",
                              static_cast<unsigned>(kDisconnectFlushMs));
            break;
        }
        clock.Sleep(kFlushPauseMs);
    }
    sock->Close();
}

void CancelToMainMenuCallback(CGump* panel) {
    if (panel && IsLiveGump(panel)) {
        LoginFlow.acctLoginGump = nullptr;
        delete panel;
    }
    OpenMainMenu();
    DisarmCloseAndClearTitle();
}

void BackToMainMenuCallback(CGump* list) {
    KVReport::print("BackToMainMenuCallback: back to the main menu.\n");
    DeleteLoginWaitingGump();
    if (list && IsLiveGump(list)) {
        delete list;
    }
    LoginFlow.characterList = nullptr;
    SendDisconnectNotice();
    OpenMainMenu();
    DisarmCloseAndClearTitle();
}

void LogOutToMainMenu() {
    KVReport::print("LogOutCallback: logging out.\n");
    // 1-2. The notice on an open connection, then a fresh connection object.
    SendDisconnectNotice();
    inGameFlag = false;
    loginConnected = false;
    LoginFlow.gameConnection = 0;
    ReplaceClientSock(new CClientSock());
    if (pLoginSession) {
        pLoginSession->connection = pClientSock;
    }
    // 3. The account panel and the main menu go.
    DeleteLoginWaitingGump();
    if (CGump* panel = AccountPanel()) {
        LoginFlow.acctLoginGump = nullptr;
        delete panel;
    }
    if (LoginFlow.mainMenu && IsLiveGump(LoginFlow.mainMenu)) {
        delete LoginFlow.mainMenu;
    }
    LoginFlow.mainMenu = nullptr;
    // 4. The intro again, 5. a new main menu.
    if (waysBackHooks.playIntroMovie) {
        waysBackHooks.playIntroMovie();
    }
    OpenMainMenu();
    SetWindowTitleText("");
}

void QuitQuestionCallback(CGump*) {
    CGumpManager::SaveDesktop();
    OpenYesNoQuestion(kQuitQuestionText, QuitConfirmedCallback, CloseWindowCallback, 0);
}

void QuitConfirmedCallback(CGump*) {
    KVReport::print("QuitConfirmedCallback: leaving the world.\n");
    // The question goes with every other game window.
    ResetToMainMenu();
}

void SaveAndQuitCallback(CGump*) {
    KVReport::print("SaveAndQuitCallback: saving and quitting.\n");
    CGumpManager::SaveDesktop();
    if (GetLoginFlowHooks().resetWorld) {
        GetLoginFlowHooks().resetWorld();
    }
    CGumpManager::pModal = nullptr;
    CGumpManager::CloseGameGumps();
    if (GetLoginFlowHooks().quitProgram) {
        GetLoginFlowHooks().quitProgram();
    }
}

void RunFullResetHooks() {
    Run(waysBackHooks.clearPlayerFields, "forgetting the player's fields");
    Run(waysBackHooks.clearMessageStore, "clearing the message store");
    Run(waysBackHooks.clearParty, "emptying the party");
    lostMessage = nullptr;
}

void CloseLoginScreens() {
    LoginFlow.atMainMenu = 0;
    DeleteLoginWaitingGump();
    DeleteIfLive(LoginFlow.characterList);
    DeleteIfLive(LoginFlow.professionChoice);
    DeleteIfLive(LoginFlow.appearanceScreen);
    DeleteIfLive(LoginFlow.cityMap);
}

void CloseLoginRoad() {
    CloseLoginScreens();
    DeleteIfLive(LoginFlow.shardChoice);
    if (LoginFlow.mainMenu && IsLiveGump(LoginFlow.mainMenu)) {
        delete LoginFlow.mainMenu;
    }
    LoginFlow.mainMenu = nullptr;
    LoginFlow.acctLoginGump = nullptr;
}

void InstallWaysBackHooks() {
    NetHooks& net = GetNetHooks();
    net.lostConnectionMessageShown = [] { return lostMessage && IsLiveGump(lostMessage); };
    // Closing the message runs the full reset to one main menu.
    net.showLostConnectionMessage = [](const char*) {
        KVReport::print("CClientSock::ConnectionLost: the connection was lost.\n");
        // Not the road's waiting window: the reconnect's own waiting window must not replace it.
        lostMessage = CGumpManager::OpenMessageGump(kConnectionLostText, nullptr, true, true, false);
    };
    GetLoginFlowHooks().logOut = [] { LogOutToMainMenu(); };
}
