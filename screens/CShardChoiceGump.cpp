/*
 * Lets the player pick a server from the table in LoginFlow and asks for it over the login
 * connection. OpenShardChoiceScreen builds the window and fills its list; the arrows, Enter and
 * the list's own hook lead to ChooseShard, which records the choice, sends the packet and deletes
 * the window. The list's cancelled flag must be set before that deletion, since ServerListClosed
 * uses the outcome either to wait for the relay or to go back to the main menu.
 * InstallShardChoiceHooks connects these functions to the list control and the login flow.
 */
#include "screens/CShardChoiceGump.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CScrollChoiceGump.h"
#include "gump/ControlHooks.h"
#include "gump/MouseManager.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/PingServerList.h"
#include "screens/CMainMenuGump.h"
#include "screens/LoginFlow.h"
#include "screens/LoginScreenButtons.h"
#include "screens/ServerChoiceList.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The whole screen takes clicks: the frame and this much beyond it.
constexpr int kHitExtraWidth = 200;
constexpr int kHitExtraHeight = 150;
// The server list.
constexpr int kListX = 150;
constexpr int kListY = 90;
constexpr int kListWidth = 400;
constexpr int kListHeight = 316;
constexpr int kListArt = 3500;
// The picture under the Select arrow, the arrows and the labels.
constexpr int kPictureX = 150;
constexpr int kPictureY = 390;
constexpr int kPictureArt = 1417;
constexpr int kSelectX = 160;
constexpr int kSelectY = 400;
constexpr int kSelectArt = 5608;
constexpr int kSelectHoverArt = 5609;
constexpr int kSelectPressedArt = 5610;
constexpr int kSelectToolTip = 100015;
constexpr int kOkX = 610;
constexpr int kOkY = 445;
constexpr int kOkArt = 5540;
constexpr int kOkHoverArt = 5541;
constexpr int kOkPressedArt = 5542;
constexpr int kOkToolTip = 100019;
constexpr int kBackX = 586;
constexpr int kBackY = 445;
constexpr int kBackArt = 5537;
constexpr int kBackHoverArt = 5538;
constexpr int kBackPressedArt = 5539;
constexpr int kBackToolTip = 100018;
constexpr int kNameX = 240;
constexpr int kNameY = 418;
constexpr int kNameWidth = 160;
constexpr int kNameHeight = 30;
constexpr int kTitleX = 230;
constexpr int kTitleY = 60;
constexpr int kTitleWidth = 300;
constexpr int kTitleHeight = 30;
constexpr int kLabelFont = 9;
constexpr int kLabelHue = 1153;
constexpr const char* kTitleText = "Select which shard to play on:";
constexpr const char* kUnknownServerText = "Unknown Server";
constexpr int8_t kNeverForwardZone = 50; // the time-zone byte '2'
constexpr int kKeyEnter = 13;

constexpr const char* kConnectingText = "Connecting... ";
// Select on a row that cannot be played: the list stays and says why.
constexpr const char* kUnusableShardText = "That shard cannot be chosen.  Please choose another one.";

// For all three keys the smaller number is the better server, so one ascending sort serves them.
int SortKeyOf(const ServerTableEntry& row, ServerSortKey key) {
    switch (key) {
    case ServerSortKey::TimeZone:
        return row.timeZoneDistance;
    case ServerSortKey::Load:
        return row.percentFull;
    case ServerSortKey::Ping:
        return row.pingTotal;
    }
    return 0;
}

// The first named row of the table with this id (packet order), or null.
const ServerTableEntry* NamedRowWithId(int id) {
    const ServerTableEntry* found = nullptr;
    for (const ServerTableEntry& row : LoginFlow.servers) {
        // The table is kept in time-zone order, so the earliest row is found by comparing
        // packetRow, not by taking the first match.
        if (row.index == id && (!found || row.packetRow < found->packetRow)) {
            found = &row;
        }
    }
    // The name is tested after the search: if the earliest row with this id has none, the result
    // is null even when a later duplicate has one.
    return found && found->hasName ? found : nullptr;
}

// The id travels as 16 bits. Without a client socket nothing is sent.
void SendSelectServer(int id) {
    uint8_t packet[kSelectServerLength];
    BuildSelectServerPacket(packet, static_cast<uint16_t>(id));
    if (pClientSock) {
        pClientSock->SendPacket(packet);
    }
}

