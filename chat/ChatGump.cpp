/*
 * Runs the main chat window: message area, input line, user list and two drop-down menus in one
 * resizable frame. What the user enters is turned into a string that starts with a command letter
 * and goes to SendChatCommand. Menu choices fill the input line or open a ChatDialog, whose answer
 * returns through HandleDialogOK. Layout derives every position from width, height, sideWidth and
 * bottomHeight, so a change to any of them must be followed by a call to it. Panels can vanish on
 * their own, so ForgetDeadPanels has to run before their pointers are used.
 */
#include "chat/ChatGump.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "chat/ChatDialog.h"
#include "chat/ChatFont.h"
#include "chat/ChatSend.h"
#include "chat/ChatStrings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <string_view>

namespace {

constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kResizeArt = 2703;
constexpr int kCloseArt = 2708;
constexpr int kClosePressedArt = 2709;
constexpr int kMinimizeArt = 2710;
constexpr int kMinimizePressedArt = 2711;
constexpr int kMenuButtonArt = 252;
constexpr int kMenuButtonPressedArt = 253;
constexpr int kTrackArt = 256;
constexpr int kMinimizedArt = 2642;
constexpr int kNewMessageArt = 2643;
// The resize frame's least window and the divider frame's least left column.
constexpr int kMinWidth = 93;
constexpr int kMinHeight = 98;
constexpr int kMinDividerWidth = 39;
constexpr int kMinDividerHeight = 80;
constexpr int kDividerRightRoom = 60;
constexpr int kDividerBottomRoom = 8;
// Chat texts.
constexpr int kNewConferenceLabel = 0;
constexpr int kNoConferenceTitle = 1;
constexpr int kNewConferenceTitle = 18;
constexpr int kConferenceNameLabel = 19;
constexpr int kPasswordLabel = 20;
constexpr int kJoinWord = 65;
constexpr int kWhisperWord = 68;
constexpr int kCommandPromptBase = 96;
constexpr int kGreeting = 94;
// The command menu: (label, command) chat texts.
constexpr int kCommandMenu[ChatGump::kCommandCount][2] = {{3, 68}, {4, 71},  {5, 84},  {6, 83},  {7, 80},
                                                          {9, 72}, {10, 73}, {11, 75}, {12, 76}, {14, 85}};

// A missing text becomes an empty string, so callers can join it or take c_str without a null
// check.
std::u16string ChatText(int n) {
    const char16_t* s = GetChatString(n);
    return s ? s : u"";
}

int ArtW(int art) {
    return GumpArtWidth(static_cast<uint32_t>(art));
}

int ArtH(int art) {
    return GumpArtHeight(static_cast<uint32_t>(art));
}

// The window's buttons carry a parameter (the menu buttons tell their parent which one it was).
CButtonGump* Button(CGump* parent, int art, int pressedArt, ButtonCallback callback, int param) {
    CButtonGump* b = ChatWindowGump::AddButton(parent, art, pressedArt, callback);
    b->parameter = param;
    b->hasParameter = 1;
    return b;
}

// Both frames start at the window's top left corner on the screen. The last constructor argument,
// 1 for the divider and 0 for the window, uses the same values as the flag of Resize.
void OpenResizeFrame(CGump* parent, bool divider) {
    auto* chat = static_cast<ChatGump*>(parent);
    int sx = 0;
    int sy = 0;
    CGump::GumpToScreenCoords(chat, sx, sy);
    const GumpScreen& screen = CurrentGumpScreen();
    CResizeGump* frame = nullptr;
    if (divider) {
        frame = new CResizeGump(sx, sy, chat->GetMinResizeWidth() + 5, chat->GetMinResizeHeight() + 4,
                                kMinDividerWidth, kMinDividerHeight, chat->width - kDividerRightRoom,
                                chat->height - kDividerBottomRoom, chat, 1);
    } else {
        // The upper limits are the room left on the screen, but never less than the minimum. On a
        // screen 640 wide, a window at 500 may grow to 140, while one at 600 has only 40 left and
        // gets 93.
        frame = new CResizeGump(sx, sy, chat->width, chat->height, kMinWidth, kMinHeight,
                                std::max(screen.width - sx, kMinWidth),
                                std::max(screen.height - sy, kMinHeight), chat, 0);
    }
    CGumpManager::AddGump(frame, nullptr);
}

void ResizePressed(CGump* parent) {
    OpenResizeFrame(parent, false);
}

void DividerPressed(CGump* parent) {
    OpenResizeFrame(parent, true);
}

bool EndsWith(const std::u16string& s, char16_t c) {
    return !s.empty() && s.back() == c;
}

// Only ASCII letters lose their case; characters from 0x80 up must match exactly.
char16_t Fold(char16_t c) {
    return c < 0x80 ? static_cast<char16_t>(std::towlower(c)) : c;
}

} // namespace

