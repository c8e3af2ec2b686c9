#pragma once
// The other widgets of the chat and messenger windows: ChatBorder, a strip of repeated frame art;
// ChatScrollBar, a vertical bar with two auto-repeat arrows and a thumb; and ChatListPanel, the
// pop-up menu made of four borders, a scroll bar and a text box.
#include "gump/ChatControl.h"
#include "gump/ScrollBarParts.h"

#include <cstdint>

class CButtonGump;
class CThumbGump;
class ChatTextBox;

class ChatBorder : public ChatControl {
public:
    // 1 x 1 at (0, 0), added to the parent; DrawChatBorderEdge places and paints it.
    explicit ChatBorder(CGump* parent);

    // The art repeated downwards from (x, y) for length pixels, the last piece clipped, copied
    // without transparency, into a cleared picture (as CreateFrame makes it).
    static void DrawTiledEdge(Bitmap16& picture, int art, int x, int y, int length);
};

// Places the border at (x, y) with the art's size and the length along the edge, and fills a new
// picture with the art repeated along it.
void DrawChatBorderEdge(ChatBorder* border, bool vertical, int art, int x, int y, int length);

class ChatScrollBar : public ChatControl, public ScrollBarParts {
public:
    explicit ChatScrollBar(CGump* parent);

    // A press on the track: the up arrow takes it above the thumb, the down arrow below.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // While pressed: the pressed arrow's tick (its auto-repeat).
    void HandleMouseTick() override;
    void HandleScroll(int position, int range, CGump* source) override;
    void HandleButtonPress(int param) override;

    // Places the bar at (x, y) with the given height. Not CGump::Resize, which takes a new size
    // from a resize frame.
    void Place(int x, int y, int height);
};

struct ChatListEntry {
    const char16_t* text = nullptr;
    int userValue = 0;
};

class ChatListPanel : public ChatControl {
public:
    static constexpr int kMaxLines = 2048;
    static constexpr int kShownLines = 11;

    ChatListPanel(CGump* parentWindow, const ChatListEntry* entries, int count, int background);

    // The children only.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // Deletes the panel.
    void HandleRButtonUp(int x, int y) override;
    void HandleTextScrolled(int position, int range, int userId) override;
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    void FitToContent(const ChatListEntry* entries, int count, int maximumWidth, int maximumHeight);
    void Layout();
    void FitToParent();

    ChatBorder* topBorder = nullptr;
    ChatBorder* bottomBorder = nullptr;
    ChatBorder* leftBorder = nullptr;
    ChatBorder* rightBorder = nullptr;
    ChatTextBox* textBox = nullptr;
    ChatScrollBar* scrollBar = nullptr;
};
