#pragma once
// Speech, prompts, menus and text windows.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

void HandleAsciiSpeechPacket(PacketSpan packet);      // 0x1C
void HandleLocalizedMessagePacket(PacketSpan packet); // 0xC1
void HandleAsciiPromptPacket(PacketSpan packet);      // 0x9A
void HandleUnicodePromptPacket(PacketSpan packet);    // 0xC2
void HandleNameAnswerPacket(PacketSpan packet);       // 0x98
void HandlePickerMenuPacket(PacketSpan packet);       // 0x7C
void HandleTextEntryPacket(PacketSpan packet);        // 0xAB
void HandleTipWindowPacket(PacketSpan packet);        // 0xA6
void HandleSignPacket(PacketSpan packet);             // 0x8B
void HandlePopupHelpPacket(PacketSpan packet);        // 0xB7
void HandleWebPagePacket(PacketSpan packet);          // 0xA5
