#pragma once
// MessengerGump: the common base of the messenger's windows (messages, read, compose, send,
// address book and picker, web page, question, notice, edit description). One look: a nine-piece
// frame with a title, an optional wrapped description, up to four header lines, up to five
// content controls and a toolbar of up to fifteen buttons of fixed kinds; minimised, the window
// is a mail icon that shows whether unread messages wait. Child dialogs report to the window that
// opened them through HandleToolbarCommand.
#include "gump/CButtonGump.h"
#include "gump/ChatControl.h"

#include <cstdint>
#include <string>

class AddressListBox;
class MessageListBox;
class HTMLBox;

// The toolbar's button kinds.
enum MessengerButton : int {
    kMsgResize = 0,
    kMsgMinimize = 1,
    kMsgClose = 2,
    kMsgOK = 3,
    kMsgCancel = 4,
    kMsgBack = 5,
    kMsgSend = 6,
    kMsgReply = 7,
    kMsgDelete = 8,
    kMsgDeleteCard = 9,
    kMsgForward = 10,
    kMsgEdit = 11,
    kMsgNew = 12,
    kMsgAddressBook = 13,
    kMsgToggle = 14,
    kMsgButtonKinds = 15,
};
// What a press on a message asks of its window, and what the picker reports.
constexpr int kMsgCommandRead = 49;
constexpr int kMsgCommandPickAddress = 50;
constexpr int kMsgCommandGMChat = 51;

// Messenger art.
constexpr int kMsgIconUnreadArt = 4000;
constexpr int kMsgIconArt = 4001;
constexpr int kMsgOpenSound = 81;

// The messenger's own settings.
struct MessengerSettings {
    // The web window's first page.
    std::u16string homePage = u"home";
};
MessengerSettings& GetMessengerSettings();

// A window's place and size as saved between openings (x -1: none saved).
struct MessengerGeometry {
    int x = -1;
    int y = 0;
    int width = 0;
    int height = 0;
    bool minimized = false;
};

class MessengerGump;

// The messenger windows that exist at most once; each constructor sets its pointer, each
// destructor clears it. The compose and send windows share one.
struct MessengerWindows {
    MessengerGump* list = nullptr;
    MessengerGump* composeOrSend = nullptr;
    MessengerGump* read = nullptr;
    MessengerGump* addressBook = nullptr;
    MessengerGump* picker = nullptr;
    MessengerGump* web = nullptr;
};
MessengerWindows& OpenMessengerWindows();

class MessengerGump : public ChatControl {
public:
    MessengerGump();
    ~MessengerGump() override;

    // --- the family's two operations ---
    // A child dialog reports: true lets it delete itself, false means this window closed itself.
    virtual bool HandleToolbarCommand(int command, const char16_t* text, int index);
    // Enables the toolbar buttons for the current state; runs before every draw.
    virtual void UpdateToolbar() {}

    // Creates a button of a kind once; the position 0 is the kind's default place, 1 to 9 a place
    // on the bottom row.
    void AddToolbarButton(int kind, int position);
    // Rebuilds the picture and the layout at the current size (the store changed).
    void RefreshHeader();
    // Rebuilds frame 0: frame, title, description and header lines.
    void DrawHeaderLines();
    // Places the buttons and the children for the current size.
    void Layout();
    // Enables or disables a toolbar button (nothing when the window has none of that kind).
    void EnableButton(int kind, bool on);

    CGump* GetGumpAt(int x, int y, CGump* exclude) override;
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    void Resize(int width, int height, int flag) override;
    void HandleKey(int code) override;
    bool IsMessengerGump() const override { return true; }
    bool IsDisposable() const override { return true; }

    CButtonGump* toolbar[kMsgButtonKinds] = {};
    int toolbarPosition[kMsgButtonKinds] = {};
    bool titleCentred = false;
    bool singleLineContent = false;
    std::u16string title;
    std::u16string description;
    bool showTo = false;
    bool showFrom = false;
    bool showDate = false;
    bool showSubject = false;
    std::u16string toText;
    std::u16string fromText;
    std::u16string dateText;
    std::u16string subjectText;
    std::u16string toggleLabel;
    AddressListBox* addressList = nullptr;
    MessageListBox* messageList = nullptr;
    HTMLBox* recipientField = nullptr;
    HTMLBox* subjectField = nullptr;
    HTMLBox* contentBox = nullptr;
    int minWidth = 320;
    int minHeight = 160;
    int buttonHeld = 0;
    int clickState = 0;
    uint32_t firstClickTick = 0;
    int iconMoved = 0;

protected:
    // The end of every window's construction: the minimised picture, the size clamped to the
    // minimum, the picture, the layout, and the window added to the parent (null: top level).
    void FinishConstruction(CGump* parent);
    // The place, size and smallest size a constructor starts from.
    void SetBounds(int newX, int newY, int newWidth, int newHeight, int newMinWidth, int newMinHeight);
    // A once-only window takes its slot, closing the live window that held it.
    void ClaimWindowSlot(MessengerGump*& slot);
    // A destructor gives the slot up if this window still holds it.
    void ReleaseWindowSlot(MessengerGump*& slot);
    // A text cut to a field's 255 characters.
    static std::u16string Field(std::u16string_view text);
};

// Text in a text style and 15-bit colour into a picture, clipped.
void DrawMessengerText(Bitmap16& picture, std::u16string_view text, uint32_t style, int32_t colour, int x,
                       int y, const Rect& clip);
int MessengerTextWidth(std::u16string_view text, uint32_t style);
// The paperdoll's and the icons' count of unread messages.
int MessengerUnreadCount();
// --- what the mail windows share ---
// A number in decimal.
std::u16string MessengerDecimal(int64_t value);
// The player's sender address: the serial in decimal, an at-sign and the messenger domain.
std::u16string MessengerSenderId();
// The table sizes for a caller that holds the store lock (the store's own counts take it).
int LockedMessageCount();
int LockedAddressCount();
// Marks a message read: its flag, the link's command, and the windows refreshed.
void MessengerMarkRead(int index);
// Deletes a message as a greeting card given: its sender's address goes from the address book
// (and the link), then the message; the windows are refreshed. The caller asks for a fresh list.
void MessengerDeleteCard(int index);
// The windows' side of a store change: the paperdolls' mail icons and the headers of the
// Messages, read and compose windows.
void MessengerRefreshOpenWindows();
// The store's and the link's hooks point at the windows (called once at start-up, and by tests).
void InstallMessengerWindowHooks();
// Tests: the messenger's settings back to their defaults.
void ResetMessengerSettingsForTests();
