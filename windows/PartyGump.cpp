/*
 * Shows the party as one window of two stacked pictures, the background with the member lines and
 * a text layer, with buttons and a loot box as children. It reads the shared party record each
 * time Render runs, so changes to that record appear without a call to the window. Button presses
 * arrive in HandleButtonPress as numbers and become packets, a prepared speech line or the end of
 * the window. OpenPartyGump is the way in, as it keeps the window single and sets the loot value
 * that OK compares with.
 */
#include "windows/PartyGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/CToggleControlGump.h"
#include "gump/FramedBackground.h"
#include "gump/GumpScreen.h"
#include "net/ExtendedBuilders.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "windows/CParty.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CPlayerMobile.h"

#include <cstdio>
#include <memory>
#include <string>

// The one open party window, or null. OpenPartyGump sets it and the destructor clears it.
PartyGump* pPartyGump = nullptr;

namespace {

constexpr const char* kPartyName = "PartyGump";

// Art.
constexpr int kBackgroundArt = 2600;
// Each button has a normal, a pressed and a hover picture; the numbers do not follow one order, so
// pass them by name.
constexpr int kStripArt = 1141;
constexpr int kTellArt = 4029;
constexpr int kTellPressedArt = 4031;
constexpr int kTellHoverArt = 4030;
constexpr int kKickArt = 4017;
constexpr int kKickPressedArt = 4019;
constexpr int kKickHoverArt = 4018;
constexpr int kLeaveArt = 4014;
constexpr int kLeavePressedArt = 4016;
constexpr int kLeaveHoverArt = 4015;
constexpr int kAddArt = 4008;
constexpr int kAddPressedArt = 4010;
constexpr int kAddHoverArt = 4009;
constexpr int kOkArt = 249;
constexpr int kOkPressedArt = 248;
constexpr int kOkHoverArt = 247;
constexpr int kCancelArt = 243;
constexpr int kCancelPressedArt = 241;
constexpr int kBoxOffArt = 4002;
constexpr int kBoxOnArt = 4009;
constexpr int kExtraWidthArtA = 202;
constexpr int kExtraWidthArtB = 203;

// Layout.
constexpr int kFrameWidth = 450;
// The pictures are wider than the 450-pixel frame: the constructor adds the widths of two more
// arts to this.
constexpr int kBaseWidth = 455;
constexpr int kHeight = 480;
constexpr int kLineTop = 50;
// Slot i has its line at 50 + 25 * i, so slot 3 is at 125. The strips and the tell and kick
// buttons share this formula and must move together.
constexpr int kLineStep = 25;
constexpr int kLineOffset = 45;
constexpr int kTellX = 35;
constexpr int kKickX = 80;
constexpr int kButtonsX = 70;
constexpr int kMessageY = 310;
constexpr int kBoxY = 335;
constexpr int kLeaveY = 360;
constexpr int kAddY = 385;
constexpr int kOkY = 430;
constexpr int kCancelRight = 425;
constexpr int kTitleY = 20;
constexpr int kHeadingY = 30;
constexpr int kTellTextX = 40;
constexpr int kMessageTextY = 307;
constexpr int kLootTextY = 334;
constexpr int kTextGap = 80;

constexpr int kTextHue = 902;
constexpr int kLineFont = 2;
constexpr int kHeadingFont = 1;
constexpr int kMessageFont = 3;

// These numbers index both the window's frames and keptPictures, which has room for just these
// two.
constexpr int kBackgroundFrame = 0;
constexpr int kTextFrame = 1;

// The window's two pictures (455 x 480 and more each) outlive it: a closed window leaves them
// here and the next one of the same size takes them back, cleared, instead of allocating and
// clearing new ones every time the party window opens.
std::unique_ptr<Bitmap16> keptPictures[2];

// Frame i as a cleared picture of the window's size: the kept one when it fits, else a new one.
void MakePicture(CGump& window, int i) {
    std::unique_ptr<Bitmap16>& kept = keptPictures[i];
    if (!kept || kept->width != window.width || kept->height != window.height) {
        // A kept picture of another size is freed first, so the old and the new one are not held
        // together.
        kept.reset();
        window.CreateFrame(i, window.width, window.height);
        return;
    }
    // The kept picture still holds what the last window drew.
    kept->Fill(0);
    // The frame list may be too short for this index; numFrames has to follow its size.
    if (static_cast<size_t>(i) >= window.pFrames.size()) {
        window.pFrames.resize(static_cast<size_t>(i) + 1);
        window.numFrames = static_cast<int>(window.pFrames.size());
    }
    // The move leaves the kept entry empty, so two windows can't share a picture.
    window.pFrames[static_cast<size_t>(i)] = std::move(kept);
}

constexpr const char* kEmptySlot = "There is no one in that party slot.";
constexpr const char* kNotLeader = "You are not the party leader. You shouldn't have this button.";
constexpr const char* kNotInParty = "You are not in a party.";

int ArtWidth(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return w;
}

int ArtHeight(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return h;
}

// Adds a push button as a child of the window. param is the number by which HandleButtonPress
// tells the buttons apart; the caller keeps the returned pointer only if it has to change or
// remove the button later.
CButtonGump* Button(PartyGump* window, int x, int y, int art, int pressed, int hover, int param) {
    auto* b = new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, NotifyParentCallback, art,
                              pressed, 0);
    b->hoverArt = hover;
    b->parameter = param;
    b->hasParameter = 1;
    b->toolTipId = -1;
    CGumpManager::AddGump(b, window);
    return b;
}

