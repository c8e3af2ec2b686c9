/*
 * Keeps a bulletin board window and its message lines in step with the messages in the world.
 * Adding, removing, scrolling or toggling a thread changes the order list, firstListed or a line's
 * threadState, and Relayout turns those into positions, visibility and the thumb's place. A line
 * and its message are tied both ways: the message points at the line through pGump, while the line
 * keeps a serial and looks the message up when needed. Mouse presses on a line are sorted into
 * drags, thread toggles and message requests. RegisterBulletinBoards must run before messages
 * leaving the world can take their lines with them.
 */
#include "windows/CBBGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CThumbGump.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/ScrollBackground.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstring>

namespace {

BulletinBoardState boardState;

constexpr int kTitleFont = 2;
constexpr int kTextHue = 902;
constexpr int kTitleCentreX = 240;
constexpr int kTitleY = 47;
constexpr int kThumbArt = 2088;
constexpr int kThumbX = 356;
constexpr int kThumbY = 162;
constexpr int kThumbTrackEnd = 316;
// The spots are edges (left, top, right, bottom) in window coordinates, not a corner and a size:
// this one is 71 wide and 79 high.
constexpr Rect kNewMessageSpot{21, 171, 92, 250};
constexpr Rect kScrollUpSpot{356, 144, 374, 156};
constexpr Rect kScrollDownSpot{356, 320, 374, 334};
constexpr int kReplyIndent = 20;
// Lines.
constexpr int kLineArt = 5411;
constexpr int kLineArtX = 18;
constexpr int kLineTextGap = 24;
constexpr int kLineFont = 9;
// Only the size of this art is used: it sets the area that is cleared for the icon and that
// answers to clicks.
constexpr int kThreadIconArea = 5401;
constexpr int kThreadClosedArt = 55;
constexpr int kThreadOpenArt = 56;
constexpr int kToggleColumn = 22;
constexpr uint8_t kRequestMessage = 3;
constexpr size_t kRequestLength = 12;
// A hook set in the shared handlers takes the place of the platform's double-click time.
uint32_t DoubleClickTime() {
    SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

void Send(std::vector<uint8_t> packet) {
    SendOnClientSock(packet);
}

// The buffer gets its full length of 12 bytes first, because the builder fills the packet it is
// handed.
void SendRequest(uint8_t subcommand, uint32_t board, uint32_t message) {
    std::vector<uint8_t> packet(kRequestLength);
    BuildBulletinRequestPacket(packet, subcommand, board, message);
    Send(std::move(packet));
}

void DrawArt(int art, int x, int y, Bitmap16& picture) {
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

CButtonGump* AddSpot(CGump* window, const Rect& r, ButtonCallback callback, ButtonMode mode) {
    auto* b =
        new CButtonGump(r.left, r.top, r.right, r.bottom, window, static_cast<int>(mode), 0, callback, 0);
    CGumpManager::AddGump(b, window);
    return b;
}

// Tests in a fixed order: null, then still live, then the type, so the member test is not called
// on a deleted window. The cast is only right when the predicate passed belongs to T.
template <typename T> T* As(CGump* g, bool (CGump::*is)() const) {
    return g && IsLiveGump(g) && (g->*is)() ? static_cast<T*>(g) : nullptr;
}

std::string Cut(const std::string& s, size_t n) {
    return s.substr(0, std::min(s.size(), n));
}

} // namespace

BulletinBoardState& GetBulletinBoardState() {
    return boardState;
}

void ResetBulletinBoardsForTests() {
    boardState = BulletinBoardState{};
}

// Compares the owner pointer, not the serial, and gives null when the board has no open window.
CBBGump* FindBoardWindow(const CDynamicObj* board) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (IsLiveGump(g) && g->IsBBGump() && g->pOwner == board) {
            return static_cast<CBBGump*>(g);
        }
    }
    return nullptr;
}

// ---- The board ----

