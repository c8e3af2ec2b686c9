/*
 * Builds the picture buttons shared by the login screens, handles their clicks and offers drawing
 * helpers for those screens. Each button is a constant row that AddRowButton turns into a child
 * gump of the window. A click runs the row's callback, which calls a hook from LoginFlow, for web
 * pages by way of OpenPage; an unset hook makes the click do nothing. LoginScreenDraw paints a
 * window and then its children, and the last two functions draw art and labels into a picture in
 * memory.
 */
#include "screens/LoginScreenButtons.h"

#include "app/KVReport.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "screens/LoginFlow.h"

#include <algorithm>
#include <string>

namespace {

// The pressed picture stands before the hover one, so the numbers in a row run out of order: 5516,
// 5518, 5517. Swapping them would compile and show the wrong pictures.
struct RowButton {
    int x;
    int y;
    int normalArt;
    int pressedArt;
    int hoverArt;
    ButtonCallback callback;
    int toolTip;
};

constexpr RowButton kAccountPage{14, 268, 5516, 5518, 5517, AccountPageCallback, 100003};
constexpr RowButton kHomePage{14, 146, 5519, 5521, 5520, HomePageCallback, 100000};
constexpr RowButton kQuit{555, 4, 5513, 5515, 5514, QuitCallback, 100011};
constexpr RowButton kRegistrationPage{14, 205, 5522, 5524, 5523, RegistrationPageCallback, 100001};
constexpr RowButton kSupportPage{14, 434, 5525, 5527, 5526, SupportPageCallback, 100002};
constexpr RowButton kLogOut{14, 386, 5510, 5512, 5511, LogOutCallback, 100005};
constexpr RowButton kCredits{14, 410, 5507, 5509, 5508, CreditsCallback, 100006};

// Returns null for a null window, so callers that change the button afterwards have to test the
// result.
CButtonGump* AddRowButton(CGump* window, const RowButton& b) {
    if (!window) {
        return nullptr;
    }
    auto* button = new CButtonGump(b.x, b.y, window, static_cast<int>(ButtonMode::Push), 0, b.callback,
                                   b.normalArt, b.pressedArt, 0);
    button->hoverArt = b.hoverArt;
    button->toolTipId = b.toolTip;
    CGumpManager::AddGump(button, window);
    return button;
}

void OpenPage(const std::string& address, const char* which) {
    LoginFlowHooks& hooks = GetLoginFlowHooks();
    // Done before the address is tested, so full screen is left even when no page is configured
    // and only a warning is written.
    if (hooks.leaveFullScreen) {
        hooks.leaveFullScreen();
    }
    if (address.empty()) {
        KVReport::warning("OpenWebPage: no address is configured for the %s.\n", which);
        return;
    }
    if (hooks.openWebPage) {
        hooks.openWebPage(address.c_str());
    }
}

} // namespace

CButtonGump* AddAccountPageButton(CGump* window) {
    CButtonGump* button = AddRowButton(window, kAccountPage);
    if (button) {
        // The button starts disabled; code that wants it to work must clear this through the
        // returned pointer or the window's child.
        button->disabled = 1;
    }
    return button;
}
CButtonGump* AddHomePageButton(CGump* window) {
    return AddRowButton(window, kHomePage);
}
CButtonGump* AddQuitButton(CGump* window) {
    return AddRowButton(window, kQuit);
}
CButtonGump* AddRegistrationPageButton(CGump* window) {
    return AddRowButton(window, kRegistrationPage);
}
CButtonGump* AddSupportPageButton(CGump* window) {
    return AddRowButton(window, kSupportPage);
}
CButtonGump* AddLogOutButton(CGump* window) {
    // Only the account panel gets this button, so AddLoginScreenButtons can be called for other
    // windows and simply adds one button fewer there.
    return window && window->IsAcctLoginGump() ? AddRowButton(window, kLogOut) : nullptr;
}
CButtonGump* AddCreditsButton(CGump* window) {
    return AddRowButton(window, kCredits);
}

void AddLoginScreenButtons(CGump* window) {
    AddAccountPageButton(window);
    AddHomePageButton(window);
    AddQuitButton(window);
    AddRegistrationPageButton(window);
    AddSupportPageButton(window);
    AddLogOutButton(window);
    AddCreditsButton(window);
}

void AccountPageCallback(CGump*) {
    const std::string& site = GetLoginWebPages().accountPage;
    // An empty site is passed on as it is. With the path added it would no longer be empty, and
    // OpenPage would try to open a bare path instead of warning.
    OpenPage(site.empty() ? site : site + kAccountPagePath, "account page");
}
void HomePageCallback(CGump*) {
    OpenPage(GetLoginWebPages().homePage, "home page");
}
void RegistrationPageCallback(CGump*) {
    OpenPage(GetLoginWebPages().registrationPage, "registration page");
}
void SupportPageCallback(CGump*) {
    OpenPage(GetLoginWebPages().supportPage, "support page");
}
void QuitCallback(CGump*) {
    if (GetLoginFlowHooks().quitProgram) {
        GetLoginFlowHooks().quitProgram();
    }
}
void CreditsCallback(CGump*) {
    if (GetLoginFlowHooks().runCredits) {
        GetLoginFlowHooks().runCredits();
    }
}
void LogOutCallback(CGump*) {
    if (GetLoginFlowHooks().logOut) {
        GetLoginFlowHooks().logOut();
    }
}

void LoginScreenDraw(CGump* window, const Rect& clip) {
    if (!window || !window->visible) {
        return;
    }
    const Rect r = window->ScreenRect();
    if (!RectsOverlap(r, clip)) {
        return;
    }
    if (const Bitmap16* picture = window->Frame(0)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    // Runs from pLastChild back through pPrev, so the last child is painted first and the others
    // go over it.
    for (CGump* child = window->pLastChild; child; child = child->pPrev) {
        if (!CheckGump(child, "LoginScreenDraw", "pGump", "breaking out of loop.")) {
            // Stops rather than skips, because the next step would read pPrev from a gump that
            // failed the check.
            break;
        }
        child->Draw(clip);
    }
}

void DrawGumpArtInto(int art, int x, int y, Bitmap16& picture) {
    // A negative number means no art; the cast below would turn -1 into 4294967295.
    if (art < 0) {
        return;
    }
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

// Draws text cut to the box x, y, w, h and to the picture's edges. The box may reach outside: x
// 600 with w 100 in a 640-wide picture is clipped at 640.
void DrawLabelInto(const char* text, int x, int y, int w, int h, int font, int hue, Bitmap16& picture) {
    int tw = 0;
    int th = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, text, tw, th, baseline);
    const Rect clip{std::max(x, 0), std::max(y, 0), std::min(x + w, static_cast<int>(picture.width)),
                    std::min(y + h, static_cast<int>(picture.height))};
    if (clip.IsEmpty()) {
        return;
    }
    // The text keeps its unclamped x, so a label at -5 loses its left 5 pixels instead of moving
    // right. DrawString is given the baseline: a box top of 10 with a baseline of 12 gives 22.
    FontManager::DrawString(x, y + baseline, font, hue, text, picture.Pixels(), picture.width, clip);
}