bool PlayerInParty() {
    // False as well while there is no player object, so callers may read pPlayerObject->serial
    // after a true result.
    return pPlayerObject && party.IsMember(pPlayerObject->serial);
}

void Message(const char* text) {
    TextManager::SystemMessage(0, kMessageFont, text);
}

void DrawText(Bitmap16* picture, int x, int y, int font, const char* text) {
    if (!picture) {
        return;
    }
    // Clipped to the whole picture, so long text is cut at its edge.
    const Rect clip{0, 0, picture->width, picture->height};
    FontManager::DrawstringBuf(x, y, font, kTextHue, text, picture->width, picture->Pixels(), picture->width,
                               clip, 0, 0, false);
}

int TextWidth(int font, const char* text) {
    int w = 0;
    int h = 0;
    int base = 0;
    FontManager::GetStringInfo(font, text, w, h, base);
    return w;
}

// The speech line starts a party message with this text.
void StartPartyLine(const std::u16string& text) {
    if (!pInputWindow) {
        return;
    }
    pInputWindow->SetText(text);
    pInputWindow->SetSpeechMode(CInputWindow::kParty);
    // Redrawn last, so the new text and the party mode appear together.
    pInputWindow->Redraw();
}

} // namespace

PartyGump::PartyGump()
    : CGump(0, 0, nullptr, nullptr, 2, kBaseWidth + ArtWidth(kExtraWidthArtA) + ArtWidth(kExtraWidthArtB),
            kHeight) {
    gumpName = kPartyName;
    pitch = width;
    MakePicture(*this, kBackgroundFrame);
    MakePicture(*this, kTextFrame);
    const GumpScreen& screen = CurrentGumpScreen();
    // Centred: a window 500 wide on a screen 800 wide starts at 150. A screen smaller than the
    // window gives a negative position.
    x = (screen.width - width) / 2;
    y = (screen.height - height) / 2;
    // Every slot gets a tell button, even an empty one; HandleButtonPress answers those with a
    // message.
    for (int i = 0; i < CParty::kMaxMembers; ++i) {
        Button(this, kTellX, kLineTop + kLineStep * i, kTellArt, kTellPressedArt, kTellHoverArt,
               kTellParam + i);
    }
    Button(this, kButtonsX, kMessageY, kTellArt, kTellPressedArt, kTellHoverArt, kMessageParam);
    Button(this, kButtonsX, kLeaveY, kLeaveArt, kLeavePressedArt, kLeaveHoverArt, kLeaveParam);
    const int okWidth = ArtWidth(kOkArt);
    // One button width left of the frame's centre: at 60 pixels wide, (450 - 60) / 2 - 60 = 135.
    Button(this, (kFrameWidth - okWidth) / 2 - okWidth, kOkY, kOkArt, kOkPressedArt, kOkHoverArt, kOkParam);
    CButtonGump* cancel = Button(this, kCancelRight - 3 * ArtWidth(kCancelArt), kOkY, kCancelArt,
                                 kCancelPressedArt, 0, kCancelParam);
    cancel->hoverArt = 0;
    // The box starts from the party's current loot setting; clicking it changes nothing there
    // until OK is pressed.
    canLootBox = new CToggleControlGump(kButtonsX, kBoxY, this, kBoxOffArt, kBoxOnArt, kLineFont, kTextHue,
                                        nullptr, party.canLoot ? 1 : 0, 0, 0);
    CGumpManager::AddGump(canLootBox, this);
    AddKickButtons();
    AddAddButton();
    // The frame comes before Render, which draws the member strips on top of it.
    RepaintBackground();
    Render();
}

