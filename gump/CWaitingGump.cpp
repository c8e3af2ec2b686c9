/*
 * Runs a message box with one button from construction to deletion. The constructor takes the
 * keyboard focus, sizes and centres the box, draws background and text into two pictures and adds
 * a button whose callback leads to Close, the path Enter takes too. Close makes the remembered
 * gump visible again and ends with the box deleted. The destructor then gives back what the
 * constructor took, the wait cursor and the focus, and takes the box out of the chain of modal
 * gumps. The box holds plain pointers to other gumps, so they are checked with IsLiveGump before
 * they are followed, and ForgetGump nulls them.
 */
#include "gump/CWaitingGump.h"

#include "app/ShellState.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstring>

namespace {

// Box sizes beyond twice the frame art, for the blocking and the small box.
constexpr int kBlockingExtraWidth = 268;
constexpr int kBlockingExtraHeight = 124;
constexpr int kSmallExtraWidth = 115;
constexpr int kSmallExtraHeight = 33;
// Outside the world the box centres on this point of the 640 x 480 screen.
constexpr int kMenuCentreX = 320;
constexpr int kMenuCentreY = 240;
// The text.
constexpr int kTextLeft = 44;
constexpr int kTextTop = 44;
constexpr int kTextHue = 902;
constexpr int kBlockingFont = 2;
constexpr int kSmallFont = 1;
// The clips have the same size as the extra sizes above: 312 - 44 = 268 by 168 - 44 = 124, and 159
// - 44 = 115 by 77 - 44 = 33. A change to one set needs the same change in the other.
constexpr Rect kBlockingTextClip{44, 44, 312, 168};
constexpr Rect kSmallTextClip{44, 44, 159, 77};
constexpr int kUnicodeSpaceWidth = 6;
constexpr uint16_t kUnicodeTextColour = 1;

// The box redraws the speech line when it takes or gives back the focus.
void RedrawInputLine() {
    const GumpHooks& hooks = GetGumpHooks();
    if (hooks.redrawInputLine) {
        hooks.redrawInputLine();
    }
}

// The plain pointer with the in-world flag held for the call (outside the world it is forced).
void ForcePointerInWorld() {
    // The flag is global, so its old value is put back right after the call. Left true at the
    // menu, it would make the next box centre on the game view.
    const bool was = inGameFlag;
    inGameFlag = true;
    MouseManager::SetCursorKind(MouseManager::kKindPointer);
    inGameFlag = was;
}

} // namespace

int CWaitingGump::liveCount = 0;

