/*
 * Provides the common window behind the messenger gumps: it paints the frame and header text into
 * a picture, places the toolbar, fields and content, and handles dragging, the minimized icon and
 * closing. A derived constructor sets its texts, creates its children and then calls
 * FinishConstruction; later size or text changes go through Resize or RefreshHeader, which repaint
 * the picture and then lay out the children. The file also holds the shared table of open windows,
 * and the hooks through which the link and the message store reach those windows. Store data is
 * read under one mutex, which is released before commands are sent or windows refreshed.
 */
#include "chat/MessengerGump.h"

#include "app/Settings.h"
#include "chat/AddressListBox.h"
#include "chat/GMSCommands.h"
#include "chat/MailFormat.h"
#include "chat/MessageListBox.h"
#include "chat/MessageStore.h"
#include "chat/MessengerComposeGump.h"
#include "chat/MessengerListGump.h"
#include "chat/MessengerWebGump.h"
#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/HTMLBox.h"
#include "gump/MouseManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/PixelFormat.h"
#include "render/SpanOperators.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "screens/ResizeCallbacks.h"
#include "windows/CPaperdollGump.h"
#include "world/CPlayerMobile.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int kCornerArt = 2602;
constexpr int kEdgeArt = 2700;
constexpr int kFrameArt = 2600;
constexpr uint32_t kTitleStyle = 20;
constexpr uint32_t kDescriptionStyle = 0;
constexpr uint32_t kHeaderStyle = 4;
constexpr int32_t kTextColour = 1;
constexpr int kTitleY = 16;
constexpr int kHeaderLabelRight = 120;
constexpr int kHeaderStep = 23;

struct ButtonArt {
    int normal;
    int pressed;
    int over;
    bool toggle;
};
// Indexed by button kind, so the rows must stay in the order of the kinds. The columns are the
// normal, pressed and hover art and whether the button is a toggle; only the last row is one.
constexpr ButtonArt kButtonArts[kMsgButtonKinds] = {
    {2703, 2703, 0, false},    {2710, 2711, 0, false},    {2708, 2709, 0, false},
    {4023, 4025, 4024, false}, {4020, 4022, 4021, false}, {4014, 4016, 4015, false},
    {4029, 4031, 4030, false}, {4014, 4016, 4015, false}, {4017, 4019, 4018, false},
    {4002, 4004, 4003, false}, {4005, 4007, 4006, false}, {4026, 4028, 4027, false},
    {4011, 4013, 4012, false}, {4008, 4010, 4009, false}, {211, 210, 0, true},
};

int ArtW(int art) {
    return GumpArtWidth(static_cast<uint32_t>(art));
}

int ArtH(int art) {
    return GumpArtHeight(static_cast<uint32_t>(art));
}

// The height of the title strip: the top right corner's height, but never less than the title
// and the strip's buttons need, so that a short frame art does not put them over the content.
constexpr int kMinHeaderBand = 40;
int HeaderBand() {
    return std::max(ArtH(kCornerArt), kMinHeaderBand);
}

uint16_t DisplayColour(int32_t colour) {
    // Keeps the low 15 bits and converts them if the screen uses the 565 layout; otherwise the
    // value is used as it is.
    const uint16_t c = static_cast<uint16_t>(colour & 0x7FFF);
    return GraphicManager::Use565() ? pixel::To565(c) : c;
}

void MinimizePressed(CGump* window) {
    if (window) {
        window->Minimize();
    }
}

void ClosePressed(CGump* window) {
    delete window;
}

