#pragma once
// Puts every server-packet handler of this library into the dispatch's handler table. The shell
// calls it once at start-up.
void RegisterPacketHandlers();
