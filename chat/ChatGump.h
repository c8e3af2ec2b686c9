#pragma once
// ChatGump: the conference chat window. A message area with its scroll bar and an input line on
// the left, the user list with its scroll bar on the right, and a title row holding the
// conference menu and the command menu. The server drives it (see the chat packet handlers); the
// window sends typed text and commands as chat commands.
#include "chat/ChatWindowGump.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CButtonGump;
class ChatBorder;
class ChatListPanel;
class ChatScrollBar;
class ChatTextBox;

// The chat window's place and size as the desktop file keeps them; x -1: none saved.
struct ChatGeometry {
    int x = -1;
    int y = 0;
    int width = 0;
    int height = 0;
    int sideWidth = 0;
    int bottomHeight = 0;
    int minimized = 0;
};

struct ChatMenuEntry {
    std::u16string label;
    std::optional<std::u16string> command;
};

class ChatGump : public ChatWindowGump {
public:
    static constexpr int kDefaultSideWidth = 200;
    static constexpr int kDefaultBottomHeight = 120;
    static constexpr int kMinMainWidth = 34;
    static constexpr int kMinMainBottom = 90;
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    // Text box ids in HandleTextScrolled.
    static constexpr int kConferenceTitleId = 0;
    static constexpr int kCommandTitleId = 1;
    static constexpr int kMessageAreaId = 2;
    static constexpr int kInputLineId = 3;
    static constexpr int kUserListId = 4;
    static constexpr int kMessageLines = 256;
    static constexpr int kInputLines = 12;
    static constexpr int kUserLines = 3000;
    static constexpr int kCommandCount = 10;
    // Speaker classes.
    static constexpr int kSelfClass = 4;
    static constexpr int kSystemClass = 5;

    // A divider given (side and bottom both above 0) replaces the default one before the first
    // layout.
    ChatGump(int x, int y, int width, int height, const char16_t* ownName, int side = 0, int bottom = 0);
    ~ChatGump() override;

    void HandleLButtonUp(int x, int y) override;
    // flag 1: the divider moved (the new size is that of the left column and the message area).
    void Resize(int width, int height, int flag) override;
    void HandleKey(int code) override;
    // 0: the conference menu, 1: the command menu.
    void HandleButtonPress(int param) override;
    bool IsChatGump() const override { return true; }

    void HandleLineSelected(const char16_t* text, CGump* source) override;
    void HandleTextScrolled(int position, int range, int userId) override;
    bool HandleTextEntered(const char16_t* text, CGump* source) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;
    void HandleDialogOK(CGump* dialog, const char16_t* field1, const char16_t* field2) override;
    void KillFocus() override;

    // A line in the colour pair of the speaker class; characters nameStart..nameEnd (inclusive,
    // -1: none) in the name colour.
    void AddMessage(const char16_t* text, int speakerClass, int nameStart, int nameEnd, const char* language);
    void AddConference(const char16_t* name, bool hasPassword);
    void RemoveConference(const char16_t* name);
    // The user list: a user added or updated with the class's colour, removed, or all removed.
    void UpdateUser(const char16_t* name, int speakerClass);
    void RemoveUser(const char16_t* name);
    void ClearUsers();
    void SetConferenceTitle(const char16_t* title);
    // Message 39 on a minimised window: the new-message mark, once.
    void MarkNewMessage();

    int GetMinResizeWidth() const;
    int GetMinResizeHeight() const;
    int MainWidth() const;
    int MainBottom() const;
    void Layout();
    // The chat command for an input line's text: its command word replaced by its letter, or 'a'
    // and the text.
    static std::u16string CommandFor(const std::u16string& text);
    // The colour pair (text, name) of a speaker class.
    static void ClassColours(int speakerClass, uint16_t& text, uint16_t& name);

    static ChatGump* instance;
    // The geometry the desktop file saves and reads back.
    static ChatGeometry savedGeometry;
    // Opens the window as message 1005 does: at the saved geometry (minimised again when saved
    // so), else at (0, 0) in 640 x 480. An open window is raised instead of opening a second.
    static ChatGump* Open(const char16_t* ownName);

    std::u16string ownName;
    int sideWidth = kDefaultSideWidth;
    int bottomHeight = kDefaultBottomHeight;
    CButtonGump* minimizeButton = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* resizeButton = nullptr;
    CButtonGump* dividerButton = nullptr;
    CButtonGump* conferenceButton = nullptr;
    CButtonGump* commandButton = nullptr;
    ChatScrollBar* messageBar = nullptr;
    ChatScrollBar* userBar = nullptr;
    ChatTextBox* conferenceTitle = nullptr;
    ChatTextBox* commandTitle = nullptr;
    ChatTextBox* messageArea = nullptr;
    ChatTextBox* inputLine = nullptr;
    ChatTextBox* userList = nullptr;
    ChatBorder* borders[9] = {};
    ChatListPanel* conferencePanel = nullptr;
    ChatListPanel* commandPanel = nullptr;
    std::vector<ChatMenuEntry> conferences;
    std::vector<ChatMenuEntry> commands;
    int marked = 0;

private:
    void OpenPanel(bool conference);
    void ChooseConference(const std::u16string& label);
    void ChooseCommand(const std::u16string& label);
    void ChooseUser(const std::u16string& name);
    void FocusInput();
    void DrawMinimizedPicture();
    void ForgetDeadPanels();
};