// The nine-piece frame of arts base..base + 8 over a picture.
void DrawNinePiece(Bitmap16& picture, int base) {
    const Rect area{0, 0, picture.width, picture.height};
    const int w = picture.width;
    const int h = picture.height;
    const auto piece = [&](int art, int px, int py) {
        DrawGumpArtClipped(SpanCopy, static_cast<uint32_t>(art), area, px, py, picture.Pixels(), w, h);
    };
    // Draws the left piece, repeats the middle one and puts the right piece on last to cover any
    // overhang. With width 100, end pieces of 20 and a middle of 25, the middles start at 20, 45
    // and 70, and the last runs under the right piece at 80.
    const auto band = [&](int first, int py) {
        piece(first, 0, py);
        const int step = ArtW(first + 1);
        // Art without a width would leave px unchanged and the loop would not end; the row check
        // below guards the height in the same way.
        if (step > 0) {
            for (int px = ArtW(first); px < w - ArtW(first + 2); px += step) {
                piece(first + 1, px, py);
            }
        }
        piece(first + 2, w - ArtW(first + 2), py);
    };
    const int topHeight = ArtH(base + 1);
    band(base, 0);
    // Steps by the shortest of the three row pieces, so that none of them leaves a gap between
    // rows.
    const int rowStep = std::min({ArtH(base + 3), ArtH(base + 4), ArtH(base + 5)});
    if (rowStep > 0) {
        for (int py = topHeight; py < h - topHeight; py += rowStep) {
            band(base + 3, py);
        }
    }
    // Drawn last to cover middle rows that reach too far down. It starts one top-row height above
    // the bottom edge, so the frame relies on both rows being equally high.
    band(base + 6, h - topHeight);
}

} // namespace

MessengerWindows& OpenMessengerWindows() {
    static MessengerWindows open;
    return open;
}

MessengerSettings& GetMessengerSettings() {
    static MessengerSettings s;
    return s;
}

void ResetMessengerSettingsForTests() {
    GetMessengerSettings() = MessengerSettings{};
}

std::u16string MessengerDecimal(int64_t value) {
    std::u16string text;
    for (char c : std::to_string(value)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

std::u16string MessengerSenderId() {
    return MessengerSenderAddress(MessengerPlayerSenderId());
}

// Takes no lock itself, so the caller must hold the store lock. Counts up from index 0 until the
// first null.
int LockedMessageCount() {
    int n = 0;
    while (MessengerMessageAt(n)) {
        ++n;
    }
    return n;
}

// Has the same lock rule as LockedMessageCount.
int LockedAddressCount() {
    int n = 0;
    while (MessengerAddressAt(n)) {
        ++n;
    }
    return n;
}

void MessengerMarkRead(int index) {
    int32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        MessengerMessage* m = MessengerMessageAt(index);
        if (!m) {
            return;
        }
        m->readFlag = 1;
        // The id is copied so that the command can be sent after the lock is released. A message
        // with id 57 sends "57 1"; an index without a message sends nothing.
        id = m->messageId;
    }
    SendGMSCommand(14, MessengerDecimal(id) + u" 1");
    MessengerRefreshWindows();
}

void MessengerDeleteCard(int index) {
    std::u16string addressText;
    int addressIndex = -1;
    {
        std::lock_guard<std::mutex> lock(MessengerStoreLock());
        const MessengerMessage* m = MessengerMessageAt(index);
        if (!m) {
            return;
        }
        for (int i = 0; MessengerAddressAt(i); ++i) {
            const MessengerAddress* a = MessengerAddressAt(i);
            // The card is found by address alone and the first match is used. Text and index are
            // kept for the steps after the lock.
            if (a->address == m->fromAddress) {
                addressText = MessengerAddressText(a->address, a->name, a->description);
                addressIndex = i;
                break;
            }
        }
    }
    // A sender who is not in the address book has no card to delete, so only the message is
    // removed.
    if (addressIndex >= 0) {
        SendGMSCommand(5, addressText);
        MessengerDeleteAddress(addressIndex);
    }
    MessengerDeleteMessage(index);
    MessengerRefreshWindows();
}

void MessengerRefreshOpenWindows() {
    MessengerWindows& open = OpenMessengerWindows();
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        // Stops at the first gump that is no longer live, without reading its pNext.
        if (!IsLiveGump(g)) {
            break;
        }
        if (g->IsPaperdollGump()) {
            static_cast<CPaperdollGump*>(g)->SetDirty();
        } else if (g == open.list || g == open.read || g == open.composeOrSend) {
            // The cast holds because the three slots compared above contain only messenger
            // windows. Address lists are not refreshed here; they have their own redraw hook
            // below.
            static_cast<MessengerGump*>(g)->RefreshHeader();
        }
    }
}

