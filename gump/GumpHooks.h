#pragma once
// Calls from the gump framework into the layers above it and into world objects that do not
// exist at this layer. The shell (or the window libraries at start-up) sets them; an unset hook
// is skipped or answers "no", so the framework runs on its own in tests.
#include <cstdint>
#include <functional>

class CGump;
class CMobile;
class CObj;

struct GumpHooks {
    // World objects: the queries the framework needs of a gump's owner.
    std::function<bool(const CObj*)> ownerIsPlayer;
    std::function<bool(const CObj*)> ownerIsContainer;
    std::function<bool(const CObj*)> ownerIsMobile;
    std::function<bool(const CObj*)> ownerIsCorpse;
    // A gump with this owner is being destroyed: the owner forgets it as its open gump.
    std::function<void(CObj* owner, CGump* gump)> ownerGumpDestroyed;

    // A gump is being destroyed: the window code gives back what it handed out for it (its
    // minimized-arrangement slot).
    std::function<void(CGump* gump)> gumpDestroyed;

    // The speech line redraws itself (focus changes).
    std::function<void()> redrawInputLine;
    // The old focus gump draws itself without focus (generic gumps, chat controls, profiles,
    // stack amounts, input controls, books, board messages, skill group names, edit lists).
    std::function<void(CGump* oldFocus)> drawWithoutFocus;
    // The focus came back to this gump through a closing waiting box: it redraws its caret.
    std::function<void(CGump* regained)> redrawFocused;

    // The full reset to the main menu (deletes every window, the waiting box among them).
    std::function<void()> resetToMainMenu;
    // The login road forgets its pending waiting message when it is this box.
    std::function<void(CGump* box)> waitingBoxClosing;

    // The tooltip window for a text (links itself as a top-level gump), or null.
    std::function<CGump*(const char16_t* text)> createToolTip;

    // The popup help: the serial of the dynamic world object under a point of the world view
    // (0 when none); whether a popup help window is open is CGumpManager::helpTextGump.
    std::function<uint32_t(int viewX, int viewY)> pickHelpObject;

    // Whether the player is in the world and in war mode (main thread).
    std::function<bool()> inWorld;
    std::function<bool()> playerInWarMode;
    // The map number the server gave (0 for the first map).
    std::function<int()> mapNumber;

    // The world view's questions, asked by the yes/no window of the screens: before a target
    // act that may flag the player criminal (yes runs the action on the serial, no cancels the
    // target), and before an attack that may (yes attacks the serial). Unset: the target is
    // cancelled, the attack is not made.
    std::function<void(uint32_t serial, std::function<void(uint32_t serial)> yes)> askCriminalTarget;
    std::function<void(uint32_t serial)> askAttack;
    // A drag from the world view on a mobile: its status bar is found among the top-level windows
    // or made, and held under the mouse; false when no status bar took the drag.
    std::function<bool(CMobile* mobile)> pullStatusBar;

    // The messenger's Messages window and web window, raised or made (CGumpManager's openers).
    std::function<void()> openMessenger;
    std::function<void()> openMessengerWeb;
};

GumpHooks& GetGumpHooks();
void ResetGumpHooks();
