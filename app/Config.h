#pragma once
// Reading and writing the settings files "kv.cfg", "login.cfg" and the per-character copies of
// "kv.cfg". A line is a key, one delimiter and a value:
//   - lines end at CR, LF, CR LF or the end of the file and hold at most 255 characters (longer
//     lines are skipped by the reader);
//   - the key runs up to a space, tab, form feed, CR, LF or "=" (leading ones are skipped); the
//     value starts right after that one delimiter (tabs and form feeds at its start are skipped)
//     and runs to the next tab, CR, LF or form feed, so spaces and "=" belong to the value;
//   - a line whose key is unknown or whose value is empty is ignored.
// Writers end every line with CR LF and replace files through a temporary file and a rename.
// The player's "kv.cfg" lives in the config folder; until one has been written there, the
// install folder's copy is read (and is the starting point of the first write).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The key and value of one line (without its line end); false when the line has no key.
bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value);

// Applies every known key of a file's text (the body of readConfig). In a per-character read the
// keys that belong to the installation are skipped.
void applyConfigText(std::string_view text, bool perCharacterRead, bool mainFile);
// The text of a settings file with the first line of key id replaced by line (which carries its
// own line end), or removed when dropLine is set; appended, after a line end when the text lacks
// one, when no line has the key. Every other byte stays as it was.
std::string rewriteConfigText(const std::string& old, int id, const std::string& line, bool dropLine);

// Reads one file and applies every known key. With perCharacterAllowed set and a character
// folder in use, the character's copy is read instead (or the main file when it has none), and
// the keys that belong to the installation are skipped.
void readConfig(const char* fileName, bool perCharacterAllowed);
// Applies one key. LoginServer and BackupLoginServer are applied only when mainFile is false
// (the login-server file).
void applyConfigDirective(int id, const char* value, bool mainFile);

// Replaces or appends one key's line in the character's "kv.cfg" when one is in use, else in the
// main file. A character file that does not exist yet starts as a copy of the main file when the
// main file has a line of the key, else with the key's line alone; when it cannot be written the
// main file is written instead. A file that exists but cannot be read is never replaced.
// Passwords are stored protected. False when nothing could be written (after a report).
bool saveConfigDirective(int id, const char* value);
// The same, always in the main file.
bool saveMainConfigDirective(int id, const char* value);
// The raw value of a key (up to its first space) from the character's file when one is in use
// and exists, else from the main file. The last matching line wins.
bool getKVCfgDirective(int id, std::string& value);

// Four parts of one to three digits, the first three followed by "." and the fourth by ",", then
// a port of four or five digits.
bool IsNumericAddress(const char* text);
// Reads such a text; false when a part is above 255 or the port is outside 1 to 65535.
bool ParseNumericAddress(const char* text, uint32_t& address, uint16_t& port);

// The main file as the program writes it (in the config folder).
std::filesystem::path MainConfigWritePath();
// The file a read of the main file uses: the player's copy, else the install folder's.
std::optional<std::filesystem::path> MainConfigReadPath();

// Removes the temporary files that saves interrupted by a crash or a power cut left in the
// player's folders (under the settings lock); the number removed.
int removeInterruptedWrites();

// Parts above this layer (graphics, lights, the translation link) learn of applied keys here and
// read the new value from the settings.
using ConfigListener = std::function<void(int id)>;
void AddConfigListener(ConfigListener listener);

// Tests: forgets the listeners.
void ResetConfigForTests();
