#pragma once
// The player's key macros: a key with Ctrl, Alt and Shift bound to up to 10 actions. They are
// kept per character in "macros.txt" (the character's folder, else the player's config folder,
// else the install folder's sample); the key names come from the install folder's
// "keynames.txt", one line per scan code. The window procedure starts a macro by its key, the
// tick steps it, and the shell runs each action through the hooks below.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The action types; the names in macros.txt are those of MacroActionName.
enum MacroActionType : int {
    MACRO_NONE = 0,
    MACRO_SAY = 1,
    MACRO_EMOTE = 2,
    MACRO_WHISPER = 3,
    MACRO_YELL = 4,
    MACRO_WALK = 5,
    MACRO_WAR_PEACE = 6,
    MACRO_PASTE = 7,
    MACRO_OPEN = 8,
    MACRO_CLOSE = 9,
    MACRO_MINIMIZE = 10,
    MACRO_MAXIMIZE = 11,
    MACRO_OPEN_DOOR = 12,
    MACRO_USE_SKILL = 13,
    MACRO_LAST_SKILL = 14,
    MACRO_CAST_SPELL = 15,
    MACRO_LAST_SPELL = 16,
    MACRO_LAST_OBJECT = 17,
    MACRO_BOW = 18,
    MACRO_SALUTE = 19,
    MACRO_QUIT_GAME = 20,
    MACRO_ALL_NAMES = 21,
    MACRO_LAST_TARGET = 22,
    MACRO_TARGET_SELF = 23,
    MACRO_ARM_DISARM = 24,
    MACRO_WAIT_FOR_TARGET = 25,
    MACRO_TARGET_NEXT = 26,
    MACRO_ATTACK_LAST = 27,
    MACRO_DELAY = 28,
    MACRO_CIRCLE_TRANS = 29,
    MACRO_COMMAND = 30,
    MACRO_CLOSE_GUMPS = 31,
    MACRO_ALWAYS_RUN = 32,
    MACRO_SAVE_DESKTOP = 33,
    MACRO_KILL_GUMP_OPEN = 34,
    MACRO_WRESTLE_DISARM = 35,
    MACRO_WRESTLE_STUN = 36,
};
constexpr int MACRO_ACTION_TYPES = 37; // with the unused type 0

// The windows of Open, Close, Minimize and Maximize, by value.
enum MacroWindow : int {
    MACRO_WINDOW_CONFIGURATION = 0,
    MACRO_WINDOW_PAPERDOLL,
    MACRO_WINDOW_STATUS,
    MACRO_WINDOW_JOURNAL,
    MACRO_WINDOW_SKILLS,
    MACRO_WINDOW_SPELLBOOK,
    MACRO_WINDOW_CHAT,
    MACRO_WINDOW_BACKPACK,
    MACRO_WINDOW_OVERVIEW,
    MACRO_WINDOW_MAIL,
    MACRO_WINDOW_PARTY_MANIFEST,
    MACRO_WINDOW_PARTY_CHAT,
};
constexpr int MACRO_WINDOWS = 12;

struct MacroAction {
    int type = MACRO_NONE;
    int32_t value = 0;
    std::string text; // Say, Emote, Whisper, Yell, Delay

    bool operator==(const MacroAction&) const = default;
};

struct MacroDef {
    static constexpr int MAX_ACTIONS = 10;

    int virtualKey = 0;
    int ctrl = 0; // 0 or 1
    int alt = 0;
    int shift = 0;
    uint32_t keyData = 0;             // the scan code in bits 16-23, the extended flag in bit 24
    std::vector<MacroAction> actions; // at most MAX_ACTIONS

    bool operator==(const MacroDef&) const = default;
};
using Macro = MacroDef;

// The loaded macros, in file order.
extern std::vector<MacroDef> macroList;
// The arm cooldown, in macro steps (the tick counts it down).
extern int macroActionDelay;

// The key-name table: one entry per scan code 0 to 88.
constexpr int KEY_NAME_COUNT = 89;
constexpr size_t MACRO_LINE_LENGTH = 255; // a line of either file holds at most this
const std::string& KeyNameAt(int scanCode);
// The table from the text of keynames.txt (missing lines give empty names; a name longer than 64
// characters or beginning with "#" is left empty, with a report line).
void SetKeyNames(std::string_view text);
// The scan code whose table name is exactly name, or -1.
int FindKeyName(std::string_view name);
// The name written for a macro's key: the table's name of its scan code, else the usual name of
// the key (an extended key's own name), at most 19 characters.
std::string MacroKeyName(uint32_t keyData);

// The file names of the actions (index = type, 0 is "NULL"), the walk directions and the windows.
const char* MacroActionName(int type);
const char* MacroDirectionName(int value);
const char* MacroWindowName(int value);

// The skill and spell names the arguments of UseSkill and CastSpell are looked up in. Skills
// come from the skill table; a spell entry is "Name (words)" and its name is the part before "(".
void SetMacroSpellNames(std::vector<std::string> names);
const std::vector<std::string>& MacroSpellNames();
// The part of a spell entry before its first "(", without trailing blanks.
std::string CopyNameBeforeParen(std::string_view text);

// Reads macros.txt. Malformed parts are cut, each with one report line: an unknown key (or a
// header without its three flags) skips its macro, an unknown action name gives an inert action
// (which a save leaves out), actions past 10 are dropped, lines are cut at 255 characters, and a
// macro without its closing line ends at the end of the file.
std::vector<MacroDef> ParseMacrosText(std::string_view text);
// One action as its file line: the name, a blank and the argument.
std::string MacroActionLine(const MacroAction& action);
// The text of macros.txt for this list.
std::string WriteMacrosText(const std::vector<MacroDef>& list);

// Reads keynames.txt and macros.txt (replacing the list).
void LoadMacros();
// Writes macros.txt atomically; false (after a report) when it could not be written, the file
// on the disk then being left as it was.
bool SaveMacros();
void FreeMacros();

// What a macro's actions do in the world, set by the shell. RunAction returns whether the action
// is done (false only while it waits for something); an unset hook counts every action as done.
struct MacroHooks {
    std::function<bool(const MacroAction& action)> RunAction;
    std::function<bool()> TargetCursorUp;
};
MacroHooks& GetMacroHooks();

// Starts the macro at this index of the list; while one runs, a press cuts its delay and target
// wait short instead.
void RunMacro(int index);
// One macro step (every 76 ms or more).
void UpdateMacro();
bool MacroRunning();

// The index of the first macro for this key and these states, or -1.
int FindMacro(int virtualKey, bool ctrl, bool alt, bool shift);

// Tests: the index given to the last RunMacro, and the step count.
int LastRunMacro();
int UpdateMacroCount();
void ResetMacrosForTests();
