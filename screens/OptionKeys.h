#pragma once
// The option keys the options window edits by name: six tables tying each key to its setting
// and default, the getters and setters (a change takes effect at once: sound, music, volumes,
// full screen, the transparency circle, fonts...), the pending settings that only take effect at
// the next start, and the writer that puts the option values into "kv.cfg" and the character's
// copy of it. Keys are compared exactly (letter case counts).
#include <functional>
#include <string>
#include <string_view>

// What a change reaches above this layer; the shell sets them.
struct OptionHooks {
    std::function<void(bool on)> EnableSound;
    std::function<void(bool on)> EnableMusic;
    std::function<void(int volume)> SetSoundVolume;
    std::function<void(int volume)> SetMusicVolume;
    std::function<void(bool on)> SetFullScreen;
    std::function<bool()> IsFullScreen;
};
OptionHooks& GetOptionHooks();

bool FindBoolOption(std::string_view key);
int GetBoolOption(std::string_view key);
int GetBoolOptionDefault(std::string_view key);
void SetBoolOption(std::string_view key, int value);

bool FindColorOption(std::string_view key);
int GetColorOption(std::string_view key);
int GetColorOptionDefault(std::string_view key);
void SetColorOption(std::string_view key, int value);
// True for the hue rows (their value is a hue number, not a 5:5:5 colour).
bool IsHueOption(std::string_view key);

int GetSliderOption(std::string_view key);
int GetSliderOptionDefault(std::string_view key);
void SetSliderOption(std::string_view key, int value);

int GetUnifontOption(std::string_view key);
int GetUnifontOptionDefault(std::string_view key);
void SetUnifontOption(std::string_view key, int value);

std::string GetStringOption(std::string_view key);
std::string GetStringOptionDefault(std::string_view key);
// The value arrives as UTF-16; each unit is narrowed to its low byte.
void SetSavedRadioConfigOption(std::string_view key, std::u16string_view value);

// Set by a change that takes effect only at the next start.
extern bool optionRestartNotice;

// The line is one the writers replace (the separator, or a line whose key is an option key).
bool IsOptionLine(std::string_view line);
// The text of a settings file: its kept lines (less trailing empty ones, and less the account
// lines when accountLines is false), the separator, then the option lines.
std::string WriteOptionLines(std::string_view oldText, bool perCharacter);
// Writes the main file (only when one exists to start from).
void SaveConfigOptionsOldWay();
// The main file, the character data and the character's file (only when it exists).
void SaveConfigOptions();

// Tests: no pending values, no notice, no hooks.
void ResetOptionKeysForTests();
