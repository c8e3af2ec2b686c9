#include "handlers/EnterWorldPackets.h"

#include "app/KVReport.h"
#include "screens/LoginWaysBack.h"

// The login confirmation closes the login screens and login complete enters the world as far as
// it is built; the other packets are accepted and have no effect yet.

void HandleLoginConfirmPacket(PacketSpan) {
    KVReport::print("HandleLoginConfirmPacket: login confirmed; the login screens close.\n");
    CloseLoginScreens();
}

void HandleServerChangePacket(PacketSpan) {}

void HandleLoginCompletePacket(PacketSpan) {
    KVReport::print("HandleLoginCompletePacket: login complete.\n");
    EnterWorld();
}

void HandleClientVersionPacket(PacketSpan) {}
void HandleAssistVersionPacket(PacketSpan) {}
void HandleFeaturesPacket(PacketSpan) {}

void EnterWorld() {
    CloseLoginRoad();
    KVReport::print("EnterWorld: the login windows are closed; the world is not built yet, so entering "
                    "it stops here.\n");
}
