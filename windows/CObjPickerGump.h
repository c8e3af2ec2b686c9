#pragma once
// CObjPickerGump: the server's menu shown as a strip of item pictures that scrolls sideways, with
// the question above and the name of the picture under the mouse below. A double click on a
// picture chooses it; the answer (packet 0x7D) goes out when the window is deleted, whichever way
// it closes, with index 0 when nothing was chosen.
#include "gump/CGump.h"
#include "render/Rect.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <string>
#include <vector>

class CButtonGump;
class CInputControlGump;

class CObjPickerGump : public CGump {
public:
    static constexpr int kArt = 2320;
    // Item art ids are the graphic plus this; the art of this id stands in for a missing one.
    static constexpr uint32_t kItemArtBase = 0x4000;
    // Entries whose graphic lies above this are not shown.
    static constexpr uint16_t kLastGraphic = 0x4000;
    // The width a missing art takes.
    static constexpr int kMissingArtWidth = 44;
    static constexpr int kNameLength = 30;

    // The arrays are copied; an empty text takes the item's tile-data name. The count is the
    // graphics' count (hues and texts missing for an entry count as 0 and empty).
    CObjPickerGump(int x, int y, const char* question, uint32_t serial, uint16_t menuId,
                   const std::vector<uint16_t>& graphics, const std::vector<uint16_t>& hues,
                   const std::vector<std::string>& texts);
    // Sends the answer.
    ~CObjPickerGump() override;

    // The frame and the children, only while visible.
    void Draw(const Rect& clip) override;
    // A non-zero pixel of the frame.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // A double click on a picture chooses it and closes the window.
    void HandleLButtonUp(int x, int y) override;
    // Closes the window with no choice.
    void HandleRButtonUp(int x, int y) override;
    // Shows the name of the picture under the mouse.
    void HandleMouseMove(int x, int y) override;
    // Follows the mouse while the button is held.
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // One step of the sideways animation.
    void Update() override;

    // Redraws the list area into the frame.
    void DrawItems();
    // The entry under a window point (in the list area), or -1.
    int EntryAt(int x, int y) const;
    // The arrows' actions.
    void ScrollLeft();
    void ScrollRight();
    int Count() const { return static_cast<int>(graphics.size()); }
    const std::string& EntryText(int index) const { return texts[static_cast<size_t>(index)]; }

    DragClickState drag;
    uint32_t serial = 0;
    int firstVisible = 0;
    int scrollOffset = 0;
    int scrollStep = 0;
    int hoveredEntry = -1;
    int chosenEntry = 0;
    uint16_t menuId = 0;
    std::vector<uint16_t> graphics;
    std::vector<uint16_t> hues;
    std::string question;
    uint8_t scrolling = 0;
    std::vector<std::string> texts;
    Rect listArea{40, 47, 257, 91};
    CInputControlGump* nameLabel = nullptr;
    CButtonGump* leftArrow = nullptr;
    CButtonGump* rightArrow = nullptr;

private:
    // The width of an entry's art (the stand-in's when its own is missing), 0 with neither.
    int ArtWidth(int index) const;
    // The width an entry takes in the strip.
    int SlotWidth(int index) const;
    // The strip's first x: the area's left edge, moved left while the animation runs.
    int StripLeft() const;
};

// The arrows: auto-repeat hot spots beside the strip.
void ObjPickerScrollLeftCallback(CGump* picker);
void ObjPickerScrollRightCallback(CGump* picker);
