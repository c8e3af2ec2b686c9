#pragma once
// CDragGump: the picture of the held item that follows the mouse from the pick-up to the drop.
// It holds the mouse capture for its whole life; the left button's release over a window or the
// world view decides where the item goes (the drop packets 0x08, 0x13 and 0xBB), or refuses the
// drop with a sound and keeps the item on the cursor. The right button goes on walking through
// the world view while an item is held, and a wearable item held over a paperdoll marks the
// empty layer it would go to.
//
// The item drag reads the dragged-item record of the object manager (world/CObjectManager.h)
// and is made by CObjectManager::GetObject; the generic drag shows a gump art picture (the
// paperdoll's mailbag). Destroying the drag gump ends the drag: pDragGump and `dragging` are
// cleared and the capture is released.
//
// The windows a drop can land on (paperdolls, container windows) live above this layer; what
// the drop needs of them comes through DragGumpHooks.
#include "gump/CGump.h"

#include <cstdint>
#include <functional>

class CDragGump : public CGump {
public:
    // Gump-art pictures stand for the item graphics from this one on (graphic - 11369).
    static constexpr uint16_t kFirstGumpArtGraphic = 13700;
    static constexpr uint16_t kLastGumpArtGraphic = 13729;
    static constexpr int kGumpArtGraphicOffset = 11369;
    // The refusal sound.
    static constexpr int kRefuseSound = 81;

    // The item drag, from the dragged-item record.
    CDragGump();
    // The generic drag of a gump art picture.
    explicit CDragGump(int gumpArtId);
    ~CDragGump() override;

    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    bool IsDisposable() const override { return false; }
    bool IsDragGump() const override { return true; }

    // A gump is being destroyed: the drag gump forgets it as its marked paperdoll.
    static void ForgetGump(const CGump* gump);
    // The live drag gump, or null.
    static CDragGump* Current();

    // The server refused the pick-up (packet 0x27 with its reason byte): the item goes back where
    // it was taken from, the drag ends, and reasons 0-4 show their system message.
    static void RejectPickUp(uint8_t reason);

    // The paperdoll whose empty layer is marked for the held item, or null.
    CGump* pHighlight = nullptr;
    // 1 for the paperdoll's mailbag drag (set by the paperdoll after construction).
    int32_t isMailbag = 0;
    // 1 between a right-button press and its release.
    int32_t rightButtonDown = 0;

private:
    // 1 for the item drag (the dragged-item record is this gump's item).
    bool itemDrag = false;

    void Begin();
    void Finish();
    void DrawItemPicture();
    void DrawGumpArtPicture(int artId);
    Bitmap16* NewPicture(int pictureWidth, int pictureHeight);

    // The paperdoll's mark follows the gump under the client point.
    void MarkLayerUnder(CGump* target);
    void ForgetHighlight();
    // The drop steps. Each answers what became of the drag gump.
    enum class Outcome { Kept, Refused, Deleted };
    Outcome DropOnWorld(CGump* view, int clientX, int clientY);
    Outcome DropOnGround(int viewX, int viewY);
    Outcome DropOnPaperdoll(CGump* paperdoll, int clientX, int clientY);
    Outcome DropOnContainerWindow(CGump* window, int clientX, int clientY);
    Outcome DropOnSpellbook(CGump* book);
    bool MailbagDrag() const;
};

// What the drag gump needs of the windows above the gump framework and of the sound player. The
// shell (or the window library at start-up) sets them; an unset hook answers "no" or -1, so a
// drop on a window whose class is not there is refused.
struct DragGumpHooks {
    // The refusal sound (sound id, every other argument 0).
    std::function<void(int sound)> playSound;

    // Paperdolls (gumps answering IsPaperdollGump; their mobile is pOwner).
    // The layer under a point of the paperdoll (layer 21 included), -1 for none.
    std::function<int(CGump* paperdoll, int x, int y)> paperdollLayerAt;
    // The layer the paperdoll shows marked, -1 for none.
    std::function<int(CGump* paperdoll)> paperdollMarkedLayer;
    std::function<void(CGump* paperdoll, int layer)> setPaperdollMarkedLayer;
    // A press on the paperdoll that might still have become a drag is forgotten.
    std::function<void(CGump* paperdoll)> clearPaperdollPress;
    // The paperdoll redraws its picture.
    std::function<void(CGump* paperdoll)> paperdollSetDirty;

    // Container windows (gumps answering IsContainerGump): the held item is dropped at a point
    // of the window; false refuses it.
    std::function<bool(CGump* window, int x, int y)> containerDropDraggedItem;
};

DragGumpHooks& GetDragGumpHooks();
// Tests: every hook unset.
void ResetDragGumpHooks();
