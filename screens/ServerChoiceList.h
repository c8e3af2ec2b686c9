#pragma once
// The scrolling list of game servers over the server table: the older combined list (packet
// 0x81) shows it as its server choice, and the server list (0xA8) shows it while no shard screen
// is installed. Choosing an entry sends the choice and waits for the relay.
class CScrollChoiceGump;

inline constexpr const char* kOldServerListHeading =
    "Sorted by time zone.  Best service likely with first selection.";

// The list at (x, y) of the given size, one entry per row of LoginFlow.servers, rendered, added at
// top level and made the modal window; the heading is shown above the rows when given.
CScrollChoiceGump* OpenServerChoiceList(int x, int y, int width, int height, const char* heading);
// The list where a shard screen's list would stand.
CScrollChoiceGump* OpenServerChoiceListStandIn();
// The choice of a server: its name becomes the current shard name, LastServerID is saved, packet
// 0xA0 goes out, the list closes and "Connecting... " waits for the relay.
void ChooseServerEntry(int id, const char* name);