// The pressed art comes before the hover art here, as in the callers; swapping the two would
// compile without complaint.
CButtonGump* AddArrow(CGump* window, int x, int y, int art, int pressedArt, int hoverArt, int toolTip,
                      ButtonCallback callback) {
    auto* button =
        new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, callback, art, pressedArt, 0);
    button->hoverArt = hoverArt;
    button->toolTipId = toolTip;
    CGumpManager::AddGump(button, window);
    return button;
}

// The list's closing: chosen, the client waits for the relay; left, the road goes back to a main
// menu with the connection closed.
void ServerListClosed(bool cancelled) {
    if (!cancelled) {
        OpenLoginWaitingGump(kConnectingText, nullptr, false, true, false);
        return;
    }
    // A live main menu behind this window is kept; a new one is opened only if there is none.
    if (!LoginFlow.mainMenu || !IsLiveGump(LoginFlow.mainMenu)) {
        OpenMainMenu();
    }
    if (pClientSock) {
        pClientSock->Close();
    }
    loginConnected = false;
    SetWindowTitleText("");
}

// LoginFlow.shardChoice may still point to a window that has been deleted, so the pointer is
// checked before it is used.
CShardChoiceGump* LiveShardChoice() {
    CGump* g = LoginFlow.shardChoice;
    return g && IsLiveGump(g) ? static_cast<CShardChoiceGump*>(g) : nullptr;
}

} // namespace

// Returns indices into rows and leaves rows untouched. It is a selection sort: keys 5, 2, 9 give
// the order 1, 0, 2.
std::vector<size_t> SortServerRows(const std::vector<ServerTableEntry>& rows, ServerSortKey key) {
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Written as i + 1 < size because size - 1 would wrap round for an empty table.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        // The size stands for "none found yet", as it is no valid place.
        size_t best = order.size();
        for (size_t j = i; j < order.size(); ++j) {
            const ServerTableEntry& row = rows[order[j]];
            // Such a row is not picked as the best, so it moves only when a better row swaps
            // places with it. With one in row 0 and an ordinary server in row 1, the order becomes
            // 1, 0.
            if (row.timeZone == kNeverForwardZone) {
                continue;
            }
            // The strict comparison lets the earlier place win among equal keys.
            if (best == order.size() || SortKeyOf(row, key) < SortKeyOf(rows[order[best]], key)) {
                best = j;
            }
        }
        if (best != order.size() && best != i) {
            std::swap(order[i], order[best]);
        }
    }
    return order;
}

// The last server is taken again if a named row still has its id. Otherwise the row that came
// first in the packet is used, named or not; an empty table gives 0.
int PreselectedServerId(const std::vector<ServerTableEntry>& rows, int lastServerId) {
    const ServerTableEntry* first = nullptr;
    for (const ServerTableEntry& row : rows) {
        if (row.hasName && row.index == lastServerId) {
            return lastServerId;
        }
        if (!first || row.packetRow < first->packetRow) {
            first = &row;
        }
    }
    return first ? first->index : 0;
}

