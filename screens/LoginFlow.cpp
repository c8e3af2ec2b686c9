/*
 * Holds the shared state of the login windows and keeps its pointers in step with the windows as
 * they open and close. One waiting or message window exists at a time: both open functions delete
 * the one before and store the new one in LoginFlow.waitingGump. InstallLoginFlowHooks connects
 * these functions to the login steps and the gump layer, which is how waiting windows get opened
 * and the reset gets called. ResetToMainMenu undoes a connection, and its order of steps matters.
 */
#include "screens/LoginFlow.h"

#include "app/CharacterFolder.h"
#include "app/KVReport.h"

#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CWaitingGump.h"
#include "gump/ControlHooks.h"
#include "gump/GumpHooks.h"
#include "net/ClientSock.h"
#include "net/LoginConnect.h"
#include "screens/CAcctLoginGump.h"
#include "screens/CMainMenuGump.h"
#include "screens/LoginWaysBack.h"
#include "screens/ServerChoiceList.h"

#include <string>

LoginFlowState LoginFlow;

namespace {

LoginFlowHooks loginFlowHooks;
LoginWebPages loginWebPages;

} // namespace

LoginFlowHooks& GetLoginFlowHooks() {
    return loginFlowHooks;
}

LoginWebPages& GetLoginWebPages() {
    return loginWebPages;
}

void DeleteLoginWaitingGump() {
    CGump* box = LoginFlow.waitingGump;
    // Cleared before the delete, so code run by the delete cannot reach the dying box through
    // LoginFlow. The live test covers a box that was already destroyed elsewhere.
    LoginFlow.waitingGump = nullptr;
    if (box && IsLiveGump(box)) {
        delete box;
    }
}

CGump* OpenLoginWaitingGump(const char* text, CGump* owner, bool cancelStyle, bool modal, bool resetOnClose) {
    DeleteLoginWaitingGump();
    auto* box = new CWaitingGump(-1, -1, text, owner, cancelStyle, modal, resetOnClose, false);
    if (modal) {
        CGumpManager::pModal = box;
    }
    CGumpManager::AddGump(box, nullptr);
    LoginFlow.waitingGump = box;
    return box;
}

CGump* OpenLoginMessage(const char* text, CGump* owner, bool resetOnClose) {
    DeleteLoginWaitingGump();
    CGump* box = CGumpManager::OpenMessageGump(text, owner, true, resetOnClose, false);
    LoginFlow.waitingGump = box;
    return box;
}

CGump* AccountPanel() {
    CGump* panel = LoginFlow.acctLoginGump;
    return panel && IsLiveGump(panel) ? panel : nullptr;
}

void SetAccountPanelVisible(bool visible) {
    if (CGump* panel = AccountPanel()) {
        panel->visible = visible ? 1 : 0;
    }
}

void SetWindowTitleText(const char* text) {
    if (loginFlowHooks.setWindowTitle) {
        loginFlowHooks.setWindowTitle(text);
    }
}

void SetLoginWindowTitle() {
    std::string title = settings.AcctID + " " + settings.AcctLastName;
    if (LoginFlow.gameConnection) {
        title += " (" + LoginFlow.CurrentShardName + ")";
    }
    SetWindowTitleText(title.c_str());
}

// Compares addresses only and deletes nothing, so it may be called with a window that is already
// being destroyed.
void ForgetLoginWindow(const CGump* gump) {
    if (!gump) {
        return;
    }
    CGump** const pointers[] = {&LoginFlow.waitingGump,      &LoginFlow.shardChoice,
                                &LoginFlow.characterList,    &LoginFlow.professionChoice,
                                &LoginFlow.appearanceScreen, &LoginFlow.cityMap};
    for (CGump** p : pointers) {
        if (*p == gump) {
            *p = nullptr;
        }
    }
    // These two members have their own pointer types and cannot stand in the CGump** table above.
    if (static_cast<const CGump*>(LoginFlow.mainMenu) == gump) {
        LoginFlow.mainMenu = nullptr;
    }
    if (static_cast<const CGump*>(LoginFlow.acctLoginGump) == gump) {
        LoginFlow.acctLoginGump = nullptr;
    }
}