// Neither pModal nor pPrevModal is set here, so making the box modal is a separate step for its
// creator. The destructor unwinds both.
CWaitingGump::CWaitingGump(int, int, const void* message, CGump* showAgain, bool waitMode, bool blockingBox,
                           bool reset, bool unicode)
    : blocking(blockingBox ? 1 : 0), resetOnClose(reset ? 1 : 0), pShowAgain(showAgain),
      isUnicode(unicode ? 1 : 0) {
    // 1.
    ++liveCount;
    gumpName = "waiting gump";
    gumpArt = kFrameArt;
    int aw = 0;
    int ah = 0;
    GetGumpArtSize(kFrameArt, &aw, &ah);
    // 2. The text, cut to the field with its terminator.
    if (message) {
        if (isUnicode) {
            const auto* units = static_cast<const char16_t*>(message);
            size_t n = 0;
            // At most 512 / 2 - 1 = 255 units are copied, so the last two bytes keep the zero they
            // were initialised with and end the text. Each unit is stored low byte first: 0x0141
            // becomes 0x41, 0x01, the order in which ComposeText reads it.
            while (n < kTextBytes / 2 - 1 && units[n] != 0) {
                text[2 * n] = static_cast<uint8_t>(units[n] & 0xFF);
                text[2 * n + 1] = static_cast<uint8_t>(units[n] >> 8);
                ++n;
            }
        } else {
            const char* chars = static_cast<const char*>(message);
            // At most 511 bytes are copied. The array starts zeroed, so no terminator has to be
            // written; a longer message is cut.
            const size_t n = std::min(std::strlen(chars), kTextBytes - 1);
            std::memcpy(text.data(), chars, n);
        }
    }
    // 3. The box takes the keyboard focus.
    pPrevFocus = CGumpManager::pFocus;
    if (pPrevFocus != this) {
        CGumpManager::ClearFocus();
        CGumpManager::pFocus = this;
        RedrawInputLine();
    }
    // 4, 5. Size and place, centred on the game view or the menu screen.
    width = 2 * aw + (blocking ? kBlockingExtraWidth : kSmallExtraWidth);
    // With frame art of 44 by 44 a blocking box is 2 * 44 + 268 = 356 wide and 2 * 44 + 124 = 212
    // high. At the menu it then starts at x = 320 - 178 = 142, y = 240 - 106 = 134.
    height = 2 * ah + (blocking ? kBlockingExtraHeight : kSmallExtraHeight);
    pitch = width;
    if (inGameFlag) {
        x = GraphicManager::getGameplayWindowCenterX() - width / 2;
        y = GraphicManager::getGameplayWindowCenterY() - height / 2;
    } else {
        x = kMenuCentreX - width / 2;
        y = kMenuCentreY - height / 2;
    }
    restoreX = miniX = x;
    restoreY = miniY = y;
    // 6. Frame 1 the background, frame 0 the background with the text.
    Bitmap16* background = CreateFrame(1, width, height);
    // Frame 1's picture is drawn through a pointer taken before this call, so it must stay where
    // it is while frame 0 is created. The background must be finished before ComposeText copies
    // it.
    CreateFrame(0, width, height);
    DrawFramedBackground(kFrameArt, *background, 0);
    ComposeText();
    curFrame = 0;
    // 7, 8. The button, and the wait cursor for a blocking progress box.
    int bw = 0;
    int bh = 0;
    // The place is worked out from the wait button's art for both kinds of button. A top edge two
    // button heights above the bottom leaves one button height free below it.
    GetGumpArtSize(kWaitButtonArt, &bw, &bh);
    const int first = waitMode ? kWaitButtonArt : kPlainButtonArt;
    if (waitMode && blocking) {
        // Remembers that BeginWait was called, so that the destructor calls EndWait for this box
        // and not for one that never showed the wait cursor.
        waitCursorShown = 1;
        MouseManager::BeginWait();
        ForcePointerInWorld();
    }
    auto* button =
        new CButtonGump((width - bw) / 2, height - 2 * bh, this, static_cast<int>(ButtonMode::Push), 0,
                        WaitingGumpCancelCallback, first, first + 2, 0);
    button->hoverArt = first + 1;
    CGumpManager::AddGump(button, this);
}

// Starts again from the clean background each time, so it can run repeatedly without old letters
// showing through.
void CWaitingGump::ComposeText() {
    Bitmap16* shown = Frame(0);
    const Bitmap16* background = Frame(1);
    if (!shown || !background) {
        return;
    }
    *shown = *background;
    const Rect wanted = blocking ? kBlockingTextClip : kSmallTextClip;
    // The drawing calls get a bare pixel pointer, so the clip must not reach past the picture.
    // With frame art of 10 by 10 a small box is 135 by 53, and the clip's right edge drops from
    // 159 to 135 and its bottom from 77 to 53.
    const Rect clip{wanted.left, wanted.top, std::min<int32_t>(wanted.right, shown->width),
                    std::min<int32_t>(wanted.bottom, shown->height)};
    if (clip.IsEmpty()) {
        return;
    }
    const int wrap = blocking ? kBlockingExtraWidth : kSmallExtraWidth;
    if (!isUnicode) {
        FontManager::DrawstringBuf(kTextLeft, kTextTop, blocking ? kBlockingFont : kSmallFont, kTextHue,
                                   reinterpret_cast<const char*>(text.data()), wrap, shown->Pixels(),
                                   shown->width, clip, 0, 0, true);
        return;
    }
    std::u16string units;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(text[i] | (text[i + 1] << 8));
        if (u == 0) {
            break;
        }
        units.push_back(u);
    }
    // Space width and anti-aliasing are saved here apart from the pushed style and put back after
    // the pop. They are shared by all Unicode text, which would otherwise go on using this box's
    // values.
    const int spaceWidth = UnicodeGetSpaceWidth();
    const bool antiAlias = UnicodeGetAntiAlias();
    PushUnicodeStyle(GetUnicodeStyle());
    SetUnicodeFont(0);
    UnicodeSetSpaceWidth(kUnicodeSpaceWidth);
    UnicodeSetAntiAlias(false);
    UnicodeDrawStringWrap(shown->Pixels(), wrap, shown->width, units.c_str(), kTextLeft, kTextTop,
                          kUnicodeTextColour, clip, true);
    PopUnicodeStyle();
    UnicodeSetSpaceWidth(spaceWidth);
    UnicodeSetAntiAlias(antiAlias);
}