ChatGump* ChatGump::instance = nullptr;
// Static, so it outlives the window and lets the next Open bring the chat back where it was.
ChatGeometry ChatGump::savedGeometry;

// All child gumps are made before Layout runs, because Layout uses the buttons, bars, boxes and
// borders without null checks. Sizes are raised to at least 1.
ChatGump::ChatGump(int newX, int newY, int newWidth, int newHeight, const char16_t* name, int side,
                   int bottom)
    : ChatWindowGump("ChatGump::Draw"), ownName(name ? name : u"") {
    gumpName = "chat gump";
    x = newX;
    y = newY;
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    pitch = width;
    instance = this;

    minimizeButton = Button(this, kMinimizeArt, kMinimizePressedArt, ChatWindowGump::MinimizePressed, 0);
    closeButton = Button(this, kCloseArt, kClosePressedArt, ChatWindowGump::ClosePressed, 0);
    resizeButton = Button(this, kResizeArt, kResizeArt, ResizePressed, 0);
    dividerButton = Button(this, kResizeArt, kResizeArt, DividerPressed, 0);
    conferenceButton = Button(this, kMenuButtonArt, kMenuButtonPressedArt, NotifyParentCallback, 0);
    commandButton = Button(this, kMenuButtonArt, kMenuButtonPressedArt, NotifyParentCallback, 1);
    messageBar = new ChatScrollBar(this);
    userBar = new ChatScrollBar(this);
    conferenceTitle = new ChatTextBox(this, false, false, 1, kConferenceTitleId,
                                      settings.ChatColorConferenceMenuBackground);
    commandTitle =
        new ChatTextBox(this, false, false, 1, kCommandTitleId, settings.ChatColorCommandMenuBackground);
    messageArea =
        new ChatTextBox(this, true, false, kMessageLines, kMessageAreaId, settings.ChatColorTextBackground);
    inputLine =
        new ChatTextBox(this, true, false, kInputLines, kInputLineId, settings.ChatColorInputBackground);
    userList =
        new ChatTextBox(this, false, true, kUserLines, kUserListId, settings.ChatColorUserListBackground);
    for (ChatBorder*& border : borders) {
        border = new ChatBorder(this);
    }

    // Stays selected to the end of the constructor, so the lines added below are measured in the
    // chat font.
    ChatFontSelection font;
    const uint16_t system = static_cast<uint16_t>(settings.ChatColorSystemMessage);
    conferenceTitle->AddLine(ChatText(kNoConferenceTitle).c_str(), system, system, -1, -1, nullptr);
    commandTitle->AddLine(ChatText(2).c_str(), system, system, -1, -1, nullptr);
    const uint16_t input = static_cast<uint16_t>(settings.ChatColorInput);
    // The empty line gives the input box a line to edit from the start.
    inputLine->AddLine(u"", input, input, -1, -1, nullptr);
    inputLine->caret = 0;

    // Entry 0 is the one that creates a conference and has no command. ChooseConference tests for
    // index 0, and AddConference and RemoveConference start at 1 to leave it alone, so it must
    // stay first.
    conferences.push_back({ChatText(kNewConferenceLabel), std::nullopt});
    for (const auto& [label, command] : kCommandMenu) {
        commands.push_back({ChatText(label), ChatText(command)});
    }

    // Frame 0 is the full window and frame 1 the minimized picture that DrawMinimizedPicture and
    // MarkNewMessage paint.
    CreateFrame(0, width, height);
    const int miniW = std::max(ArtW(kMinimizedArt), 1);
    const int miniH = std::max(ArtH(kMinimizedArt), 1);
    miniWidth = miniW;
    miniHeight = miniH;
    CreateFrame(1, miniW, miniH);
    DrawMinimizedPicture();
    // The divider is taken over only when both values are positive; otherwise both members keep
    // their defaults.
    if (side > 0 && bottom > 0) {
        sideWidth = side;
        bottomHeight = bottom;
    }
    Layout();
    CGumpManager::AddGump(this, nullptr);
    AddMessage(ChatText(kGreeting).c_str(), kSystemClass, -1, -1, nullptr);
}

