#include "handlers/SpeechPackets.h"

// Not built yet: these packets are accepted and have no effect.

void HandleAsciiSpeechPacket(PacketSpan) {}
void HandleLocalizedMessagePacket(PacketSpan) {}
void HandleAsciiPromptPacket(PacketSpan) {}
void HandleUnicodePromptPacket(PacketSpan) {}
void HandleNameAnswerPacket(PacketSpan) {}
void HandlePickerMenuPacket(PacketSpan) {}
void HandleTextEntryPacket(PacketSpan) {}
void HandleTipWindowPacket(PacketSpan) {}
void HandleSignPacket(PacketSpan) {}
void HandlePopupHelpPacket(PacketSpan) {}
void HandleWebPagePacket(PacketSpan) {}
