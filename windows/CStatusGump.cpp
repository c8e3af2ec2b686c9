/*
 * Builds, paints and handles the status windows of mobiles, as a full window or a small bar.
 * Redraw turns the record in `status` into three frames and Draw merely blits them, so a changed
 * value, look or flag shows up after the next Redraw. A press records the grab point, a drag moves
 * the window and picks a snap target, and the release docks it or acts on a double click. Docked
 * bars are tied together twice, by a linked list from groupHead and by neighbour pointers, and
 * LeaveGroup undoes both before a bar is destroyed. The windows share one table of bars and one
 * set of hooks, and RegisterStatusWindow connects them to the gump manager and the world.
 */
#include "windows/CStatusGump.h"

#include "app/KVReport.h"
#include "app/NameCheck.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CMapGump.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/ExtendedBuilders.h"
#include "net/LoginBuilders.h"
#include "net/SpeechBuilders.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MobileDrawing.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Gump art of the two looks and the bars.
constexpr int kFullArt = 2050;
constexpr int kPlayerBarArt = 2051;
constexpr int kOtherBarArt = 2052;
constexpr int kBarBackgroundArt = 2053;
constexpr int kBarFillArt = 2054;
constexpr int kWarBarArt = 2055;
constexpr int kPoisonedFillArt = 2056;
constexpr int kParalysedFillArt = 2057;
constexpr int kPartyBarBackgroundArt = 40;
constexpr int kPartyBarFillArt = 41;
constexpr int kPartyHealArt = 2360;
constexpr int kPartyCureArt = 2361;
constexpr int kPartyButtonPressedArt = 2362;
// Window widths are whole multiples of this many pixels.
constexpr int kWidthStep = 8;

// The minimize button of the full window (corners included).
constexpr int kMinimizeLeft = 240;
constexpr int kMinimizeTop = 112;
constexpr int kMinimizeRight = 263;
constexpr int kMinimizeBottom = 136;
// The party buttons.
constexpr int kPartyButtonX = 16;
// The button rows have the same y values as kPartyHitsY and kPartyManaY, and the buttons' x of 16
// lies left of kBarX, so the two buttons stand beside the first two party bars. Move them
// together.
constexpr int kPartyHealY = 20;
constexpr int kPartyCureY = 33;

// Texts.
constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kPartyNameFont = 3;
constexpr int kSelfHue = 1153;
// Never drawn: Text measures this string for its ascent, so a baseline does not depend on which
// letters the real text has.
constexpr const char* kMetricsLine = "Aq";
constexpr const char* kSelfLabel = "[* SELF *]";
constexpr int kNameX = 86;
constexpr int kNameY = 43;
constexpr int kNameClipWidth = 260;
constexpr int kLeftColumn = 86;
constexpr int kRightColumn = 173;
constexpr int kRow1 = 62;
constexpr int kRow2 = 74;
constexpr int kRow3 = 86;
constexpr int kRow4 = 98;
constexpr int kRow5 = 110;
constexpr int kBarNameX = 16;
constexpr int kPartyNameY = 4;
constexpr int kOtherNameY = 14;
constexpr int kSmallClipWidth = 138;

// Bars.
constexpr int kBarX = 34;
constexpr int kBarWidth = 109;
constexpr int kBarHeight = 11;
// Stacked bars are 13 pixels apart (20, 33, 46 here and 12, 25, 38 for the player), which leaves 2
// pixels between bars 11 pixels high.
constexpr int kPartyHitsY = 20;
constexpr int kPartyManaY = 33;
constexpr int kPartyStaminaY = 46;
constexpr int kPlayerHitsY = 12;
constexpr int kPlayerManaY = 25;
constexpr int kPlayerStaminaY = 38;
constexpr int kOtherHitsY = 38;
// Hues for party bars are given one higher than the value that reaches SetSpanHue, because DrawBar
// subtracts 1 and keeps 0 for "no hue": 1153 is set as 1152.
constexpr int kManaHue = 1153;
constexpr int kStaminaHue = 16;
// Bit masks for statusFlags, so both can be set at once; the code that tests them asks for poison
// first.
constexpr uint8_t kPoisonedFlag = 4;
constexpr uint8_t kParalysedFlag = 8;
constexpr int kPoisonedHue = 368;
constexpr int kParalysedHue = 53;

// Notoriety classes whose bars keep their own colours.
constexpr int kUnhuedNotoriety1 = 3;
constexpr int kUnhuedNotoriety2 = 4;

// The rename field.
constexpr int kRenameX = 13;
constexpr int kRenameY = 12;
constexpr int kRenameHeight = 16;
constexpr int kRenameMargin = 32;
constexpr int kRenameMaximum = 29;
constexpr int kRenameHue = 14;
constexpr int kFieldKindText = 0;

// Party spells by number, through the text command.
constexpr int kCastCommand = 86;
constexpr const char* kHealSpell = "29";
constexpr const char* kCureSpell = "11";

constexpr const char* kTooManyBars =
    "You have too many non-party status bars open, reusing old status bar for new one.";

// The slots hold plain pointers that do not own their windows. The destructor clears its own
// entry, so an entry does not outlive its window.
StatusBarTable statusBars;
StatusGumpHooks statusHooks;

