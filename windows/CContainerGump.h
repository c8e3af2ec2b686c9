#pragma once
// CContainerGump: the window of one container (a box, a pack, a corpse, a worn container). It
// shows the container's gump art with every contained item drawn at its stored place, and
// handles hover, click, double click, pick-up by dragging, drops onto the window and closing.
// The window keeps no item list of its own: it always reads the container's contents, and is
// told to redraw an item's area when the item arrives, moves or leaves.
#include "gump/CGump.h"
#include "net/Packet.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <functional>

class CObj;
class CContainerObj;

// While set, a container window does not redraw the area of each item added to it (the contents
// packet sets it while it fills a container, then redraws the whole window once).
extern int containerBatchAdd;
// Set while container windows are being torn down: no redraw runs.
extern int gumpTeardown;

// What the window needs from the layers beside and above it. Unset hooks are skipped; an unset
// send goes to the client socket.
struct ContainerWindowHooks {
    std::function<void(ConstPacketSpan packet)> send;
    // SoundManager::PlaySound with pan, volume, loop, spread and duplicate flag all 0.
    std::function<void(int sound)> playSound;
    // A target cursor with a callback is up: the callback takes the clicked item. True when it
    // took it (the single click then sends nothing).
    std::function<bool(CObj* item)> targetItem;
    // A number from 0 to n - 1 (the animated window's pauses).
    std::function<int(int n)> random;
};
ContainerWindowHooks& GetContainerWindowHooks();
void ResetContainerWindowHooks();

class CContainerGump : public CGump {
public:
    // The owner must be a container object; the parent is not stored. The caller links it.
    CContainerGump(int x, int y, CGump* parent, CContainerObj* owner, int frameCount, int width, int height,
                   int gumpArtId);
    // Deletes the barks attached to the window, forgets the contents (but a corpse's), deletes
    // the worn layer-29 container with its window, plays the close sound.
    ~CContainerGump() override;

    // Frame 1 while minimised, else frame 0; the children (the minimise hot spot) are not drawn.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Closes the window.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    // x and y are the mouse position in window coordinates.
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // The gump art 9 window's two-frame animation.
    void Update() override;
    bool IsDropTarget() const override { return true; }
    bool IsContainerGump() const override { return true; }

    // Redraws the art and the items into frame 0 inside the clip (window coordinates).
    void RedrawContents(const Rect& clip);
    // Redraws the whole window.
    void RedrawAll();
    // Redraws one item's area (unless containerBatchAdd is set).
    void RedrawItemArea(CObj* item);
    // An item left the container: forgotten as the hovered item, its area redrawn.
    void ItemLeaving(CObj* item);
    // The hovered item becomes this one; on a change the old and then the new item's area are
    // redrawn, so the highlight follows it.
    void SetHoverItem(CObj* item);
    // The topmost contained item with an opaque art pixel under the point, or null.
    CObj* ItemAt(int x, int y) const;
    // The help look-up: the item under the point.
    CObj* RequestHelpItemAt(int x, int y) const { return ItemAt(x, y); }
    // The dragged item released over the window at (x, y): 1 when a drop was sent, 0 when
    // refused (the drag window keeps the item).
    int DropDraggedItem(int x, int y);
    // An item's area inside the window (the second copy of a pile is not part of it); empty
    // when the item has no art.
    Rect ItemArea(const CObj* item) const;

    CContainerObj* Container() const;
    // A pane of a trade window that is not the trade window's own pane: it takes no drops and
    // gives no items.
    bool IsOtherTradePane() const;
    bool IsGumpArtContainer() const;

    // The window of the container the player wears on layer 29 (the bank box).
    static CContainerGump* playerLayer29Gump;

    int bandHeight = 0;
    CObj* hoverItem = nullptr;
    CGump* tradeGump = nullptr;
    DragClickState click;
    int animCounter = 0;
    int animFrame = 0;

    // Tests: the shared pause of the animated windows back to its start value.
    static void ResetForTests();

private:
    void PickUp();
    void SingleClick(CObj* item);
    void SendDrop(uint32_t serial, int dropX, int dropY, int dropZ, uint32_t target);
    CGump* FrontWindow();
};

// Opens container windows for CGumpManager::OpenGump (its container factory).
void RegisterContainerWindowFactory();
// The open and close sounds of a container art, 0 for none.
int ContainerOpenSound(int gumpArtId);
int ContainerCloseSound(int gumpArtId);
// Closes the bank box's window, when one is open (the player asked for a step, or the server
// moved the player).
void CloseBankBoxWindow();
// The drag window's way in: a drop over any window; 0 unless it is a container window that took
// the drop.
int DropOnContainerWindow(CGump* window, int x, int y);
