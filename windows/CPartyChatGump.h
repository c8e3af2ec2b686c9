#pragma once
// CPartyChatGump: the "Party Chat" window, a small resizable window collecting the party's
// messages. It only shows text; messages are typed in the speech line in party mode. The
// framework's close-all keeps it open. One at a time, held in CGumpManager::pPartyChatGump.
#include "gump/ChatControl.h"

#include <cstdint>
#include <string>

class CButtonGump;
class ChatBorder;
class ChatScrollBar;
class ChatTextBox;

class CPartyChatGump : public ChatControl {
public:
    static constexpr int kMaxLines = 128;

    CPartyChatGump(int x, int y, int width, int height, const char16_t* title);
    // Clears the manager's pointer; the children go with the base class.
    ~CPartyChatGump() override;

    // The children only.
    void Draw(const Rect& clip) override;
    // True when any child answers true.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // Takes the new size and lays out again.
    void Resize(int newWidth, int newHeight, int flag) override;
    void HandleButtonPress(int param) override;

    void HandleTextScrolled(int position, int range, int userId) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    // Appends a line in the party colour.
    void AddLine(const std::u16string& text);

    ChatTextBox* pTextBox = nullptr;
    ChatScrollBar* pScrollBar = nullptr;
    ChatBorder* pTopBorder = nullptr;
    ChatBorder* pBottomBorder = nullptr;
    ChatBorder* pLeftBorder = nullptr;
    ChatBorder* pRightBorder = nullptr;
    CButtonGump* pResizeButton = nullptr;
    int pressed = 0;
    int pressX = 0;
    int pressY = 0;

private:
    void Layout();
};

// The open party chat window (the gump manager's pointer), or null.
CPartyChatGump* PartyChatWindow();

// Raises the party chat window, or opens it at (1, 1) while the player is in a party; null
// otherwise.
CPartyChatGump* OpenPartyChat();