ChatGump::~ChatGump() {
    if (instance == this) {
        instance = nullptr;
    }
    // While minimized, x and y are not the full window's position, so the restore position is
    // saved instead.
    savedGeometry.x = minimized ? restoreX : x;
    savedGeometry.y = minimized ? restoreY : y;
    savedGeometry.width = width;
    savedGeometry.height = height;
    savedGeometry.sideWidth = sideWidth;
    savedGeometry.bottomHeight = bottomHeight;
    savedGeometry.minimized = minimized;
    if (inGameFlag) {
        SendChatCommand(u"X");
    }
    // Open dialogs close unanswered while the window can still hear them.
    for (CGump* child = pFirstChild; child;) {
        // Read before the delete, which takes the child out of the list. Each dialog reports a
        // cancel to this window, so this must happen here in the body, while the object is still a
        // ChatGump.
        CGump* next = child->pNext;
        if (dynamic_cast<ChatDialog*>(child)) {
            delete child;
        }
        child = next;
    }
}

// When a window exists it is brought to the front and the name is ignored. A saved x of -1 selects
// the default size and place. A window saved as minimized is first built at its full geometry and
// then minimized, so it has a place to restore to.
ChatGump* ChatGump::Open(const char16_t* name) {
    if (instance) {
        instance->BringToFront(false);
        return instance;
    }
    const ChatGeometry& g = savedGeometry;
    ChatGump* chat = nullptr;
    if (g.x != -1) {
        chat = new ChatGump(g.x, g.y, g.width, g.height, name, g.sideWidth, g.bottomHeight);
        if (g.minimized) {
            chat->Minimize();
        }
    } else {
        chat = new ChatGump(0, 0, kDefaultWidth, kDefaultHeight, name);
    }
    return chat;
}

// The width of the column left of the divider. The right part is what is stored, so resizing the
// window changes this column: with sideWidth 150, a window of 400 gives 250 and one of 500 gives
// 350. In a narrow window the lower bound wins.
int ChatGump::MainWidth() const {
    return std::max(width - sideWidth, kMinMainWidth);
}

// The bottom of the message area, found the same way from the height kept for the input part.
int ChatGump::MainBottom() const {
    return std::max(height - bottomHeight, kMinMainBottom);
}

// Returns the divider's current position, not a limit; OpenResizeFrame starts the divider frame
// from it.
int ChatGump::GetMinResizeWidth() const {
    return MainWidth();
}

int ChatGump::GetMinResizeHeight() const {
    return MainBottom();
}