CShardChoiceGump::CShardChoiceGump() : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight) {
    gumpName = "ShardChoice gump";
    // 1. The preselected server, over the table in packet order.
    highlightedId = PreselectedServerId(LoginFlow.servers, settings.LastServerID);
    if (const ServerTableEntry* row = NamedRowWithId(highlightedId)) {
        preselectedName = row->name;
    }
    // Two ids are kept: the OK arrow sends chosenId, while Select and Enter use highlightedId.
    // They start out equal.
    chosenId = highlightedId;
    // 2. A transparent frame with the title and the preselected name, so the main menu shows
    // through.
    Bitmap16* picture = CreateFrame(0, kScreenWidth, kScreenHeight);
    DrawLabelInto(kTitleText, kTitleX, kTitleY, kTitleWidth, kTitleHeight, kLabelFont, kLabelHue, *picture);
    // 3. The list with its sort row, the picture and the arrows.
    serverList =
        new CScrollChoiceGump(this, kListArt, kListX, kListY, kListWidth, kListHeight, nullptr, true, false);
    CGumpManager::AddGump(serverList, this);
    // A button without a callback serves as a plain picture; its hover art is the same, so it does
    // not change under the mouse.
    auto* art = new CButtonGump(kPictureX, kPictureY, this, static_cast<int>(ButtonMode::Push), 0, nullptr,
                                kPictureArt, kPictureArt, 0);
    art->hoverArt = kPictureArt;
    CGumpManager::AddGump(art, this);
    selectButton = AddArrow(this, kSelectX, kSelectY, kSelectArt, kSelectPressedArt, kSelectHoverArt,
                            kSelectToolTip, ShardChoiceSelectCallback);
    DrawLabelInto(preselectedName.c_str(), kNameX, kNameY, kNameWidth, kNameHeight, kLabelFont, kLabelHue,
                  *picture);
    okButton =
        AddArrow(this, kOkX, kOkY, kOkArt, kOkPressedArt, kOkHoverArt, kOkToolTip, ShardChoiceOkCallback);
    backButton = AddArrow(this, kBackX, kBackY, kBackArt, kBackPressedArt, kBackHoverArt, kBackToolTip,
                          ShardChoiceBackCallback);
    // 4. Enter reaches the window.
    CGumpManager::pFocus = this;
}

CShardChoiceGump::~CShardChoiceGump() {
    // The focus is cleared only if it is still this window, so one that has moved elsewhere is
    // kept.
    if (CGumpManager::pFocus == this) {
        CGumpManager::pFocus = nullptr;
    }
    ForgetLoginWindow(this);
}

void CShardChoiceGump::Draw(const Rect& clip) {
    LoginScreenDraw(this, clip);
}

bool CShardChoiceGump::HitTest(int px, int py) {
    // Clicks count up to 840 across and 630 down, that is 640 + 200 and 480 + 150.
    return visible && px >= 0 && px < width + kHitExtraWidth && py >= 0 && py < height + kHitExtraHeight;
}

void CShardChoiceGump::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

void CShardChoiceGump::HandleKey(int code) {
    if (code == kKeyEnter) {
        HandleEnter();
    }
}

void CShardChoiceGump::HandleEnter() {
    ChooseShard(highlightedId);
}

// Deletes the window at the end, so a caller must not touch it afterwards. An id without a named
// row goes through with an empty shard name.
void CShardChoiceGump::ChooseShard(int id) {
    // 2. The chosen server's name.
    const ServerTableEntry* row = NamedRowWithId(id);
    SetCurrentShardName(row ? row->name : std::string());
    // 3. Remembered and asked for.
    settings.LastServerID = id;
    const std::string text = std::to_string(id);
    saveConfigDirective(static_cast<int>(ConfigKey::LastServerID), text.c_str());
    SendSelectServer(id);
    LoginFlow.chosenServerId = id;
    KVReport::print("CShardChoiceGump::ChooseShard: server %d (%s) chosen.\n", id,
                    LoginFlow.CurrentShardName.c_str());
    // 4. The list goes as a chosen list (which opens "Connecting... "), then the window.
    if (serverList && IsLiveGump(serverList)) {
        // Marks the list as chosen before it is destroyed; closing as cancelled would shut the
        // connection on which the server was just requested.
        serverList->cancelled = 0;
    }
    delete this;
}

void CShardChoiceGump::ChooseHighlighted() {
    // The choice is checked first, so an unusable row keeps the list on the screen.
    if (!NamedRowWithId(highlightedId)) {
        KVReport::warning(
            "CShardChoiceGump::ChooseHighlighted: server %d is not in the list; kept the list.\n",
            highlightedId);
        OpenLoginMessage(kUnusableShardText, nullptr, false);
        return;
    }
    // Hidden before the choice is carried out; ChooseShard then deletes the window, so nothing may
    // follow that call.
    visible = 0;
    ChooseShard(highlightedId);
}

void ShardChoiceOkCallback(CGump* window) {
    if (window && IsLiveGump(window)) {
        static_cast<CShardChoiceGump*>(window)->ChooseShard(static_cast<CShardChoiceGump*>(window)->chosenId);
    }
}

void ShardChoiceSelectCallback(CGump* window) {
    if (window && IsLiveGump(window)) {
        static_cast<CShardChoiceGump*>(window)->ChooseHighlighted();
    }
}

