#pragma once
// The GM help-queue tools: the page the server hands the GM (shown as a small HTML text in one
// reused box), the jump to the calling player, and the page menu's actions (the player commands
// and the dispositions that close the page).
#include "gump/ChatControl.h"

#include <cstdint>
#include <string>

class HTMLBox;
class ChatListPanel;

struct GMPage {
    uint32_t callId = 0;
    uint32_t customerA = 0;
    uint32_t customerB = 0;
    uint32_t customerSerial = 0xFFFFFFFF;
    std::string customerName;
    std::string location;
    uint32_t secondsWaiting = 0;
    uint16_t facet = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    int32_t z = 0;
    uint32_t volume = 0;
    uint32_t rank = 0;
    uint32_t pageType = 0;
    int8_t noJump = 0;
    char language[4] = {};
    std::u16string message;
};

// The menu's commands.
enum class GMPageCommand {
    FindPlayer,
    GotoScene,
    Transfer,
    Jail,
    Close,
    // Dispositions: code 0 to 12 and 14.
    Done,
};

// The page menu's entries: the player commands, the dispositions with their codes, Close.
struct GMPageMenuEntry {
    const char16_t* label;
    GMPageCommand command;
    int code;
};
inline constexpr GMPageMenuEntry kGMPageMenu[] = {
    {u"Find Player", GMPageCommand::FindPlayer, 0},
    {u"Goto Scene", GMPageCommand::GotoScene, 0},
    {u"Transfer", GMPageCommand::Transfer, 0},
    {u"Jail", GMPageCommand::Jail, 0},
    {u"Done: Valid GM Call", GMPageCommand::Done, 0},
    {u"Done: Harassment", GMPageCommand::Done, 1},
    {u"Done: Stuck In Map", GMPageCommand::Done, 2},
    {u"Done: Improper GM Call", GMPageCommand::Done, 3},
    {u"Done: Lag", GMPageCommand::Done, 4},
    {u"Done: Repeat Caller", GMPageCommand::Done, 5},
    {u"Done: Done without Response", GMPageCommand::Done, 6},
    {u"Done: Macroer - Done", GMPageCommand::Done, 7},
    {u"Done: Macroer - Not Macroing", GMPageCommand::Done, 8},
    {u"Done: Macroer - Busted", GMPageCommand::Done, 9},
    {u"Done: Improper Housing", GMPageCommand::Done, 10},
    {u"Done: Treasure Chest", GMPageCommand::Done, 11},
    {u"Done: Unreachable Corpse", GMPageCommand::Done, 12},
    {u"Done: Escalate", GMPageCommand::Done, 14},
    {u"Close", GMPageCommand::Close, 0},
};

// The page menu, drawn as the chat's list panel at the mouse: a chosen line runs its command; a
// right click closes it.
class GMPageMenu : public ChatControl {
public:
    GMPageMenu(int x, int y);
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleLineSelected(const char16_t* text, CGump* source) override;

    ChatListPanel* panel = nullptr;
};

// The call id of an empty queue.
inline constexpr uint32_t kGMPageNone = 0xFFFFFFFF;
inline constexpr size_t kGMPageNameBytes = 29;
inline constexpr size_t kGMPageLocationBytes = 63;

// The page's HTML text.
std::u16string GMPageText(const GMPage& page);
// Takes a page: the box shows it (created at the remembered rectangle when there is none), the
// page becomes the current one and, unless it says not to, the GM jumps to the customer.
void ShowGMPage(const GMPage& page);
// Nothing in the queue: a system message.
void ShowEmptyGMQueue();
// One of the menu's actions (the disposition code for Done).
void RunGMPageCommand(GMPageCommand command, int code = 0);
// The right-button menu of an HTML box: acts only on the page box.
void ShowGMPageMenu(HTMLBox* box, int x, int y);

const GMPage& CurrentGMPage();
HTMLBox* GMPageBox();
void ResetGMPageForTests();