// Rounds up to the next multiple of kWidthStep and keeps exact multiples: 401 gives 408 / 8 * 8 =
// 408, 408 stays 408 and 0 stays 0.
int RoundUpToStep(int w) {
    return (w + kWidthStep - 1) / kWidthStep * kWidthStep;
}

// The back buffer's pitch serves as the screen width. While there is no buffer, 640 by 480 stands
// in, so that Place still has limits to work with.
int ScreenWidth() {
    return BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : 640;
}
int ScreenHeight() {
    return BackBuffer::Rows() > 0 ? BackBuffer::Rows() : 480;
}

// With the hook unset nobody counts as a party member, and the bars take their ordinary looks.
bool IsPartyMember(uint32_t serial) {
    const auto& query = GetWorldHooks().IsPartyMember;
    return query && query(serial);
}

// Group, neighbour and snap pointers can be null or refer to a window that has gone, so they are
// passed through here before they are followed. The loops over a group also end on the first
// pointer that fails.
bool Live(const CStatusGump* g) {
    return g && IsLiveGump(g);
}

// The flag hue of a party bar's hits: poisoned, else paralysed, else none.
int FlagHue(const CMobile* mobile) {
    if (mobile->statusFlags & kPoisonedFlag) {
        return kPoisonedHue;
    }
    if (mobile->statusFlags & kParalysedFlag) {
        return kParalysedHue;
    }
    return 0;
}

void Clear(Bitmap16* picture) {
    if (picture && !picture->pixels.empty()) {
        std::memset(picture->pixels.data(), 0, picture->pixels.size() * sizeof(picture->pixels[0]));
    }
}

// `ty` is the top of the text line, while DrawString is given a baseline, hence the ascent added
// to it. The picture must not be null; Redraw checks its frames before it calls this.
void Text(Bitmap16* picture, int tx, int ty, int font, int hue, const char* text, const Rect& clip) {
    int w = 0;
    int h = 0;
    int ascent = 0;
    FontManager::GetStringInfo(font, kMetricsLine, w, h, ascent);
    FontManager::DrawString(tx, ty + ascent, font, hue, text, picture->Pixels(), picture->width, clip);
}

// The largest 32-bit value, 4294967295, needs 10 digits and the terminator, so 16 bytes are
// enough.
void Number(Bitmap16* picture, int tx, int ty, unsigned value, const Rect& clip) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    Text(picture, tx, ty, kTextFont, kTextHue, text, clip);
}

// Two values of 10 digits, the slash and the terminator make 22 characters, which fit in the 24
// bytes.
void Pair(Bitmap16* picture, int tx, int ty, unsigned current, unsigned maximum, const Rect& clip) {
    char text[24];
    std::snprintf(text, sizeof(text), "%u/%u", current, maximum);
    Text(picture, tx, ty, kTextFont, kTextHue, text, clip);
}

// The minimize button: the small look, drawn at once (its bars are not waiting for the next
// update of the mobile).
void StatusMinimizeCallback(CGump* window) {
    MinimizeGumpCallback(window);
    if (window && IsLiveGump(window) && window->IsStatusGump()) {
        static_cast<CStatusGump*>(window)->Redraw();
    }
}

} // namespace

StatusBarTable& GetStatusBars() {
    return statusBars;
}

StatusGumpHooks& GetStatusGumpHooks() {
    return statusHooks;
}

// The order of steps matters. The art sizes must be known before the frames are made and before
// Place clamps the position, and Place must set `minimized` before Redraw chooses a look. The
// record is still empty here, so this first Redraw paints the art without values; whoever fills
// `status` has to call Redraw again.
CStatusGump::CStatusGump(CMobile* mobile, bool small) : CGump(0, 0, nullptr, mobile, 3, 0, 0) {
    gumpName = "status gump";
    gumpArt = kFullArt;
    // A mobile has room for two window pointers and the first free one is taken. A window that
    // finds both in use is not linked from the mobile, and the destructor therefore compares
    // before it clears.
    if (mobile) {
        if (!mobile->pGump) {
            mobile->pGump = this;
        } else if (!mobile->pGump2) {
            mobile->pGump2 = this;
        }
    }
    Register();
    int fullW = 0;
    int fullH = 0;
    GetGumpArtSize(kFullArt, &fullW, &fullH);
    // Width and pitch are kept equal, so a row of the full frame has no padding beyond the rounded
    // width.
    width = pitch = RoundUpToStep(fullW);
    height = fullH;
    GetGumpArtSize(IsPlayerBar() ? kPlayerBarArt : kOtherBarArt, &miniWidth, &miniHeight);
    // Without art there is no size and no frame. Redraw, Draw and HitTest each check for a missing
    // frame and then paint or hit nothing.
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
        CreateFrame(2, width, height);
    }
    if (miniWidth > 0 && miniHeight > 0) {
        CreateFrame(1, miniWidth, miniHeight);
    }
    Place(small);
    AddPartyButtons();
    Redraw();
    auto* minimize = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                     static_cast<int>(ButtonMode::Push), 0, StatusMinimizeCallback, 0);
    CGumpManager::AddGump(minimize, this);
}

