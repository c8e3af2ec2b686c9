#pragma once
// CGump: the base of every window, widget and on-screen label. A gump is a rectangle with zero
// or more frame pictures, a position relative to its parent and an intrusive list of children.
// The mouse manager, the gump manager, the keyboard routing and the child controls talk to it
// through its virtual operations, kept here in their table order. Type queries answer false in
// the base and true in exactly the class they name; the framework uses them instead of run-time
// type information.
//
// Ownership: a top-level gump belongs to CGumpManager's list from CGumpManager::AddGump until
// it is deleted; a child belongs to its parent. A gump may delete itself from its own handlers.
#include "app/MemoryManager.h"
#include "render/Bitmap16.h"
#include "render/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObj;

// The tooltip override's unset value.
constexpr int kNoToolTipOverride = -123;

class CGump : public CValidatedObject {
public:
    // The default form: every field 0 but gumpArt -1, visible 1, toolTipId -123 and the name.
    CGump();
    // The full form. The parent is not stored (linking is CGumpManager::AddGump).
    CGump(int x, int y, CGump* parent, CObj* owner, int frameCount, int width, int height);
    CGump(const CGump&) = delete;
    CGump& operator=(const CGump&) = delete;

    // --- virtual operations, in table order ---
    // 0: detaches the gump from everything that points at it, deletes its children.
    ~CGump() override;
    // 1: the deepest live child under the point (gump coordinates), this gump, or null.
    virtual CGump* GetGumpAt(int x, int y, CGump* exclude);
    // 2: saves the world pixels under the gump into the manager's save buffer.
    virtual void PreDraw(const Rect& clip);
    // 3: the current frame picture, then the children from back to front.
    virtual void Draw(const Rect& clip);
    // 4: pixel-exact test of the point (gump coordinates).
    virtual bool HitTest(int x, int y);
    virtual void HandleLButtonDown(int x, int y);
    virtual void HandleLButtonUp(int x, int y);
    virtual void HandleRButtonDown(int x, int y);
    virtual void HandleRButtonUp(int x, int y);
    // 9: the plain pointer.
    virtual void HandleMouseMove(int x, int y);
    // 10: no forced cursor kind.
    virtual void HandleMouseMoveAway();
    virtual void HandleMouseDrag(int x, int y);
    virtual void HandleMouseTick();
    virtual void HandleScroll(int position, int range, CGump* source);
    virtual void HandleScrollEnd(int position, int range, CGump* source);
    virtual void Resize(int newWidth, int newHeight, int flag);
    virtual void RequestHelpAt(int x, int y);
    // 17: a key code: a character, 8, 9, 13, 27, or 0xE000 + a virtual key for the extended keys.
    virtual void HandleKey(int code) { (void)code; }
    virtual void Reserved18(int value) { (void)value; }
    virtual void HandleChildChanged(CGump* child) { (void)child; }
    virtual void HandleTab() {}
    virtual void HandleEnter() {}
    virtual void HandleEscape() {}
    virtual void HandleChildSelected(CGump* child) { (void)child; }
    virtual void HandleChildActivated(CGump* child) { (void)child; }
    // 25: once per tick on every top-level gump.
    virtual void Update() {}
    virtual void Reserved26() {}
    virtual void HandleChildClicked(CGump* child) { (void)child; }
    // 28: toolTipId unless unset, else gumpArt; -1 means no tooltip.
    virtual int GetToolTipId(int x, int y);
    virtual void HandleButtonPress(int param) { (void)param; }
    virtual bool IsDropTarget() const { return false; }
    virtual bool IsGameViewRelative() const { return false; }
    virtual bool IsGenericGump() const { return false; }
    virtual bool IsMapGump() const { return false; }
    virtual bool IsGameAreaEdgeGump() const { return false; }
    virtual bool IsInputGump() const { return false; }
    virtual bool IsPaperdollGump() const { return false; }
    virtual bool IsPartyGump() const { return false; }
    // 38: pixel 0 is transparent when drawing and hit testing.
    virtual bool IsColorKeyed() const { return true; }
    // 39: closed by the close-all commands.
    virtual bool IsDisposable() const { return true; }
    virtual bool IsBarkGump() const { return false; }
    virtual bool IsItemArtGump() const { return false; }
    virtual bool IsDragGump() const { return false; }
    virtual bool IsChatGump() const { return false; }
    virtual bool IsGMChatGump() const { return false; }
    virtual bool IsGMChatPart() const { return false; }
    virtual bool IsMessengerGump() const { return false; }
    virtual bool IsReserved47() const { return false; }
    virtual bool IsMessengerListBox() const { return false; }
    virtual bool IsReserved49() const { return false; }
    virtual bool IsChatControl() const { return false; }
    virtual bool IsContainerGump() const { return false; }
    virtual bool IsTextGump() const { return false; }
    virtual bool IsThumbGump() const { return false; }
    virtual bool IsStackGump() const { return false; }
    virtual bool IsShopGump() const { return false; }
    virtual bool IsBillGump() const { return false; }
    virtual bool IsButtonGump() const { return false; }
    virtual bool IsStatusGump() const { return false; }
    virtual bool IsTargetGump() const { return false; }
    virtual bool IsSkillGump() const { return false; }
    virtual bool IsCourseGump() const { return false; }
    virtual bool IsCharCreationGump() const { return false; }
    virtual bool IsReserved63() const { return false; }
    virtual bool IsReserved64() const { return false; }
    // The client options window.
    virtual bool IsOptionsGump() const { return false; }
    virtual bool IsToggleControlGump() const { return false; }
    // Single-line entry fields.
    virtual bool IsInputControlGump() const { return false; }
    virtual bool IsUnicodeInputControlGump() const { return false; }
    virtual bool IsBookGump() const { return false; }
    virtual bool IsSpellbookGump() const { return false; }
    virtual bool IsReserved71() const { return false; }
    virtual bool IsMacroCmdGump() const { return false; }
    virtual bool IsBBGump() const { return false; }
    virtual bool IsBBLineGump() const { return false; }
    virtual bool IsBBMsgGump() const { return false; }
    virtual bool IsFightingGump() const { return false; }
    virtual bool IsReserved77() const { return false; }
    virtual bool IsMissileGump() const { return false; }
    virtual bool IsReserved79() const { return false; }
    virtual bool IsSignGump() const { return false; }
    virtual bool IsHueGump() const { return false; }
    virtual bool IsEditListGump() const { return false; }
    virtual bool IsUnicodeEditListGump() const { return false; }
    virtual bool IsSpellIconGump() const { return false; }
    virtual bool IsWaitingGump() const { return false; }
    virtual bool IsRadarGump() const { return false; }
    virtual bool IsTradeGump() const { return false; }
    virtual bool IsToolTipGump() const { return false; }
    virtual bool IsProfileGump() const { return false; }
    virtual bool IsPointerGump() const { return false; }
    virtual bool IsSkillStateButton() const { return false; }
    virtual bool IsAcctLoginGump() const { return false; }