PartyGump::~PartyGump() {
    // The global is cleared only when it names this window, so deleting another instance leaves it
    // alone.
    if (pPartyGump == this) {
        pPartyGump = nullptr;
    }
    for (int i : {kBackgroundFrame, kTextFrame}) {
        if (static_cast<size_t>(i) < pFrames.size() && pFrames[static_cast<size_t>(i)]) {
            // Moved out before the base class frees the frames, so the picture survives for
            // MakePicture.
            keptPictures[i] = std::move(pFrames[static_cast<size_t>(i)]);
        }
    }
}

void PartyGump::RepaintBackground() {
    if (Bitmap16* background = Frame(kBackgroundFrame)) {
        // Covers the member lines as well; they come back with the next Render.
        DrawFramedBackgroundAt(0, 0, kFrameWidth, kHeight, kBackgroundArt, *background, 1);
    }
}

void PartyGump::ClearTextLayer() {
    if (Bitmap16* text = Frame(kTextFrame)) {
        // Text is drawn over what is already there, so letters that should vanish have to be wiped
        // here first.
        text->Fill(0);
    }
}

void PartyGump::DrawMemberLine(int slot) {
    Bitmap16* background = Frame(kBackgroundFrame);
    if (!background || slot < 0 || slot >= CParty::kMaxMembers) {
        return;
    }
    const int stripWidth = ArtWidth(kStripArt);
    // Centred in the frame, then moved 45 right to leave room for the buttons: a strip 200 wide
    // starts at 125 + 45 = 170.
    const int stripX = (kFrameWidth - stripWidth) / 2 + kLineOffset;
    const int top = kLineTop + kLineStep * slot;
    // The strip is drawn first and covers the old name, so a shorter name leaves no letters
    // behind.
    DrawGumpArt(SpanCopyOpaque, kStripArt, stripX, top, background->Pixels(), background->width,
                background->height);
    char line[48];
    // Slots are counted from 0 but shown from 1. The name is cut to 30 characters, which with the
    // brackets and number fits the 48 bytes.
    std::snprintf(line, sizeof(line), "[%d] %.30s", slot + 1, party.members[slot].name);
    int w = 0;
    int h = 0;
    int base = 0;
    FontManager::GetStringInfo(kLineFont, line, w, h, base);
    const int textX = stripX + (stripWidth - w) / 2;
    const int textY = top + (ArtHeight(kStripArt) - h) / 2;
    DrawText(background, textX, textY, kLineFont, line);
}

void PartyGump::Render() {
    const int boxState = canLootBox ? canLootBox->state : 0;
    // The layer is wiped only when the box has changed since the last Render; otherwise the same
    // text is drawn over itself.
    if (boxState != lastBoxState) {
        ClearTextLayer();
        lastBoxState = boxState;
    }
    for (int i = 0; i < CParty::kMaxMembers; ++i) {
        DrawMemberLine(i);
    }
    Bitmap16* text = Frame(kTextFrame);
    const char* title = "Party Manifest";
    DrawText(text, (kFrameWidth - TextWidth(kLineFont, title)) / 2, kTitleY, kLineFont, title);
    DrawText(text, kTellTextX, kHeadingY, kHeadingFont, "Tell");
    const int textX = ArtWidth(kAddArt) + kTextGap;
    DrawText(text, textX, kMessageTextY, kLineFont, "Send the party a message");
    DrawText(text, textX, kLootTextY, kLineFont, canLootCopy ? "Party can loot me" : "Party CANNOT loot me");
    // Leader and member share the leave button and differ only in its label; the kick and add
    // texts go with buttons that only a leader is given.
    if (party.isLeader) {
        DrawText(text, textX, kLeaveY, kLineFont, "Disband the party");
        DrawText(text, kKickX, kHeadingY, kHeadingFont, "Kick");
        DrawText(text, textX, kAddY, kLineFont, "Add New Member");
    } else {
        DrawText(text, textX, kLeaveY, kLineFont, "Leave the party");
    }
}

void PartyGump::Draw(const Rect& clip) {
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    for (int f : {kBackgroundFrame, kTextFrame}) {
        if (const Bitmap16* picture = Frame(f)) {
            BlitToGumpScreen(SpanCopyOpaque, *picture, sx, sy, clip);
        }
    }
    DrawChildren(clip, "PartyGump::Draw");
    // This runs after the pictures were copied to the screen, so a change in the party reaches the
    // screen with the next Draw.
    Render();
}

bool PartyGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

void PartyGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void PartyGump::AddKickButtons() {
    // The first entry stands for the whole column, as the kick buttons are made and removed
    // together. Calling this again is therefore harmless.
    if (!party.isLeader || kickButtons[0]) {
        return;
    }
    for (int i = 0; i < CParty::kMaxMembers; ++i) {
        kickButtons[i] = Button(this, kKickX, kLineTop + kLineStep * i, kKickArt, kKickPressedArt,
                                kKickHoverArt, kKickParam + i);
    }
}

void PartyGump::RemoveKickButtons() {
    // Taken by reference so that the array itself is set to null; AddKickButtons relies on that to
    // know it may build the column again.
    for (CButtonGump*& b : kickButtons) {
        delete b;
        b = nullptr;
    }
    // Wipes the "Kick" heading along with the rest; the next Render puts back the texts that still
    // apply.
    ClearTextLayer();
}

void PartyGump::AddAddButton() {
    // A second call, or one by a plain member, does nothing, so the button can't be doubled.
    if (!party.isLeader || addButton) {
        return;
    }
    addButton = Button(this, kButtonsX, kAddY, kAddArt, kAddPressedArt, kAddHoverArt, kAddParam);
}

void PartyGump::RemoveAddButton() {
    delete addButton;
    // Set to null so that AddAddButton can make it again and a second removal deletes nothing.
    addButton = nullptr;
    ClearTextLayer();
}

// The tell and kick numbers are ranges with one value per slot and are tested before the single
// commands. kTellParam + 2 means slot 2, the third member.
void PartyGump::HandleButtonPress(int param) {
    if (param >= kTellParam && param < kTellParam + CParty::kMaxMembers) {
        const int slot = param - kTellParam;
        if (!party.members[slot].serial) {
            Message(kEmptySlot);
            return;
        }
        // The line starts with the member's shown number: slot 2 gives "3 ". Digits and a space
        // widen to UTF-16 unchanged.
        const std::string number = std::to_string(slot + 1) + " ";
        StartPartyLine(std::u16string(number.begin(), number.end()));
        return;
    }
    if (param >= kKickParam && param < kKickParam + CParty::kMaxMembers) {
        const int slot = param - kKickParam;
        if (!party.members[slot].serial) {
            Message(kEmptySlot);
        } else if (!party.isLeader) {
            Message(kNotLeader);
        } else {
            // The serial has to go into the packet before the next line clears it.
            SendPartyRemoveMember(party.members[slot].serial);
            // The slot is emptied at once without waiting for the server, so a second press finds
            // it empty and only gives the message.
            party.members[slot].serial = 0;
            party.members[slot].name[0] = '\0';
            RepaintBackground();
        }
        return;
    }
    switch (param) {
    case kAddParam: {
        // Nothing is sent while a target cursor is already up.
        if (!TargetCursorUp()) {
            SendPartyAddMember(0);
        }
        break;
    }
    case kMessageParam:
        if (PlayerInParty()) {
            // A space without a number sets this apart from the line to a single member.
            StartPartyLine(u" ");
        } else {
            Message(kNotInParty);
        }
        break;
    case kLeaveParam:
        if (PlayerInParty()) {
            // Leaving is sent as removing oneself. A leader takes the same path, though the label
            // then speaks of disbanding.
            SendPartyRemoveMember(pPlayerObject->serial);
            RepaintBackground();
        } else {
            Message(kNotInParty);
        }
        break;
    case kCancelParam:
        // Deleted without storing the box, so a changed tick is dropped. Nothing after this may
        // touch the window.
        delete this;
        break;
    case kOkParam: {
        const uint8_t state = canLootBox && canLootBox->state ? 1 : 0;
        // Stored before sending, because SendPartyCanLoot is given no value.
        party.canLoot = state;
        // Sent only for a real change: opened with 0 and ticked, 1 differs from 0 and goes out;
        // ticked and unticked again, nothing does. Outside a party the choice is only stored.
        if (PlayerInParty() && state != canLootCopy) {
            SendPartyCanLoot();
        }
        canLootCopy = state;
        delete this;
        break;
    }
    default:
        break;
    }
}

PartyGump* OpenPartyGump() {
    // A second request brings the open window forward and returns it, with a tick not yet
    // confirmed left as it is.
    if (pPartyGump) {
        pPartyGump->BringToFront(false);
        return pPartyGump;
    }
    pPartyGump = new PartyGump();
    // The setting at opening time, which OK later compares with the box.
    pPartyGump->canLootCopy = party.canLoot;
    CGumpManager::AddGump(pPartyGump, nullptr);
    return pPartyGump;
}