void InstallMessengerWindowHooks() {
    // An internal link followed in an HTML box asks the link for the page.
    GetHTMLBoxShared().requestInternalPage = [](const std::u16string& target) {
        SendGMSCommand(kGMSPageRequest, target);
    };
    // The hooks look windows up in the shared slots when they are called and capture nothing, so a
    // window closed since then is seen as null and not through an old pointer.
    MessengerLinkHooks& link = GetMessengerLinkHooks();
    link.showWebPage = [](const std::u16string& page) {
        MessengerWebGump* web = MessengerWebGumpInstance();
        if (web) {
            web->SetPage(page);
        }
        // False tells the caller that there was no web window to show the page in.
        return web != nullptr;
    };
    link.messagesWindowOpen = [] { return OpenMessengerWindows().list != nullptr; };
    link.bodyArrived = [](int index) { MessengerOpenRequestedBody(index); };
    link.openComposeWindow = [](const MessengerMailForm& form) { OpenMessengerSendGump(form); };
    MessengerStoreHooks& hooks = GetMessengerStoreHooks();
    hooks.refreshWindows = [] { MessengerRefreshOpenWindows(); };
    hooks.redrawMessageList = [] {
        MessengerGump* list = OpenMessengerWindows().list;
        if (list && list->messageList) {
            list->messageList->Redraw();
        }
    };
    hooks.redrawAddressLists = [] {
        for (MessengerGump* w : {OpenMessengerWindows().addressBook, OpenMessengerWindows().picker}) {
            if (w && w->addressList) {
                w->addressList->Redraw();
            }
        }
    };
}

int MessengerUnreadCount() {
    return MessengerCountUnread();
}

int MessengerTextWidth(std::u16string_view text, uint32_t style) {
    // The style is shared state, so each push needs its pop before returning. Measuring must use
    // the style the text is later drawn with, or right-aligned and centred text lands in the wrong
    // place.
    PushUnicodeStyle(style);
    // A string_view need not end in a null character, which the font function needs, so the text
    // is copied first.
    const std::u16string s(text);
    const int w = UnicodeGetStringWidth(s.c_str());
    PopUnicodeStyle();
    return w;
}

void DrawMessengerText(Bitmap16& picture, std::u16string_view text, uint32_t style, int32_t colour, int px,
                       int py, const Rect& clip) {
    // Limits the clip to the picture so that drawing stays inside its pixels. On a picture 400
    // wide and 300 high, a clip of (-5, 0, 500, 40) becomes (0, 0, 400, 40).
    const Rect c{std::max(clip.left, 0), std::max(clip.top, 0), std::min<int>(clip.right, picture.width),
                 std::min<int>(clip.bottom, picture.height)};
    // Returns before the style is pushed, so the push and pop stay paired.
    if (c.IsEmpty() || text.empty()) {
        return;
    }
    PushUnicodeStyle(style);
    const std::u16string s(text);
    UnicodeDrawString(picture.Pixels(), picture.width, s.c_str(), px, py, DisplayColour(colour), c);
    PopUnicodeStyle();
}

MessengerGump::MessengerGump() {
    gumpName = "messenger gump";
}

MessengerGump::~MessengerGump() = default;

// Keeps at most kMessengerFieldUnits - 1 characters; shorter text is unchanged.
std::u16string MessengerGump::Field(std::u16string_view text) {
    return std::u16string(text.substr(0, kMessengerFieldUnits - 1));
}

// The default for windows that expect no command: true means the window still exists, so the
// reporting dialog closes itself.
bool MessengerGump::HandleToolbarCommand(int, const char16_t*, int) {
    return true;
}