void ShardChoiceBackCallback(CGump* window) {
    // The unchosen list's closing closes the connection and leaves a main menu.
    if (window && IsLiveGump(window)) {
        delete window;
    }
    // Replaces a menu the closing list may have opened, so there is still one main menu, and
    // provides one even when the window was already gone.
    OpenMainMenu();
}

CGump* OpenShardChoiceScreen() {
    // Null tells the caller that there is nothing to choose from and that no window was opened.
    if (LoginFlow.servers.empty()) {
        return nullptr;
    }
    if (CShardChoiceGump* old = LiveShardChoice()) {
        old->serverList->cancelled = 0; // replaced, not left: no way back is taken
        old->serverList->sortRow = 0;
        delete old;
    }
    auto* window = new CShardChoiceGump();
    LoginFlow.shardChoice = window;
    // The table is already in time-zone order.
    for (const ServerTableEntry& row : LoginFlow.servers) {
        window->GetList()->AddEntry(row.entryId, row.entryText.c_str(), static_cast<uint16_t>(row.entryHue));
    }
    // Drawn once, after the last entry has been added.
    window->GetList()->Render();
    CGumpManager::AddGump(window, nullptr);
    AddLoginScreenButtons(window);
    return window;
}

// Refills the list in the order of the key. It works on a copy, so the shared table keeps its
// time-zone order and takes over nothing but the ping totals.
void SortServerList(CScrollChoiceGump* list, ServerSortKey key) {
    if (!list || !IsLiveGump(list)) {
        return;
    }
    // The rows in packet order, as the sort expects them.
    std::vector<ServerTableEntry> rows = LoginFlow.servers;
    std::sort(rows.begin(), rows.end(),
              [](const ServerTableEntry& a, const ServerTableEntry& b) { return a.packetRow < b.packetRow; });
    if (key == ServerSortKey::Ping) {
        std::vector<uint32_t> addresses;
        // The addresses follow the order of rows, so that total i belongs to row i below; rows
        // must not be reordered in between.
        for (const ServerTableEntry& row : rows) {
            addresses.push_back(row.address);
        }
        SetPingServers(addresses);
        PingServerList();
        // The list is checked again because it may have been closed while the servers were being
        // pinged.
        if (!IsLiveGump(list)) {
            return;
        }
        // Rows without a measured total keep the one they had.
        for (size_t i = 0; i < rows.size() && i < pingData.totals.size(); ++i) {
            rows[i].pingTotal = pingData.totals[i];
        }
        for (ServerTableEntry& kept : LoginFlow.servers) {
            for (const ServerTableEntry& row : rows) {
                // The two tables are ordered differently, so rows are matched by packetRow instead
                // of by position.
                if (row.packetRow == kept.packetRow) {
                    kept.pingTotal = row.pingTotal;
                }
            }
        }
    }
    const std::vector<size_t> order = SortServerRows(rows, key);
    list->Clear();
    list->table.count = 0;
    for (size_t at : order) {
        const ServerTableEntry& row = rows[at];
        list->AddEntry(row.index, row.hasName ? row.name.c_str() : kUnknownServerText, 0);
    }
    if (!order.empty()) {
        // Remembers the best server's id separately for each sort key, with the key's number as
        // the index.
        list->table.markedIds[static_cast<int>(key)] = rows[order[0]].index;
    }
    list->Render();
}

void InstallShardChoiceHooks() {
    ControlHooks& controls = GetControlHooks();
    controls.chooseShard = [](int id, const char* name) {
        // This name matters when no window is live; otherwise ChooseShard sets it again from the
        // table.
        SetCurrentShardName(name ? name : "");
        if (CShardChoiceGump* window = LiveShardChoice()) {
            window->ChooseShard(id);
        } else {
            ChooseServerEntry(id, name); // the combined list's own server choice
        }
    };
    controls.serverListClosed = ServerListClosed;
    controls.sortServers = [](CScrollChoiceGump* list, int key) {
        // The key arrives as a plain number and later indexes markedIds, so anything but 0 to 2 is
        // ignored.
        if (key >= 0 && key <= 2) {
            SortServerList(list, static_cast<ServerSortKey>(key));
        }
    };
    GetLoginFlowHooks().openShardChoice = [] { return OpenShardChoiceScreen(); };
}
