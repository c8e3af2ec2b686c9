#pragma once
// The popup help request (packet 0xB6) for a world object's serial. Built here until the client
// packet builders of the network layer offer it; SendPopupHelpRequest is the one place that
// will then call that builder instead.
#include "net/Packet.h"

#include <cstdint>

constexpr uint8_t kPopupHelpRequestType = 0xB6;
constexpr size_t kPopupHelpRequestLength = 9;

// 1 u32 serial, 5 u8 flag, 6 the first three bytes of the user's language code.
void BuildPopupHelpRequest(PacketSpan packet, uint32_t serial, uint8_t flag);
// Builds the request with flag 0 and queues it on the client socket (nothing without one).
void SendPopupHelpRequest(uint32_t serial);
