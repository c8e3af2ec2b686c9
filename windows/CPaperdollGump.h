#pragma once
// CPaperdollGump: a mobile shown as a figure dressed in its equipment. The body picture and every
// worn item's paperdoll picture are drawn in a fixed layer order with their hues, the mobile's
// name under them, and on the player's own paperdoll a column of buttons, the party and mail
// icons and a minimise spot. Worn items are picked off the figure by dragging (the player's own,
// while alive), single-clicked (name request or target choice) and double-clicked (use). While a
// wearable item is held over an empty layer the drag window marks the layer and the figure shows
// the item there translucently; the drag window sends the wear request on the drop.
//
// The picture is rebuilt lazily: SetDirty marks it, the next draw rebuilds it.
#include "gump/CGump.h"
#include "net/Packet.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <functional>
#include <string>

class CButtonGump;
class CMobile;

// What the paperdoll needs of the windows and services that live beside or above it. Unset hooks
// are skipped (the button does nothing); an unset send goes to the client socket.
struct PaperdollHooks {
    std::function<void(ConstPacketSpan packet)> send;
    // The quit question (the desktop is saved first).
    std::function<void()> quitQuestion;
    // The chat window is raised, or asked for while connected.
    std::function<void()> openChat;
    // -1 toggles.
    std::function<void(int mode)> requestWarMode;
    // The skills window opens when the skill list comes.
    std::function<void()> skillGumpRequested;
    // The mobile's status window: raised (restored for the player) or made.
    std::function<void(CMobile* mobile)> showStatus;
    // The profile request for a serial, while the game connection exists.
    std::function<void(uint32_t serial)> requestProfile;
    std::function<void()> openMessenger;
    std::function<void()> openParty;
    // Unread messages of the message store.
    std::function<int()> unreadMessages;
    // A target cursor with a callback is up: the callback takes the clicked item; true when it did.
    std::function<bool(CObj* item)> targetItem;
};
PaperdollHooks& GetPaperdollHooks();
void ResetPaperdollHooks();

class CPaperdollGump : public CGump {
public:
    static constexpr int kArt = 2000;
    static constexpr int kOtherArt = 2001;
    static constexpr int kMinimizedArt = 2030;
    static constexpr int kNoLayer = -1;
    static constexpr int kMailLayer = 0xFFFF;
    static constexpr int kLayerOrderSize = 25;
    static constexpr int kBackpackLayer = 21;
    static const int kDefaultOrder[kLayerOrderSize];
    static const int kAlternateOrder[kLayerOrderSize];

    // The parent and the three arguments after the mobile are not used. The name is kept to 60
    // bytes. A pending desktop placement of a paperdoll takes the place of x and y.
    CPaperdollGump(int x, int y, CGump* parent, CMobile* mobile, int unused1, int unused2, int unused3,
                   const char* name, int warFlag);
    // Deletes the barks attached to the window; the mobile forgets it.
    ~CPaperdollGump() override;

    // Rebuilds the picture first when it is marked.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Closes the window.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    // The war button follows the player's war mode when it changes.
    void Update() override;
    bool IsDropTarget() const override { return true; }
    bool IsPaperdollGump() const override { return true; }

    void SetDirty() { dirty = 1; }
    // The layer whose item has a picture pixel under the point, or -1.
    int LayerAt(int x, int y, bool includeBackpack) const;
    // Rebuilds frame 0.
    void Redraw();

    // The mobile, while it exists.
    CMobile* Mobile() const;
    // The drawing order for the mobile's equipment.
    const int* LayerOrder() const;

    CButtonGump* warButton = nullptr;
    int pressedLayer = kNoLayer;
    int mailPressed = 0;
    int isOwnPaperdoll = 0;
    // Set when the desktop gave the window its place.
    bool placedByDesktop = false;
    std::string name;
    DragClickState click;
    int mailArt = 0;
    CGump* mailDragGump = nullptr;
    int dirty = 1;

private:
    void AddButtons(int warFlag);
    int lastWarMode = 0;
    void StartDrag();
    void SingleClick(int x, int y);
    void DoubleClick(int x, int y);
    void DrawEquipment(Bitmap16& frame, CMobile* mobile);
    // Which icon lies under the point: 1 profile, 2 party, 3 mail, 0 none.
    int IconAt(int x, int y) const;
    bool MessengerIcon() const;
};

// Opens paperdolls for CGumpManager::OpenGump (kind 10), answers the drag window's paperdoll
// questions, and marks the paperdolls of a mobile whose equipment changed.
void RegisterPaperdollWindow();
// The open paperdoll of a mobile, or null.
CPaperdollGump* FindPaperdoll(const CMobile* mobile);
// The server asked for a mobile's paperdoll: an open one is restored and raised, otherwise one is
// made at the right edge of the screen and added at top level.
CPaperdollGump* OpenPaperdoll(CMobile* mobile, const char* name, int flag);
void ResetPaperdollsForTests();
