/*
 * Runs the character selection window and the steps that lead out of it. Rows 0 to count - 1 hold
 * characters and slotOfRow ties each to its account slot, so rows and slots may differ when a slot
 * is empty. Button callbacks, keys and double clicks act on selectedRow, and playing ends in
 * PlayCharacterInRow, which records the choice before it sends the packet. The list is mostly
 * hidden rather than destroyed while a dialog or character creation is up. The login flow reaches
 * it through the hooks set at the end, so those must be installed before the flow uses them.
 */
#include "screens/CLoginGump.h"

#include "app/CharData.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "render/GumpArt.h"
#include "screens/CAcctLoginGump.h"
#include "screens/CharacterDialogs.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "screens/LoginWaysBack.h"
#include "screens/ProfessionGump.h"

#include <string>
#include <string_view>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFrameArt = 2600;
constexpr int kFrameX = 160;
constexpr int kFrameY = 70;
constexpr int kFrameExtraWidth = 320;
constexpr int kFrameExtraHeight = 255;
// The title and the rows (x offsets from the corner piece's width).
constexpr const char* kTitleText = "Character Selection";
constexpr int kTitleX = 220;
constexpr int kTitleY = 60;
constexpr int kTitleWidth = 320;
constexpr int kTitleHeight = 30;
constexpr int kTitleFont = 2;
constexpr int kTitleHue = 847;
constexpr int kRowX = 180;
// With a step of 40 the rows start at 150, 190, 230, 270 and 310; the last ends at 340, just above
// the New and Delete buttons at 350.
constexpr int kRowTop = 150;
constexpr int kRowStep = 40;
constexpr int kRowWidth = 280;
constexpr int kRowHeight = 30;
constexpr int kRowMaxChars = 30;
constexpr int kRowFont = 5;
constexpr int kRowHue = 902;
constexpr int kRowHoverHue = 696;
constexpr int kRowSelectedHue = 35;
constexpr int kRowLeftMargin = 22;
constexpr int kRowThreeLeftMargin = 11;
// The name sits in the middle of its framed row, clear of the frame's top edge.
constexpr int kRowTopMargin = 7;
constexpr int kEmptyRowToolTip = 100023;
constexpr int kFilledRowToolTip = 100022;
// The buttons.
constexpr int kNewX = 180;
constexpr int kDeleteX = 398;
constexpr int kNewDeleteY = 350;
constexpr int kNewArt = 5533;
constexpr int kNewHoverArt = 5534;
constexpr int kNewPressedArt = 5535;
constexpr int kNewToolTip = 100025;
constexpr int kDeleteArt = 5530;
constexpr int kDeleteHoverArt = 5531;
constexpr int kDeletePressedArt = 5532;
constexpr int kDeleteToolTip = 100024;
constexpr int kPlayX = 610;
constexpr int kPlayY = 445;
constexpr int kPlayArt = 5540;
constexpr int kPlayHoverArt = 5541;
constexpr int kPlayPressedArt = 5542;
constexpr int kPlayToolTip = 100027;
constexpr int kBackX = 586;
constexpr int kBackY = 445;
constexpr int kBackArt = 5537;
constexpr int kBackHoverArt = 5538;
constexpr int kBackPressedArt = 5539;
constexpr int kBackToolTip = 100026;
constexpr int kStandardCursor = 17;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyTab = 9;
// Equals CLoginGump::kRows, so a full account and a full list are the same state.
constexpr int kMaxCharacters = 5;

constexpr const char* kNoCharacterToPlayText = "No character to login with.";
constexpr const char* kNoCharacterToDeleteText = "No character to delete.";
constexpr const char* kFullAccountText = "You already have 5 characters.";

// The pressed art comes before the hover art here; the button takes only normal and pressed art
// when built, and the hover art is set afterwards.
CButtonGump* AddButton(CGump* window, int x, int y, int art, int pressedArt, int hoverArt, int toolTip,
                       ButtonCallback callback) {
    auto* button =
        new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, callback, art, pressedArt, 0);
    button->hoverArt = hoverArt;
    button->toolTipId = toolTip;
    CGumpManager::AddGump(button, window);
    return button;
}

// Guards the callbacks, which receive a plain CGump. The window must be live before its name is
// read, and the name must match before the cast; otherwise the result is null and the callers do
// nothing.
CLoginGump* AsList(CGump* window) {
    if (!window || !IsLiveGump(window) || std::string_view(window->gumpName) != "Login gump") {
        return nullptr;
    }
    return static_cast<CLoginGump*>(window);
}

// New starts character creation with the profession window.
CGump* OpenCharacterCreation(CLoginGump* list) {
    (void)list;
    // Both callers test the result for null and then leave or put the list on screen, so the
    // player is not left without a window.
    return OpenProfessionGump();
}

} // namespace