// Counts the window, then looks for a table entry. Party members search slots 0 to 9 upwards and
// stay without an entry when these are full; the player's own window outside a party takes none;
// other mobiles search from 19 down to 10. Windows without an entry are still counted.
void CStatusGump::Register() {
    ++statusBars.count;
    CMobile* mobile = Mobile();
    if (!mobile) {
        return;
    }
    if (IsPartyMember(mobile->serial)) {
        for (int i = 0; i < kPartySlots; ++i) {
            if (!statusBars.slots[i]) {
                statusBars.slots[i] = this;
                return;
            }
        }
        return;
    }
    if (mobile->IsPlayer()) {
        return;
    }
    for (int i = kSlotCount - 1; i >= kPartySlots; --i) {
        if (!statusBars.slots[i]) {
            statusBars.slots[i] = this;
            return;
        }
    }
    CStatusGump* oldest = statusBars.slots[kSlotCount - 1];
    // The destructor empties the slot and lowers the count, so with the increment made above the
    // total is the same after the exchange. The slot must be written after the delete, or the new
    // entry would be lost if the order were mixed up.
    if (Live(oldest)) {
        delete oldest; // frees the entry
    }
    statusBars.slots[kSlotCount - 1] = this;
    TextManager::SystemMessage(0, 3, kTooManyBars);
}

// Centres the small bar's size on the mouse, then pulls the window back by the size of the look it
// opens in. On a screen 640 wide, a window 200 wide at x 600 would reach 800, so x becomes 640 -
// 200 - 1 = 439.
void CStatusGump::Place(bool small) {
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    x = std::max(0, mx - miniWidth / 2);
    y = std::max(0, my - miniHeight / 2);
    const int limitW = small ? miniWidth : width;
    const int limitH = small ? miniHeight : height;
    if (x + limitW >= ScreenWidth() - 1) {
        x = ScreenWidth() - limitW - 1;
    }
    if (y + limitH >= ScreenHeight() - 1) {
        y = ScreenHeight() - limitH - 1;
    }
    // Needed once more because a window larger than the screen gets a negative position above: 640
    // - 700 - 1 = -61 becomes 0.
    x = std::max(0, x);
    y = std::max(0, y);
    // Both looks start from the same position, so the first switch between them does not make the
    // window jump.
    miniX = restoreX = x;
    miniY = restoreY = y;
    minimized = small ? 1 : 0;
    curFrame = small ? 1 : 0;
}

// Removes what still points here: the mobile's two pointers, the table entry, the group links and
// the mouse capture. When the mobile went first, its owner pointer was already cleared, so no
// close notice is sent and the mobile is not touched.
CStatusGump::~CStatusGump() {
    CMobile* mobile = Mobile();
    if (mobile) {
        if (statusHooks.sendCloseNotice) {
            statusHooks.sendCloseNotice(mobile->serial);
        } else {
            SendCloseStatusBar(mobile->serial);
        }
        if (mobile->pGump == this) {
            mobile->pGump = nullptr;
        }
        if (mobile->pGump2 == this) {
            mobile->pGump2 = nullptr;
        }
    }
    for (auto& slot : statusBars.slots) {
        if (slot == this) {
            slot = nullptr;
        }
    }
    // The count can already be 0 if the table was reset while windows were still open; the test
    // keeps it from going negative.
    if (statusBars.count > 0) {
        --statusBars.count;
    }
    LeaveGroup();
    if (MouseManager::GetCapture() == this) {
        MouseManager::SetCapture(nullptr);
    }
}

CMobile* CStatusGump::Mobile() const {
    return pOwner && pOwner->IsMobile() ? static_cast<CMobile*>(pOwner) : nullptr;
}

bool CStatusGump::IsPartyBar() const {
    const CMobile* mobile = Mobile();
    return mobile && IsPartyMember(mobile->serial);
}

bool CStatusGump::IsPlayerBar() const {
    const CMobile* mobile = Mobile();
    return mobile && mobile->IsPlayer();
}

// Can be called again at any time: it does nothing once the buttons exist, and it can add them
// later to a bar whose mobile has since joined the party.
void CStatusGump::AddPartyButtons() {
    if (!IsPartyBar() || partyButtons[0]) {
        return;
    }
    const int arts[2] = {kPartyHealArt, kPartyCureArt};
    const int ys[2] = {kPartyHealY, kPartyCureY};
    for (int i = 0; i < 2; ++i) {
        auto* button = new CButtonGump(kPartyButtonX, ys[i], this, static_cast<int>(ButtonMode::Repeat), 0,
                                       NotifyParentCallback, arts[i], kPartyButtonPressedArt, 1);
        // The index is the value HandleButtonPress checks for: 0 casts kHealSpell and 1 casts
        // kCureSpell.
        button->parameter = i;
        button->hasParameter = 1;
        CGumpManager::AddGump(button, this);
        partyButtons[i] = button;
    }
    Redraw();
}

