/*
 * Runs the GM chat window, tying the session commands to the object's lifetime: the constructor
 * sends the accept command last, and the destructor saves the geometry and sends the end command.
 * The message area and its scroll bar drive each other through the window, which tells them apart
 * by text box id or by pointer. Layout places the children from the current width and height, so
 * it has to run after each change of size. ToggleGMChatGump creates the window or deletes the one
 * held in instance.
 */
#include "chat/GMChatGump.h"

#include "app/Settings.h"
#include "chat/ChatFont.h"
#include "chat/GMSCommands.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GumpArt.h"

#include <algorithm>

namespace {

constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kResizeArt = 2703;
constexpr int kCloseArt = 2708;
constexpr int kClosePressedArt = 2709;
constexpr int kMinimizeArt = 2710;
constexpr int kMinimizePressedArt = 2711;
constexpr int kMenuButtonArt = 252;
constexpr int kTrackArt = 256;
constexpr int kMinimizedArt = 2642;
constexpr int kMinWidth = 93;
constexpr int kMinHeight = 98;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kMessageLines = 256;
constexpr int kInputLines = 12;
constexpr const char16_t* kTitleText = u"KORVANE GM CHAT";
constexpr const char16_t* kWelcomeText = u"Welcome to Korvane GM chat!";

int ArtW(int art) {
    return GumpArtWidth(static_cast<uint32_t>(art));
}

int ArtH(int art) {
    return GumpArtHeight(static_cast<uint32_t>(art));
}

void ResizePressed(CGump* parent) {
    int sx = 0;
    int sy = 0;
    CGump::GumpToScreenCoords(parent, sx, sy);
    const GumpScreen& screen = CurrentGumpScreen();
    // The upper limits are the room from the window's top left corner to the screen's edges, but
    // not less than the minimum. On a screen 800 wide, a window at x 750 has 50 left, so its
    // maximum width is 93.
    auto* frame = new CResizeGump(sx, sy, parent->width, parent->height, kMinWidth, kMinHeight,
                                  std::max(screen.width - sx, kMinWidth),
                                  std::max(screen.height - sy, kMinHeight), parent, 0);
    CGumpManager::AddGump(frame, nullptr);
}

} // namespace

void GMChatScrollBar::PlaceWide(int newX, int newY, int newHeight) {
    Place(newX, newY, newHeight);
    // Set after Place, so that a width chosen there cannot replace it. Layout likewise adds 2 when
    // it places the message area beside the bar.
    width = ArtW(kTrackArt) + 2;
}

GMChatGump* GMChatGump::instance = nullptr;
ChatGeometry GMChatGump::savedGeometry;

GMChatGump::GMChatGump(int newX, int newY, int newWidth, int newHeight, int id, const char16_t* name)
    : ChatWindowGump("GMChatGump::Draw"), sessionId(id),
      gmName(std::u16string(name ? name : u"").substr(0, kNameUnits)) {
    gumpName = "gm chat gump";
    x = newX;
    y = newY;
    // At least 1 each way, so that frame 0 is not created with a zero or negative size.
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    pitch = width;
    instance = this;
    CGumpManager::pGMChatGump = this;

    minimizeButton = AddButton(this, kMinimizeArt, kMinimizePressedArt, MinimizePressed);
    resizeButton = AddButton(this, kResizeArt, kResizeArt, ResizePressed);
    closeButton = AddButton(this, kCloseArt, kClosePressedArt, ClosePressed);
    title = new GMChatTextBox(this, false, false, 1, kTitleId, settings.ChatColorConferenceMenuBackground);
    inputLine =
        new GMChatTextBox(this, true, false, kInputLines, kInputLineId, settings.ChatColorInputBackground);
    messageArea =
        new GMChatTextBox(this, true, false, kMessageLines, kMessageAreaId, settings.ChatColorTextBackground);
    messageBar = new GMChatScrollBar(this);
    for (GMChatBorder*& border : borders) {
        border = new GMChatBorder(this);
    }
    {
        ChatFontSelection font;
        const uint16_t system = static_cast<uint16_t>(settings.ChatColorSystemMessage);
        title->AddLine(kTitleText, system, system, -1, -1, nullptr);
        messageArea->AddLine(kWelcomeText, system, system, -1, -1, nullptr);
        const uint16_t input = static_cast<uint16_t>(settings.ChatColorInput);
        inputLine->AddLine(u"", input, input, -1, -1, nullptr);
        inputLine->caret = 0;
    }
    CreateFrame(0, width, height);
    miniWidth = std::max(ArtW(kMinimizedArt), 1);
    miniHeight = std::max(ArtH(kMinimizedArt), 1);
    Bitmap16* mini = CreateFrame(1, miniWidth, miniHeight);
    // The base class draws and hit-tests frame 1 while minimised. Clearing it to 0 first leaves
    // the pixels the art does not cover transparent to clicks.
    mini->Fill(0);
    DrawGumpArt(nullptr, kMinimizedArt, 0, 0, mini->Pixels(), mini->width, mini->height);
    // Layout uses the buttons, boxes, bar and borders without null checks, so they must exist by
    // now.
    Layout();
    CGumpManager::AddGump(this, nullptr);
    SendGMSCommand(kGMSAcceptChat, SessionText());
}

