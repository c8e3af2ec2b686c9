#pragma once
// PartyGump: the "Party Manifest" window. Ten member lines with a Tell button each, the leader's
// Kick buttons and Add New Member button, a button that starts a party message, the "can loot
// me" check box, Leave or Disband, OK and Cancel. One at a time, held in pPartyGump.
//
// Frames: 0 the framed background with the member strips and lines, 1 the text layer.
#include "gump/CGump.h"

class CButtonGump;
class CToggleControlGump;

class PartyGump : public CGump {
public:
    static constexpr int kTellParam = 10;
    static constexpr int kKickParam = 20;
    static constexpr int kAddParam = 50;
    static constexpr int kMessageParam = 60;
    static constexpr int kLeaveParam = 70;
    static constexpr int kCancelParam = 98;
    static constexpr int kOkParam = 99;

    PartyGump();
    // Clears pPartyGump.
    ~PartyGump() override;

    // 3: frame 0, the text layer, the children; then the lines and texts are drawn again.
    void Draw(const Rect& clip) override;
    // 4: an opaque pixel of frame 0.
    bool HitTest(int x, int y) override;
    // 8: closes the window.
    void HandleRButtonUp(int x, int y) override;
    void HandleButtonPress(int param) override;
    bool IsPartyGump() const override { return true; }

    // The leader's buttons, made only while the player leads.
    void AddKickButtons();
    void RemoveKickButtons();
    void AddAddButton();
    void RemoveAddButton();
    // The strip and "[n] name" line of slot i, into frame 0.
    void DrawMemberLine(int slot);
    void ClearTextLayer();
    // The framed background again, erasing old member lines until the next draw.
    void RepaintBackground();
    // The lines and texts, as a draw leaves them for the next frame.
    void Render();

    uint8_t canLootCopy = 1;
    CToggleControlGump* canLootBox = nullptr;
    CButtonGump* kickButtons[10] = {};
    CButtonGump* addButton = nullptr;

private:
    int lastBoxState = -1;
};

extern PartyGump* pPartyGump;

// Raises the party window, or makes it with a copy of the party's can-loot setting.
PartyGump* OpenPartyGump();