// In the sums below, e and v are the thicknesses of the horizontal and vertical edges, and bw and
// bh the size of a menu button. The max calls keep each box at least 1 pixel in size when the
// window is too small for its parts.
void ChatGump::Layout() {
    const int e = ArtH(kHorizontalEdgeArt);
    const int v = ArtW(kVerticalEdgeArt);
    const int bw = ArtW(kMenuButtonArt);
    const int bh = ArtH(kMenuButtonArt);
    const int w = width;
    const int h = height;
    const int mainW = MainWidth();
    const int mainB = MainBottom();
    DrawChatBorderEdge(borders[0], false, kHorizontalEdgeArt, 0, 0, w);
    DrawChatBorderEdge(borders[1], false, kHorizontalEdgeArt, 0, h - e, w);
    DrawChatBorderEdge(borders[2], false, kHorizontalEdgeArt, v, e + bh, w - 2 * v);
    DrawChatBorderEdge(borders[3], false, kHorizontalEdgeArt, v, mainB, mainW - v);
    DrawChatBorderEdge(borders[4], true, kVerticalEdgeArt, 0, e, h - 2 * e);
    DrawChatBorderEdge(borders[5], true, kVerticalEdgeArt, w - v, e, h - 2 * e);
    DrawChatBorderEdge(borders[6], true, kVerticalEdgeArt, mainW, e, h - 2 * e);
    DrawChatBorderEdge(borders[7], true, kTrackArt, v, e, bh);
    DrawChatBorderEdge(borders[8], true, kTrackArt, mainW + v, e, bh);

    // Placed from the right edge inwards: the minimize button is measured from the close button,
    // and the command title ends where the minimize button starts.
    closeButton->x = w - v - closeButton->width;
    closeButton->y = e;
    minimizeButton->x = closeButton->x - minimizeButton->width;
    minimizeButton->y = e;
    conferenceButton->x = v;
    conferenceButton->y = e;
    conferenceTitle->Place(v + bw, e, std::max(mainW - v - bw, 1), bh);
    commandButton->x = mainW + v;
    commandButton->y = e;
    commandTitle->Place(mainW + v + bw, e, std::max(minimizeButton->x - (mainW + v + bw), 1), bh);

    // Below the top edge, the menu row and the edge under that row.
    const int top = 2 * e + bh;
    messageBar->Place(v, top, std::max(mainB - top, 1));
    messageArea->Place(v + bw, top, std::max(mainW - v - bw, 1), std::max(mainB - top, 1));
    inputLine->Place(v, mainB + e, std::max(mainW - v, 1), std::max(h - e - (mainB + e), 1));
    userBar->Place(mainW + v, top, std::max(h - e - top, 1));
    userList->PlaceScrolled(mainW + bw + v, top, std::max(w - v - (mainW + bw + v), 1),
                            std::max(h - e - top, 1), 0);

    resizeButton->x = w - v - resizeButton->width;
    resizeButton->y = h - e - resizeButton->height;
    // The divider's handle sits in the lower right corner of the message area.
    dividerButton->x = mainW - dividerButton->width;
    dividerButton->y = mainB - dividerButton->height;
    ForgetDeadPanels();
    // An open command panel has to follow the divider; the conference panel stays at x 0.
    if (commandPanel) {
        commandPanel->x = mainW;
    }
    // The other boxes were laid out by Place at their final sizes; the user list's view goes back
    // to its end (its picture stays the one drawn from the top).
    userList->Relayout();
}

// A panel can be deleted without this window being told, which leaves a stale pointer. Clearing it
// here keeps later code from using or deleting the panel again.
void ChatGump::ForgetDeadPanels() {
    if (conferencePanel && !IsLiveGump(conferencePanel)) {
        conferencePanel = nullptr;
    }
    if (commandPanel && !IsLiveGump(commandPanel)) {
        commandPanel = nullptr;
    }
}

void ChatGump::DrawMinimizedPicture() {
    Bitmap16* picture = Frame(1);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    DrawGumpArt(nullptr, kMinimizedArt, 0, 0, picture->Pixels(), picture->width, picture->height);
}

// Draws the marker once per minimized spell. The marked flag turns further messages into no-ops
// until a click restores the window and resets it.
void ChatGump::MarkNewMessage() {
    if (!minimized || marked) {
        return;
    }
    if (Bitmap16* picture = Frame(1)) {
        DrawGumpArt(SpanCopyOpaque, kNewMessageArt, 0, 0, picture->Pixels(), picture->width, picture->height);
    }
    marked = 1;
}

void ChatGump::HandleLButtonUp(int px, int py) {
    bool restore = false;
    // True means the click belonged to the minimized picture, so none of the hit tests below may
    // run. On a restore the picture is redrawn without the marker, ready for the next time.
    if (EndPressMinimized(restore)) {
        if (restore) {
            Restore();
            marked = 0;
            DrawMinimizedPicture();
        }
        return;
    }
    const auto inside = [px, py](const CGump* g) {
        // The right and bottom edges are outside: a gump at 10 that is 20 wide covers 10 to 29.
        return g && px >= g->x && py >= g->y && px < g->x + g->width && py < g->y + g->height;
    };
    // A click on a title acts like its menu button, 0 for conferences and 1 for commands. Anywhere
    // else it goes to the input line.
    if (inside(conferenceTitle)) {
        HandleButtonPress(0);
    } else if (inside(commandTitle)) {
        HandleButtonPress(1);
    } else {
        FocusInput();
    }
}

// With flag 1 the new size is the divider's position, stored as what remains to its right and
// below: in a window 400 wide, 250 gives a sideWidth of 150. Otherwise the window itself changes,
// and pitch must follow width before the frame is used.
void ChatGump::Resize(int newWidth, int newHeight, int flag) {
    if (flag == 1) {
        sideWidth = width - newWidth;
        bottomHeight = height - newHeight;
    } else {
        width = std::max(newWidth, 1);
        height = std::max(newHeight, 1);
        pitch = width;
        ClearedFrame();
    }
    Layout();
    ForgetDeadPanels();
    // Fitted last, after Layout has moved the command panel.
    for (ChatListPanel* panel : {conferencePanel, commandPanel}) {
        if (panel) {
            panel->FitToParent();
        }
    }
}

