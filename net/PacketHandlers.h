#pragma once
// The dispatch's handler table: one server-packet handler per packet type. The handlers live above
// the network layer (they change the world, the windows, the screens and the sound), so the shell
// registers them at start-up, and tests register their own. Only the types that are cases of the
// dispatch reach a handler; a case with no handler registered has no effect.
#include "net/Packet.h"

#include <cstdint>

using PacketHandler = void (*)(PacketSpan packet);

// Whether the dispatch hands packets of this type to their handler.
bool IsDispatchedType(uint8_t type);
// Registers the handler of a type (nullptr removes it). A type that is not a case of the dispatch
// is refused with a report: false.
bool SetPacketHandler(uint8_t type, PacketHandler handler);
// The handler registered for a type, or nullptr.
PacketHandler GetPacketHandler(uint8_t type);
// Tests: forgets every registration.
void ResetPacketHandlersForTests();