GMChatGump::~GMChatGump() {
    if (instance == this) {
        instance = nullptr;
    }
    // While minimised, the open window's place is in restoreX and restoreY. Saving that place lets
    // ToggleGMChatGump build the window there first and minimise it afterwards.
    savedGeometry.x = minimized ? restoreX : x;
    savedGeometry.y = minimized ? restoreY : y;
    savedGeometry.width = width;
    savedGeometry.height = height;
    savedGeometry.minimized = minimized;
    SendGMSCommand(kGMSEndChat, SessionText());
}

std::u16string GMChatGump::SessionText() const {
    return std::u16string(u"") +
           [](int n) {
               std::u16string digits;
               const std::string s = std::to_string(n);
               // Decimal digits are plain ASCII, so widening each char gives the right UTF-16
               // unit.
               digits.assign(s.begin(), s.end());
               return digits;
           }(sessionId) +
           u" " + gmName;
}

void GMChatGump::Layout() {
    const int e = ArtH(kHorizontalEdgeArt);
    const int v = ArtW(kVerticalEdgeArt);
    const int bw = ArtW(kMenuButtonArt);
    const int bh = ArtH(kMenuButtonArt);
    const int w = width;
    const int h = height;
    // m is the y of the edge between messages and input: 120 above the bottom, but not less than
    // 90. A height of 480 gives 360, while 150 would give 30 and is held at 90.
    const int m = std::max(h - kBottomHeight, kMinMessageBottom);
    DrawChatBorderEdge(borders[0], false, kHorizontalEdgeArt, 0, 0, w);
    DrawChatBorderEdge(borders[1], false, kHorizontalEdgeArt, 0, h - e, w);
    DrawChatBorderEdge(borders[2], false, kHorizontalEdgeArt, v, e + bh, w - 2 * v);
    DrawChatBorderEdge(borders[3], false, kHorizontalEdgeArt, v, m, w - 2 * v);
    DrawChatBorderEdge(borders[4], true, kVerticalEdgeArt, 0, e, h - 2 * e);
    DrawChatBorderEdge(borders[5], true, kVerticalEdgeArt, w - v, e, h - 2 * e);
    DrawChatBorderEdge(borders[6], true, kTrackArt, v, e, bh);
    closeButton->x = w - v - closeButton->width;
    closeButton->y = e;
    minimizeButton->x = closeButton->x - minimizeButton->width;
    minimizeButton->y = e;
    // The title starts right of the strip over the scroll bar's column.
    title->Place(v + bw, e, std::max(minimizeButton->x - v - bw, 1), bh);
    // Below the top edge, the title row and the edge under that row, hence two edge heights.
    const int top = 2 * e + bh;
    messageBar->PlaceWide(v, top, std::max(m - top, 1));
    messageArea->Place(v + bw + 2, top, std::max(w - 2 * v - bw - 2, 1), std::max(m - top, 1));
    // The input line fills the space between the dividing edge and the bottom one. With h 480, m
    // 360 and e 4 it starts at 364 and is 112 high.
    inputLine->Place(v, m + e, std::max(w - 2 * v, 1), std::max(h - e - (m + e), 1));
    resizeButton->x = w - v - resizeButton->width;
    resizeButton->y = h - e - resizeButton->height;
    ChatFontSelection font;
    for (GMChatTextBox* box : {title, messageArea, inputLine}) {
        box->Relayout();
    }
    // A title line taller than its row shows its top.
    title->SetScrollPos(0);
}