CBBGump::CBBGump(CDynamicObj* board, const char* titleText)
    : CGump(0, 0, nullptr, board, 1, 0, 0), title(titleText ? titleText : ""),
      boardSerial(board ? board->serial : 0) {
    gumpName = "bulletinboard gump";
    gumpArt = kArt;
    GetGumpArtSize(kArt, &width, &height);
    // The clamp to 0 keeps the top left corner on screen when the client area is smaller than the
    // art.
    x = std::max((GraphicManager::GetClientWidth() - width) / 2, 0);
    y = std::max((GraphicManager::GetClientHeight() - height) / 2, 0);
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    DrawArt(kArt, 0, 0, *picture);
    int tw = 0;
    int th = 0;
    int ta = 0;
    FontManager::GetStringInfo(kTitleFont, title.c_str(), tw, th, ta);
    // Centres the title on the column: a title 100 wide starts at 240 - 50 = 190.
    FontManager::DrawString(kTitleCentreX - tw / 2, kTitleY + ta - th / 2, kTitleFont, kTextHue,
                            title.c_str(), picture->Pixels(), picture->width,
                            Rect{0, 0, picture->width, picture->height});
    thumb = new CThumbGump(kThumbX, kThumbY, true, kThumbTrackEnd, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    // An empty list still gets a range of 1, the same lower bound Relayout uses.
    thumb->SetPosition(0, 1);
    AddSpot(this, kNewMessageSpot, BBNewMessageCallback, ButtonMode::Push);
    AddSpot(this, kScrollUpSpot, BBScrollCallback, ButtonMode::Repeat);
    AddSpot(this, kScrollDownSpot, BBScrollDownCallback, ButtonMode::Repeat);
    // The board points back at its window; the destructor relies on this link to know whether the
    // contents are still its to delete.
    if (board && board->IsContainer()) {
        static_cast<CContainerObj*>(board)->pContainerGump = this;
    }
}

CBBGump::~CBBGump() {
    // Must be set before anything is deleted: RemoveLine returns at once when it sees it, so the
    // order list is not changed under the loop below.
    beingDestroyed = 1;
    // The lines go first (each lets go of its message), then the messages.
    for (CBBLineGump* line : order) {
        if (IsLiveGump(line)) {
            delete line;
        }
    }
    order.clear();
    // A board that is itself going has let go of its window already.
    CDynamicObj* owner = CObjectManager::FindObject(boardSerial);
    // The board is found again by serial because it may have left the world before its window. If
    // its link already names something else, its contents are left alone.
    if (owner && owner->IsContainer() && static_cast<CContainerObj*>(owner)->pContainerGump == this) {
        auto* box = static_cast<CContainerObj*>(owner);
        // The link is cut before the contents go, so nothing reached through the board during the
        // deletion finds this half-destroyed window.
        box->pContainerGump = nullptr;
        box->DeleteContents();
    }
}

uint32_t CBBGump::BoardSerial() const {
    return boardSerial;
}

void CBBGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CBBGump::HitTest(int px, int py) {
    return HitTestWindowPixel(this, px, py);
}

void CBBGump::HandleLButtonDown(int px, int py) {
    BringToFront(false);
    grabX = px;
    grabY = py;
    buttonHeld = 1;
    MouseManager::SetCapture(this);
}

void CBBGump::HandleLButtonUp(int, int) {
    buttonHeld = 0;
    ReleaseCaptureHandler();
}

void CBBGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CBBGump::HandleMouseDrag(int px, int py) {
    if (buttonHeld) {
        // Move takes a distance, and the pointer position is relative to the window. Grabbed at
        // (40, 20) with the pointer now at (45, 18), the window moves by (5, -2), which brings the
        // grab point back under the pointer, so grabX and grabY stay as they are.
        Move(px - grabX, py - grabY, true);
    }
}

std::vector<CBBLineGump*> CBBGump::Lines() const {
    std::vector<CBBLineGump*> out;
    for (CBBLineGump* line : order) {
        if (IsLiveGump(line)) {
            out.push_back(line);
        }
    }
    return out;
}

CBBLineGump* CBBGump::LineOf(const CDynamicObj* message) const {
    if (!message) {
        return nullptr;
    }
    for (CBBLineGump* line : Lines()) {
        if (line->MessageSerial() == message->serial) {
            return line;
        }
    }
    return nullptr;
}

// A top-level line is always listed; a reply is listed only while the line of the message it
// answers is on the board with threadState 1. The result keeps the sequence of the order list,
// which is what Relayout and the scrolling count in.
std::vector<CBBLineGump*> CBBGump::ListedLines() const {
    std::vector<CBBLineGump*> out;
    const std::vector<CBBLineGump*> all = Lines();
    for (CBBLineGump* line : all) {
        if (line->threadParentSerial == 0) {
            out.push_back(line);
            continue;
        }
        for (CBBLineGump* parent : all) {
            if (parent->MessageSerial() == line->threadParentSerial && parent->threadState == 1) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

void CBBGump::Relayout() {
    const std::vector<CBBLineGump*> listed = ListedLines();
    auto first = std::find(listed.begin(), listed.end(), firstListed);
    // The first line may be null or no longer listed, for instance a reply whose thread was just
    // closed. The list then starts again from its front, or has no first line when it is empty.
    if (first == listed.end()) {
        first = listed.begin();
        firstListed = listed.empty() ? nullptr : listed.front();
    }
    const int top = static_cast<int>(first - listed.begin());
    // Hide every line first: replies in closed threads are not in listed, so the loop below would
    // leave them showing.
    for (CBBLineGump* line : Lines()) {
        line->visible = 0;
    }
    for (size_t k = 0; k < listed.size(); ++k) {
        CBBLineGump* line = listed[k];
        const int ly = kListTop + (static_cast<int>(k) - top) * kBBLineHeight;
        line->Move(0, ly - line->y, false);
        line->visible = ly >= kListTop && ly + kBBLineHeight <= kListBottom ? 1 : 0;
    }
    if (thumb && IsLiveGump(thumb)) {
        // The last position is one less than the number of listed lines, so ten lines give a range
        // of 9; with none or one the range is held at 1 instead of 0.
        thumb->SetPosition(top, std::max(static_cast<int>(listed.size()) - 1, 1));
    }
}

void CBBGump::AddMessageLine(CDynamicObj* message, CDynamicObj* parent, const std::string& author,
                             const std::string& subject, const std::string& time) {
    // A message has at most one line on the board; a second call for the same serial changes
    // nothing.
    if (!message || LineOf(message)) {
        return;
    }
    const std::string text = Cut(author, CBBMsgGump::kAuthorLength) + " - " +
                             Cut(subject, CBBMsgGump::kSubjectLength) + " [" +
                             Cut(time, CBBMsgGump::kTimeLength) + "]";
    auto* line = new CBBLineGump(this, message, parent, text);
    CGumpManager::AddGump(line, this);
    ++lineCount;
    CBBLineGump* parentLine = parent ? LineOf(parent) : nullptr;
    if (parentLine) {
        // Only the first reply takes the parent from -1 to 0 (closed). Later replies leave a
        // thread the player has opened as it is.
        if (parentLine->threadState < 0) {
            parentLine->threadState = 0;
            parentLine->DrawThreadIcon();
            // The parent has a reply now: it can no longer be removed.
            if (CBBMsgGump* open = As<CBBMsgGump>(parent->pGump2, &CGump::IsBBMsgGump)) {
                open->DropRemoveButton();
            }
        }
        // After the run of replies that follows the parent.
        auto at = std::find(order.begin(), order.end(), parentLine) + 1;
        // Replies stay in arrival order behind their parent. With A, a1, a2, B in the list, a new
        // reply to A steps over a1 and a2 and goes in before B, the first line without a parent.
        while (at != order.end() && IsLiveGump(*at) && (*at)->threadParentSerial != 0) {
            ++at;
        }
        order.insert(at, line);
    } else {
        order.push_back(line);
    }
    if (!firstListed) {
        // A reply is never taken as the first line here; the pointer then stays null and Relayout
        // picks the front of whatever is listed.
        firstListed = line->threadParentSerial == 0 ? line : nullptr;
    }
    Relayout();
}

void CBBGump::RemoveLine(CBBLineGump* line) {
    if (beingDestroyed || !line || !IsLiveGump(line)) {
        return;
    }
    auto at = std::find(order.begin(), order.end(), line);
    if (at == order.end()) {
        return;
    }
    // When the last reply to a message goes, its parent returns to -1 and loses its icon, so it no
    // longer toggles.
    if (line->threadParentSerial != 0) {
        bool others = false;
        for (CBBLineGump* l : Lines()) {
            others |= l != line && l->threadParentSerial == line->threadParentSerial;
        }
        if (!others) {
            for (CBBLineGump* l : Lines()) {
                if (l->MessageSerial() == line->threadParentSerial) {
                    l->threadState = -1;
                    l->DrawThreadIcon();
                }
            }
        }
    }
    // The successor is chosen before the erase, while the line can still be found among its
    // neighbours: the next listed line, or the one before it at the end of the list. If neither
    // applies it stays null and Relayout starts at the front.
    if (firstListed == line) {
        const std::vector<CBBLineGump*> listed = ListedLines();
        auto pos = std::find(listed.begin(), listed.end(), line);
        firstListed = nullptr;
        if (pos != listed.end() && pos + 1 != listed.end()) {
            firstListed = *(pos + 1);
        } else if (pos != listed.end() && pos != listed.begin()) {
            firstListed = *(pos - 1);
        }
    }
    order.erase(at);
    delete line;
    --lineCount;
    Relayout();
}

// Moves the first line by one listed line and stops at either end; a null or unlisted first line
// leaves the list where it is.
void CBBGump::ScrollLines(int direction) {
    const std::vector<CBBLineGump*> listed = ListedLines();
    auto at = std::find(listed.begin(), listed.end(), firstListed);
    if (at == listed.end()) {
        return;
    }
    if (direction < 0 && at != listed.begin()) {
        firstListed = *(at - 1);
    } else if (direction > 0 && at + 1 != listed.end()) {
        firstListed = *(at + 1);
    } else {
        return;
    }
    Relayout();
}

void CBBGump::HandleScroll(int position, int range, CGump*) {
    const std::vector<CBBLineGump*> listed = ListedLines();
    if (listed.empty() || range <= 0) {
        return;
    }
    const int n = static_cast<int>(listed.size());
    // Maps the thumb's position onto a line index, with a 64-bit product so it cannot overflow.
    // With ten lines and a range of 9, position 3 gives 30 / 9 = 3, while position 9 gives 10 and
    // is clamped to 9, the last line.
    const int t = std::clamp(static_cast<int>(static_cast<int64_t>(position) * n / range), 0, n - 1);
    firstListed = listed[static_cast<size_t>(t)];
    Relayout();
}

// The window gets neither an object nor a parent, so it does not hang on the board window; the
// board's serial is what ties it to the board.
void CBBGump::ComposeMessage(uint32_t replyTo, const std::string& subject) {
    auto* window = new CBBMsgGump(nullptr, replyTo, settings.PlayerName, subject, "Date/Time", true);
    window->composeBoard = BoardSerial();
    CGumpManager::AddGump(window, nullptr);
    if (window->subjectField && IsLiveGump(window->subjectField)) {
        CGumpManager::ClearFocus();
        CGumpManager::SetFocus(window->subjectField);
    }
}

void BBNewMessageCallback(CGump* board) {
    if (CBBGump* b = As<CBBGump>(board, &CGump::IsBBGump)) {
        b->ComposeMessage(0, std::string());
    }
}

void BBScrollCallback(CGump* board) {
    if (CBBGump* b = As<CBBGump>(board, &CGump::IsBBGump)) {
        b->ScrollLines(-1);
    }
}

void BBScrollDownCallback(CGump* board) {
    if (CBBGump* b = As<CBBGump>(board, &CGump::IsBBGump)) {
        b->ScrollLines(1);
    }
}

// ---- A line ----

CBBLineGump::CBBLineGump(CBBGump* board, CDynamicObj* message, CDynamicObj* parent,
                         const std::string& lineText)
    : CGump(parent ? CBBGump::kListLeft + kReplyIndent : CBBGump::kListLeft, CBBGump::kListTop, board,
            message, 1, CBBGump::kListRight - CBBGump::kListLeft - (parent ? kReplyIndent : 0),
            kBBLineHeight),
      threadParent(parent), threadParentSerial(parent ? parent->serial : 0), text(lineText),
      messageSerial(message ? message->serial : 0) {
    gumpName = "bbline gump";
    // Stays hidden at the list top until Relayout gives it a place.
    visible = 0;
    CreateFrame(0, width, height);
    // This link is how the world hooks find the line when the message leaves.
    if (message) {
        message->pGump = this;
    }
    Redraw();
}

CBBLineGump::~CBBLineGump() {
    // Clears the link only if it still names this line, so a window that has since taken its place
    // is kept.
    if (CDynamicObj* message = Message(); message && message->pGump == this) {
        message->pGump = nullptr;
    }
}

CBBGump* CBBLineGump::Board() const {
    return As<CBBGump>(pParent, &CGump::IsBBGump);
}

CDynamicObj* CBBLineGump::Message() const {
    return messageSerial ? CObjectManager::FindObject(messageSerial) : nullptr;
}

uint32_t CBBLineGump::MessageSerial() const {
    return messageSerial;
}

void CBBLineGump::Redraw() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    DrawArt(kLineArt, kLineArtX, 0, *picture);
    int tw = 0;
    int th = 0;
    int ta = 0;
    // Measures a fixed sample rather than the line's own text, so the text sits at the same height
    // on every line whatever letters it holds.
    FontManager::GetStringInfo(kLineFont, "Aq", tw, th, ta);
    const int textX = kLineTextGap + GumpArtWidth(kLineArt);
    FontManager::DrawStringBufEllips(textX, (height - th) / 2 + ta, kLineFont, kTextHue, text.c_str(),
                                     picture->Pixels(), picture->width,
                                     Rect{textX, 0, picture->width, height});
    // Has to come after the line art, because it clears the icon area before drawing.
    DrawThreadIcon();
}

void CBBLineGump::DrawThreadIcon() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    int w = 0;
    int h = 0;
    GetGumpArtSize(kThreadIconArea, &w, &h);
    // Wipes the old icon first, within both the icon area and the picture, as state -1 draws
    // nothing over it.
    for (int row = 0; row < std::min<int>(h, picture->height); ++row) {
        for (int col = 0; col < std::min<int>(w, picture->width); ++col) {
            picture->Row(row)[col] = 0;
        }
    }
    if (threadState == 0) {
        DrawArt(kThreadClosedArt, 0, 0, *picture);
    } else if (threadState == 1) {
        DrawArt(kThreadOpenArt, 0, 0, *picture);
    }
}

void CBBLineGump::ToggleThread(int px, int py) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(kThreadIconArea, &w, &h);
    // Clicks outside the icon area, and lines without replies, are ignored, so callers may pass
    // any point.
    if (threadState < 0 || w <= 0 || px < 0 || py < 0 || px >= w || py >= h) {
        return;
    }
    threadState = threadState ? 0 : 1;
    DrawThreadIcon();
    if (CBBGump* board = Board()) {
        board->Relayout();
    }
}

void CBBLineGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

// A hidden line takes no clicks even though it keeps a position. The whole rectangle counts,
// transparent pixels included.
bool CBBLineGump::HitTest(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CBBLineGump::HandleLButtonDown(int px, int py) {
    if (CBBGump* board = Board()) {
        board->BringToFront(false);
    }
    MouseManager::SetCapture(this);
    pressX = px;
    pressY = py;
    grabX = px;
    grabY = py;
    buttonHeld = 1;
    // clickState is 0 when idle, 1 after a first press and 2 after a second press within the
    // double-click time. Only the first press starts the clock.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

// Settles a first press once the double-click time is over. Still held, it counts as a drag, and
// moved makes the coming release do nothing; already released, it was a single click and toggles
// the thread if the press was on the icon.
void CBBLineGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - clickTick > DoubleClickTime()) {
        clickState = 0;
        if (buttonHeld) {
            moved = true;
        } else {
            ToggleThread(pressX, pressY);
        }
    }
}

void CBBLineGump::HandleMouseDrag(int px, int py) {
    if (buttonHeld) {
        if (CBBGump* board = Board()) {
            // Dragging a line drags the whole board; the line goes along, so the grab point needs
            // no update.
            board->Move(px - grabX, py - grabY, true);
        }
    }
}

void CBBLineGump::HandleLButtonUp(int px, int py) {
    buttonHeld = 0;
    ReleaseCaptureHandler();
    if (moved) {
        moved = false;
        clickState = 0;
        return;
    }
    // A second press asks for the message when it is released, but one request at a time: while
    // one is in flight the double click is dropped.
    if (clickState == 2) {
        clickState = 0;
        BulletinBoardState& state = GetBulletinBoardState();
        CBBGump* board = Board();
        if (!state.requestInFlight && board) {
            state.requestInFlight = true;
            state.requestedParent = threadParentSerial;
            SendRequest(kRequestMessage, board->BoardSerial(), messageSerial);
        }
    } else if (px < kToggleColumn) {
        // A click in the icon column toggles at once instead of waiting out the double-click time.
        // Going back to 0 makes the next press a new first press, so two quick clicks here toggle
        // twice and request nothing.
        clickState = 0;
        ToggleThread(px, py);
    }
}

void CBBLineGump::HandleRButtonUp(int px, int py) {
    if (CBBGump* board = Board()) {
        int sx = px;
        int sy = py;
        // The board expects its own coordinates, so the point goes from line to screen to board
        // before the click is handed on.
        GumpToScreenCoords(this, sx, sy);
        ScreenToGumpCoords(board, sx, sy);
        board->HandleRButtonUp(sx, sy);
    }
}

// Each new handler keeps the one installed before it and passes on whatever is not a board line,
// so handlers set earlier still run.
void RegisterBulletinBoards() {
    WorldHooks& world = GetWorldHooks();
    world.ObjectGumpLeaving = [others = world.ObjectGumpLeaving](CDynamicObj* object) {
        if (CBBLineGump* line = As<CBBLineGump>(object ? object->pGump : nullptr, &CGump::IsBBLineGump)) {
            if (CBBGump* board = line->Board()) {
                board->RemoveLine(line);
            }
            // Needed when RemoveLine returned early or the line had no board; otherwise the line's
            // destructor has already cleared the link.
            if (object->pGump == line) {
                object->pGump = nullptr;
            }
            return false; // the object's other window goes as usual
        }
        return others ? others(object) : false;
    };
    // A message item deleted while it still has a line (released from its board, for one).
    world.ClearGumpOwner = [others = world.ClearGumpOwner](CGump* gump, CDynamicObj* object) {
        if (CBBLineGump* line = As<CBBLineGump>(gump, &CGump::IsBBLineGump)) {
            if (object && object->pGump == line) {
                object->pGump = nullptr;
            }
            // With a serial of 0, Message() returns null, so the line's destructor does not look
            // up the item that is being deleted.
            line->messageSerial = 0;
            if (CBBGump* board = line->Board()) {
                board->RemoveLine(line);
            }
            return;
        }
        if (others) {
            others(gump, object);
        }
    };
}