CLoginGump::CLoginGump() : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight) {
    gumpName = "Login gump";
    toolTipId = -1;
    // -1 marks a row without a character, since 0 is a real slot.
    slotOfRow.fill(-1);
    int cw = 0;
    int ch = 0;
    GetGumpArtSize(kFrameArt, &cw, &ch);
    Bitmap16* picture = CreateFrame(0, kScreenWidth, kScreenHeight);
    DrawFramedBackgroundAt(kFrameX, kFrameY, 2 * cw + kFrameExtraWidth, 2 * ch + kFrameExtraHeight, kFrameArt,
                           *picture, 1);
    DrawLabelInto(kTitleText, cw + kTitleX, ch + kTitleY, kTitleWidth, kTitleHeight, kTitleFont, kTitleHue,
                  *picture);
    const int slot = LoginFlow.selectedSlot;
    // The value is used as an index into rows below, so a slot outside 0 to 4, such as -1 or 7,
    // falls back to row 0.
    selectedRow = slot >= 0 && slot < kRows ? slot : 0;
    for (int i = 0; i < kRows; ++i) {
        // The rows are chosen, not edited: they never take the keyboard focus.
        auto* row = new CSelectableLineGump(cw + kRowX, kRowTop + kRowStep * i, this, kRowWidth, kRowHeight,
                                            CInputControlGump::kKindText, kRowMaxChars, kRowFont, kRowHue,
                                            false, false, true);
        row->hoverHue = kRowHoverHue;
        row->highlightHue = kRowSelectedHue;
        row->leftMargin = static_cast<uint8_t>(i == 3 ? kRowThreeLeftMargin : kRowLeftMargin);
        row->topMargin = kRowTopMargin;
        row->toolTipId = kEmptyRowToolTip;
        row->highlighted = i == selectedRow ? 1 : 0;
        row->Redraw();
        rows[static_cast<size_t>(i)] = row;
        CGumpManager::AddGump(row, this);
    }
    AddButton(this, cw + kNewX, kNewDeleteY, kNewArt, kNewPressedArt, kNewHoverArt, kNewToolTip,
              NewCharacterCallback);
    AddButton(this, cw + kDeleteX, kNewDeleteY, kDeleteArt, kDeletePressedArt, kDeleteHoverArt,
              kDeleteToolTip, DeleteCharacterCallback);
    playButton = AddButton(this, kPlayX, kPlayY, kPlayArt, kPlayPressedArt, kPlayHoverArt, kPlayToolTip,
                           PlayCharacterCallback);
    backButton = AddButton(this, kBackX, kBackY, kBackArt, kBackPressedArt, kBackHoverArt, kBackToolTip,
                           CharacterListBackCallback);
    AddLoginScreenButtons(this);
}

CLoginGump::~CLoginGump() {
    // The focus pointer is shared by all windows; left as it was, it would point at a destroyed
    // object.
    if (CGumpManager::pFocus == this) {
        CGumpManager::pFocus = nullptr;
    }
    ForgetLoginWindow(this);
}

void CLoginGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CLoginGump::HitTest(int px, int py) {
    // The callbacks hide the list without removing it, so a hidden list has to refuse the mouse
    // here.
    return visible && HitTestFrameRect(this, px, py);
}

void CLoginGump::HandleLButtonDown(int, int) {
    BringToFront(false);
    CGumpManager::pFocus = this;
}

void CLoginGump::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

void CLoginGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

// Runs when the move reaches the window itself, so a row still marked as hovered has lost the
// pointer. Only such rows are redrawn.
void CLoginGump::HandleMouseMove(int, int) {
    for (CSelectableLineGump* row : rows) {
        if (row->hovered) {
            row->hovered = 0;
            row->Redraw();
        }
    }
    MouseManager::SetCursorKind(kStandardCursor);
}

void CLoginGump::HandleKey(int code) {
    // The key path hands Escape on as tab; the list has no use for tab, so both lead back.
    if (code == kKeyEnter) {
        HandleEnter();
    } else if (code == kKeyEscape || code == kKeyTab) {
        HandleEscape();
    }
}

void CLoginGump::HandleEnter() {
    PlayCharacterCallback(this);
}

// Leads to the main menu, unlike the Back arrow, whose CharacterListBackCallback logs in again for
// a new server list.
void CLoginGump::HandleEscape() {
    BackToMainMenuCallback(this);
}

// Exactly one row is highlighted at a time: the old one is cleared before selectedRow changes,
// since its index is needed for that. LoginFlow.selectedSlot is not touched here;
// PlayCharacterInRow sets it.
void CLoginGump::SelectRow(int row) {
    if (row < 0 || row >= kRows || row == selectedRow) {
        return;
    }
    rows[static_cast<size_t>(selectedRow)]->highlighted = 0;
    rows[static_cast<size_t>(selectedRow)]->Redraw();
    selectedRow = row;
    rows[static_cast<size_t>(row)]->highlighted = 1;
    rows[static_cast<size_t>(row)]->Redraw();
}

