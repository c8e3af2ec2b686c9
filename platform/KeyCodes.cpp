/*
 * Answers two separate questions about keys: what a scan code means, and which keys are held. The
 * first is read from a constant table indexed by scan code, giving a virtual key and its names.
 * The second lives in a shared array of flags indexed by virtual key, which NoteKeyState and
 * ClearKeyState write and IsKeyDown reads. Looking up a key in the table does not touch the flags.
 */
#include "platform/KeyCodes.h"

#include "platform/KeyTranslation.h"

#include <array>
#include <atomic>

namespace platform {
namespace {

// A row does not store its scan code: its position is the code, so leaving out or inserting a row
// would shift every key after it. Codes without a key, such as 0x55, keep a placeholder row with
// virtual key 0 and an empty name.
struct BasicKey {
    uint16_t virtualKey;
    const char* name;
    const char* extendedName; // the extended key sharing the scan code, or null
};

// The basic set, indexed by set-1 scan code.
constexpr std::array<BasicKey, MAX_BASIC_SCAN_CODE + 1> basicKeys = {{
    {0, "", nullptr},
    {vk::ESCAPE, "Esc", nullptr},
    {'1', "1", nullptr},
    {'2', "2", nullptr},
    {'3', "3", nullptr},
    {'4', "4", nullptr},
    {'5', "5", nullptr},
    {'6', "6", nullptr},
    {'7', "7", nullptr},
    {'8', "8", nullptr},
    {'9', "9", nullptr},
    {'0', "0", nullptr},
    {vk::OEM_MINUS, "-", nullptr},
    {vk::OEM_PLUS, "=", nullptr},
    {vk::BACK, "Backspace", nullptr},
    {vk::TAB, "Tab", nullptr},
    {'Q', "Q", nullptr}, // 0x10
    {'W', "W", nullptr},
    {'E', "E", nullptr},
    {'R', "R", nullptr},
    {'T', "T", nullptr},
    {'Y', "Y", nullptr},
    {'U', "U", nullptr},
    {'I', "I", nullptr},
    {'O', "O", nullptr},
    {'P', "P", nullptr},
    {vk::OEM_4, "[", nullptr},
    {vk::OEM_6, "]", nullptr},
    {vk::RETURN, "Enter", "Num Enter"},
    {vk::CONTROL, "Ctrl", "Right Ctrl"},
    {'A', "A", nullptr},
    {'S', "S", nullptr},
    {'D', "D", nullptr}, // 0x20
    {'F', "F", nullptr},
    {'G', "G", nullptr},
    {'H', "H", nullptr},
    {'J', "J", nullptr},
    {'K', "K", nullptr},
    {'L', "L", nullptr},
    {vk::OEM_1, ";", nullptr},
    {vk::OEM_7, "'", nullptr},
    {vk::OEM_3, "`", nullptr},
    {vk::SHIFT, "Shift", nullptr},
    {vk::OEM_5, "\\", nullptr},
    {'Z', "Z", nullptr},
    {'X', "X", nullptr},
    {'C', "C", nullptr},
    {'V', "V", nullptr},
    {'B', "B", nullptr}, // 0x30
    {'N', "N", nullptr},
    {'M', "M", nullptr},
    {vk::OEM_COMMA, ",", nullptr},
    {vk::OEM_PERIOD, ".", nullptr},
    {vk::OEM_2, "/", "Num /"},
    {vk::SHIFT, "Right Shift", nullptr},
    {vk::MULTIPLY, "Num *", "Prnt Scrn"},
    {vk::MENU, "Alt", "Right Alt"},
    {vk::SPACE, "Space", nullptr},
    {vk::CAPITAL, "Caps Lock", nullptr},
    {vk::F1, "F1", nullptr},
    {vk::F1 + 1, "F2", nullptr},
    {vk::F1 + 2, "F3", nullptr},
    {vk::F1 + 3, "F4", nullptr},
    {vk::F1 + 4, "F5", nullptr},
    {vk::F1 + 5, "F6", nullptr}, // 0x40
    {vk::F1 + 6, "F7", nullptr},
    {vk::F1 + 7, "F8", nullptr},
    {vk::F1 + 8, "F9", nullptr},
    {vk::F1 + 9, "F10", nullptr},
    {vk::NUMLOCK, "Pause", "Num Lock"},
    {vk::SCROLL, "Scroll Lock", nullptr},
    {vk::HOME, "Num 7", "Home"},
    {vk::UP, "Num 8", "Up"},
    {vk::PRIOR, "Num 9", "Page Up"},
    {vk::SUBTRACT, "Num -", nullptr},
    {vk::LEFT, "Num 4", "Left"},
    {vk::CLEAR, "Num 5", nullptr},
    {vk::RIGHT, "Num 6", "Right"},
    {vk::ADD, "Num +", nullptr},
    {vk::END, "Num 1", "End"},
    {vk::DOWN, "Num 2", "Down"}, // 0x50
    {vk::NEXT, "Num 3", "Page Down"},
    {vk::INSERT, "Num 0", "Insert"},
    {vk::DELETE, "Num Del", "Delete"},
    {vk::SNAPSHOT, "Sys Req", nullptr},
    {0, "", nullptr},
    {vk::OEM_102, "\\", nullptr},
    {vk::F1 + 10, "F11", nullptr},
    {vk::F1 + 11, "F12", nullptr},
}};

// All keys start as up. Each flag stands alone and publishes no other data, so relaxed atomic
// access is enough.
std::array<std::atomic<bool>, 256> keysDown{};

} // namespace

// Code 0x1E gives 'A'; 0x59, one past the end, gives 0. No extended flag is taken, so 0x35 gives
// OEM_2 for the keypad's divide key too.
uint16_t ScanCodeToVirtualKey(uint16_t scanCode) {
    return scanCode < basicKeys.size() ? basicKeys[scanCode].virtualKey : 0;
}

std::string KeyNameForScanCode(uint16_t scanCode, bool extended) {
    if (scanCode >= basicKeys.size()) {
        return {};
    }
    const BasicKey& key = basicKeys[scanCode];
    // An extended key without a name of its own falls back to the plain one: extended 0x1C gives
    // "Num Enter", but extended 0x1E still gives "A".
    return extended && key.extendedName ? key.extendedName : key.name;
}

bool IsKeyDown(uint16_t virtualKey) {
    // The range test must come first, as it keeps a number above 255 from indexing past the array;
    // such a key reads as up.
    return virtualKey < keysDown.size() && keysDown[virtualKey].load(std::memory_order_relaxed);
}

void NoteKeyState(uint16_t virtualKey, bool down) {
    if (virtualKey < keysDown.size()) {
        keysDown[virtualKey].store(down, std::memory_order_relaxed);
    }
}

void SetKeyDownForTests(uint16_t virtualKey, bool down) {
    NoteKeyState(virtualKey, down);
}

// The flags are cleared one at a time, so a reader on another thread may still see some keys as
// held during the loop.
void ClearKeyState() {
    for (auto& k : keysDown) {
        k.store(false, std::memory_order_relaxed);
    }
}

} // namespace platform
