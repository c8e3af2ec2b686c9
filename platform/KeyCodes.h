#pragma once
// Key numbering. Keys travel through the program as Windows virtual-key numbers, because the
// macro and settings files store those numbers, together with the PC set-1 scan code of the key.
#include <cstdint>
#include <string>

namespace platform {

namespace vk {
constexpr uint16_t LBUTTON = 0x01;
constexpr uint16_t RBUTTON = 0x02;
constexpr uint16_t MBUTTON = 0x04;
constexpr uint16_t BACK = 0x08;
constexpr uint16_t TAB = 0x09;
constexpr uint16_t CLEAR = 0x0C;
constexpr uint16_t RETURN = 0x0D;
constexpr uint16_t SHIFT = 0x10;
constexpr uint16_t CONTROL = 0x11;
constexpr uint16_t MENU = 0x12; // Alt
constexpr uint16_t PAUSE = 0x13;
constexpr uint16_t CAPITAL = 0x14; // Caps Lock
constexpr uint16_t ESCAPE = 0x1B;
constexpr uint16_t SPACE = 0x20;
constexpr uint16_t PRIOR = 0x21; // Page Up
constexpr uint16_t NEXT = 0x22;  // Page Down
constexpr uint16_t END = 0x23;
constexpr uint16_t HOME = 0x24;
constexpr uint16_t LEFT = 0x25;
constexpr uint16_t UP = 0x26;
constexpr uint16_t RIGHT = 0x27;
constexpr uint16_t DOWN = 0x28;
constexpr uint16_t SNAPSHOT = 0x2C; // Print Screen
constexpr uint16_t INSERT = 0x2D;
constexpr uint16_t DELETE = 0x2E;
constexpr uint16_t KEY_0 = 0x30; // '0'..'9' are 0x30..0x39
constexpr uint16_t KEY_A = 0x41; // 'A'..'Z' are 0x41..0x5A
constexpr uint16_t LWIN = 0x5B;
constexpr uint16_t RWIN = 0x5C;
constexpr uint16_t APPS = 0x5D;
constexpr uint16_t NUMPAD0 = 0x60; // NUMPAD0..NUMPAD9 are 0x60..0x69
constexpr uint16_t MULTIPLY = 0x6A;
constexpr uint16_t ADD = 0x6B;
constexpr uint16_t SEPARATOR = 0x6C;
constexpr uint16_t SUBTRACT = 0x6D;
constexpr uint16_t DECIMAL = 0x6E;
constexpr uint16_t DIVIDE = 0x6F;
constexpr uint16_t F1 = 0x70; // F1..F24 are 0x70..0x87
constexpr uint16_t NUMLOCK = 0x90;
constexpr uint16_t SCROLL = 0x91;
constexpr uint16_t LSHIFT = 0xA0;
constexpr uint16_t RSHIFT = 0xA1;
constexpr uint16_t LCONTROL = 0xA2;
constexpr uint16_t RCONTROL = 0xA3;
constexpr uint16_t LMENU = 0xA4;
constexpr uint16_t RMENU = 0xA5;
constexpr uint16_t OEM_1 = 0xBA; // ;:
constexpr uint16_t OEM_PLUS = 0xBB;
constexpr uint16_t OEM_COMMA = 0xBC;
constexpr uint16_t OEM_MINUS = 0xBD;
constexpr uint16_t OEM_PERIOD = 0xBE;
constexpr uint16_t OEM_2 = 0xBF;   // /?
constexpr uint16_t OEM_3 = 0xC0;   // `~
constexpr uint16_t OEM_4 = 0xDB;   // [{
constexpr uint16_t OEM_5 = 0xDC;   // \|
constexpr uint16_t OEM_6 = 0xDD;   // ]}
constexpr uint16_t OEM_7 = 0xDE;   // '"
constexpr uint16_t OEM_102 = 0xE2; // the extra key left of Z on 102-key keyboards
} // namespace vk

// The highest scan code of the basic key set (F12); the key-name table has one entry per code
// from 0 to this.
constexpr int MAX_BASIC_SCAN_CODE = 0x58;

// The virtual key of a set-1 scan code, not telling left from right (both shifts give SHIFT);
// 0 for an unknown code. Keypad codes give their navigation keys (0x47 gives HOME).
uint16_t ScanCodeToVirtualKey(uint16_t scanCode);

// The usual English name of the key with this scan code ("Esc", "Backspace", "Num 7", "F1");
// with extended set, the name of the extended key sharing the code ("Home" for 0x47). Empty for
// an unknown code.
std::string KeyNameForScanCode(uint16_t scanCode, bool extended = false);

// Whether the key with this virtual-key number (including the mouse buttons LBUTTON, RBUTTON,
// MBUTTON and the generic SHIFT, CONTROL, MENU) is held now, as far as the main thread's last
// event pass knows.
bool IsKeyDown(uint16_t virtualKey);
// Tests: holds or releases a key as an event pass would.
void SetKeyDownForTests(uint16_t virtualKey, bool down);

} // namespace platform
