#pragma once
// The world view: the invisible gump over the game area that turns mouse actions on the world
// into game actions: single click (name or look), double click (use or attack, asking first
// before attacking an innocent), drag (pick up an item, pull a mobile's status bar off the world),
// the right button (walk towards the pointer, pathfind on a double click), target clicks (asking
// first where the act may flag the player criminal), follow with Alt, and the hover highlights.
//
// What lies under the pointer is asked of the world drawing through the picker set with
// SetPicker; without one, nothing is under the pointer.
#include <cstdint>
#include <functional>

#include "gump/CGump.h"

class CDrawItem;
class CMobile;

class CMapGump : public CGump {
public:
    CMapGump();
    ~CMapGump() override;

    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonDown(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // The world view is the world itself: it has no picture of its own, so without children
    // there is nothing to save from under it (keeping the whole game area every frame would cost
    // two copies of it for nothing).
    void PreDraw(const Rect& clip) override;
    bool IsDropTarget() const override { return true; }
    bool IsGameViewRelative() const override { return true; }
    bool IsMapGump() const override { return true; }

    void HandleSingleClick(int x, int y);
    void HandleDoubleClick(CObj* object);
    void StartDrag(int x, int y);
    void PathfindClick(int x, int y);
    // The target cursor ends and the question "This may flag you criminal!" asks before the
    // mobile of the serial is given to the target; no cancels the target.
    static void WarnCriminal(uint32_t serial);
    // Asks before attacking the mobile of the serial; yes attacks.
    static void WarnAttack(uint32_t serial);
    // Whether giving the object to the pending target asks first: the NotorietyQuery setting is on
    // and a harmful cursor is over a mobile that may not be harmed safely, or a beneficial one over
    // a mobile that may not be helped safely.
    static bool TargetNeedsWarning(const CObj* object);
    // The object answers the pending target, after the question when TargetNeedsWarning.
    static void TargetObject(CObj* object);

    // The item drawn at a game-area point (objectsOnly leaves land out), or null.
    using Picker = std::function<CDrawItem*(int x, int y, bool objectsOnly)>;
    static void SetPicker(Picker picker);
    static CDrawItem* PickItemAt(int x, int y, bool objectsOnly);
    // The live object drawn at a game-area point (land passed over), or null.
    static CObj* ObjectAt(int x, int y);

    // The hovered mobile and item, or null; a pointer whose object is gone is never given out.
    CMobile* HoverMobile();
    CObj* HoverObject();
    // The object is going: the hover pointers forget it.
    void ForgetObject(const CObj* object);

    // While a placement preview is loaded and the world view is under the mouse, its pieces are
    // shown on the map cell under the mouse (once per drawn frame; the frame's end hides them).
    static void ShowPlacementPreview();
    // Every 100 ms: one step of click-to-walk.
    static void UpdatePathWalk();
    // Drops the mouse-over highlight of a mobile (war-mode requests do this).
    static void DropHoverHighlight();
    // The one world view, or null.
    static CMapGump* Instance();

    uint32_t pressedSerial = 0;
    int32_t dragActive = 0;
    int32_t leftDown = 0;
    int32_t dragStarted = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t rightDown = 0;
    int32_t rightWalkPending = 0;
    uint32_t rightClickTime = 0;
    int32_t rightClickState = 0;
    int32_t rightPressX = 0;
    int32_t rightPressY = 0;
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;

private:
    void SetHoverMobile(CMobile* mobile);
    void SetHoverObject(CObj* object);

    CMobile* pHoverMobile = nullptr;
    uint32_t hoverMobileSerial = 0;
    CObj* pHoverObject = nullptr;
};
