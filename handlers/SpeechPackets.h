#pragma once
// Speech, prompts, menus and text windows.
// Each handler gets the whole packet (type byte first) and reads it through a ByteReader. Every
// text taken from a packet is copied into a bounded, terminated string; nothing is read past the
// packet's end.
#include "net/Packet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGump;

inline constexpr size_t kPacketNameLength = 30;     // speaker names, zero-padded
inline constexpr size_t kMaxSpeechUnits = 2048;     // UTF-16 units kept of a speech text
inline constexpr size_t kMaxLocalizedLength = 1023; // characters kept of a filled message
inline constexpr int kTipWrapWidth = 214;
inline constexpr int kTipFont = 6;
inline constexpr size_t kMaxTipLines = 100;
inline constexpr size_t kMaxTipLineLength = 79;
inline constexpr int kLastTipKey = 52;
inline constexpr int kCurrentVerKey = 53;
inline constexpr int kSignX = 100;
inline constexpr int kSignY = 100;
inline constexpr int kHelpTextWidth = 160;
inline constexpr int kHelpTextHeight = 100;

struct PickerMenu {
    struct Entry {
        uint16_t graphic = 0;
        uint16_t hue = 0;
        std::string text;
    };
    uint32_t serial = 0;
    uint16_t menuId = 0;
    std::string question;
    std::vector<Entry> entries;
};

struct TextEntryRequest {
    uint32_t serial = 0;
    uint16_t entryId = 0;
    std::string title;
    bool cancelAllowed = false;
    uint8_t style = 0;
    uint32_t maximum = 0;
    std::string description;
};

// The windows these packets open live in higher window code, which sets these at start-up. An
// unset hook leaves the packet without a window (after a log line).
struct SpeechWindowHooks {
    std::function<void(const PickerMenu& menu)> openObjectPicker; // first entry with a graphic
    std::function<void(const PickerMenu& menu)> openStringPicker; // made the modal gump
    std::function<void(const TextEntryRequest& request)> openStringQuery;
    std::function<void(const std::vector<std::string>& lines, bool tip)> openTips;
    // The popup help window of 160 x 100 at (x, y), linked at top level; null when none. Unset, a
    // CHelpTextGump is made.
    std::function<CGump*(const std::u16string& text, int x, int y)> createHelpText;
    // The pending name request receives the name (the request then ends); unset when none.
    std::function<void(const std::string& name)> nameAnswer;
};
SpeechWindowHooks& GetSpeechWindowHooks();
void ResetSpeechWindowHooks();

void HandleAsciiSpeechPacket(PacketSpan packet);      // 0x1C
void HandleUnicodeSpeechPacket(PacketSpan packet);    // 0xAE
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

// The tip text broken into the lines the tips window shows.
std::vector<std::string> BreakTipText(const std::string& text);