// Drops the window pointers without deleting the windows.
void ResetLoginFlowForTests() {
    LoginFlow = LoginFlowState{};
    loginFlowHooks = LoginFlowHooks{};
    loginWebPages = LoginWebPages{};
}

void SetCurrentShardName(const std::string& name) {
    LoginFlow.CurrentShardName = name;
    CharacterFolder::setShardName(name);
}

void ResetToMainMenu() {
    KVReport::print("ResetToMainMenu: the full reset to the main menu.\n");
    // Has to come before the socket is replaced, since the notice belongs to the old connection.
    SendDisconnectNotice(); // an open connection ends with the disconnect notice first
    ReplaceClientSock(new CClientSock());
    loginConnected = false;
    if (pLoginSession) {
        // The session keeps its own pointer to the socket and would otherwise go on naming the
        // replaced one.
        pLoginSession->connection = pClientSock;
    }
    if (loginFlowHooks.resetWorld) {
        loginFlowHooks.resetWorld();
    }
    LoginFlow.waitingGump = nullptr; // deleted with every other window below
    CGumpManager::pModal = nullptr;
    CGumpManager::CloseGameGumps();
    // The pointers are cleared once the windows are closed and before OpenMainMenu, so nothing set
    // while the new menu opens is wiped.
    LoginFlow.mainMenu = nullptr;
    LoginFlow.acctLoginGump = nullptr;
    LoginFlow.shardChoice = nullptr;
    LoginFlow.characterList = nullptr;
    LoginFlow.professionChoice = nullptr;
    LoginFlow.appearanceScreen = nullptr;
    LoginFlow.cityMap = nullptr;
    SetCurrentShardName(std::string());
    LoginFlow.gameConnection = 0;
    SetWindowTitleText(nullptr);
    OpenMainMenu();
    RunFullResetHooks();
}

void InstallLoginFlowHooks() {
    // The owner is chosen by how the text begins, so rewording a waiting text can change which
    // window comes back. "Entering" without a live character list falls back to the account panel,
    // while "Creating" without a live city map gets no owner.
    GetLoginStepHooks().showWaitingWindow = [](const char* text) {
        // The owner each request's waiting window shows again when it is cancelled.
        CGump* owner = AccountPanel();
        if (std::string(text).rfind("Entering", 0) == 0 && LoginFlow.characterList &&
            IsLiveGump(LoginFlow.characterList)) {
            owner = LoginFlow.characterList;
        } else if (std::string(text).rfind("Creating", 0) == 0) {
            owner = LoginFlow.cityMap && IsLiveGump(LoginFlow.cityMap) ? LoginFlow.cityMap : nullptr;
        }
        OpenLoginWaitingGump(text, owner, true, true, false);
    };
    GumpHooks& gumps = GetGumpHooks();
    gumps.waitingBoxClosing = [](CGump* box) {
        // A box that has already been succeeded by a newer one must not clear the newer one's
        // pointer.
        if (LoginFlow.waitingGump == box) {
            LoginFlow.waitingGump = nullptr;
        }
    };
    gumps.resetToMainMenu = [] { ResetToMainMenu(); };
    GetControlHooks().chooseShard = [](int id, const char* name) { ChooseServerEntry(id, name); };
}

void LoadLoginFlowFromSettings() {
    auto copy = [](std::array<char, LoginFlowState::kBufferBytes>& buffer, const std::string& text) {
        // string::copy adds no ending zero. Filling first and copying at most 31 of the 32 bytes
        // leaves one, and also removes the rest of a longer earlier text.
        buffer.fill('\0');
        text.copy(buffer.data(), buffer.size() - 1);
    };
    LoginFlow.rememberPassword = settings.RememberAcctPW ? 1 : 0;
    copy(LoginFlow.AccountNameBuffer, settings.AcctID);
    // Depends on rememberPassword being set just above; when it is 0 the buffer is left all zero.
    copy(LoginFlow.AccountPasswordBuffer, LoginFlow.rememberPassword ? settings.AcctPassword : std::string());
    // Keeps the low 8 bits only: 261 becomes 5.
    LoginFlow.nextLoginKey = static_cast<uint8_t>(settings.NextLoginKey);
    LoginFlow.acctLastName = settings.AcctLastName;
    LoginFlow.selectedSlot = settings.DefaultChar;
}