void ChatGump::HandleKey(int code) {
    inputLine->HandleKey(code);
}

void ChatGump::KillFocus() {
    inputLine->KillFocus();
}

// Puts the caret at the end of the newest line. The window takes the focus, not the box, and
// HandleKey passes the keys on.
void ChatGump::FocusInput() {
    inputLine->caret = inputLine->newest ? static_cast<int>(inputLine->newest->text.size()) : 0;
    CGumpManager::SetFocus(this);
    inputLine->Render();
}

// Works as a toggle: if the panel is already open, it is closed and nothing else happens.
void ChatGump::OpenPanel(bool conference) {
    ForgetDeadPanels();
    // A reference to the member, so the delete and the new panel below update the window's own
    // pointer.
    ChatListPanel*& panel = conference ? conferencePanel : commandPanel;
    if (panel) {
        delete panel;
        panel = nullptr;
        return;
    }
    const std::vector<ChatMenuEntry>& menu = conference ? conferences : commands;
    std::vector<ChatListEntry> entries;
    for (const ChatMenuEntry& entry : menu) {
        // The entries point into the menu's own strings, so the menu must not change while the
        // panel is being built.
        entries.push_back({entry.label.c_str(), 0});
    }
    panel = new ChatListPanel(this, entries.data(), static_cast<int>(entries.size()),
                              conference ? settings.ChatColorConferenceMenuBackground
                                         : settings.ChatColorCommandMenuBackground);
    panel->x = conference ? 0 : MainWidth();
    panel->y = ArtH(kHorizontalEdgeArt) + ArtH(kMenuButtonArt);
}

void ChatGump::HandleButtonPress(int param) {
    OpenPanel(param == 0);
}

void ChatGump::HandleLineSelected(const char16_t* text, CGump* source) {
    ForgetDeadPanels();
    // Copied first, because the choosers delete the panel the text may belong to.
    const std::u16string line = text ? text : u"";
    if (source && source == conferencePanel) {
        ChooseConference(line);
    } else if (source && source == commandPanel) {
        ChooseCommand(line);
    } else if (source == userList) {
        ChooseUser(line);
    }
}

// Takes the first entry with this label. Entry 0 opens the dialog with id -1, which HandleDialogOK
// recognises; the others only put their join command in the input line, and nothing is sent until
// the user enters it.
void ChatGump::ChooseConference(const std::u16string& label) {
    bool dialogOpened = false;
    for (size_t i = 0; i < conferences.size(); ++i) {
        if (conferences[i].label != label) {
            continue;
        }
        if (i == 0) {
            new ChatDialog(this, -1, ChatText(kNewConferenceTitle).c_str(),
                           ChatText(kConferenceNameLabel).c_str(), ChatText(kPasswordLabel).c_str());
            dialogOpened = true;
        } else if (conferences[i].command) {
            const std::u16string command = *conferences[i].command;
            inputLine->SetEditText(command.c_str());
        }
        break;
    }
    // Opening the dialog may already have closed the panel, so the pointer is checked again before
    // the delete.
    ForgetDeadPanels();
    delete conferencePanel;
    conferencePanel = nullptr;
    // Focusing the input line now would take the keyboard away from the new dialog.
    if (!dialogOpened) {
        FocusInput();
    }
}

// A command ending in '$' is complete and goes straight to the input line; the others ask for an
// argument. Prompt titles are numbered over the asking commands alone, so prompts counts those
// passed on the way. If entries 0 and 1 ask, 2 does not and 3 is chosen, the title is text 96 + 2
// = 98.
void ChatGump::ChooseCommand(const std::u16string& label) {
    int prompts = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::u16string command = commands[i].command.value_or(u"");
        if (commands[i].label == label) {
            // The panel goes first: sending below may close the window.
            delete commandPanel;
            commandPanel = nullptr;
            if (EndsWith(command, u'$')) {
                inputLine->SetEditText(command.c_str());
            } else {
                // The id carries the menu index as an odd number, so it cannot clash with -1:
                // entry 3 gives 7, and HandleDialogOK gets back (7 - 1) / 2 = 3.
                new ChatDialog(this, static_cast<int>(2 * i + 1),
                               ChatText(kCommandPromptBase + prompts).c_str(), u"", nullptr);
            }
            return;
        }
        if (!EndsWith(command, u'$')) {
            ++prompts;
        }
    }
    delete commandPanel;
    commandPanel = nullptr;
}

