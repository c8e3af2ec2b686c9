#pragma once
// CTextGump: the journal window. A resizable scroll that shows the text manager's journal, newest
// line at the bottom, each line word-wrapped in its own hue (8-bit lines in font 9, UTF-16 lines
// in the Unicode font). It follows new lines as they arrive unless the player has scrolled away
// or set its hold toggle. Several may be open; the text manager refreshes every one after each
// new line and moves any of them off a line it evicts.
//
// The view is the journal line shown at the top (JournalReader::firstShown) and how many pixels
// of it are hidden above the text area (firstOffset, always less than that line's height).
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"

class CButtonGump;
class CThumbGump;

class CTextGump : public CGump, public JournalReader {
public:
    // Gump art of the window.
    static constexpr int kBackgroundArt = 2080;
    static constexpr int kMiddlePieces = 2;
    static constexpr int kLineUpArt = 2084;
    static constexpr int kLineDownArt = 2085;
    static constexpr int kHeadingArt = 2090;
    static constexpr int kDividerArt = 2091;
    static constexpr int kHoldArt = 2092;
    static constexpr int kMinimiseArt = 2093;
    static constexpr int kResizeArt = 2094;
    static constexpr int kResizeHoverArt = 2095;
    static constexpr int kSmallFormArt = 2096;
    static constexpr int kThumbArt = 31;
    // Sizes and the text area.
    static constexpr int kInitialHeight = 300;
    static constexpr int kMinimumHeight = 220;
    static constexpr int kLargestSide = 4096; // a restored layout never asks for more
    static constexpr int kResizeBottomGap = 20;
    static constexpr int kTextLeft = 38;
    static constexpr int kTextTop = 68;
    static constexpr int kTextRightInset = 49;
    static constexpr int kTextBottomInset = 78;
    static constexpr int kEndRoom = 4; // pixels left free under the newest line at the end
    static constexpr int kFont = 9;
    static constexpr int kUnicodeColourIndex = 30;
    // Scrolling.
    static constexpr int kLineStep = 6;
    static constexpr int kPageLines = 10;
    static constexpr int kTrackLeftInset = 48; // the paging strip: width - 48 to width - 25
    static constexpr int kTrackRightInset = 25;
    static constexpr int kThumbGrabOffset = 8;

    CTextGump(int x, int y);
    ~CTextGump() override;

    // --- virtual operations, in table order ---
    void Draw(const Rect& clip) override;
    // The current frame's non-zero pixels (the small form while minimised), or a child.
    bool HitTest(int x, int y) override;
    // The press-and-drag machine, and the paging repeat starts.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    // Paging on the first tick after the press and every second tick while held; the click
    // timeout.
    void HandleMouseTick() override;
    // The thumb moved: the view follows it.
    void HandleScroll(int position, int range, CGump* source) override;
    // Only the height changes through the grip; a restored layout may give both.
    void Resize(int newWidth, int newHeight, int flag) override;
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return true; }
    bool IsTextGump() const override { return true; }

    // A new journal line: to the end unless holding, then the thumb and the picture.
    void RefreshJournal() override;

    // The view so that the newest line ends at the bottom of the text area.
    void ScrollToEnd();
    // Recomposes the window picture.
    void Redraw();
    // The thumb from the view's place in the journal.
    void SyncThumb();
    // One step of the arrows (each sets the hold toggle).
    void LineUp();
    void LineDown();
    // Paging in the scroll track at a press point (window coordinates).
    void PageAt(int px, int py);
    // The hold toggle pressed: released, the view goes to the end at once.
    void HoldChanged();
    // Opens the resize outline over the window (height only).
    void OpenResizeFrame();

    bool Holding() const;
    void SetHolding();
    // The height of a journal line as this window wraps it (at least 1).
    int LineHeight(const JournalEntry* entry) const;
    // The text width lines are wrapped at.
    int TextWidth() const;
    // The line shown at the top; the oldest line when none is set.
    const JournalEntry* FirstEntry() const;

    DragClickState click;
    int textLeft = kTextLeft;
    int textTop = kTextTop;
    int textRight = 0;
    int textBottom = 0;
    CThumbGump* thumb = nullptr;
    CButtonGump* holdToggle = nullptr;
    int firstOffset = 0;
    int pageRepeat = 0;

private:
    void PlaceTextArea();
    // The view kept on a line of the journal, with an offset inside it.
    void Normalise();
    void DrawLines(Bitmap16& picture);
};

// Kind 7 of CGumpManager::OpenGump: a journal at (0, 0). Called once at start-up.
void RegisterJournalWindow();