CWaitingGump::~CWaitingGump() {
    --liveCount;
    // 1. The wait cursor.
    if (waitCursorShown) {
        MouseManager::EndWait();
        ForcePointerInWorld();
    }
    // 2. The modal gump and the login road's message.
    if (CGumpManager::pModal == this) {
        // If the earlier modal gump has died, no gump is modal afterwards, rather than one that no
        // longer exists.
        CGumpManager::pModal = pPrevModal && IsLiveGump(pPrevModal) ? pPrevModal : nullptr;
    }
    // A box put over this one takes over the modal gump this one was put over.
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        // Suppose box B was put over this box. When this one goes first, B inherits its
        // pPrevModal, so B's own destructor never hands the modal state to a deleted box.
        if (g != this && g->IsWaitingGump() && static_cast<CWaitingGump*>(g)->pPrevModal == this) {
            static_cast<CWaitingGump*>(g)->pPrevModal = pPrevModal;
        }
    }
    const GumpHooks& hooks = GetGumpHooks();
    // Runs while the members are intact and virtual calls still reach this class, and before the
    // focus is handed on.
    if (hooks.waitingBoxClosing) {
        hooks.waitingBoxClosing(this);
    }
    // 3. The focus goes back (a previous focus gump that died first has been forgotten).
    if (pPrevFocus && IsLiveGump(pPrevFocus)) {
        if (CGumpManager::pFocus != pPrevFocus) {
            CGumpManager::ClearFocus();
            CGumpManager::pFocus = pPrevFocus;
            RedrawInputLine();
        }
        // Called even when the focus was already back on that gump.
        if (hooks.redrawFocused) {
            hooks.redrawFocused(pPrevFocus);
        }
    } else if (CGumpManager::pFocus == this) {
        // With no gump to return to, the focus is cleared only if this box still has it; a focus
        // that has moved elsewhere stays there.
        CGumpManager::ClearFocus();
    }
}

// The same gump can fill more than one of these places, so each is tested on its own.
void CWaitingGump::ForgetGump(const CGump* gump) {
    if (pShowAgain == gump) {
        pShowAgain = nullptr;
    }
    if (pPrevFocus == gump) {
        pPrevFocus = nullptr;
    }
    if (pPrevModal == gump) {
        pPrevModal = nullptr;
    }
}

void CWaitingGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Rect r = ScreenRect();
    if (!RectsOverlap(r, clip)) {
        return;
    }
    Rect inside;
    RectIntersect(r, clip, &inside);
    if (const Bitmap16* picture = Frame(0)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, inside);
    }
    DrawChildren(inside, "CWaitingGump::Draw");
}

bool CWaitingGump::HitTest(int px, int py) {
    if (blocking) {
        return true;
    }
    const Bitmap16* picture = Frame(0);
    // Pixels of value 0 count as holes, so a small box is missed there. Contains must come first,
    // as it guards the read in At.
    return picture && picture->Contains(px, py) && picture->At(px, py) != 0;
}

void CWaitingGump::HandleLButtonDown(int px, int py) {
    if (CGumpManager::pModal != this) {
        BringToFront(false);
    }
    dragging = 1;
    grabX = px;
    grabY = py;
}

void CWaitingGump::HandleLButtonUp(int, int) {
    dragging = 0;
    MouseManager::SetCapture(nullptr);
}

void CWaitingGump::HandleMouseDrag(int px, int py) {
    if (dragging && !blocking) {
        // Moves by the distance from the grab point: grabbed at (10, 10) and now at (14, 7), the
        // box gets (4, -3).
        Move(px - grabX, py - grabY, true);
    }
}

void CWaitingGump::HandleKey(int code) {
    if (code == 13) {
        Close();
    }
}

// The box is gone when this returns, whichever way it takes, so a caller must not touch it
// afterwards. The hidden gump is shown first because pShowAgain cannot be read after the deletion.
void CWaitingGump::Close() {
    if (pShowAgain && IsLiveGump(pShowAgain)) {
        pShowAgain->visible = 1;
    }
    const GumpHooks& hooks = GetGumpHooks();
    if (resetOnClose && hooks.resetToMainMenu) {
        hooks.resetToMainMenu(); // deletes the box with every other window
        // The hook may already have deleted this object, so only its address is used here and no
        // member may be read. The test prevents a second delete.
        if (IsLiveGump(this)) {
            delete this;
        }
        return;
    }
    delete this;
}

void WaitingGumpCancelCallback(CGump* box) {
    // The order matters: a virtual call on a deleted gump must not happen, and the cast is valid
    // only for a waiting gump.
    if (box && IsLiveGump(box) && box->IsWaitingGump()) {
        static_cast<CWaitingGump*>(box)->Close();
    }
}
