#pragma once
// LoginFlow: the program-wide state of the login road, shared by the login windows and by the
// login server's packet handlers: the login windows themselves, the one waiting or message window
// of the road, the account name and password as last sent, the server list, the character slots
// and the starting places. One instance; ResetLoginFlowForTests puts it back as it starts.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGump;
class CMainMenuGump;
class CAcctLoginGump;

// One row of the server list (packet 0xA8 or 0x81), in the order the list shows it.
struct ServerTableEntry {
    uint16_t index = 0;
    bool hasName = false;
    std::string name; // at most 15 characters
    uint8_t percentFull = 0;
    int8_t timeZone = 0;
    uint32_t address = 0;
    int timeZoneDistance = 0;
    int packetRow = 0;      // the row's place in the packet
    uint16_t pingTotal = 0; // the sum of the last ping's round trips (0 before any ping)
    // What the shard choice lists for the row: its id, text and hue value.
    int entryId = 0;
    std::string entryText;
    int entryHue = 0;
};

// One starting place of the character list: the text "city: area" and the place's index byte.
struct StartingPlace {
    bool hasText = false;
    std::string text;
    int index = 0; // the index byte, sign-extended
};

struct LoginFlowState {
    static constexpr size_t kSlotCount = 5;
    static constexpr size_t kBufferBytes = 32;
    static constexpr size_t kSlotTextBytes = 30;

    CMainMenuGump* mainMenu = nullptr;
    CAcctLoginGump* acctLoginGump = nullptr;
    CGump* waitingGump = nullptr;
    CGump* shardChoice = nullptr;
    CGump* characterList = nullptr;
    // The windows of character creation that the error packet closes.
    CGump* professionChoice = nullptr;
    CGump* appearanceScreen = nullptr;
    CGump* cityMap = nullptr;

    std::array<char, kBufferBytes> AccountNameBuffer{};
    std::array<char, kBufferBytes> AccountPasswordBuffer{};
    std::string acctLastName;
    std::string CurrentShardName;
    int chosenServerId = 0; // the id of the last chosen game server
    uint8_t nextLoginKey = 0;
    uint8_t rememberPassword = 0;
    uint8_t PasswordSavingLocked = 0;

    std::vector<ServerTableEntry> servers;
    std::array<std::string, kSlotCount> characterNames;
    std::array<std::string, kSlotCount> characterPasswords;
    std::vector<StartingPlace> startingPlaces;
    // The slot selected in the character selection (lowered when the server says it is gone).
    int selectedSlot = 0;

    // 1 from a successful relay until the way back to the main menu.
    int gameConnection = 0;
    int atMainMenu = 1;
};

extern LoginFlowState LoginFlow;

// What the login road needs of windows and services that are not part of it: the main window's
// title (the shell), the screens of the shard choice and the character selection, the way back to
// the main menu, and the pages of the bottom row. Unset hooks do nothing.
struct LoginFlowHooks {
    std::function<void(const char* text)> setWindowTitle;
    // Opens the shard choice over the server table (LoginFlow.servers, already sorted); returns it.
    std::function<CGump*()> openShardChoice;
    // Makes the character selection from LoginFlow.characterNames; returns it (not yet shown) and
    // the number of characters it lists.
    std::function<CGump*(int& listed)> makeCharacterList;
    std::function<void(CGump* list)> removeCharacter; // the selected slot's row
    std::function<void(CGump* list)> showCharacterList;
    std::function<void()> startNewCharacter;
    std::function<void()> resetToMainMenu;
    std::function<void(const char* address)> openWebPage;
    std::function<void()> quitProgram;
    std::function<void()> runCredits;
    std::function<void()> logOut;
    std::function<void()> leaveFullScreen;
    // Draws every window over the whole screen and shows it (before a connection is waited for).
    std::function<void()> drawScreenNow;
    // Places the main window so that its client area has this position and size, and sets the
    // display mode again when running full screen (the main menu is 640 x 480).
    std::function<void(int x, int y, int width, int height)> setMainWindowRect;
    // Clears the world state (objects, map cache, walk queue) on the way back to the main menu.
    std::function<void()> resetWorld;
};
LoginFlowHooks& GetLoginFlowHooks();

// The four web pages of the bottom row; no built-in host.
struct LoginWebPages {
    std::string accountPage; // the account-management page (its path is kAccountPagePath)
    std::string homePage;
    std::string registrationPage;
    std::string supportPage;
};
inline constexpr const char* kAccountPagePath = "/cgi-bin/gms_web.pl";
LoginWebPages& GetLoginWebPages();

// Deletes the road's waiting or message window when there is one.
void DeleteLoginWaitingGump();
// Opens the road's waiting window (deleting the one before): centred, the given owner shown again
// when it closes. It becomes the modal window when modal is set.
CGump* OpenLoginWaitingGump(const char* text, CGump* owner, bool cancelStyle, bool modal, bool resetOnClose);
// A message window with the plain button (CGumpManager::OpenMessageGump), kept as the road's
// waiting window.
CGump* OpenLoginMessage(const char* text, CGump* owner, bool resetOnClose);
// The owner a message shows again: the account panel as a gump (or null).
CGump* AccountPanel();
// Shows or hides the account panel when it exists.
void SetAccountPanelVisible(bool visible);
// The window title: the account name, a blank and the last name, plus " (shard)" on a game
// server.
void SetLoginWindowTitle();
void SetWindowTitleText(const char* text);
// Forgets a window of the road that is going away (every pointer naming it is cleared).
void ForgetLoginWindow(const CGump* gump);
// The chosen game server's name, kept where the per-character files find it too (empty: none).
void SetCurrentShardName(const std::string& name);

// Tests: the state as at start-up and no hooks.
void ResetLoginFlowForTests();

// The way back to the main menu after a lost connection or a message with the reset flag: a new,
// unconnected client socket replaces the current one (retired when it is dispatching), the road's
// windows and every game window go, the road's state is cleared and a new main menu opens. The
// world itself is cleared through the resetWorld hook.
void ResetToMainMenu();
// Wires the login steps, the waiting windows and the reset into the layers below (called once at
// start-up, and by tests).
void InstallLoginFlowHooks();
// The saved account name, password (only when it is remembered), login key and last name, as the
// settings hold them at start-up.
void LoadLoginFlowFromSettings();