void MessengerGump::AddToolbarButton(int kind, int position) {
    // A kind can be added once; a repeat is ignored and the first button and its position stay.
    if (kind < 0 || kind >= kMsgButtonKinds || toolbar[kind]) {
        return;
    }
    const ButtonArt& art = kButtonArts[kind];
    // Resize, minimize and close act on the window directly through their own callbacks; the rest
    // notify the parent.
    ButtonCallback callback = NotifyParentCallback;
    if (kind == kMsgResize) {
        callback = MessengerResizeCallback;
    } else if (kind == kMsgMinimize) {
        callback = MinimizePressed;
    } else if (kind == kMsgClose) {
        callback = ClosePressed;
    }
    auto* b =
        new CButtonGump(0, 0, this, static_cast<int>(art.toggle ? ButtonMode::Toggle : ButtonMode::Push), 0,
                        callback, art.normal, art.pressed, 0);
    b->hoverArt = art.over;
    // These kinds carry their own number as the parameter, the value the HandleButtonPress methods
    // switch on.
    if (kind >= kMsgOK) {
        b->parameter = kind;
        b->hasParameter = 1;
    }
    CGumpManager::AddGump(b, this);
    toolbar[kind] = b;
    toolbarPosition[kind] = position;
}

void MessengerGump::EnableButton(int kind, bool on) {
    // A kind without a button is ignored, so UpdateToolbar may name kinds that a window did not
    // add.
    if (kind >= 0 && kind < kMsgButtonKinds && toolbar[kind]) {
        toolbar[kind]->disabled = on ? 0 : 1;
    }
}

// Resizing to the current size changes nothing but repaints the header and lays the children out
// again.
void MessengerGump::RefreshHeader() {
    Resize(width, height, 0);
}

void MessengerGump::DrawHeaderLines() {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    Bitmap16* picture = CreateFrame(0, w, h);
    // Pixels left at zero count as outside the window in HitTest, so the area around the frame art
    // is not clickable.
    picture->Fill(0);
    DrawNinePiece(*picture, kFrameArt);
    const int cw = ArtW(kCornerArt);
    const int ch = HeaderBand();
    if (!title.empty()) {
        // A centred title of 90 pixels in a window 250 wide starts at 80; otherwise it starts just
        // right of the corner art.
        const int tx = titleCentred ? (w - MessengerTextWidth(title, kTitleStyle)) / 2 : cw + 2;
        DrawMessengerText(*picture, title, kTitleStyle, kTextColour, tx, kTitleY, Rect{cw, 0, w - cw, ch});
    }
    if (!description.empty() && w - cw > 0) {
        PushUnicodeStyle(kDescriptionStyle);
        // Half a corner stays free on both sides, and the bottom strip with the buttons is cut
        // off, so long text cannot run under them.
        const Rect clip{cw / 2, 0, std::min(w - cw / 2, w), h - ch};
        if (!clip.IsEmpty()) {
            UnicodeDrawStringWrap(picture->Pixels(), w - cw, w, description.c_str(), cw / 2, ch + 2,
                                  DisplayColour(kTextColour), clip, false);
        }
        PopUnicodeStyle();
    }
    const struct {
        bool shown;
        const char16_t* label;
        const std::u16string* text;
    } lines[] = {{showTo, u"TO: ", &toText},
                 {showFrom, u"FROM: ", &fromText},
                 {showDate, u"DATE: ", &dateText},
                 {showSubject, u"SUBJECT: ", &subjectText}};
    int ly = ch + 5;
    const Rect all{0, 0, w, h};
    for (const auto& line : lines) {
        if (!line.shown) {
            continue;
        }
        const int lw = MessengerTextWidth(line.label, kHeaderStyle);
        // Labels end at x 120 and values start there, so the values line up: a label 30 pixels
        // wide starts at 90.
        DrawMessengerText(*picture, line.label, kHeaderStyle, kTextColour, kHeaderLabelRight - lw, ly, all);
        if (!line.text->empty()) {
            DrawMessengerText(*picture, *line.text, kHeaderStyle, kTextColour, kHeaderLabelRight, ly, all);
        }
        // Hidden lines take no room. With TO, FROM and SUBJECT shown, the rows are 5, 28 and 51
        // pixels below the title strip. Layout repeats this count to place the boxes, so the two
        // must change together.
        ly += kHeaderStep;
    }
}