void GMChatGump::HandleLButtonUp(int px, int py) {
    bool restore = false;
    if (EndPressMinimized(restore)) {
        if (restore) {
            Restore();
        }
        return;
    }
    // HandleButtonPress is empty in this class, so a release on the title does nothing more and
    // skips FocusInput; a release elsewhere on the open window puts the focus on the input.
    if (px >= title->x && py >= title->y && px < title->x + title->width && py < title->y + title->height) {
        HandleButtonPress(0);
        return;
    }
    FocusInput();
}

void GMChatGump::Resize(int newWidth, int newHeight, int) {
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    pitch = width;
    CreateFrame(0, width, height);
    Layout();
}

void GMChatGump::HandleKey(int code) {
    inputLine->HandleKey(code);
}

void GMChatGump::KillFocus() {
    inputLine->KillFocus();
}

void GMChatGump::FocusInput() {
    // The caret goes behind the last character of the newest line, or to 0 when there is no line.
    // Render comes last, once caret and focus are both set.
    inputLine->caret = inputLine->newest ? static_cast<int>(inputLine->newest->text.size()) : 0;
    CGumpManager::SetFocus(this);
    inputLine->Render();
}

void GMChatGump::HandleLineSelected(const char16_t* text, CGump*) {
    // Appended before FocusInput, which takes the caret position from the text's length.
    inputLine->AppendEditText(text ? text : u"");
    FocusInput();
}

void GMChatGump::HandleTextScrolled(int position, int range, int id) {
    if (id == kMessageAreaId) {
        messageBar->SetThumb(position, range);
    }
}

bool GMChatGump::HandleTextEntered(const char16_t* text, CGump*) {
    // The entered line is only sent here; the message area gets lines through AddLine.
    SendGMSCommand(kGMSChatLine, SessionText() + u" " + (text ? text : u""));
    return true;
}

void GMChatGump::HandleScrollBarMoved(int position, int range, CGump* bar) {
    if (bar == messageBar) {
        messageArea->ScrollToThumb(position, range);
    }
}

void GMChatGump::HandleScrollBarStep(bool down, CGump* bar) {
    if (bar == messageBar) {
        messageArea->ScrollLine(down);
    }
}

void GMChatGump::AddLine(const char16_t* text, int lineType, int nameStart, int nameEnd,
                         const char* language) {
    uint16_t textColour = 0;
    uint16_t nameColour = 0;
    // The colours come from the conference window's table, so lineType uses the same numbers as
    // its speaker classes.
    ChatGump::ClassColours(lineType, textColour, nameColour);
    ChatFontSelection font;
    messageArea->AddLine(text ? text : u"", textColour, nameColour, nameStart, nameEnd, language);
}

void ToggleGMChatGump() {
    if (GMChatGump::instance) {
        // The destructor clears instance and saves the geometry, so the next call opens a new
        // window at the same place.
        delete GMChatGump::instance;
        return;
    }
    const GMChatSession& session = CurrentGMChatSession();
    const ChatGeometry& g = GMChatGump::savedGeometry;
    if (g.x != -1) {
        auto* chat = new GMChatGump(g.x, g.y, g.width, g.height, session.id, session.gmName.c_str());
        if (g.minimized) {
            chat->Minimize();
        }
    } else {
        new GMChatGump(0, 0, kDefaultWidth, kDefaultHeight, session.id, session.gmName.c_str());
    }
}