void CLoginGump::HandleChildSelected(CGump* child) {
    for (int i = 0; i < kRows; ++i) {
        if (rows[static_cast<size_t>(i)] == child) {
            SelectRow(i);
        }
    }
    // The keyboard focus comes back to the window even if the child is not one of the rows, so
    // Enter and Escape keep working after a click.
    CGumpManager::pFocus = this;
}

void CLoginGump::HandleChildActivated(CGump* child) {
    // Selecting first matters, because PlayCharacterCallback works on selectedRow and not on the
    // child that was clicked.
    HandleChildSelected(child);
    if (RowName(selectedRow)[0] != '\0') {
        PlayCharacterCallback(this);
    } else {
        NewCharacterCallback(this);
    }
}

// A row out of range gives an empty string, never null, so callers can test the first character
// straight away.
const char* CLoginGump::RowName(int row) const {
    if (row < 0 || row >= kRows) {
        return "";
    }
    return rows[static_cast<size_t>(row)]->GetText();
}

// Characters close up towards the top: with names only in slots 0 and 2, row 0 gets slot 0, row 1
// gets slot 2 and count becomes 2. Calls beyond five rows are ignored.
void CLoginGump::AddCharacter(const char* name, const char*, int slot) {
    if (!name || name[0] == '\0' || count >= kRows) {
        return;
    }
    CSelectableLineGump* row = rows[static_cast<size_t>(count)];
    row->SetText(name);
    row->toolTipId = kFilledRowToolTip;
    row->Redraw();
    slotOfRow[static_cast<size_t>(count)] = slot;
    ++count;
}

// Looks the row up by slot, as the two numbers may differ. With slots 0, 2 and 4 listed, removing
// slot 2 moves the name and slot 4 into row 1, empties row 2 and leaves count at 2. An unknown
// slot changes nothing.
void CLoginGump::RemoveCharacter(int slot) {
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (slotOfRow[static_cast<size_t>(i)] == slot) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        return;
    }
    for (int i = at; i + 1 < count; ++i) {
        rows[static_cast<size_t>(i)]->SetText(rows[static_cast<size_t>(i + 1)]->GetText());
        rows[static_cast<size_t>(i)]->Redraw();
        slotOfRow[static_cast<size_t>(i)] = slotOfRow[static_cast<size_t>(i + 1)];
    }
    // After the move the last filled row is a duplicate of the one above it, or the removed row
    // itself, so it goes back to the empty state. The rows above stay filled and keep their
    // tooltip.
    CSelectableLineGump* last = rows[static_cast<size_t>(count - 1)];
    last->SetText("");
    last->toolTipId = kEmptyRowToolTip;
    last->Redraw();
    slotOfRow[static_cast<size_t>(count - 1)] = -1;
    --count;
}

CLoginGump* MakeCharacterList(int& listed) {
    auto* list = new CLoginGump();
    // All slots are offered in order; AddCharacter skips those with an empty name, so listed may
    // be smaller than the slot count.
    for (size_t slot = 0; slot < LoginFlowState::kSlotCount; ++slot) {
        list->AddCharacter(LoginFlow.characterNames[slot].c_str(), LoginFlow.characterPasswords[slot].c_str(),
                           static_cast<int>(slot));
    }
    listed = list->count;
    return list;
}

// The stored pointer may outlive its window, so it is checked with IsLiveGump before use.
CLoginGump* LiveCharacterList() {
    CGump* g = LoginFlow.characterList;
    return g && IsLiveGump(g) ? static_cast<CLoginGump*>(g) : nullptr;
}

// The row must hold a character: slotOfRow is indexed unchecked, and an empty row's -1 would go
// out as slot 4294967295. PlayCharacterCallback rules that out before calling.
void PlayCharacterInRow(CLoginGump* list, int row, const char* characterPassword) {
    const int slot = list->slotOfRow[static_cast<size_t>(row)];
    // Copied into a string of its own, so the name no longer depends on the row's text during the
    // steps below.
    const std::string name = list->RowName(row);
    LoginFlow.selectedSlot = slot;
    settings.PlayerName = name;
    settings.DefaultChar = slot;
    const std::string slotText = std::to_string(slot);
    saveConfigDirective(static_cast<int>(ConfigKey::PlayerName), name.c_str());
    saveConfigDirective(static_cast<int>(ConfigKey::DefaultChar), slotText.c_str());
    saveMainConfigDirective(static_cast<int>(ConfigKey::PlayerName), name.c_str());
    saveMainConfigDirective(static_cast<int>(ConfigKey::DefaultChar), slotText.c_str());
    MakeSlotHuesCurrent(slot);
    KVReport::print("PlayCharacterCallback: playing %s (slot %d).\n", name.c_str(), slot);
    SendPlayCharacter(name, characterPassword ? characterPassword : "", static_cast<uint32_t>(slot));
    // The list is checked again after the send, in case it was closed on the way; only a live one
    // is hidden.
    if (IsLiveGump(list)) {
        list->visible = 0;
    }
}