    // --- links between windows, outside the table ---
    // A bark's window: the window it labels (it moves and rises with it), or null.
    virtual CGump* AttachedWindow() const { return nullptr; }
    // A shop's bill: raised with the shop, or null.
    virtual CGump* BillWindow() const { return nullptr; }

    // --- shared operations ---
    // Adds (or, for the inverse, subtracts) the offsets of the gump and its ancestors, plus the
    // game view's offset once when any of them is game-view relative. A null gump leaves the
    // point unchanged.
    static void GumpToScreenCoords(const CGump* gump, int& px, int& py);
    static void ScreenToGumpCoords(const CGump* gump, int& px, int& py);
    // Moves the gump with its children; with clamp on at least 50 pixels (or the whole gump when
    // smaller) stay inside the back buffer on each axis. Returns how far x moved.
    int Move(int dx, int dy, bool clamp);
    // Puts the gump first in its list (drawn last, hit first). Without keepFocus the keyboard
    // focus leaves any gump that is not a direct child of this one.
    void BringToFront(bool keepFocus);
    // Between the restore and the minimized positions.
    void Minimize();
    void Restore();

    // The frame picture entry i (null when absent or not created yet).
    Bitmap16* Frame(int i) const;
    // Creates frame i as a cleared picture of width x height.
    Bitmap16* CreateFrame(int i, int frameWidth, int frameHeight);
    // The gump's rectangle in client coordinates.
    Rect ScreenRect() const;
    // Whether `ancestor` is this gump's parent, grandparent and so on.
    bool IsDescendantOf(const CGump* ancestor) const;

    const char* gumpName = "normal gump";
    int lastButtonParam = 0;
    CGump* pPressedChild = nullptr;
    int curFrame = 0;
    int numFrames = 0;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int miniWidth = 0;
    int miniHeight = 0;
    int x = 0;
    int y = 0;
    CObj* pOwner = nullptr;
    std::vector<std::unique_ptr<Bitmap16>> pFrames;
    CGump* pNext = nullptr;
    CGump* pPrev = nullptr;
    CGump* pFirstChild = nullptr;
    CGump* pParent = nullptr;
    CGump* pLastChild = nullptr;
    int gumpArt = -1;
    uint8_t page = 0;
    int drawn = 0;
    int minimized = 0;
    int visible = 1;
    int grabX = 0;
    int grabY = 0;
    int restoreX = 0;
    int restoreY = 0;
    int miniX = 0;
    int miniY = 0;
    int slotX = 0;
    int slotY = 0;
    int toolTipId = kNoToolTipOverride;
    // The window's auto-repeat count (buttons reset it on press and release).
    int repeatCount = 0;

protected:
    // Draws the children back to front; a child that fails the validity check ends the walk with
    // the framework's log line under the caller's method name.
    void DrawChildren(const Rect& clip, const char* method);
    // True when a visible, live child is hit at the point (in this gump's coordinates).
    bool HitChildren(int px, int py);

private:
    void Unlink();
};

// Validity of a gump pointer that may dangle, from the live-object registry (never by reading
// freed memory). Logs nothing.
bool IsLiveGump(const CGump* gump);
// The same, logging the framework's fixed failure form when the check fails: "<operation>:
// either pointer '<name>' is not valid, or the data it points to is not valid. <consequence>\n".
bool CheckGump(const CGump* gump, const char* operation, const char* name, const char* consequence);

// Shared handlers of many classes.
bool HitTestFrameRect(const CGump* gump, int x, int y);
bool HitTestFirstFramePixel(const CGump* gump, int x, int y);
// Deletes the window when not null.
void CloseWindowCallback(CGump* window);
