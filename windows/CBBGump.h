#pragma once
// Bulletin boards. CBBGump lists a board's messages as CBBLineGump lines (author, subject and
// time; replies indented under the message they answer and hidden until the thread is opened);
// a double click on a line asks the server for the message, which opens in a CBBMsgGump with
// reply and remove buttons. The same message window in compose mode writes a new message or a
// reply (a subject and a body of up to 79 lines) and posts it. Everything travels in 0x71.
#include "gump/CGump.h"

#include <cstdint>
#include <string>
#include <vector>

class CButtonGump;
class CDynamicObj;
class CInputControlGump;
class CThumbGump;

inline constexpr int kBBLineHeight = 18;

class CBBLineGump;

class CBBGump : public CGump {
public:
    static constexpr int kArt = 2170;
    static constexpr int kListLeft = 109;
    static constexpr int kListTop = 159;
    static constexpr int kListRight = 354;
    static constexpr int kListBottom = 324;

    CBBGump(CDynamicObj* board, const char* title);
    // Takes the board's messages out of the world: they exist only while the board is open.
    ~CBBGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleScroll(int position, int range, CGump* source) override;
    bool IsBBGump() const override { return true; }

    // A line for the message (under its thread parent when there is one).
    void AddMessageLine(CDynamicObj* message, CDynamicObj* parent, const std::string& author,
                        const std::string& subject, const std::string& time);
    // The message left the world.
    void RemoveLine(CBBLineGump* line);
    // A compose window for this board: a new thread (reply-to 0) or a reply.
    void ComposeMessage(uint32_t replyTo, const std::string& subject);
    // One listed line up (-1) or down (+1).
    void ScrollLines(int direction);
    // The lines in list order, and those listed (top-level, or in an open thread).
    std::vector<CBBLineGump*> Lines() const;
    std::vector<CBBLineGump*> ListedLines() const;
    CBBLineGump* LineOf(const CDynamicObj* message) const;
    uint32_t BoardSerial() const;
    // Places every line from its list position and the first listed line; sets the thumb.
    void Relayout();

    int buttonHeld = 0;
    int beingDestroyed = 0;
    CBBLineGump* firstListed = nullptr;
    CThumbGump* thumb = nullptr;
    int lineCount = 0;
    std::string title;
    uint32_t boardSerial = 0;

private:
    std::vector<CBBLineGump*> order;
};

class CBBLineGump : public CGump {
public:
    CBBLineGump(CBBGump* board, CDynamicObj* message, CDynamicObj* parent, const std::string& text);
    ~CBBLineGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    bool IsBBLineGump() const override { return true; }

    void Redraw();
    void DrawThreadIcon();
    // Opens or closes the thread when the point is on the thread icon.
    void ToggleThread(int x, int y);
    CBBGump* Board() const;
    CDynamicObj* Message() const;
    uint32_t MessageSerial() const;

    CDynamicObj* threadParent = nullptr;
    uint32_t threadParentSerial = 0;
    int threadState = -1; // -1 no replies, 0 replies hidden, 1 shown
    int buttonHeld = 0;
    uint32_t clickTick = 0;
    int clickState = 0;
    bool moved = false;
    std::string text;
    uint32_t messageSerial = 0;

private:
    int pressX = 0;
    int pressY = 0;
};

class CBBMsgGump : public CGump {
public:
    static constexpr int kMaxReceivedLines = 80;
    static constexpr int kMaxComposeLines = 79;
    static constexpr size_t kMaxLineLength = 80;
    static constexpr size_t kAuthorLength = 29;
    static constexpr size_t kSubjectLength = 79;
    static constexpr size_t kTimeLength = 41;

    CBBMsgGump(CDynamicObj* object, uint32_t replyTo, const std::string& author, const std::string& subject,
               const std::string& time, bool compose);
    ~CBBMsgGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleScroll(int position, int range, CGump* source) override;
    void HandleKey(int code) override;
    bool IsBBMsgGump() const override { return true; }

    // Appends a received line (cut to 80 characters); false when the body is full.
    bool AddBodyLine(const std::string& line);
    void DrawBody();
    void WrapLine(int index);
    // The message now has a reply: it can no longer be removed.
    void DropRemoveButton();
    int BodyBottom() const;

    CInputControlGump* subjectField = nullptr;
    CThumbGump* thumb = nullptr;
    CButtonGump* postOrReply = nullptr;
    CButtonGump* removeButton = nullptr;
    int buttonHeld = 0;
    bool compose = false;
    uint32_t replyTo = 0;
    // A compose window's board (it keeps the serial: the board may close first).
    uint32_t composeBoard = 0;
    // The message shown, looked up by serial: the item may leave the world first.
    uint32_t messageSerial = 0;
    std::string author;
    std::string subject;
    std::string time;
    std::vector<std::string> lines;
    int firstVisible = 0;
    int caretLine = 0;
    int caretColumn = 0;
    int lineHeight = 1;

private:
    void DrawBackground();
    int ascent = 0;
};

// The board state outside the windows: a message request is in flight, and the thread parent of
// the requested message.
struct BulletinBoardState {
    bool requestInFlight = false;
    uint32_t requestedParent = 0;
};
BulletinBoardState& GetBulletinBoardState();
void ResetBulletinBoardsForTests();
CBBGump* FindBoardWindow(const CDynamicObj* board);

// A message item leaving the world takes its line off its board; the shell calls this at start-up.
void RegisterBulletinBoards();

void BBNewMessageCallback(CGump* board);
void BBScrollCallback(CGump* board);
void BBScrollDownCallback(CGump* board);
void BBReplyCallback(CGump* message);
void BBPostCallback(CGump* message);
void BBRemoveCallback(CGump* message);
void BBMsgScrollUpCallback(CGump* message);
void BBMsgScrollDownCallback(CGump* message);
