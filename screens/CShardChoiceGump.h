#pragma once
// CShardChoiceGump: the shard choice over the main menu after the server list: a scrolling list
// of the game servers with its sort row (time zone, load, ping), the preselected server's name and
// the OK, Select and Back arrows. Choosing saves LastServerID, sends the select-server packet and
// leaves the client waiting for the relay to the game server.
#include "gump/CGump.h"

#include <string>
#include <vector>

class CButtonGump;
class CScrollChoiceGump;
struct ServerTableEntry;

class CShardChoiceGump : public CGump {
public:
    // Builds the window from the server table and the LastServerID setting and takes the keyboard
    // focus. The opener fills the list, adds the window and its bottom row (OpenShardChoiceScreen).
    CShardChoiceGump();
    ~CShardChoiceGump() override;

    void Draw(const Rect& clip) override;
    // The whole screen: the window takes every click that its children leave.
    bool HitTest(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Enter chooses the preselected server; other keys do nothing.
    void HandleKey(int code) override;
    void HandleEnter() override;
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }

    CScrollChoiceGump* GetList() const { return serverList; }
    // The choice of a server (a row of the list, OK, Select or Enter). May delete the window.
    void ChooseShard(int id);
    // Select: chooses the highlighted server only when the table has a usable row for it.
    void ChooseHighlighted();

    int chosenId = 0;
    std::string preselectedName;
    int highlightedId = 0;
    CButtonGump* okButton = nullptr;
    CButtonGump* backButton = nullptr;
    CButtonGump* selectButton = nullptr;
    CScrollChoiceGump* serverList = nullptr;
};

// The three sort keys of the sort row, in the row's order.
enum class ServerSortKey : int { TimeZone = 0, Load = 1, Ping = 2 };

// The selection sort of the server rows: the smallest key first, equal keys in their scan order,
// and rows whose time-zone byte is 50 never moved forward (they end behind the others). Returns
// positions into rows.
std::vector<size_t> SortServerRows(const std::vector<ServerTableEntry>& rows, ServerSortKey key);
// The id the shard choice preselects: LastServerID when a named row has it, else the first row of
// the packet.
int PreselectedServerId(const std::vector<ServerTableEntry>& rows, int lastServerId);

// Opens the shard choice over the server table (the table's order is the list's order); returns
// it, or null for an empty table.
CGump* OpenShardChoiceScreen();
// The sort row's buttons: the list rebuilt in the key's order with the best row marked. The ping
// key measures the servers first (blocking for a few seconds).
void SortServerList(CScrollChoiceGump* list, ServerSortKey key);

void ShardChoiceOkCallback(CGump* window);
void ShardChoiceSelectCallback(CGump* window);
void ShardChoiceBackCallback(CGump* window);

// Wires the list's choice, closing and sort buttons and the road's opener to this screen.
void InstallShardChoiceHooks();