// Places the children for the current size without changing it. Positions 1, 3, 4 and 5 form a row
// of four and 1, 6, 7, 8, 9 and 5 a row of six, sharing their end places; 2 is the centre and 0
// holds the window controls.
void MessengerGump::Layout() {
    const int w = width;
    const int h = height;
    const int cw = ArtW(kCornerArt);
    const int ch = HeaderBand();
    const int e = ArtH(kEdgeArt);
    for (int kind = 0; kind < kMsgButtonKinds; ++kind) {
        CButtonGump* b = toolbar[kind];
        if (!b) {
            continue;
        }
        const int bw = b->width;
        const int bh = b->height;
        // The gap between four buttons after both corners and 5 pixels at each end are taken off.
        // With w 400, cw 20 and bw 30 it is 230 / 3 = 76, which puts positions 1, 3, 4 and 5 at
        // 25, 131, 239 and 345.
        const int f4 = (w - 2 * cw - 4 * bw - 10) / 3;
        // The space shared by the five gaps of a six-button row, divided only in the cases below.
        // With the same sizes it is 170, so the gaps are 34 and positions 6 to 9 fall at 89, 153,
        // 217 and 281.
        const int f6 = w - 2 * cw - 6 * bw - 10;
        int bx = b->x;
        int by = h - ch;
        switch (toolbarPosition[kind]) {
        case 0:
            if (kind == kMsgResize) {
                bx = w - bw;
                by = h - bh;
            } else if (kind == kMsgMinimize) {
                // Stands left of the close button if there is one; otherwise it takes the corner
                // place itself.
                bx = w - bw - cw - (toolbar[kMsgClose] ? toolbar[kMsgClose]->width : 0);
                by = 12;
            } else if (kind == kMsgClose) {
                bx = w - bw - cw;
                by = 12;
            } else {
                bx = (w - bw) / 2;
            }
            break;
        case 1:
            bx = cw + 5;
            break;
        case 2:
            bx = (w - bw) / 2;
            break;
        case 3:
            bx = bw + f4 + cw + 5;
            break;
        case 4:
            bx = w - 2 * bw - f4 - cw - 5;
            break;
        case 5:
            bx = w - bw - cw - 5;
            break;
        case 6:
            bx = bw + f6 / 5 + cw + 5;
            break;
        case 7:
            bx = cw + 2 * f6 / 5 + 2 * bw + 5;
            break;
        case 8:
            bx = cw + 3 * bw + 3 * f6 / 5 + 5;
            break;
        case 9:
            bx = cw + 4 * f6 / 5 + 4 * bw + 5;
            break;
        default:
            break;
        }
        // In a window too narrow for its buttons the sums can be negative, so they are held at the
        // edge.
        b->x = std::max(bx, 0);
        b->y = std::max(by, 0);
    }
    const int fieldWidth = w - cw / 2 - kHeaderLabelRight;
    const int fieldHeight = 2 * e + 18;
    if (recipientField && fieldWidth > 0 && fieldHeight > 0) {
        recipientField->SetRect(kHeaderLabelRight, ch + 5, fieldWidth, fieldHeight);
    }
    int cy = ch + 5;
    // Counts the lines above the subject so that the box sits beside its label. Mail windows show
    // TO and FROM, so with a 40 pixel strip the box goes to 45 + 46 = 91.
    cy += kHeaderStep * ((showTo ? 1 : 0) + (showFrom ? 1 : 0) + (showDate ? 1 : 0));
    if (subjectField && fieldWidth > 0 && fieldHeight > 0) {
        subjectField->SetRect(kHeaderLabelRight, cy, fieldWidth, fieldHeight);
    }
    if (showSubject) {
        cy += kHeaderStep;
    }
    const int areaWidth = w - cw;
    // Leaves a strip as high as the title band for the bottom buttons. With h 300, ch 40 and cy
    // 114 the content gets 141 pixels.
    const int areaHeight = h - cy - ch - 5;
    if (areaWidth > 0 && areaHeight > 0) {
        // One content child is placed: an address list comes before a message list, and both
        // before a text box.
        if (addressList) {
            addressList->SetRect(Rect{cw / 2, cy, cw / 2 + areaWidth, cy + areaHeight});
        } else if (messageList) {
            messageList->SetRect(Rect{cw / 2, cy, cw / 2 + areaWidth, cy + areaHeight}, -1, -1, -1);
        } else if (contentBox) {
            if (singleLineContent) {
                contentBox->SetRect(cw / 2, cy + 31, areaWidth, fieldHeight);
            } else {
                contentBox->SetRect(cw / 2, cy + 4, areaWidth, areaHeight);
            }
        }
    }
    // Painted here because it needs the button's final place. It goes into the picture that
    // DrawHeaderLines has cleared, so that call has to come before Layout.
    if (!toggleLabel.empty() && toolbar[kMsgToggle]) {
        if (Bitmap16* picture = Frame(0)) {
            const CButtonGump* b = toolbar[kMsgToggle];
            DrawMessengerText(*picture, toggleLabel, kHeaderStyle, settings.ChatColorInput,
                              b->x + b->width + 5, b->y, Rect{0, 0, picture->width, picture->height});
        }
    }
}

