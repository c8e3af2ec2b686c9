#pragma once
// The keyboard rules of the window procedure: war mode on Tab, the options window's key capture,
// macros, focus keys and the speech line; the character router; pasting; the command table.
#include <cstdint>
#include <string>

constexpr int VK_TAB = 0x09;
// Key flags in the old layout: bit 30 is set on an auto-repeat.
constexpr uint32_t KEY_FLAG_REPEAT = 1u << 30;

// A key press (key down or system key down).
void HandleKeyDown(int virtualKey, uint32_t keyFlags, bool ctrl, bool shift, bool alt);
void HandleKeyUp(int virtualKey);
// A typed character (0-65535).
void CharHandler(int code);
// Feeds text to CharHandler within the limits of the receiver.
void PasteText(const std::string& text);
void PasteFromClipboard();

// The command table (accelerators and commands sent to the main window).
enum : int {
    CMD_CLOSE = 40001,
    CMD_OPTIONS = 40004,
    CMD_FULLSCREEN_ALT = 40043,
    CMD_TOGGLE_MUSIC = 40073,
    CMD_TOGGLE_SOUND = 40074,
    CMD_FULLSCREEN = 40089,
    CMD_WAR_MODE = 40115,
    CMD_SPELLBOOK = 40116,
    CMD_RADAR = 40120,
    CMD_OBSCENITY_FILTER = 40124,
    CMD_OPTIONS_ALT = 40125,
    CMD_SEND_REQUEST = 40140,
    CMD_FOOTSTEPS = 40143,
};
void HandleCommand(int command);
