#pragma once
// Trade, shops, books, bulletin boards, the paperdoll and dyes.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleSecureTradePacket(PacketSpan packet);   // 0x6F
void HandleBuyListPacket(PacketSpan packet);       // 0x74
void HandleSellListPacket(PacketSpan packet);      // 0x9E
void HandleBuyDonePacket(PacketSpan packet);       // 0x3B
void HandleBookHeaderPacket(PacketSpan packet);    // 0x93
void HandleBookPagesPacket(PacketSpan packet);     // 0x66
void HandleBulletinBoardPacket(PacketSpan packet); // 0x71
void HandleOpenPaperdollPacket(PacketSpan packet); // 0x88
void HandleDyeWindowPacket(PacketSpan packet);     // 0x95
