#pragma once
// HTMLBox: the window element that shows an HTMLDocument: optionally framed, scrolling and
// editable. It follows links (web pages through the browser, internal pages through a hook the
// messenger sets, anchors by scrolling), edits plain text with a caret, a selection, the shared
// cut buffer and the usual keys, and can be moved and resized by the mouse.
#include "gump/ChatControl.h"
#include "gump/HTMLDocument.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// Box bits beside the document flags.
constexpr uint32_t kHtmlBoxNoScrollBar = 0x0004;
constexpr uint32_t kHtmlBoxUnframed = 0x0080;
constexpr uint32_t kHtmlBoxClickReport = 0x0200;
constexpr uint32_t kHtmlBoxSmallFrame = 0x2000;

// Frame arts (top-left first, nine in a row) and the scroll bar's down arrow.
constexpr int kHtmlBoxSmallFrameArt = 3000;
constexpr int kHtmlBoxFrameArt = 3500;
constexpr int kHtmlBoxArrowArt = 252;
constexpr int kHtmlBoxScrollStep = 18;
constexpr int kHtmlBoxMinSize = 30;
constexpr size_t kHtmlBoxSingleLineLimit = 100;
constexpr size_t kHtmlBoxTextLimit = 30000;

class ChatScrollBar;

class HTMLBox : public ChatControl {
public:
    HTMLBox(CGump* parent, int userId, uint32_t flags, bool tabToParent, bool addToParent);

    void SetRect(int x, int y, int width, int height);
    void SetText(const char16_t* text, int32_t textColour);
    void Render();
    void BeginEditing();
    void InvertRect(const Rect& r);
    void InsertText(std::u16string_view text);
    void DeleteSelection(bool copy);
    void DeleteCharAt(int index);
    void ScrollToCaret();
    void HandleScrollBarMoved(int position, int range, CGump* bar) override;
    void HandleScrollBarStep(bool down, CGump* bar) override;

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // The shared right-button action (the GM page menu), when one is set.
    void HandleRButtonDown(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleKey(int code) override;

    // The text of the first run (what an editable box holds).
    std::u16string Text() const;
    bool ReadOnly() const { return flags & kHtmlReadOnly; }

    int userId = 0;
    bool tabToParent = false;
    bool invertedLook = false;
    bool clearOnFirstEdit = true;
    bool movable = false;
    bool resizable = false;
    bool resizing = false;
    bool moving = false;
    int pressX = 0;
    int pressY = 0;
    int scrollRange = 1;
    int scrollPosition = 0;
    int selectionStart = -1;
    int selectionEnd = -1;
    std::array<int, 9> frameArts{};
    uint32_t flags = 0;
    Rect textRect;
    std::unique_ptr<HTMLDocument> document;
    ChatScrollBar* scrollBar = nullptr; // a child; none with kHtmlBoxNoScrollBar
    int32_t textColour = 0;

private:
    bool HasScrollBar() const { return !(flags & kHtmlBoxNoScrollBar); }
    bool Framed() const { return !(flags & kHtmlBoxUnframed); }
    bool InText(int x, int y) const;
    int TextLength() const;
    void ReplaceFirstRun(std::u16string text);
    // A followed link: an internal page request, a web page, or a scroll to an anchor.
    void FollowLinkAt(int x, int y);
    void DrawFrame(Bitmap16& picture);
};

// State every HTML box shares: the last resized size, the last moved position, the cut buffer,
// and what a followed link does.
struct HTMLBoxShared {
    int lastWidth = 300;
    int lastHeight = 170;
    int lastX = 10;
    int lastY = 10;
    std::u16string cutBuffer;
    // An internal link's target goes to the messenger's page request (set by the messenger).
    std::function<void(const std::u16string& target)> requestInternalPage;
    // The right button pressed over a box (the GM tools' page menu, set by the shell).
    std::function<void(HTMLBox* box, int x, int y)> rightButtonDown;
    // Shift held without control or alt (the keyboard state; tests install their own).
    std::function<bool()> shiftHeld;
};
HTMLBoxShared& GetHTMLBoxShared();
void ResetHTMLBoxSharedForTests();