// Repaints from scratch and is safe to repeat. Without an owner the frames keep their last
// contents. The pending cast is handled before the frames are checked, so it is answered even when
// the art is missing.
void CStatusGump::Redraw(int, int, int, int) {
    CMobile* mobile = Mobile();
    if (!mobile) {
        return;
    }
    // 2. A pending party spell answers the target cursor with the member.
    if (pendingPartyCast && TargetCursorUp()) {
        if (statusHooks.answerPartyCast) {
            statusHooks.answerPartyCast(mobile);
        }
        // Cleared with or without a hook, so one button press answers at most one target cursor.
        pendingPartyCast = 0;
    }
    Bitmap16* full = Frame(0);
    Bitmap16* bar = Frame(1);
    Bitmap16* overlay = Frame(2);
    if (!full || !bar || !overlay) {
        return;
    }
    // 4. The full window's art; 5. the small bar's.
    Clear(full);
    DrawGumpArt(SpanCopy, kFullArt, 0, 0, full->Pixels(), full->width, full->height);
    const bool party = IsPartyBar();
    const bool player = mobile->IsPlayer();
    Clear(bar);
    // A party member's small bar gets no art and stays zero apart from its name. HitTest treats
    // zero pixels as misses elsewhere, which is why it accepts the whole rectangle for party bars.
    if (!party) {
        if (player) {
            DrawGumpArt(SpanCopy, mobile->warMode ? kWarBarArt : kPlayerBarArt, 0, 0, bar->Pixels(),
                        bar->width, bar->height);
        } else {
            const int notoriety = mobile->GetNotoriety();
            const int hue = GetNotorietyHue(mobile);
            if (notoriety == kUnhuedNotoriety1 || notoriety == kUnhuedNotoriety2 || hue == 0) {
                DrawGumpArt(SpanCopy, kOtherBarArt, 0, 0, bar->Pixels(), bar->width, bar->height);
            } else {
                SetSpanHue(hue);
                DrawGumpArt(SpanHueOpaque, kOtherBarArt, 0, 0, bar->Pixels(), bar->width, bar->height);
            }
        }
    }
    // Wiped before the early return below, so that old values do not stay visible when the name is
    // empty.
    Clear(overlay);
    // 6. Nothing to show yet.
    if (status.name[0] == '\0' && !renameField) {
        return;
    }
    DrawBars();
    if (!minimized) {
        // 8. The full window's values.
        Text(overlay, kNameX, kNameY, kTextFont, kTextHue, status.name, Rect{0, 0, kNameClipWidth, height});
        const Rect clip{0, 0, width, height};
        Number(overlay, kLeftColumn, kRow1, status.strength, clip);
        Number(overlay, kLeftColumn, kRow2, status.dexterity, clip);
        Number(overlay, kLeftColumn, kRow3, status.intelligence, clip);
        Text(overlay, kLeftColumn, kRow4, kTextFont, kTextHue, status.sex == 0 ? "M" : "F", clip);
        Pair(overlay, kRightColumn, kRow1, status.hits, status.hitsMax, clip);
        Pair(overlay, kRightColumn, kRow2, status.mana, status.manaMax, clip);
        Pair(overlay, kRightColumn, kRow3, status.stamina, status.staminaMax, clip);
        Number(overlay, kRightColumn, kRow4, status.gold, clip);
        Number(overlay, kLeftColumn, kRow5, status.armor, clip);
        Number(overlay, kRightColumn, kRow5, status.weight, clip);
        return;
    }
    // 9. The small bar's name.
    const Rect clip{0, 0, kSmallClipWidth, miniHeight};
    if (party) {
        if (player) {
            Text(bar, kBarNameX, kPartyNameY, kPartyNameFont, kSelfHue, kSelfLabel, clip);
        } else {
            Text(bar, kBarNameX, kPartyNameY, kPartyNameFont, GetNotorietyHue(mobile), status.name, clip);
        }
    } else if (!player) {
        Text(bar, kBarNameX, kOtherNameY, kTextFont, kTextHue, status.name, clip);
    }
}

// Call it with an owner present, as Redraw does, since the mobile is used without a check. The
// full window shows its values as numbers and so gets no bars.
void CStatusGump::DrawBars() {
    if (!minimized) {
        return;
    }
    CMobile* mobile = Mobile();
    if (IsPartyBar()) {
        DrawBar(kPartyHitsY, status.hits, status.hitsMax, kPartyBarFillArt, FlagHue(mobile));
        DrawBar(kPartyManaY, status.mana, status.manaMax, kPartyBarFillArt, kManaHue);
        DrawBar(kPartyStaminaY, status.stamina, status.staminaMax, kPartyBarFillArt, kStaminaHue);
    } else if (mobile->IsPlayer()) {
        const int hitsArt = (mobile->statusFlags & kPoisonedFlag)    ? kPoisonedFillArt
                            : (mobile->statusFlags & kParalysedFlag) ? kParalysedFillArt
                                                                     : kBarFillArt;
        DrawBar(kPlayerHitsY, status.hits, status.hitsMax, hitsArt, 0);
        DrawBar(kPlayerManaY, status.mana, status.manaMax, kBarFillArt, 0);
        DrawBar(kPlayerStaminaY, status.stamina, status.staminaMax, kBarFillArt, 0);
    } else {
        DrawBar(kOtherHitsY, status.hits, status.hitsMax, kBarFillArt, 0);
    }
}