void PlayCharacterCallback(CGump* window) {
    CLoginGump* list = AsList(window);
    if (!list) {
        return;
    }
    // 1. An empty row plays nothing.
    if (list->RowName(list->selectedRow)[0] == '\0') {
        list->visible = 0;
        OpenLoginMessage(kNoCharacterToPlayText, list, false);
        return;
    }
    // 2. A character with a password asks for it; 3. otherwise it is played.
    const int slot = list->slotOfRow[static_cast<size_t>(list->selectedRow)];
    // The range test comes first because it protects the index into characterPasswords. With a
    // password set, the dialog takes over and nothing is sent from here.
    if (slot >= 0 && slot < static_cast<int>(LoginFlowState::kSlotCount) &&
        !LoginFlow.characterPasswords[static_cast<size_t>(slot)].empty()) {
        auto* dialog = new CPlayCharGump(list->RowName(list->selectedRow));
        CGumpManager::AddGump(dialog, nullptr);
        list->visible = 0;
        return;
    }
    PlayCharacterInRow(list, list->selectedRow, "");
}

void NewCharacterCallback(CGump* window) {
    CLoginGump* list = AsList(window);
    if (!list) {
        return;
    }
    // A full account leaves the list on screen and passes no window to the message, while the
    // empty-row messages hide the list and pass it along.
    if (list->count >= kMaxCharacters) {
        OpenLoginMessage(kFullAccountText, nullptr, false);
        return;
    }
    // The list is hidden only once a creation window exists, so a null result leaves it usable.
    if (CGump* creation = OpenCharacterCreation(list)) {
        list->visible = 0;
        LoginFlow.professionChoice = creation;
    }
}

void DeleteCharacterCallback(CGump* window) {
    CLoginGump* list = AsList(window);
    if (!list) {
        return;
    }
    // Hidden in both cases, behind the message or behind the delete dialog. The row itself stays
    // until the removeCharacter hook runs.
    list->visible = 0;
    if (list->RowName(list->selectedRow)[0] == '\0') {
        OpenLoginMessage(kNoCharacterToDeleteText, list, false);
        return;
    }
    CGumpManager::AddGump(new CDeleteCharGump(list->RowName(list->selectedRow)), nullptr);
}

void CharacterListBackCallback(CGump* window) {
    if (CLoginGump* list = AsList(window)) {
        KVReport::print("CharacterListBackCallback: back to the server list.\n");
        // Cleared before ConnectAndLogin, which therefore already sees 0 when it starts.
        LoginFlow.gameConnection = 0;
        ConnectAndLogin(list);
    }
}

// The hooks deal in plain CGump pointers, so those given a window pass it through AsList and
// ignore anything that is not a live list.
void InstallCharacterListHooks() {
    LoginFlowHooks& hooks = GetLoginFlowHooks();
    hooks.makeCharacterList = [](int& listed) -> CGump* { return MakeCharacterList(listed); };
    hooks.removeCharacter = [](CGump* window) {
        if (CLoginGump* list = AsList(window)) {
            // Takes the slot from LoginFlow, not the highlighted row; RemoveCharacter finds the
            // row that belongs to it.
            list->RemoveCharacter(LoginFlow.selectedSlot);
        }
    };
    hooks.showCharacterList = [](CGump* window) {
        if (CLoginGump* list = AsList(window)) {
            list->visible = 1;
            // A window alone in the manager's list has no neighbours, so being the head counts as
            // linked too. Without the test a list that was merely hidden would be added a second
            // time.
            const bool linked = list->pPrev || list->pNext || CGumpManager::pHead == list;
            if (!linked) {
                CGumpManager::AddGump(list, nullptr);
            }
            CGumpManager::pFocus = list;
        }
    };
    // With no character the list starts character creation.
    hooks.startNewCharacter = [] {
        CLoginGump* list = LiveCharacterList();
        if (!list) {
            return;
        }
        if (CGump* creation = OpenCharacterCreation(list)) {
            LoginFlow.professionChoice = creation;
            return;
        }
        // No creation window opened, so the list is shown instead, through the hook that also
        // links it if needed. The hooks are fetched again because this lambda captures nothing.
        GetLoginFlowHooks().showCharacterList(list);
    };
}
