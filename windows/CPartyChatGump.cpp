/*
 * Shows party chat lines in a movable, resizable window built from a text box, a scroll bar, four
 * borders and a resize button. Layout places these children from the art sizes and the window
 * size, at construction and again on Resize. The text box and the scroll bar stay in step through
 * the window, which passes scroll positions from one to the other. OpenPartyChat reuses the window
 * held in CGumpManager before it makes a new one.
 */
#include "windows/CPartyChatGump.h"

#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "windows/CParty.h"
#include "world/CPlayerMobile.h"

namespace {

constexpr const char* kChatName = "party chat gump";
constexpr int kHorizontalEdgeArt = 2700;
constexpr int kVerticalEdgeArt = 2701;
constexpr int kArrowArt = 252;
constexpr int kResizeArt = 2703;
constexpr int kResizeParam = 1;
constexpr int kMinWidth = 93;
constexpr int kMinHeight = 98;
constexpr int kOpenX = 1;
constexpr int kOpenY = 1;
constexpr int kOpenWidth = 200;
constexpr int kOpenHeight = 100;
constexpr int kBackgroundColour = 1;

void ArtSize(int art, int& w, int& h) {
    // Zeroed first, so a lookup that leaves them unset gives a size of 0 instead of garbage.
    w = 0;
    h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
}

uint16_t PartyColour() {
    return static_cast<uint16_t>(settings.PartyMessageColor);
}

} // namespace

CPartyChatGump* PartyChatWindow() {
    return static_cast<CPartyChatGump*>(CGumpManager::pPartyChatGump);
}

CPartyChatGump::CPartyChatGump(int px, int py, int w, int h, const char16_t* title) {
    gumpName = kChatName;
    x = px;
    y = py;
    width = w;
    height = h;
    pitch = w;
    pFrames.clear();
    numFrames = 0;
    pTextBox = new ChatTextBox(this, true, false, kMaxLines, 0, kBackgroundColour);
    pScrollBar = new ChatScrollBar(this);
    pTopBorder = new ChatBorder(this);
    pBottomBorder = new ChatBorder(this);
    pLeftBorder = new ChatBorder(this);
    pRightBorder = new ChatBorder(this);
    pResizeButton = new CButtonGump(0, 0, this, static_cast<int>(ButtonMode::Push), 0, NotifyParentCallback,
                                    kResizeArt, kResizeArt, 0);
    pResizeButton->parameter = kResizeParam;
    pResizeButton->hasParameter = 1;
    pResizeButton->toolTipId = -1;
    CGumpManager::AddGump(pResizeButton, this);
    AddLine(title ? title : u"");
    // Layout uses the children without null checks, so they must all exist by now.
    Layout();
    pTextBox->SetScrollPos(0);
    CGumpManager::AddGump(this, nullptr);
}

CPartyChatGump::~CPartyChatGump() {
    pTextBox = nullptr;
    pScrollBar = nullptr;
    pTopBorder = pBottomBorder = pLeftBorder = pRightBorder = nullptr;
    pResizeButton = nullptr;
}

void CPartyChatGump::Layout() {
    int edgeW = 0;
    int edgeH = 0;
    int sideW = 0;
    int sideH = 0;
    int arrowW = 0;
    int arrowH = 0;
    ArtSize(kHorizontalEdgeArt, edgeW, edgeH);
    ArtSize(kVerticalEdgeArt, sideW, sideH);
    ArtSize(kArrowArt, arrowW, arrowH);
    DrawChatBorderEdge(pTopBorder, false, kHorizontalEdgeArt, 0, 0, width);
    DrawChatBorderEdge(pBottomBorder, false, kHorizontalEdgeArt, 0, height - edgeH, width);
    DrawChatBorderEdge(pLeftBorder, true, kVerticalEdgeArt, 0, edgeH, height - 2 * edgeH);
    DrawChatBorderEdge(pRightBorder, true, kVerticalEdgeArt, width - sideW, edgeH, height - 2 * edgeH);
    pScrollBar->Place(sideW, edgeH, height - 2 * edgeH);
    // The arrow art's width is reserved for the scroll bar. If sides were 4 wide, edges 4 high and
    // the arrow 15 wide, a 200 by 100 window would put the text at x 19, 177 wide and 92 high.
    pTextBox->Place(sideW + arrowW, edgeH, width - 2 * sideW - arrowW, height - 2 * edgeH);
    int gripW = 0;
    int gripH = 0;
    ArtSize(kResizeArt, gripW, gripH);
    pResizeButton->x = width - sideW - gripW;
    pResizeButton->y = height - edgeH - gripH;
}

void CPartyChatGump::AddLine(const std::u16string& text) {
    if (pTextBox) {
        pTextBox->AddLine(text.c_str(), PartyColour(), 0, -1, -1, nullptr);
    }
}

void CPartyChatGump::Draw(const Rect& clip) {
    if (visible) {
        DrawChildren(clip, "CPartyChatGump::Draw");
    }
}

bool CPartyChatGump::HitTest(int px, int py) {
    return HitChildren(px, py);
}

void CPartyChatGump::HandleLButtonDown(int px, int py) {
    pressed = 1;
    pressX = px;
    pressY = py;
}

void CPartyChatGump::HandleLButtonUp(int, int) {
    pressed = 0;
    MouseManager::SetCapture(nullptr);
}

void CPartyChatGump::HandleRButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
    // Nothing may touch the members after this, so the capture is released first.
    delete this;
}

void CPartyChatGump::HandleMouseDrag(int px, int py) {
    if (pressed) {
        // The offset is taken from the press point, which stays fixed during the drag: pressed at
        // x 10 and now at 15, the window moves by 5.
        Move(px - pressX, py - pressY, true);
    }
}

void CPartyChatGump::Resize(int newWidth, int newHeight, int) {
    width = newWidth;
    height = newHeight;
    pitch = newWidth;
    Layout();
}

void CPartyChatGump::HandleButtonPress(int param) {
    if (param != kResizeParam) {
        return;
    }
    const GumpScreen& screen = CurrentGumpScreen();
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // The outline is added without a parent, so it starts from screen coordinates. The largest
    // size ends at the screen edge: from x 1 on an 800-wide screen, 799.
    auto* outline = new CResizeGump(sx, sy, width, height, kMinWidth, kMinHeight, screen.width - sx,
                                    screen.height - sy, this, 0);
    CGumpManager::AddGump(outline, nullptr);
}

void CPartyChatGump::HandleTextScrolled(int position, int range, int) {
    if (pScrollBar) {
        pScrollBar->SetThumb(position, range);
    }
}

void CPartyChatGump::HandleScrollBarMoved(int position, int range, CGump*) {
    if (pTextBox) {
        pTextBox->ScrollToThumb(position, range);
    }
}

void CPartyChatGump::HandleScrollBarStep(bool down, CGump*) {
    if (pTextBox) {
        pTextBox->ScrollLine(down);
    }
}

CPartyChatGump* OpenPartyChat() {
    // An open window is raised before membership is checked, so it can still be reached after the
    // player has left the party.
    if (CPartyChatGump* open = PartyChatWindow()) {
        open->BringToFront(false);
        return open;
    }
    if (!pPlayerObject || !party.IsMember(pPlayerObject->serial)) {
        return nullptr;
    }
    // The constructor already adds the window to the manager, so only the pointer is stored here.
    auto* chat = new CPartyChatGump(kOpenX, kOpenY, kOpenWidth, kOpenHeight, u"Party Chat");
    CGumpManager::pPartyChatGump = chat;
    return chat;
}