// The filled part is scaled to 109 pixels and rounded down: 25 of 50 gives 2725 / 50 = 54, so the
// fill runs from x 34 to 88. With 0 of 50 just the background is drawn. The hue has an effect for
// party bars alone; the other callers pass 0.
void CStatusGump::DrawBar(int barY, int current, int maximum, int art, int hue) {
    Bitmap16* overlay = Frame(2);
    if (!overlay) {
        return;
    }
    // A maximum of 0, or a current value above the maximum, draws the bar full.
    const int filled = (maximum >= current && maximum != 0)
                           ? static_cast<int>(static_cast<int64_t>(current) * kBarWidth / maximum)
                           : kBarWidth;
    const Rect fill{kBarX, barY, kBarX + filled, barY + kBarHeight};
    uint16_t* pixels = overlay->Pixels();
    if (IsPartyBar()) {
        DrawGumpArt(SpanCopy, kPartyBarBackgroundArt, kBarX, barY, pixels, overlay->width, overlay->height);
        if (filled > 0) {
            if (hue != 0) {
                // The caller's hue is one too high by design, so that 0 can mean "none": 368 is
                // set as 367.
                SetSpanHue(hue - 1);
            }
            DrawGumpArtClipped(hue != 0 ? SpanHueOpaque : SpanCopyOpaque, art, fill, kBarX, barY, pixels,
                               overlay->width, overlay->height);
        }
        return;
    }
    DrawGumpArt(SpanCopy, kBarBackgroundArt, kBarX, barY, pixels, overlay->width, overlay->height);
    if (filled > 0) {
        DrawGumpArtClipped(SpanCopyOpaque, art, fill, kBarX, barY, pixels, overlay->width, overlay->height);
    }
}

// Nothing is computed here; what shows is what the last Redraw left in the frames. Children are
// walked from the last one back, and the walk stops at the first that fails CheckGump.
void CStatusGump::Draw(const Rect& clip) {
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Bitmap16* current = Frame(minimized ? 1 : 0);
    const Bitmap16* overlay = Frame(2);
    if (current) {
        const Rect r{sx, sy, sx + current->width, sy + current->height};
        if (RectsOverlap(r, clip)) {
            BlitToGumpScreen(SpanCopyOpaque, *current, sx, sy, clip);
            if (overlay) {
                // The overlay shows only over the current look.
                Rect inside{};
                // The overlay has the full window's size. Over a small bar it would reach past the
                // bar's edges, so it is cut to the part of the clip that the current frame covers.
                RectIntersect(r, clip, &inside);
                BlitToGumpScreen(SpanCopyOpaque, *overlay, sx, sy, inside);
            }
        }
    }
    for (CGump* child = pLastChild; child; child = child->pPrev) {
        if (!CheckGump(child, "CStatusGump::Draw", "pGump", "breaking out of loop.")) {
            break;
        }
        // A button is drawn when its liveWhenMinimized agrees with the look, so the minimize
        // button and the party buttons can belong to different looks. Other children, such as the
        // rename field, appear on the small bar only.
        const bool draw = child->IsButtonGump()
                              ? (static_cast<CButtonGump*>(child)->liveWhenMinimized != 0) == (minimized != 0)
                              : minimized != 0;
        if (draw) {
            child->Draw(clip);
        }
    }
}

// Coordinates are relative to the window's top left corner. The range checks come first because
// they keep the index inside the pixels: in a frame 100 wide, point (5, 2) reads pixel 205. A
// window without an owner is never hit.
bool CStatusGump::HitTest(int px, int py) {
    if (!Mobile() || px < 0 || py < 0) {
        return false;
    }
    const Bitmap16* current = Frame(minimized ? 1 : 0);
    if (!current || px >= current->width || py >= current->height) {
        return false;
    }
    if (IsPartyBar()) {
        return true;
    }
    return current->pixels[static_cast<size_t>(py) * current->width + px] != 0;
}

// Answering the target cursor does not end the press; raising the window and counting the click
// still follow.
void CStatusGump::HandleLButtonDown(int px, int py) {
    clickState.buttonHeld = 1;
    grabX = px;
    grabY = py;
    if (TargetCursorUp() && Mobile()) {
        // The mobile answers the target cursor, after the criminal question where it applies.
        if (statusHooks.targetMobile) {
            statusHooks.targetMobile(Mobile());
        } else {
            CMapGump::TargetObject(Mobile());
        }
    }
    if (groupHead) {
        for (CStatusGump* g = groupHead; Live(g); g = g->nextInGroup) {
            g->BringToFront(false);
        }
    } else {
        BringToFront(false);
    }
    // The first press sets the state to 1 and notes the time. A second press that finds it still 1
    // makes it 2, which HandleLButtonUp takes as a double click.
    if (clickState.clickState == 1) {
        clickState.clickState = 2;
    } else {
        clickState.clickState = 1;
        clickState.pressTick = platform::GetClock().TickCount();
    }
}

// Leaves out the bar under the mouse, which the caller has already moved; moving it here as well
// would shift it twice.
void CStatusGump::MoveGroupBy(int dx, int dy) {
    for (CStatusGump* g = groupHead; Live(g); g = g->nextInGroup) {
        if (g != this) {
            g->Move(dx, dy, true);
        }
    }
}

