#pragma once
// CScrollChoiceGump: a framed, scrolling list of up to 100 text entries with a thumb and two
// arrow buttons: the game-server list of the shard screen (with a row of three sort buttons), the
// skill list of the profession screen and a drop-down that writes the chosen entry into an input
// control. CPanelChoiceGump shares the entry table and the choosing rules without frame, arrows or
// thumb: clickable captions that report every press and choice to their owner.
#include "gump/CGump.h"

#include <cstdint>

class CButtonGump;
class CInputControlGump;
class CThumbGump;

// The entries both lists keep, and the click state that chooses among them.
struct ChoiceEntryTable {
    static constexpr int kMaxEntries = 100;
    static constexpr int kTextBytes = 80;
    static constexpr int kDefaultHue = 902;

    int hoverIndex = -1;
    int singleClickResolved = 0;
    int pressed = 0;
    uint32_t pressTick = 0;
    int clickState = 0;
    // Left, top, right, bottom of the rows, all inclusive.
    int listLeft = 0;
    int listTop = 0;
    int listRight = 0;
    int listBottom = 0;
    int topIndex = 0;
    int count = 0;
    int tickCounter = 0;
    int markedIds[3] = {-1, -1, -1};
    int ids[kMaxEntries] = {};
    uint16_t hues[kMaxEntries] = {};
    char texts[kMaxEntries][kTextBytes] = {};
    char16_t wideTexts[kMaxEntries][kTextBytes] = {};
    char note[kTextBytes] = {};
    CGump* owner = nullptr;

    bool InList(int x, int y) const {
        return x >= listLeft && x <= listRight && y >= listTop && y <= listBottom;
    }
    // The entry under a point of the rows, or -1.
    int EntryAt(int y, int rowHeight) const;
    void Add(int id, const char* text, uint16_t hue);
    void AddWide(int id, const char16_t* text, uint16_t hue);
    void ClearTexts();
    // The top index a thumb position gives: position x count / range within [0, count - 1]; 0 for
    // an empty list or a range that is 0 or less.
    int TopFromThumb(int position, int range) const;
};

class CScrollChoiceGump : public CGump {
public:
    static constexpr int kRowFont = 5;

    // Builds the layout and renders.
    CScrollChoiceGump(CGump* owner, int backgroundArt, int x, int y, int width, int height,
                      CInputControlGump* targetControl, bool sortRow, bool wide);
    // For subclasses, which fill every field themselves.
    CScrollChoiceGump();
    ~CScrollChoiceGump() override;

    // A plain copy of the picture (no colour key), then the children.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override {
        (void)x;
        (void)y;
    }
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    // Click resolution and the choose step while the button is held.
    void HandleMouseTick() override;
    // The top index from the thumb.
    void HandleScroll(int position, int range, CGump* source) override;
    bool IsGameViewRelative() const override { return true; }

    // 93: the choose step at a point of the list (may delete the list).
    virtual void ChooseAt(int x, int y);

    // Appends an entry (hue 0 = the default hue); ignored at 100 entries; texts cut to 79.
    void AddEntry(int id, const char* text, uint16_t hue);
    void AddEntryW(int id, const char16_t* text, uint16_t hue);
    // Empties every text (the caller resets the count).
    void Clear();
    void Render();
    // The arrows' steps: the top index moves by one while it stays within [0, count - 1].
    void StepTop(int delta);
    int RowHeight() const;

    ChoiceEntryTable table;
    CThumbGump* pThumb = nullptr;
    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    CInputControlGump* targetControl = nullptr;
    int cancelled = 1;
    int scrollBarX = 0;
    int scrollBarTop = 1;
    int scrollBarBottom = 0;
    int font = kRowFont;
    uint8_t sortRow = 0;
    uint8_t rightClickCancels = 0;
    uint8_t wideFlag = 0;
    int pressX = 0;
    int pressY = 0;
};

class CPanelChoiceGump : public CGump {
public:
    static constexpr int kRowFont = 9;
    static constexpr int kHoverHue = 33;

    // The art becomes the gump art id and is not drawn; the picture starts transparent; the rows
    // fill the whole panel.
    CPanelChoiceGump(int x, int y, int width, int height, CGump* owner, CInputControlGump* targetControl,
                     int art, bool wide);

    // The picture with colour key, then the children.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override {
        (void)x;
        (void)y;
    }
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseTick() override;
    void HandleScroll(int position, int range, CGump* source) override;
    bool IsGameViewRelative() const override { return true; }

    void AddEntry(int id, const char* text, uint16_t hue);
    void AddEntryW(int id, const char16_t* text, uint16_t hue);
    void Clear();
    // The note and the rows over the existing picture, without clearing it.
    void Render();
    // The choose step: a target control takes the entry; the owner hears of every choice.
    void ChooseAt(int x, int y);
    int RowHeight() const;

    ChoiceEntryTable table;
    CInputControlGump* targetControl = nullptr;
    int cancelled = 1;
    int panelHovered = 0;
    uint8_t wideFlag = 0;
    int pressX = 0;
    int pressY = 0;
};