// An empty input line becomes a whisper to the user, ready for its message. If something is
// already typed, only the name is added to its end.
void ChatGump::ChooseUser(const std::u16string& name) {
    const char16_t* current = inputLine->GetEditText();
    if (!current || !*current) {
        const std::u16string text = ChatText(kWhisperWord) + name + u" ";
        inputLine->SetEditText(text.c_str());
    } else {
        inputLine->AppendEditText(name.c_str());
    }
    FocusInput();
}

// Carries a box's scrolling to its bar; HandleScrollBarMoved goes the other way, from the bar to
// its box.
void ChatGump::HandleTextScrolled(int position, int range, int id) {
    if (id == kMessageAreaId) {
        messageBar->SetThumb(position, range);
    } else if (id == kUserListId) {
        userBar->SetThumb(position, range);
    }
}

// Replaces a leading command word by its letter; the first match wins, and text with no match gets
// 'a'. Family letters follow the text number, so a missing word shifts none of the others. If text
// 66 were "/ab ", three characters would be compared, and "/AB Ann" would become "cAnn".
std::u16string ChatGump::CommandFor(const std::u16string& text) {
    struct Word {
        int number;
        char16_t letter;
    };
    // The command words in the order they are tried: /join's family b..z, then the two z's and 'A'.
    constexpr int kFamily = 25;
    constexpr Word kLast[] = {{92, u'z'}, {93, u'z'}, {90, u'A'}};
    for (int i = 0; i < kFamily + static_cast<int>(std::size(kLast)); ++i) {
        const Word word =
            i < kFamily ? Word{kJoinWord + i, static_cast<char16_t>(u'b' + i)} : kLast[i - kFamily];
        const char16_t* w = GetChatString(word.number);
        if (!w) {
            continue;
        }
        const std::u16string_view s = w;
        // The last character is not compared; a word of one character or none matches nothing.
        if (s.size() < 2) {
            continue;
        }
        const size_t n = s.size() - 1;
        if (text.size() < n) {
            continue;
        }
        bool same = true;
        for (size_t c = 0; c < n && same; ++c) {
            same = Fold(text[c]) == Fold(s[c]);
        }
        if (!same) {
            continue;
        }
        std::u16string rest = text.substr(n);
        // Drops only one space; further ones stay part of the argument.
        if (!rest.empty() && rest.front() == u' ') {
            rest.erase(0, 1);
        }
        return std::u16string(1, word.letter) + rest;
    }
    return u"a" + text;
}

bool ChatGump::HandleTextEntered(const char16_t* text, CGump* source) {
    const std::u16string line = text ? text : u"";
    // Only the input line is searched for command words. Text from another source is sent with 'a'
    // even if it looks like a command.
    SendChatCommand(source == inputLine ? CommandFor(line) : u"a" + line);
    return true;
}

void ChatGump::HandleScrollBarMoved(int position, int range, CGump* bar) {
    if (bar == messageBar) {
        messageArea->ScrollToThumb(position, range);
    } else if (bar == userBar) {
        userList->ScrollToThumb(position, range);
    }
}

void ChatGump::HandleScrollBarStep(bool down, CGump* bar) {
    if (bar == messageBar) {
        messageArea->ScrollLine(down);
    } else if (bar == userBar) {
        userList->ScrollLine(down);
    }
}

// Runs inside the dialog's destructor, so d may be read here but not kept. A new conference is
// sent at once: the name Den with the password key gives "cDen{key}", and without a password the
// braces are left out.
void ChatGump::HandleDialogOK(CGump* dialog, const char16_t* field1, const char16_t* field2) {
    auto* d = static_cast<ChatDialog*>(dialog);
    const std::u16string one = field1 ? field1 : u"";
    const std::u16string two = field2 ? field2 : u"";
    if (d->id == -1) {
        std::u16string command = u"c" + one;
        if (!two.empty()) {
            command += u"{" + two + u"}";
        }
        SendChatCommand(command);
    } else {
        const size_t i = static_cast<size_t>((d->id - 1) / 2);
        // The sign is tested too, because an id of 0 would also divide to index 0.
        if (d->id > 0 && i < commands.size()) {
            // Entry 0 ends in a space, leaving room for more text; the others are closed with '$'.
            // The result waits in the input line for the user to enter it.
            const std::u16string text = commands[i].command.value_or(u"") + one + (i == 0 ? u" " : u"$");
            inputLine->SetEditText(text.c_str());
        }
    }
    // Sending may have closed this window, so it must still be live and current before it takes
    // the focus.
    if (IsLiveGump(this) && instance == this) {
        FocusInput();
    }
}