// Going beyond kClickSlop in either direction drops the pending click, so the release cannot count
// as a double click. The window follows the mouse from the first movement, even within that limit.
void CStatusGump::HandleMouseDrag(int px, int py) {
    if (clickState.buttonHeld && clickState.clickState != 0 &&
        (std::abs(px - grabX) > kClickSlop || std::abs(py - grabY) > kClickSlop)) {
        clickState.dragging = 1;
        clickState.clickState = 0;
    }
    if (!clickState.buttonHeld) {
        return;
    }
    const int oldX = x;
    const int oldY = y;
    Move(px - grabX, py - grabY, true);
    if (groupHead) {
        // The others follow by the distance this bar really moved, read back from x and y, so the
        // group keeps its shape whatever Move did with the request.
        MoveGroupBy(x - oldX, y - oldY);
        return;
    }
    if (!minimized) {
        return;
    }
    // The snap is worked out afresh on each drag, so pulling the bar away forgets the target. The
    // first bar in the gump list that offers a side wins. Nothing is linked yet; that waits for
    // the release.
    snapTarget = nullptr;
    snapSide = kDockNone;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g == this || !g->IsStatusGump() || !g->minimized) {
            continue;
        }
        auto* other = static_cast<CStatusGump*>(g);
        const int side = SnapSide(other);
        if (side == kDockNone) {
            continue;
        }
        snapTarget = other;
        snapSide = side;
        switch (side) {
        case kDockRight:
            // Places the bar flush against the other: with the other at x 100 and 150 wide, this
            // one goes to x 250 on the same row.
            x = other->x + other->miniWidth;
            y = other->y;
            break;
        case kDockLeft:
            x = other->x - miniWidth;
            y = other->y;
            break;
        case kDockBelow:
            x = other->x;
            y = other->y + other->miniHeight;
            break;
        default:
            x = other->x;
            y = other->y - miniHeight;
            break;
        }
        break;
    }
}

// The bars must overlap, and the larger offset picks the axis. With a size of 150 by 50, dx = -80
// and dy = 10 give the left side. Equal offsets go to the vertical axis, and dx = dy = 0 means
// below. If that side of the other bar is taken the answer is none; no second side is tried.
int CStatusGump::SnapSide(const CStatusGump* other) const {
    const int dx = x - other->x;
    const int dy = y - other->y;
    if (std::abs(dx) >= miniWidth || std::abs(dy) >= miniHeight) {
        return kDockNone;
    }
    if (std::abs(dy) < std::abs(dx)) {
        if (dx < 0) {
            return other->neighbours[kNeighbourLeft] ? kDockNone : kDockLeft;
        }
        return other->neighbours[kNeighbourRight] ? kDockNone : kDockRight;
    }
    if (dy < 0) {
        return other->neighbours[kNeighbourAbove] ? kDockNone : kDockAbove;
    }
    return other->neighbours[kNeighbourBelow] ? kDockNone : kDockBelow;
}

void CStatusGump::HandleMouseTick() {
    ResolveClickOrDrag(clickState);
}

// Links this bar to the snap target as neighbour and as group member. The bar must not be in a
// group yet, which HandleMouseDrag ensures by not looking for a target while groupHead is set. The
// target may have closed since the drag, hence the live test.
void CStatusGump::Dock() {
    CStatusGump* target = snapTarget;
    snapTarget = nullptr;
    if (!Live(target) || target == this) {
        return;
    }
    // Which of our neighbours the target becomes, and the side we take on the target.
    int own = kNeighbourLeft;
    int theirs = kNeighbourRight;
    // The two sides along the dock whose neighbours complete the grid diagonally.
    int crossA = kNeighbourAbove;
    int crossB = kNeighbourBelow;
    switch (snapSide) {
    case kDockRight:
        own = kNeighbourLeft;
        theirs = kNeighbourRight;
        break;
    case kDockLeft:
        own = kNeighbourRight;
        theirs = kNeighbourLeft;
        break;
    case kDockBelow:
        own = kNeighbourAbove;
        theirs = kNeighbourBelow;
        crossA = kNeighbourLeft;
        crossB = kNeighbourRight;
        break;
    case kDockAbove:
        own = kNeighbourBelow;
        theirs = kNeighbourAbove;
        crossA = kNeighbourLeft;
        crossB = kNeighbourRight;
        break;
    default:
        return;
    }
    // Sides are numbered in pairs, left 0 with right 1 and above 2 with below 3, so flipping the
    // lowest bit gives the facing side. LeaveGroup relies on the same numbering.
    const auto opposite = [](int side) { return side ^ 1; };
    neighbours[own] = target;
    target->neighbours[theirs] = this;
    // Suppose the target has A above it and A has B on its right. A bar docked on the target's
    // right then lies directly under B, so the two become neighbours as well. Without this,
    // SnapSide would still offer B's lower side as free.
    for (int cross : {crossA, crossB}) {
        CStatusGump* across = target->neighbours[cross];
        CStatusGump* diagonal = Live(across) ? across->neighbours[theirs] : nullptr;
        if (Live(diagonal) && !neighbours[cross]) {
            neighbours[cross] = diagonal;
            diagonal->neighbours[opposite(cross)] = this;
        }
    }
    // A target that stood alone becomes the head of a new list of two. Otherwise the bar is
    // appended at the tail, so existing members keep their head.
    if (!target->groupHead) {
        target->groupHead = target;
        target->nextInGroup = this;
        groupHead = target;
        nextInGroup = nullptr;
    } else {
        CStatusGump* last = target->groupHead;
        while (Live(last->nextInGroup)) {
            last = last->nextInGroup;
        }
        last->nextInGroup = this;
        groupHead = target->groupHead;
        nextInGroup = nullptr;
    }
    groupHead->RecomputeExtent();
}

