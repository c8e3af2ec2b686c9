#pragma once
// The dye window 0x95. The hue picker that answers it (its OK sends the dye reply 0x95 with the
// serial and the value unchanged and the chosen hue) lives above the handlers: the shell
// registers how to open it.
#include "net/Packet.h"

#include <cstdint>
#include <functional>

// Opens the hue picker for the item being dyed: the serial and value go back unchanged in the
// reply; the graphic is the dyeing item's.
using DyeWindowOpener = std::function<void(uint32_t serial, uint16_t value, uint16_t graphic)>;
void SetDyeWindowOpener(DyeWindowOpener open);