// Classes 1 and 3 share the same colours, and an unknown class falls back to the ordinary ones, so
// both outputs are set in every case.
void ChatGump::ClassColours(int speakerClass, uint16_t& text, uint16_t& name) {
    switch (speakerClass) {
    case 1:
    case 3:
        text = static_cast<uint16_t>(settings.ChatColorOpsText);
        name = static_cast<uint16_t>(settings.ChatColorOpsName);
        break;
    case 2:
        text = static_cast<uint16_t>(settings.ChatColorMutedText);
        name = static_cast<uint16_t>(settings.ChatColorMutedName);
        break;
    case kSelfClass:
        text = static_cast<uint16_t>(settings.ChatColorSelfText);
        name = static_cast<uint16_t>(settings.ChatColorSelfName);
        break;
    case kSystemClass:
        text = name = static_cast<uint16_t>(settings.ChatColorSystemMessage);
        break;
    default:
        text = static_cast<uint16_t>(settings.ChatColorText);
        name = static_cast<uint16_t>(settings.ChatColorName);
        break;
    }
}

// The font is selected before AddLine measures the text. Null text adds an empty line.
void ChatGump::AddMessage(const char16_t* text, int speakerClass, int nameStart, int nameEnd,
                          const char* language) {
    ChatFontSelection font;
    uint16_t textColour = 0;
    uint16_t nameColour = 0;
    ClassColours(speakerClass, textColour, nameColour);
    messageArea->AddLine(text ? text : u"", textColour, nameColour, nameStart, nameEnd, language);
}

void ChatGump::AddConference(const char16_t* name, bool hasPassword) {
    const std::u16string label = name ? name : u"";
    // The last character tells whether the join command is complete: '$' when no password is
    // needed, a space when one still has to be typed.
    const char16_t marker = hasPassword ? u' ' : u'$';
    for (size_t i = 1; i < conferences.size(); ++i) {
        if (conferences[i].label == label) {
            // A known conference keeps its place in the menu and only its marker changes. The
            // empty test is needed because back() on an empty string is undefined.
            if (conferences[i].command && !conferences[i].command->empty()) {
                conferences[i].command->back() = marker;
            }
            return;
        }
    }
    conferences.push_back({label, ChatText(kJoinWord) + u"\"" + label + u"\"" + std::u16string(1, marker)});
}

// An unknown name changes nothing. The loop must end after the erase, which shifts the later
// entries down.
void ChatGump::RemoveConference(const char16_t* name) {
    const std::u16string label = name ? name : u"";
    for (size_t i = 1; i < conferences.size(); ++i) {
        if (conferences[i].label == label) {
            conferences.erase(conferences.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Only operators (1 and 3) and muted users (2) stand out in the list; every other class,
// kSelfClass included unless it has one of those values, gets the ordinary name colour.
void ChatGump::UpdateUser(const char16_t* name, int speakerClass) {
    ChatFontSelection font;
    uint16_t colour = static_cast<uint16_t>(settings.ChatColorName);
    if (speakerClass == 1 || speakerClass == 3) {
        colour = static_cast<uint16_t>(settings.ChatColorOpsName);
    } else if (speakerClass == 2) {
        colour = static_cast<uint16_t>(settings.ChatColorMutedName);
    }
    userList->UpdateLine(name ? name : u"", colour, colour, -1, -1, nullptr);
}

void ChatGump::RemoveUser(const char16_t* name) {
    userList->RemoveLine(name ? name : u"");
}

void ChatGump::ClearUsers() {
    userList->Clear();
}

void ChatGump::SetConferenceTitle(const char16_t* title) {
    ChatFontSelection font;
    const uint16_t system = static_cast<uint16_t>(settings.ChatColorSystemMessage);
    // Cleared first, so the new title replaces the old one. A null title leaves an empty line.
    conferenceTitle->Clear();
    conferenceTitle->AddLine(title ? title : u"", system, system, -1, -1, nullptr);
}
