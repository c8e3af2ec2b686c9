#pragma once
// CTradeGump: the secure-trade window between the player and another mobile. Two container panes
// show the player's offer (items are dropped in and taken out) and the partner's (only seen); each
// side has an accept box, and the player may click only the own one. Every change goes to the
// server as packet 0x6F, which owns the outcome: the boxes show the states it reports and the
// window closes when it says so.
//
// The partner is the window's owner; a partner that leaves the world leaves the window without an
// owner. A pane whose container goes is deleted with it, so the window checks its panes before
// each use.
#include "gump/CGump.h"

#include <cstdint>
#include <string>

class CContainerGump;
class CContainerObj;
class CMobile;
class CToggleControlGump;

class CTradeGump : public CGump {
public:
    static constexpr int kArt = 2150;
    static constexpr int kPaneArt = 82;
    static constexpr uint8_t kActionOpen = 0;
    static constexpr uint8_t kActionClose = 1;
    static constexpr uint8_t kActionStates = 2;
    static constexpr size_t kMaxNameLength = 31;

    // The window of a trade with the partner over the two containers (looked up by serial; an
    // unknown one gets no pane).
    CTradeGump(CMobile* partner, uint32_t firstContainer, uint32_t secondContainer, const char* partnerName);
    // Releases both trade containers with their panes.
    ~CTradeGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Asks the server to cancel the trade; without an own container the window just closes.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // The own box was clicked: its new state goes to the server and the box waits for the answer.
    void HandleChildChanged(CGump* child) override;
    // The close-all commands leave a trade open.
    bool IsDisposable() const override { return false; }
    bool IsTradeGump() const override { return true; }

    // The server's states for the two boxes.
    void SetStates(bool own, bool partner);
    // The panes while they exist (a container that went took its pane), else null.
    CContainerGump* OwnPane() const;
    CContainerGump* PartnerPane() const;
    // The trade containers of the panes, null when gone.
    CContainerObj* OwnContainer() const;
    CContainerObj* PartnerContainer() const;
    // Whether this window holds the container's pane.
    bool Holds(const CContainerObj* box) const;
    // The trade window that shows the container, or null.
    static CTradeGump* ForContainer(const CContainerObj* box);
    // The partner left the world.
    void PartnerGone();

    int dragging = 0;
    std::string partnerName;
    CContainerGump* ownPane = nullptr;
    CContainerGump* partnerPane = nullptr;
    CToggleControlGump* ownCheckBox = nullptr;
    CToggleControlGump* partnerCheckBox = nullptr;

private:
    CContainerGump* MakePane(uint32_t serial, int x, int y);
    void Send(uint8_t action, uint32_t value1);
    void DrawNames();
};

// The mobile going out of the world leaves its trade windows without an owner; the shell calls
// this at start-up.
void RegisterTradeWindow();