void MessengerGump::SetBounds(int newX, int newY, int newWidth, int newHeight, int newMinWidth,
                              int newMinHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    minWidth = newMinWidth;
    minHeight = newMinHeight;
}

void MessengerGump::ClaimWindowSlot(MessengerGump*& slot) {
    // The old window is deleted before the slot is set, so its destructor clears only its own
    // entry and the new window is registered last.
    if (slot && IsLiveGump(slot)) {
        delete slot;
    }
    slot = this;
}

void MessengerGump::ReleaseWindowSlot(MessengerGump*& slot) {
    // Clears the slot only while it still names this window, so a window that has been replaced
    // cannot remove its successor's entry.
    if (slot == this) {
        slot = nullptr;
    }
}

// The last step of a derived constructor: buttons, boxes and texts must be set before it, as it
// raises the size to the minimum, paints, lays out and only then adds the window to the manager.
void MessengerGump::FinishConstruction(CGump* parent) {
    // At least one pixel, so that the icon picture has a size even if the art reports none.
    miniWidth = std::max(ArtW(kMsgIconArt), 1);
    miniHeight = std::max(ArtH(kMsgIconArt), 1);
    Bitmap16* mini = CreateFrame(1, miniWidth, miniHeight);
    mini->Fill(0);
    DrawGumpArt(nullptr, static_cast<uint32_t>(kMsgIconArt), 0, 0, mini->Pixels(), mini->width, mini->height);
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    pitch = width;
    DrawHeaderLines();
    Layout();
    CGumpManager::AddGump(this, parent);
}

CGump* MessengerGump::GetGumpAt(int px, int py, CGump* exclude) {
    return GetGumpAtWithChildren(px, py, exclude);
}