// Call it on the head, because the walk starts at this bar and follows nextInGroup; from elsewhere
// it would miss earlier members. On equal positions the earlier bar in the list is kept.
void CStatusGump::RecomputeExtent() {
    groupExtent = {this, this, this, this};
    for (CStatusGump* g = this; Live(g); g = g->nextInGroup) {
        if (g->x < groupExtent[kNeighbourLeft]->x) {
            groupExtent[kNeighbourLeft] = g;
        }
        if (g->x > groupExtent[kNeighbourRight]->x) {
            groupExtent[kNeighbourRight] = g;
        }
        if (g->y < groupExtent[kNeighbourAbove]->y) {
            groupExtent[kNeighbourAbove] = g;
        }
        if (g->y > groupExtent[kNeighbourBelow]->y) {
            groupExtent[kNeighbourBelow] = g;
        }
    }
}

void CStatusGump::HandleLButtonUp(int, int) {
    // Tested before docking: Alt also drops the snap target, so a bar pulled out of its group is
    // not joined to another by the same release.
    if (platform::IsKeyDown(platform::vk::MENU)) {
        LeaveGroup();
        snapTarget = nullptr;
    }
    if (snapTarget) {
        Dock();
    }
    MouseManager::SetCapture(nullptr);
    clickState.buttonHeld = 0;
    if (clickState.dragging) {
        clickState.dragging = 0;
        // After a drag the click state returns to 0. After a single click it is left at 1, which
        // lets the next press turn it into 2.
        clickState.clickState = 0;
    } else if (clickState.clickState == 2) {
        clickState.clickState = 0;
        DoubleClick();
    }
}

void CStatusGump::DoubleClick() {
    if (minimized) {
        if (IsPlayerBar()) {
            // The overlay still holds bars laid out for the small look, so it has to be painted
            // again once the window is full size.
            Restore();
            curFrame = 0;
            Clear(Frame(2));
            Redraw();
        } else {
            if (statusHooks.worldDoubleClick) {
                statusHooks.worldDoubleClick(Mobile());
            } else if (CMapGump* view = CMapGump::Instance(); view && Mobile()) {
                view->HandleDoubleClick(Mobile());
            }
            // Another mobile's small bar passes the double click on to the world and returns here,
            // so it stays docked.
            return;
        }
    }
    LeaveGroup();
}

// Does nothing outside a group, so the destructor can call it for any window. The remaining bars
// stay one group even if this bar was the one joining them side to side.
void CStatusGump::LeaveGroup() {
    if (!groupHead) {
        return;
    }
    CStatusGump* head = groupHead;
    CStatusGump* newHead = head;
    if (head == this) {
        // When the head leaves, the next bar takes over and every remaining member must be told.
        // For A, B, C with A leaving, B becomes the head of B and C.
        newHead = Live(nextInGroup) ? nextInGroup : nullptr;
        for (CStatusGump* g = newHead; Live(g); g = g->nextInGroup) {
            g->groupHead = newHead;
        }
    } else {
        for (CStatusGump* g = head; Live(g); g = g->nextInGroup) {
            if (g->nextInGroup == this) {
                g->nextInGroup = nextInGroup;
                break;
            }
        }
    }
    for (int side = 0; side < 4; ++side) {
        CStatusGump* n = neighbours[side];
        // The other bar's pointer is cleared only if it refers back here, so a link it has to some
        // other bar survives.
        if (Live(n) && n->neighbours[side ^ 1] == this) {
            n->neighbours[side ^ 1] = nullptr;
        }
    }
    if (newHead) {
        // A group of one is dissolved. Its last bar loses its head, so it can look for a snap
        // target again when dragged.
        if (Live(newHead->nextInGroup)) {
            newHead->RecomputeExtent();
        } else {
            newHead->groupHead = nullptr;
            newHead->nextInGroup = nullptr;
            newHead->neighbours = {};
            newHead->groupExtent = {};
        }
    }
    groupHead = nullptr;
    nextInGroup = nullptr;
    neighbours = {};
    groupExtent = {};
}

void CStatusGump::HandleRButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
    if (!groupHead) {
        // The object is gone after this, so no member may be used before the return.
        delete this;
        return;
    }
    // Each deletion leaves the group, so the head is taken again each time.
    CStatusGump* head = groupHead;
    while (Live(head)) {
        // The next bar is read before the delete and kept in a local. When two bars are left,
        // deleting the first dissolves the group, and the saved pointer is then the only way to
        // reach the second. This window is among those deleted, so the loop uses locals alone.
        CStatusGump* next = Live(head->nextInGroup) ? head->nextInGroup : nullptr;
        delete head;
        head = next;
    }
}

void CStatusGump::HandleMouseMove(int, int) {
    SetTargetingCursor();
}

