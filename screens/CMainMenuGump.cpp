/*
 * Builds the 640 x 480 login screen and puts the program into its out-of-world state while doing
 * so. The constructor resets the view and window size, paints the frame, fills the account panel
 * from LoginFlow and adds the buttons. OpenMainMenu is the way in: it replaces an earlier menu and
 * records the new one in LoginFlow, which the other login screens share.
 */
#include "screens/CMainMenuGump.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "screens/CAcctLoginGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"

#include <cstring>

namespace {

constexpr int kTileArt = 3604;
constexpr int kBackgroundArt = 5500;
constexpr int kBorderArt = 5536;
constexpr int kBorderX = 0;
constexpr int kBorderY = 4;
constexpr int kStandardCursor = 17;

} // namespace

CMainMenuGump::CMainMenuGump() : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight) {
    gumpName = "MainMenu gump";
    // 1-3. Out of the world, at 640 x 480.
    inGameFlag = false;
    GraphicManager::projection.viewScrollX = 0;
    GraphicManager::projection.viewScrollY = 0;
    GraphicManager::setGameplayWindowPixelWidthAndHeight(kScreenWidth, kScreenHeight);
    InvalidateAll();
    CGumpManager::RecreateMemoryDC();
    // The hook is optional; without it the window rectangle is left alone.
    if (GetLoginFlowHooks().setMainWindowRect) {
        GetLoginFlowHooks().setMainWindowRect(0, 0, kScreenWidth, kScreenHeight);
    }
    InvalidateAll();
    // The window keeps its size while the main menu shows.
    settings.AllowWindowResize = false;
    // 4. The picture.
    Bitmap16* picture = CreateFrame(0, kScreenWidth, kScreenHeight);
    // Painted from back to front: the tiles first, then the background, then the border over both.
    TileGumpArt(kTileArt, *picture);
    DrawGumpArtInto(kBackgroundArt, 0, 0, *picture);
    DrawGumpArtInto(kBorderArt, kBorderX, kBorderY, *picture);
    // 5. The account panel with the last account name and, when remembered, the password.
    auto* panel = new CAcctLoginGump();
    LoginFlow.acctLoginGump = panel;
    if (LoginFlow.AccountNameBuffer[0] != '\0') {
        panel->accountField->SetText(LoginFlow.AccountNameBuffer.data());
        panel->accountField->Redraw();
    }
    if (LoginFlow.rememberPassword) {
        panel->passwordField->SetText(LoginFlow.AccountPasswordBuffer.data());
        panel->passwordField->Redraw();
    }
    CGumpManager::AddGump(panel, this);
    // 6. The bottom row (no log-out button here).
    AddLoginScreenButtons(this);
}

CMainMenuGump::~CMainMenuGump() {
    ForgetLoginWindow(this);
}

void CMainMenuGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CMainMenuGump::HitTest(int px, int py) {
    // A hidden menu takes no clicks.
    return visible && HitTestFrameRect(this, px, py);
}

void CMainMenuGump::HandleLButtonDown(int, int) {
    BringToFront(false);
}

void CMainMenuGump::HandleLButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
}

void CMainMenuGump::HandleRButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
}

void CMainMenuGump::HandleMouseMove(int, int) {
    MouseManager::SetCursorKind(kStandardCursor);
}

void CMainMenuGump::Update() {
    for (CGump* child = pFirstChild; child; child = child->pNext) {
        // The next pointer is read after the update, so a child must not delete itself in it.
        child->Update();
    }
}

CMainMenuGump* OpenMainMenu() {
    // The stored pointer can outlast its gump, so it is deleted only while live. This happens
    // before the new menu is built, because the constructor stores its panel in the shared
    // LoginFlow.
    if (LoginFlow.mainMenu && IsLiveGump(LoginFlow.mainMenu)) {
        delete LoginFlow.mainMenu;
    }
    LoginFlow.mainMenu = nullptr;
    LoginFlow.atMainMenu = 1;
    auto* menu = new CMainMenuGump();
    LoginFlow.mainMenu = menu;
    CGumpManager::AddGump(menu, nullptr);
    return menu;
}
