#pragma once
// CSpellbookGump: a spellbook object's window, drawn as a book. Spreads 1, 3, 5 and 7 are the
// index, each page listing the held spells of one circle; behind them every held spell has a page
// of its own with its name, words, icon and reagents. A double click on a spell casts it; pressing
// a spell's icon and dragging it off the page makes a free-standing spell icon. The contents of the
// book object are one item per held spell, whose amount is the spell number.
#include "windows/CBookGump.h"

#include <cstdint>
#include <vector>

class CContainerObj;

class CSpellbookGump : public CBookGump {
public:
    static constexpr int kBackgroundArt = 2220;
    static constexpr int kBookmarkLeftTop = 2221;
    static constexpr int kBookmarkRightTop = 2222;
    static constexpr int kBookmarkLeftTail = 2223;
    static constexpr int kBookmarkRightTail = 2224;
    static constexpr int kFirstTabArt = 2225;
    static constexpr int kMinimizedArt = 2234;
    static constexpr int kPrevCornerArt = 2235;
    static constexpr int kNextCornerArt = 2236;
    static constexpr int kFirstIconArt = 2240;
    static constexpr int kDividerArt = 2101;
    static constexpr int kIndexPages = 8;
    static constexpr int kTabY = 175;
    static constexpr int kPrevCornerX = 50;
    static constexpr int kNextCornerX = 321;
    static constexpr int kCornerY = 8;
    static constexpr int kLeftX = 62;
    static constexpr int kLeftRight = 182;
    static constexpr int kRightX = 225;
    static constexpr int kRightRight = 348;
    static constexpr int kPageTop = 10;
    static constexpr int kPageBottom = 194;
    static constexpr int kIconY = 40;
    static constexpr int kListTop = 46;
    static constexpr int kListRowTop = 48;
    static constexpr int kCastFont = 9;
    static constexpr int kHeadingFont = 6;
    static constexpr int kWordsFont = 8;
    static constexpr int kInkHue = 648;

    // x -1 centres the window in the game view. Opens at the first index spread, or at the one
    // showing the last spell cast when this book holds it.
    CSpellbookGump(int x, int y, CContainerObj* book);
    // The window of a book the server opens: made centred and added at top level (null for an
    // object that is no container), or an open one shows its spells again.
    static CGump* Open(CObj* book);
    static void Redraw(CGump* window);
    // Lets go of the book object and plays the page sound.
    ~CSpellbookGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Drags a pressed spell out of the book, else moves the window.
    void HandleMouseDrag(int x, int y) override;
    void HandleKey(int) override {}
    void HandleChildChanged(CGump*) override {}
    bool IsDropTarget() const override { return true; }
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return true; }
    bool IsSpellbookGump() const override { return true; }

    void RedrawPages() override;
    void NextPage() override;
    void PrevPage() override;
    void OnClick(int x, int y) override;
    void OnDoubleClick(int x, int y) override;

    // The spell indexes the book holds, in contents order (items whose amount is no spell number
    // are left out).
    std::vector<int> HeldSpells() const;
    // The left page's spread: 1, 3, 5, 7 the index, from 9 the spells' pages.
    int CurrentPage() const { return leftPage; }
    // Opens at a spread (a saved one, say): an even one goes to the spread it belongs to, one past
    // the last goes to the last; redraws without the page sound.
    void TurnTo(int spread);
    // The contents position of the spell listed under a point of an index spread, -1 for none.
    int ListedSpellAt(int x, int y) const;
    // The contents position of the spell whose icon is under a point of a spell spread, -1 for none.
    int IconSpellAt(int x, int y) const;
    // The index spread that shows a circle's list (circles pair 1-2, 3-4, 5-6, 7-8).
    static int IndexSpreadOf(int circle) { return circle % 2 == 0 ? circle - 1 : circle; }

    int spellCount = 0;
    int indexPages = kIndexPages;
    // The contents position of the spell pressed on a page, -1 for none.
    int pressedSpell = -1;

private:
    uint32_t Serial() const;
    void PlaySound();
    void CastAt(int position);
    void DragSpellOut(int position);
    std::vector<int> spells;
};
