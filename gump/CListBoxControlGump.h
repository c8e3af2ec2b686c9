#pragma once
// CListBoxControlGump: the short list that opens over a window when the user presses a drop-down
// field and writes the chosen entry back into that field. The scroll-art list is dragged through
// with the button held and chooses on release; the framed pop-up list chooses on the next press.
// Both are top-level gumps that hold the mouse capture while open and delete themselves after the
// choice.
#include "gump/CGump.h"

#include <cstdint>

class CInputControlGump;

class CListBoxControlGump : public CGump {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr int kTextBytes = 41;
    static constexpr int kRowHeight = 14;

    // The scroll-art list: as wide as the art, as high as the art plus art + 4; invisible.
    CListBoxControlGump(int x, int y, int art, int ignored1, int ignored2, int font, int hue,
                        int visibleRows);
    // The framed pop-up list of the given size; invisible.
    CListBoxControlGump(int x, int y, int art, int width, int height, int ignored, int font, int hue,
                        int visibleRows);

    // The picture with colour key.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override {
        (void)x;
        (void)y;
    }
    void HandleRButtonUp(int x, int y) override {
        (void)x;
        (void)y;
    }
    // Hover tracking (every tick while the list holds the capture).
    void HandleMouseDrag(int x, int y) override;
    // Auto-scroll of a scrolling list.
    void HandleMouseTick() override;
    void HandleKey(int code) override { (void)code; }

    // 93: -1 redraws everything, an entry index that entry's row.
    virtual void Redraw(int row);

    // Appends an entry (ignored at 100; text cut to 40), grows, keeps the list on the 640 x 480
    // screen and widens it, centred, for a wide text.
    void AddItem(int value, const char* text);

    CInputControlGump* targetControl = nullptr;
    int scrolling = 0;
    int count = 0;
    int hoverIndex = -1;
    int visibleRows = 0;
    int topIndex = 0;
    int values[kMaxEntries] = {};
    char texts[kMaxEntries][kTextBytes] = {};
    uint16_t font = 0;
    uint16_t hue = 0;
    // The framed pop-up form (else the scroll-art form).
    int framedForm = 0;

private:
    void Choose();
    // Scroll-art geometry.
    int TopHeight() const;
    int BottomHeight() const;
    int TextX() const;
    Rect TextClip() const;
    int RowTop(int entry) const;
    Bitmap16* Picture();
    void DrawRowText(Bitmap16& picture, int entry, int rowHue);
    void DrawArrows(Bitmap16& picture);
};

// The three-part scroll background: the top piece (base art) at the top, the middle pieces base +
// 1 to base + middleCount in turn downwards (centred when narrower than the top piece), the last
// one clipped, and the bottom piece (base + middleCount + 1) at the bottom.
void DrawScrollBackgroundPieces(int baseArt, int middleCount, Bitmap16& picture);