void MessengerGump::Draw(const Rect& clip) {
    // Button states are worked out again at each draw, so changes to the selection or the text
    // need no separate notice.
    UpdateToolbar();
    if (!visible) {
        return;
    }
    const Rect r = ScreenRect();
    if (minimized) {
        if (Bitmap16* mini = Frame(1)) {
            // The icon is repainted at each draw, so it follows the unread count while the window
            // stays minimized.
            const int art = MessengerCountUnread() > 0 ? kMsgIconUnreadArt : kMsgIconArt;
            DrawGumpArt(nullptr, static_cast<uint32_t>(art), 0, 0, mini->Pixels(), mini->width, mini->height);
            BlitToGumpScreen(SpanCopyOpaque, *mini, r.left, r.top, clip);
        }
        return;
    }
    if (const Bitmap16* picture = Frame(0)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
    DrawChildren(clip, "MessengerGump::Draw");
}

bool MessengerGump::HitTest(int px, int py) {
    const Bitmap16* picture = Frame(minimized ? 1 : 0);
    // Children come first and count even over a zero pixel of the frame; a minimized window tests
    // only its icon.
    if (!minimized && HitChildren(px, py)) {
        return true;
    }
    if (!picture || px < 0 || py < 0 || px >= picture->width || py >= picture->height) {
        return false;
    }
    return picture->Pixels()[static_cast<size_t>(py) * picture->width + px] != 0;
}

void MessengerGump::HandleLButtonDown(int px, int py) {
    BringToFront(true);
    grabX = px;
    grabY = py;
    buttonHeld = 1;
    if (minimized) {
        // Counts presses on the icon: 1 after the first, 2 after the second. HandleMouseTick sets
        // it back to 0 if the second comes too late.
        if (clickState == 1) {
            clickState = 2;
        } else {
            clickState = 1;
            firstClickTick = platform::GetClock().TickCount();
        }
    }
    MessengerWindows& open = OpenMessengerWindows();
    // Pressing the mail window has just raised it above its picker, so the picker is raised again
    // to stay on top.
    if (open.composeOrSend == this && open.picker && IsLiveGump(open.picker)) {
        open.picker->BringToFront(true);
    }
}

void MessengerGump::HandleMouseTick() {
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTick > platform::DoubleClickTime()) {
        clickState = 0;
        // A button still held when the double-click time runs out counts as a drag, so its release
        // does not also count as a click.
        if (buttonHeld) {
            iconMoved = 1;
        }
    }
}

void MessengerGump::HandleMouseDrag(int px, int py) {
    // Only windows with a resize button can be dragged, so the question, notice and description
    // dialogs stay in place. A grab at (30, 10) and a pointer at (34, 12) move the window by 4 and
    // 2.
    if (buttonHeld && toolbar[kMsgResize] && (px != grabX || py != grabY)) {
        Move(px - grabX, py - grabY, true);
    }
}

void MessengerGump::HandleLButtonUp(int, int) {
    buttonHeld = 0;
    CGump* capture = MouseManager::GetCapture();
    // The capture may be held by a child such as a button, so descendants are released as well.
    if (capture && (capture == this || capture->IsDescendantOf(this))) {
        MouseManager::ReleaseCaptureOf(capture);
    }
    if (iconMoved) {
        iconMoved = 0;
        clickState = 0;
        return;
    }
    // The window is restored on the release of the second press, not on the press itself.
    if (clickState == 2) {
        clickState = 0;
        if (minimized) {
            Restore();
            if (GetWorldHooks().PlaySound) {
                GetWorldHooks().PlaySound(kMsgOpenSound);
            }
            if (Bitmap16* mini = Frame(1)) {
                // Puts the plain icon back; the next minimized draw chooses the art from the
                // unread count again.
                DrawGumpArt(nullptr, static_cast<uint32_t>(kMsgIconArt), 0, 0, mini->Pixels(), mini->width,
                            mini->height);
            }
        }
    }
}

void MessengerGump::HandleRButtonUp(int, int) {
    // Closes the window without a question, even with an unsent message; the derived destructors
    // free the slots.
    delete this;
}

void MessengerGump::Resize(int newWidth, int newHeight, int) {
    // Zero or negative sizes keep the current value: Resize(0, 500, 0) changes only the height.
    // The minimum applies afterwards.
    if (newWidth > 0) {
        width = newWidth;
    }
    if (newHeight > 0) {
        height = newHeight;
    }
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    pitch = width;
    // Painting comes first because it makes a fresh picture, and Layout then writes the toggle
    // label into it.
    DrawHeaderLines();
    Layout();
}

void MessengerGump::HandleKey(int code) {
    // Keys reach only the content box; windows with lists alone ignore them here.
    if (contentBox) {
        contentBox->HandleKey(code);
    }
}
