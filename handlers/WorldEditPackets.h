#pragma once
// World-editing packets: edits of the map, the statics, the tile data, art, hues, multis and two
// further indexed data sets. Outside the god-client mode (which this program never turns on) each
// is read and dropped. In the god-client mode the edits apply in memory only: the data-file cache
// serves the new items, the tile data and art tables take the new entries, and the view and the
// radar are redrawn; the install files are never written.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleWorldEditPacket(PacketSpan packet); // 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x92, 0x94

// Tests: the god-client mode on or off whatever IsGodClient answers.
void ForceGodClientModeForTests(bool on);
void ResetGodClientModeForTests();
