#pragma once
// GMChatGump: the GM chat window over the messenger link. A title, a message area with its scroll
// bar and an input line; opening it accepts the GM's session, each entered line goes to the GM,
// and closing it ends the session. Its widgets are the chat widgets answering as GM chat parts
// (so the focus framework leaves their caret alone).
#include "chat/ChatGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"

#include <string>

class GMChatBorder : public ChatBorder {
public:
    using ChatBorder::ChatBorder;
    bool IsChatControl() const override { return false; }
    bool IsGMChatPart() const override { return true; }
};

class GMChatTextBox : public ChatTextBox {
public:
    using ChatTextBox::ChatTextBox;
    bool IsChatControl() const override { return false; }
    bool IsGMChatPart() const override { return true; }
};

class GMChatScrollBar : public ChatScrollBar {
public:
    using ChatScrollBar::ChatScrollBar;
    bool IsChatControl() const override { return false; }
    bool IsGMChatPart() const override { return true; }
    // Two pixels wider than the track art.
    void PlaceWide(int x, int y, int height);
};

class GMChatGump : public ChatWindowGump {
public:
    static constexpr int kBottomHeight = 120;
    static constexpr int kMinMessageBottom = 90;
    static constexpr size_t kNameUnits = 256;
    static constexpr int kTitleId = 0;
    static constexpr int kMessageAreaId = 1;
    static constexpr int kInputLineId = 2;

    // Sends the accepting command (session id, a space, the GM's name).
    GMChatGump(int x, int y, int width, int height, int sessionId, const char16_t* gmName);
    // Sends the ending command.
    ~GMChatGump() override;

    void HandleLButtonUp(int x, int y) override;
    void Resize(int width, int height, int flag) override;
    void HandleKey(int code) override;
    // The title has no menu.
    void HandleButtonPress(int) override {}
    bool IsChatControl() const override { return false; }
    bool IsGMChatGump() const override { return true; }
    bool IsGMChatPart() const override { return true; }

    void HandleLineSelected(const char16_t* text, CGump* source) override;
    void HandleTextScrolled(int position, int range, int userId) override;
    bool HandleTextEntered(const char16_t* text, CGump* source) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;
    void KillFocus() override;

    // A GM line in the colour pair of the line type.
    void AddLine(const char16_t* text, int lineType, int nameStart, int nameEnd, const char* language);
    void Layout();
    // "id name": the argument of the accept, end and line commands.
    std::u16string SessionText() const;

    static GMChatGump* instance;
    static ChatGeometry savedGeometry;

    int sessionId = 0;
    std::u16string gmName;
    CButtonGump* minimizeButton = nullptr;
    CButtonGump* resizeButton = nullptr;
    CButtonGump* closeButton = nullptr;
    GMChatTextBox* title = nullptr;
    GMChatTextBox* inputLine = nullptr;
    GMChatTextBox* messageArea = nullptr;
    GMChatScrollBar* messageBar = nullptr;
    GMChatBorder* borders[7] = {};

private:
    void FocusInput();
};

// Opens the GM chat window for the current session at the saved geometry (else at (0, 0) in
// 640 x 480, minimised again when saved so), or closes the open one.
void ToggleGMChatGump();
