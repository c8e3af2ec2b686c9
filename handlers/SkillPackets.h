#pragma once
// The skill-list packet 0x3A: the skill names (list type 254), one skill's change (255), the
// player's full list (0), a list shown apart (1). Each handler gets the whole packet (type byte
// first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleSkillsPacket(PacketSpan packet); // 0x3A
