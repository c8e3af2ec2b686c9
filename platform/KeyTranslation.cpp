/*
 * Turns an SDL key into the virtual key and set-1 scan code that the rest of the program uses.
 * TranslateSdlKey first tries Keypad, whose keys depend on Num Lock, and returns at once on a
 * match. Other keys go through ByScanCode, which works from the key's position, and then the
 * virtual key may be replaced by the letter that the keyboard layout types there. Nothing is
 * stored between calls; the Num Lock state comes with the key itself.
 */
#include "platform/KeyTranslation.h"

#include "platform/KeyCodes.h"

namespace platform {
namespace {

// Set-1 scan codes of the letters A..Z.
constexpr uint8_t letterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A scanCode of 0 means the key is not one of these, which is how TranslateSdlKey knows to go on
// to ByScanCode.
struct KeypadKey {
    uint16_t numberKey;     // with Num Lock on
    uint16_t navigationKey; // with Num Lock off
    uint16_t scanCode;
};

// Holds only the digits and the period, whose meaning changes with Num Lock. The keypad's divide,
// multiply, minus, plus and Enter mean the same either way and are in ByScanCode.
KeypadKey Keypad(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_KP_1:
        return {vk::NUMPAD0 + 1, vk::END, 0x4F};
    case SDL_SCANCODE_KP_2:
        return {vk::NUMPAD0 + 2, vk::DOWN, 0x50};
    case SDL_SCANCODE_KP_3:
        return {vk::NUMPAD0 + 3, vk::NEXT, 0x51};
    case SDL_SCANCODE_KP_4:
        return {vk::NUMPAD0 + 4, vk::LEFT, 0x4B};
    case SDL_SCANCODE_KP_5:
        return {vk::NUMPAD0 + 5, vk::CLEAR, 0x4C};
    case SDL_SCANCODE_KP_6:
        return {vk::NUMPAD0 + 6, vk::RIGHT, 0x4D};
    case SDL_SCANCODE_KP_7:
        return {vk::NUMPAD0 + 7, vk::HOME, 0x47};
    case SDL_SCANCODE_KP_8:
        return {vk::NUMPAD0 + 8, vk::UP, 0x48};
    case SDL_SCANCODE_KP_9:
        return {vk::NUMPAD0 + 9, vk::PRIOR, 0x49};
    case SDL_SCANCODE_KP_0:
        return {vk::NUMPAD0, vk::INSERT, 0x52};
    case SDL_SCANCODE_KP_PERIOD:
        return {vk::DECIMAL, vk::DELETE, 0x53};
    default:
        return {0, 0, 0};
    }
}

// The switch takes keys whose numbers follow no pattern; the ranges after it are computed. The
// last value of each result separates keys that share a scan code: Enter and keypad Enter are both
// RETURN with 0x1C, but only the keypad one has true.
TranslatedKey ByScanCode(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_RETURN:
        return {vk::RETURN, 0x1C, false};
    case SDL_SCANCODE_ESCAPE:
        return {vk::ESCAPE, 0x01, false};
    case SDL_SCANCODE_BACKSPACE:
        return {vk::BACK, 0x0E, false};
    case SDL_SCANCODE_TAB:
        return {vk::TAB, 0x0F, false};
    case SDL_SCANCODE_SPACE:
        return {vk::SPACE, 0x39, false};
    case SDL_SCANCODE_MINUS:
        return {vk::OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS:
        return {vk::OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return {vk::OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return {vk::OEM_6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH:
        return {vk::OEM_5, 0x2B, false};
    case SDL_SCANCODE_NONUSHASH:
        return {vk::OEM_5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON:
        return {vk::OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE:
        return {vk::OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE:
        return {vk::OEM_3, 0x29, false};
    case SDL_SCANCODE_COMMA:
        return {vk::OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD:
        return {vk::OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH:
        return {vk::OEM_2, 0x35, false};
    case SDL_SCANCODE_CAPSLOCK:
        return {vk::CAPITAL, 0x3A, false};
    case SDL_SCANCODE_F11:
        return {vk::F1 + 10, 0x57, false};
    case SDL_SCANCODE_F12:
        return {vk::F1 + 11, 0x58, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return {vk::SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return {vk::SCROLL, 0x46, false};
    // Pause and Num Lock share code 0x45, so callers must look at the last value, or at the
    // virtual key, to tell them apart.
    case SDL_SCANCODE_PAUSE:
        return {vk::PAUSE, 0x45, false};
    case SDL_SCANCODE_INSERT:
        return {vk::INSERT, 0x52, true};
    case SDL_SCANCODE_HOME:
        return {vk::HOME, 0x47, true};
    case SDL_SCANCODE_PAGEUP:
        return {vk::PRIOR, 0x49, true};
    case SDL_SCANCODE_DELETE:
        return {vk::DELETE, 0x53, true};
    case SDL_SCANCODE_END:
        return {vk::END, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN:
        return {vk::NEXT, 0x51, true};
    case SDL_SCANCODE_RIGHT:
        return {vk::RIGHT, 0x4D, true};
    case SDL_SCANCODE_LEFT:
        return {vk::LEFT, 0x4B, true};
    case SDL_SCANCODE_DOWN:
        return {vk::DOWN, 0x50, true};
    case SDL_SCANCODE_UP:
        return {vk::UP, 0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return {vk::NUMLOCK, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE:
        return {vk::DIVIDE, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return {vk::MULTIPLY, 0x37, false};
    case SDL_SCANCODE_KP_MINUS:
        return {vk::SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS:
        return {vk::ADD, 0x4E, false};
    case SDL_SCANCODE_KP_ENTER:
        return {vk::RETURN, 0x1C, true};
    case SDL_SCANCODE_NONUSBACKSLASH:
        return {vk::OEM_102, 0x56, false};
    case SDL_SCANCODE_APPLICATION:
        return {vk::APPS, 0x5D, true};
    case SDL_SCANCODE_LCTRL:
        return {vk::CONTROL, 0x1D, false};
    case SDL_SCANCODE_LSHIFT:
        return {vk::SHIFT, 0x2A, false};
    case SDL_SCANCODE_LALT:
        return {vk::MENU, 0x38, false};
    case SDL_SCANCODE_LGUI:
        return {vk::LWIN, 0x5B, true};
    case SDL_SCANCODE_RCTRL:
        return {vk::CONTROL, 0x1D, true};
    // Right Shift has its own scan code, 0x36, and so needs no true here, unlike right Ctrl and
    // right Alt, which reuse the codes of the left keys.
    case SDL_SCANCODE_RSHIFT:
        return {vk::SHIFT, 0x36, false};
    case SDL_SCANCODE_RALT:
        return {vk::MENU, 0x38, true};
    case SDL_SCANCODE_RGUI:
        return {vk::RWIN, 0x5C, true};
    default:
        break;
    }
    // SDL numbers the letters in alphabetical order, but set-1 codes follow the keyboard rows,
    // hence the table. Q has i = 16, giving virtual key 0x51 and scan code 0x10.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        const int i = code - SDL_SCANCODE_A;
        return {static_cast<uint16_t>(vk::KEY_A + i), letterScanCodes[i], false};
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
        const int i = code - SDL_SCANCODE_1; // 1..9, then 0
        // SDL puts 0 after 9, as the number row does, so the scan codes run on from 0x02: key 1
        // gives '1' and 0x02, key 0 has i = 9 and gives '0' and 0x0B.
        return {static_cast<uint16_t>(i == 9 ? '0' : '1' + i), static_cast<uint16_t>(0x02 + i), false};
    }
    // F1 to F10 have the consecutive codes 0x3B to 0x44. F11 and F12 do not continue that run, so
    // the switch handles them.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        const int i = code - SDL_SCANCODE_F1;
        return {static_cast<uint16_t>(vk::F1 + i), static_cast<uint16_t>(0x3B + i), false};
    }
    // These give virtual keys 0x7C to 0x87 with scan code 0, so they can be told apart only by
    // virtual key.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) {
        return {static_cast<uint16_t>(vk::F1 + 12 + (code - SDL_SCANCODE_F13)), 0, false};
    }
    return {};
}

} // namespace

TranslatedKey TranslateSdlKey(const SDL_Keysym& key) {
    const KeypadKey pad = Keypad(key.scancode);
    if (pad.scanCode != 0) {
        const bool numLock = (key.mod & KMOD_NUM) != 0;
        // Keypad 7 gives NUMPAD0 + 7 with Num Lock on and HOME with it off, with scan code 0x47
        // both times. The false separates it from the Home key, which has the same code with true.
        return {numLock ? pad.numberKey : pad.navigationKey, pad.scanCode, false};
    }
    TranslatedKey out = ByScanCode(key.scancode);
    // Letters follow the keyboard layout (the key that types 'a' is VK 'A'), as on the old system.
    if (key.sym >= 'a' && key.sym <= 'z' &&
        ((key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) || out.virtualKey == 0 ||
         (out.virtualKey >= vk::OEM_1 && out.virtualKey <= vk::OEM_102))) {
        // Only the virtual key changes; the scan code still names the position. On a German layout
        // the key at SDL's Y position types 'z' and gives 'Z' with 0x15. Punctuation positions can
        // become letters too: on a French layout the semicolon position types 'm' and gives 'M'
        // with 0x27. A number-row key keeps its digit whatever it types.
        out.virtualKey = static_cast<uint16_t>(key.sym - 'a' + 'A');
    }
    return out;
}

} // namespace platform