// Membership is asked again on the press, because the buttons stay on the bar after the mobile has
// left the party. The cast has no target yet; the flag set at the end lets a later Redraw supply
// this mobile once the target cursor is up.
void CStatusGump::HandleButtonPress(int param) {
    if (!IsPartyBar() || (param != 0 && param != 1)) {
        return;
    }
    const std::string spell = param == 0 ? kHealSpell : kCureSpell;
    if (statusHooks.sendTextCommand) {
        statusHooks.sendTextCommand(kCastCommand, spell);
    } else {
        SendTextCommandPacket(static_cast<uint8_t>(kCastCommand), spell);
    }
    pendingPartyCast = 1;
}

void CStatusGump::BeginRename() {
    if (renameField) {
        return;
    }
    renameField =
        new CInputControlGump(kRenameX, kRenameY, this, miniWidth - kRenameMargin, kRenameHeight,
                              kFieldKindText, kRenameMaximum, kTextFont, kRenameHue, true, false, false);
    // The field must receive the name before the record's copy is emptied below. Emptying it keeps
    // Redraw from painting the old name under the field.
    renameField->SetText(status.name);
    CGumpManager::AddGump(renameField, this);
    status.name[0] = '\0';
    Redraw();
}

// A refused name sends nothing and leaves the focus in the field, so the player can correct it.
// The focus is given up once the rename has been sent.
void CStatusGump::HandleEnter() {
    CMobile* mobile = Mobile();
    if (!renameField || !IsLiveGump(renameField) || !mobile) {
        return;
    }
    const char* text = renameField->GetText();
    if (IsInvalidName(text)) {
        CGumpManager::OpenMessageGump("Unacceptable name.", nullptr, false, false, false);
        return;
    }
    if (statusHooks.sendRename) {
        statusHooks.sendRename(mobile->serial, text);
    } else {
        std::array<uint8_t, kRenameLength> packet{};
        BuildRenamePacket(packet, mobile->serial, text);
        SendOnClientSock(packet);
    }
    CGumpManager::ClearFocus();
}

// Searches the top-level windows alone. A window that fails CheckGump ends the search with null,
// even if a match would follow it.
CStatusGump* FindStatusGump(const CObj* mobile) {
    if (!mobile) {
        return nullptr;
    }
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (!CheckGump(g, "FindStatusGump", "pGump", "returning NULL.")) {
            return nullptr;
        }
        if (g->IsStatusGump() && g->pOwner == mobile) {
            return static_cast<CStatusGump*>(g);
        }
    }
    return nullptr;
}

// Reuses an existing window of the mobile if there is one. The mouse capture and buttonHeld
// together are what let HandleMouseDrag move it although the bar itself was never pressed; the
// click state is left untouched.
bool PullStatusBar(CMobile* mobile) {
    if (!mobile) {
        return false;
    }
    CGump* found = CGumpManager::FindGumpForObject(mobile, false, false, CGumpManager::pHead);
    if (!found) {
        found = new CStatusGump(mobile, true);
        CGumpManager::AddGump(found, nullptr);
    }
    if (!IsLiveGump(found) || !found->IsStatusGump()) {
        return false;
    }
    // Held as if pressed at its centre: the next drag ticks carry it with the mouse.
    auto* bar = static_cast<CStatusGump*>(found);
    bar->clickState.buttonHeld = 1;
    // The grab point is relative to the window, so it depends on the look: a small bar 150 wide is
    // held at x 75.
    bar->grabX = (bar->minimized ? bar->miniWidth : bar->width) / 2;
    bar->grabY = (bar->minimized ? bar->miniHeight : bar->height) / 2;
    MouseManager::SetCapture(bar);
    return true;
}

void RegisterStatusWindow() {
    GetGumpHooks().pullStatusBar = PullStatusBar;
    CGumpManager::RegisterGumpFactory(CStatusGump::kKind, [](CObj* owner, int, CGump*, int, int) -> CGump* {
        if (!owner || !owner->IsMobile()) {
            KVReport::warning("CGumpManager::OpenGump: no mobile for a status window.\n");
            return nullptr;
        }
        int w = 0;
        int h = 0;
        GetGumpArtSize(kFullArt, &w, &h);
        // Checked before construction because the constructor itself carries on without art and
        // would leave a window with nothing to show.
        if (w <= 0 || h <= 0) {
            KVReport::warning("CGumpManager::OpenGump: status art %d is missing.\n", kFullArt);
            return nullptr;
        }
        auto* mobile = static_cast<CMobile*>(owner);
        return new CStatusGump(mobile, !mobile->IsPlayer());
    });
    // A mobile that goes leaves its status windows without an owner (they draw and send
    // nothing for it any more), before any other window's own handling.
    WorldHooks& world = GetWorldHooks();
    // The capture copies the earlier handler before the assignment replaces it, which chains the
    // two. For a status window whose owner matches, the earlier handler is not called.
    world.ClearGumpOwner = [others = world.ClearGumpOwner](CGump* gump, CDynamicObj* object) {
        if (gump && IsLiveGump(gump) && gump->IsStatusGump() && gump->pOwner == object) {
            gump->pOwner = nullptr;
            return;
        }
        if (others) {
            others(gump, object);
        }
    };
}

// Forgets the entries, the count and the hooks but deletes no window. Windows still open at that
// point keep working without a table entry.
void ResetStatusWindowsForTests() {
    statusBars = StatusBarTable{};
    statusHooks = StatusGumpHooks{};
}
