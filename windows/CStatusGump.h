#pragma once
// CStatusGump: a mobile's status. The player's own window has two looks: the full status window
// (name, strength, dexterity, intelligence, sex, armor, hits, mana, stamina, gold, weight) and
// its small bar; every other mobile has only the small bar, with its name and its hits. Bars of
// party members show hits, mana and stamina and two buttons that cast a healing-type spell on the
// member. Small bars dock to each other's sides and then move and close as a group.
//
// Frames: 0 the full window, 1 the small bar (its size is the minimised size), 2 an overlay of
// frame 0's size holding the texts and bars, drawn over the current frame.
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CButtonGump;
class CInputControlGump;
class CMobile;

// The status record packet 0x11 delivers (values in host order).
struct MobileStatus {
    char name[31] = {}; // at most 30 characters, NUL-terminated
    uint8_t sex = 0;    // 0 male, other female
    uint16_t strength = 0;
    uint16_t dexterity = 0;
    uint16_t intelligence = 0;
    uint16_t hits = 0;
    uint16_t hitsMax = 0;
    uint16_t stamina = 0;
    uint16_t staminaMax = 0;
    uint16_t mana = 0;
    uint16_t manaMax = 0;
    uint32_t gold = 0;
    uint16_t armor = 0;
    uint16_t weight = 0;
};

// Sides of a dock, as SnapSide gives them: the moving bar right of, left of, below or above the
// other one.
enum StatusDockSide : int { kDockNone = 0, kDockRight = 1, kDockLeft = 2, kDockBelow = 4, kDockAbove = 8 };
// Neighbour slots.
enum StatusNeighbour : int {
    kNeighbourLeft = 0,
    kNeighbourRight = 1,
    kNeighbourAbove = 2,
    kNeighbourBelow = 3
};

class CStatusGump : public CGump {
public:
    static constexpr int kKind = 8;
    static constexpr int kSlotCount = 20;
    static constexpr int kPartySlots = 10;

    // The window of a mobile: the full window of the player, or with small set its small bar.
    CStatusGump(CMobile* mobile, bool small);

    // --- virtual operations, in table order ---
    // 0: tells the server the bar closed, gives back its slot, leaves its group.
    ~CStatusGump() override;
    // 3: the current frame, then the overlay, then the children of the current look.
    void Draw(const Rect& clip) override;
    // 4: an opaque pixel of the current frame; anywhere for a party member.
    bool HitTest(int x, int y) override;
    // 5: answers a target cursor with the mobile, raises the group, starts a click.
    void HandleLButtonDown(int x, int y) override;
    // 6: Alt leaves the group; docks a pending snap; a double click.
    void HandleLButtonUp(int x, int y) override;
    // 8: closes the window, or the whole docked group.
    void HandleRButtonUp(int x, int y) override;
    // 9: the target cursor while one is up.
    void HandleMouseMove(int x, int y) override;
    // 11: moves the window (and its group), snapping a small bar beside another.
    void HandleMouseDrag(int x, int y) override;
    // 12: a lone press becomes a drag once the double-click time has passed.
    void HandleMouseTick() override;
    // 21: the rename field's Enter.
    void HandleEnter() override;
    // 29: the party buttons.
    void HandleButtonPress(int param) override;
    bool IsStatusGump() const override { return true; }

    // The owner as a mobile (null when it is gone).
    CMobile* Mobile() const;
    // The two party buttons, for a party member only.
    void AddPartyButtons();
    // Redraws the three frames from the record (the four part flags are not used).
    void Redraw(int f1 = 1, int f2 = 1, int f3 = 1, int f4 = 1);
    void BeginRename();
    void LeaveGroup();
    // The side on which this bar would dock to `other` (kDockNone when it would not).
    int SnapSide(const CStatusGump* other) const;
    void DoubleClick();

    // Tests and the handlers.
    MobileStatus status;
    DragClickState clickState;
    CStatusGump* groupHead = nullptr;
    CStatusGump* nextInGroup = nullptr;
    std::array<CStatusGump*, 4> neighbours = {};
    // On the head: the leftmost, rightmost, topmost and bottommost bar.
    std::array<CStatusGump*, 4> groupExtent = {};
    CStatusGump* snapTarget = nullptr;
    int snapSide = kDockNone;
    CButtonGump* partyButtons[2] = {};
    CInputControlGump* renameField = nullptr;
    uint8_t pendingPartyCast = 0;

private:
    bool IsPartyBar() const;
    bool IsPlayerBar() const;
    void Register();
    void Place(bool small);
    void DrawBars();
    void DrawBar(int barY, int current, int maximum, int art, int hue);
    void Dock();
    void RecomputeExtent();
    void MoveGroupBy(int dx, int dy);
};

// The table of tabled bars: 0-9 party members, 10-19 other mobiles; and the count of status
// windows made and not yet destroyed out of the table.
struct StatusBarTable {
    std::array<CStatusGump*, CStatusGump::kSlotCount> slots = {};
    int count = 0;
};
StatusBarTable& GetStatusBars();

// What the status windows need from layers above them; unset hooks do nothing (the senders go
// straight to the client socket).
struct StatusGumpHooks {
    std::function<void(uint32_t serial)> sendCloseNotice;
    std::function<void(uint32_t serial, const std::string& name)> sendRename;
    std::function<void(int type, const std::string& text)> sendTextCommand;
    // A press on the bar while a target cursor with a callback is up: the mobile is the target.
    // True when the press was taken as a target.
    std::function<bool(CMobile* mobile)> targetMobile;
    // The pending party spell's target cursor is answered with the mobile (response, end of
    // targeting); called from Redraw while the target cursor is up.
    std::function<void(CMobile* mobile)> answerPartyCast;
    // A double click on another mobile's small bar acts on the mobile (by default through the
    // world view).
    std::function<void(CMobile* mobile)> worldDoubleClick;
};
StatusGumpHooks& GetStatusGumpHooks();

// The first top-level status window of the mobile, or null.
CStatusGump* FindStatusGump(const CObj* mobile);
// A drag from the world on a mobile: its status window, or a new small bar, is held at its
// centre under the mouse (pressed, with the mouse capture). False when the window found is not a
// status window.
bool PullStatusBar(CMobile* mobile);
// Gump kind 8 of CGumpManager::OpenGump (a full window for the player, a small bar for others)
// and the world view's pull of a status bar.
void RegisterStatusWindow();
// Tests: the table, the hooks.
void ResetStatusWindowsForTests();
