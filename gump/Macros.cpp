/*
 * Turns the text of keynames.txt and macros.txt into a list of key-bound action sequences, writes
 * that list back, and steps one macro at a time. LoadMacros fills the key-name table before it
 * parses the macros, because each macro header is resolved through that table. RunMacro only
 * prepares the shared run state; later UpdateMacro calls advance it, handing actions to the hooks.
 * The run holds its macro by index into macroList, so loading or freeing the list also stops the
 * run.
 */
#include "gump/Macros.h"

#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/UserFolders.h"
#include "world/SkillTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

std::vector<MacroDef> macroList;
int macroActionDelay = 0;

namespace {

constexpr size_t MAX_FILE_BYTES = 1 << 20;   // far above what 10-action macros need
constexpr size_t MAX_KEY_NAME_WRITTEN = 19;  // the longest usual key name written to a header
constexpr size_t MAX_KEY_NAME_READ = 64;     // the longest name taken from keynames.txt
constexpr int MAX_CONSECUTIVE_FAILURES = 10; // a macro stops after more than this
constexpr int TARGET_WAIT_STEPS = 100;       // a target wait ends after more than this
constexpr const char* END_LINE = "########";

// The index is the action type, so the order must match MacroActionType. Each name is a single
// word without blanks, because the parser compares only the first word of an action line with it.
const char* const kActionNames[MACRO_ACTION_TYPES] = {
    "NULL",       "Say",         "Emote",      "Whisper",    "Yell",        "Walk",        "War/Peace",
    "Paste",      "Open",        "Close",      "Minimize",   "Maximize",    "OpenDoor",    "UseSkill",
    "LastSkill",  "CastSpell",   "LastSpell",  "LastObject", "Bow",         "Salute",      "QuitGame",
    "AllNames",   "LastTarget",  "TargetSelf", "Arm/Disarm", "WaitForTarg", "TargetNext",  "AttackLast",
    "Delay",      "CircleTrans", "Command",    "CloseGumps", "AlwaysRun",   "SaveDesktop", "KillGumpOpen",
    "WresDisarm", "WresStun",
};
const char* const kDirectionNames[8] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};
const char* const kWindowNames[MACRO_WINDOWS] = {"Configuration", "Paperdoll", "Status",        "Journal",
                                                 "Skills",        "Spellbook", "Chat",          "Backpack",
                                                 "Overview",      "Mail",      "PartyManifest", "PartyChat"};

// The index is the scan code, and an empty string means that the code has no name.
std::string keyNames[KEY_NAME_COUNT];
// The index into this list is the value stored in a CastSpell action, so a reordered list gives
// loaded actions other names.
std::vector<std::string> spellNames;

// The default values mean that nothing runs, which lets StopRun reset everything by assigning a
// fresh object.
struct RunState {
    int macro = -1;
    // The action for the next step; it has already moved past a Delay or WaitForTarg while that
    // one is still counting.
    int next = 0;
    bool running = false;
    int failures = 0;
    bool delaying = false;
    int delayCount = 0;
    // Counted in UpdateMacro calls, not in milliseconds.
    int delayLength = 0;
    bool targetWait = false;
    int targetWaitCount = 0;
};
RunState run;

MacroHooks hooks;
// Kept outside RunState so that StopRun does not clear it.
int lastRun = -1;
int updateCount = 0;

// Relies on Say to Yell having consecutive values, 1 to 4. Delay belongs here because its length
// is kept as text and converted again when it runs.
bool IsTextAction(int type) {
    return (type >= MACRO_SAY && type <= MACRO_YELL) || type == MACRO_DELAY;
}

bool IsWindowAction(int type) {
    return type >= MACRO_OPEN && type <= MACRO_MAXIMIZE;
}

// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The lines of a text file: a line ends at CR, LF, CR LF or LF CR. A line longer than the line
// buffer is cut to it; cut says so.
struct Line {
    // A view into the text given to SplitLines, valid only while that text lives.
    std::string_view text;
    bool cut = false;
};

// Blank lines are kept as empty entries, since keynames.txt finds its scan code by line position.
// "a\r\n\r\nb" gives "a", "" and "b", while a line end at the very end of the text adds no further
// entry.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        Line line{text.substr(pos, end - pos), false};
        if (line.text.size() > MACRO_LINE_LENGTH) {
            line.text = line.text.substr(0, MACRO_LINE_LENGTH);
            line.cut = true;
        }
        lines.push_back(line);
        if (end < text.size()) {
            char first = text[end];
            ++end;
            // The second character is taken only if it differs from the first: CR LF is one line
            // end, but LF LF is two, with an empty line between.
            if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != first) {
                ++end;
            }
        }
        pos = end;
    }
    return lines;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
            ++end;
        }
        if (end > pos) {
            words.push_back(line.substr(pos, end - pos));
        }
        pos = end;
    }
    return words;
}

// Puts exactly one blank between words, so "Say hello   there" joined from word 1 becomes "hello
// there": runs of blanks in a spoken text are not kept.
std::string JoinWords(const std::vector<std::string_view>& words, size_t from) {
    std::string joined;
    for (size_t i = from; i < words.size(); ++i) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined.append(words[i]);
    }
    return joined;
}

// Returns the action's value and, for text actions, also stores the text in action. A direction,
// window, skill or spell that is not found gives 0, the first entry of its table, so the action is
// kept rather than rejected.
int ParseArgument(int type, const std::string& argument, MacroAction& action) {
    if (IsTextAction(type)) {
        action.text = argument;
        if (type == MACRO_DELAY) {
            // Text that does not start with a number gives 0. This value does not time the delay;
            // UpdateMacro converts the text itself.
            return std::atoi(argument.c_str());
        }
        return 0;
    }
    if (type == MACRO_WALK) {
        for (int i = 0; i < 8; ++i) {
            if (argument == kDirectionNames[i]) {
                return i;
            }
        }
        return 0;
    }
    if (IsWindowAction(type)) {
        for (int i = 0; i < MACRO_WINDOWS; ++i) {
            if (argument == kWindowNames[i]) {
                return i;
            }
        }
        return 0;
    }
    if (type == MACRO_USE_SKILL) {
        // Both limits must hold before SkillNames is indexed.
        for (int i = 0; i < SkillCount && i < kSkillSlots; ++i) {
            if (argument == SkillNames[i]) {
                return i;
            }
        }
        return 0;
    }
    if (type == MACRO_CAST_SPELL) {
        for (size_t i = 0; i < spellNames.size(); ++i) {
            // The entry is cut before its "(" first, so the argument "Heal" matches "Heal (In
            // Mani)". The spell names must be set before the macros are parsed; with an empty list
            // each CastSpell gets 0.
            if (argument == CopyNameBeforeParen(spellNames[i])) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
    if (type == MACRO_ARM_DISARM) {
        // Whatever is not "LeftHand", in either case, counts as the right hand, an empty argument
        // included.
        return EqualsNoCase(argument, "LeftHand") ? 1 : 2;
    }
    return 0;
}

// The reverse of ParseArgument, used for writing. An out-of-range direction or window is written
// as the first name of its table, an out-of-range skill or spell as an empty argument.
std::string ArgumentText(const MacroAction& action) {
    int type = action.type;
    int value = action.value;
    if (IsTextAction(type)) {
        return action.text;
    }
    if (type == MACRO_WALK) {
        return MacroDirectionName(value);
    }
    if (IsWindowAction(type)) {
        return MacroWindowName(value);
    }
    if (type == MACRO_USE_SKILL) {
        return value >= 0 && value < SkillCount && value < kSkillSlots ? SkillNames[value] : "";
    }
    if (type == MACRO_CAST_SPELL) {
        return value >= 0 && static_cast<size_t>(value) < spellNames.size()
                   ? CopyNameBeforeParen(spellNames[value])
                   : std::string();
    }
    if (type == MACRO_ARM_DISARM) {
        return value == 1 ? "LeftHand" : "RightHand";
    }
    return "";
}

// Where macros.txt is read from: the character's copy, the player's, the install folder's.
std::optional<std::filesystem::path> MacrosReadPath() {
    // With an error_code the file checks return false instead of throwing, so a path that cannot
    // be examined simply passes the search on to the next place.
    std::error_code ec;
    if (auto own = CharacterFolder::path("macros.txt"); own && std::filesystem::is_regular_file(*own, ec)) {
        return own;
    }
    if (auto user = FileManager::userPath("macros.txt");
        user && std::filesystem::is_regular_file(*user, ec)) {
        return user;
    }
    return FileManager::findFile("macros.txt");
}

// A failed read is reported and then looks like an empty file, so the callers end up with no key
// names or no macros. The argument what is used only in the report.
std::string ReadText(const std::filesystem::path& path, const char* what) {
    auto bytes = platform::ReadWholeFile(path, MAX_FILE_BYTES);
    if (!bytes) {
        KVReport::warning("LoadMacros: cannot read '%s'.\n", what);
        return {};
    }
    return std::string(bytes->begin(), bytes->end());
}

void StopRun() {
    run = RunState{};
}

} // namespace

// Returns a reference, so a code out of range needs a string that outlives the call; the static
// empty one serves for that.
const std::string& KeyNameAt(int scanCode) {
    static const std::string empty;
    return scanCode >= 0 && scanCode < KEY_NAME_COUNT ? keyNames[scanCode] : empty;
}

void SetKeyNames(std::string_view text) {
    // Clearing first keeps names of an earlier table from surviving when the new text has fewer
    // lines.
    for (std::string& name : keyNames) {
        name.clear();
    }
    std::vector<Line> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(KEY_NAME_COUNT); ++i) {
        std::string_view name = lines[i].text;
        // A name must fit a header line and must not read as a macro's closing line.
        if (name.size() > MAX_KEY_NAME_READ || (!name.empty() && name[0] == '#')) {
            KVReport::warning("LoadMacros: key name on line %zu of 'keynames.txt' is not usable.\n", i + 1);
            // The slot stays empty but its line is still counted, so the names after it keep their
            // own scan codes.
            continue;
        }
        keyNames[i] = std::string(name);
    }
}

// The search goes upwards, so the lowest scan code wins when two share a name. Empty slots are
// passed over, which makes a header without a name an unknown key instead of a match for the first
// unnamed code.
int FindKeyName(std::string_view name) {
    for (int i = 0; i < KEY_NAME_COUNT; ++i) {
        if (!keyNames[i].empty() && keyNames[i] == name) {
            return i;
        }
    }
    return -1;
}

std::string MacroKeyName(uint32_t keyData) {
    keyData &= ~(1u << 30);
    // For keyData 0x001E0000 this gives 0x1E, scan code 30.
    int scanCode = static_cast<int>((keyData >> 16) & 0xFF);
    // An extended key can share its scan code with an ordinary one, as both Enter keys share 0x1C.
    // The table goes by scan code alone, so it is skipped when this bit is set.
    bool extended = (keyData >> 24) & 1;
    // A name from the key table is written whole: reading looks it up there, exactly, so a cut
    // name would lose the macro at the next load. Only the system's own name is cut.
    std::string name = extended ? std::string() : KeyNameAt(scanCode);
    if (!name.empty()) {
        return name;
    }
    name = platform::KeyNameForScanCode(static_cast<uint16_t>(scanCode), extended);
    if (name.size() > MAX_KEY_NAME_WRITTEN) {
        name.resize(MAX_KEY_NAME_WRITTEN);
    }
    return name;
}

// A type out of range gives "NULL", so the result is always a usable string.
const char* MacroActionName(int type) {
    return type >= 0 && type < MACRO_ACTION_TYPES ? kActionNames[type] : kActionNames[0];
}

const char* MacroDirectionName(int value) {
    return value >= 0 && value < 8 ? kDirectionNames[value] : kDirectionNames[0];
}

const char* MacroWindowName(int value) {
    return value >= 0 && value < MACRO_WINDOWS ? kWindowNames[value] : kWindowNames[0];
}

void SetMacroSpellNames(std::vector<std::string> names) {
    spellNames = std::move(names);
}

const std::vector<std::string>& MacroSpellNames() {
    return spellNames;
}

// Without a "(" the position is npos and substr takes the whole text. "Heal (In Mani)" is cut to
// "Heal " and then loses its blank.
std::string CopyNameBeforeParen(std::string_view text) {
    size_t paren = text.find('(');
    std::string name(text.substr(0, paren));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.pop_back();
    }
    return name;
}

// A single index i runs through the lines and is shared by the header loop, the action loop and
// skipToEnd. Each path moves it forward, and a rejected macro is consumed through its closing
// line, so its actions are not taken for headers. The result is a new list; macroList is
// untouched.
std::vector<MacroDef> ParseMacrosText(std::string_view text) {
    std::vector<MacroDef> list;
    std::vector<Line> lines = SplitLines(text);
    size_t i = 0;
    auto skipToEnd = [&]() {
        while (i < lines.size() && (lines[i].text.empty() || lines[i].text[0] != '#')) {
            ++i;
        }
        if (i < lines.size()) {
            ++i;
        }
    };
    while (i < lines.size()) {
        const Line& header = lines[i];
        if (header.text.empty()) {
            ++i;
            continue;
        }
        if (header.text[0] == '#') {
            ++i; // a stray closing line
            continue;
        }
        // The flags stand at the end of the line, so a cut header has lost them, and a 0 or 1 left
        // in the rest could be mistaken for one.
        if (header.cut) {
            KVReport::warning("LoadMacros: header line %zu is too long, macro skipped.\n", i + 1);
            ++i;
            skipToEnd();
            continue;
        }
        // The three flags are the last three characters "0" or "1" of the line.
        size_t flagPos[3];
        int found = 0;
        // Searching from the right lets the name itself hold blanks and digits. In "F1 1 0 0" the
        // positions found are 7, 5 and 3, so flagPos[0] is Shift, flagPos[1] Alt and flagPos[2]
        // Ctrl; the "1" of "F1" is not reached.
        for (size_t p = header.text.size(); p > 0 && found < 3; --p) {
            char c = header.text[p - 1];
            if (c == '0' || c == '1') {
                flagPos[found++] = p - 1;
            }
        }
        if (found < 3) {
            KVReport::warning(
                "LoadMacros: header line %zu has no Ctrl, Alt and Shift flags, macro skipped.\n", i + 1);
            ++i;
            skipToEnd();
            continue;
        }
        std::string_view name = header.text.substr(0, flagPos[2]);
        // Only the one blank that the writer puts before the flags is removed, so a table name
        // that itself ends in a blank still matches.
        if (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        int scanCode = FindKeyName(name);
        if (scanCode < 0) {
            KVReport::warning("LoadMacros: unknown key name '%.*s', macro skipped.\n",
                              static_cast<int>(name.size()), name.data());
            ++i;
            skipToEnd();
            continue;
        }
        MacroDef macro;
        macro.keyData = static_cast<uint32_t>(scanCode) << 16;
        // The file holds only the key's name, while FindMacro compares virtual keys, so the
        // virtual key is derived here on each load.
        macro.virtualKey = platform::ScanCodeToVirtualKey(static_cast<uint16_t>(scanCode));
        macro.ctrl = header.text[flagPos[2]] == '1' ? 1 : 0;
        macro.alt = header.text[flagPos[1]] == '1' ? 1 : 0;
        macro.shift = header.text[flagPos[0]] == '1' ? 1 : 0;
        ++i;
        bool closed = false;
        bool reportedFull = false;
        while (i < lines.size()) {
            const Line& line = lines[i];
            // Moved on before the line is examined, so from here i is the line's number counted
            // from 1; the reports below use it without adding 1.
            ++i;
            if (!line.text.empty() && line.text[0] == '#') {
                closed = true;
                break;
            }
            if (line.text.empty()) {
                continue;
            }
            // Lines beyond the limit are still read up to the closing line, otherwise they would
            // be parsed as headers of new macros.
            if (static_cast<int>(macro.actions.size()) >= MacroDef::MAX_ACTIONS) {
                if (!reportedFull) {
                    KVReport::warning("LoadMacros: macro '%s' has more than %d actions, the rest dropped.\n",
                                      KeyNameAt(scanCode).c_str(), MacroDef::MAX_ACTIONS);
                    reportedFull = true;
                }
                continue;
            }
            if (line.cut) {
                KVReport::warning("LoadMacros: action line %zu is longer than %zu characters, cut.\n", i,
                                  MACRO_LINE_LENGTH);
            }
            std::vector<std::string_view> words = SplitWords(line.text);
            // A line of blanks only is not empty text but has no words; it takes no action slot.
            if (words.empty()) {
                continue;
            }
            MacroAction action;
            // Starts at 1, so a line reading "NULL" is reported as unknown like any other wrong
            // name.
            for (int type = 1; type < MACRO_ACTION_TYPES; ++type) {
                if (words[0] == kActionNames[type]) {
                    action.type = type;
                    break;
                }
            }
            if (action.type == MACRO_NONE) {
                KVReport::warning("LoadMacros: unknown action '%.*s', it does nothing.\n",
                                  static_cast<int>(words[0].size()), words[0].data());
            } else {
                action.value = ParseArgument(action.type, JoinWords(words, 1), action);
            }
            // An unknown action is added too, as MACRO_NONE: it counts towards the limit of ten
            // and uses up one step when the macro runs.
            macro.actions.push_back(std::move(action));
        }
        if (!closed) {
            KVReport::warning("LoadMacros: macro '%s' has no closing line.\n", KeyNameAt(scanCode).c_str());
        }
        list.push_back(std::move(macro));
    }
    return list;
}

// An action without an argument still gets the blank, as in "Bow "; SplitWords drops it when the
// line is read again.
std::string MacroActionLine(const MacroAction& action) {
    return std::string(MacroActionName(action.type)) + " " + ArgumentText(action);
}

// A macro for F1 with Ctrl that says "hi" becomes the lines "F1 1 0 0", "Say hi" and the closing
// line.
std::string WriteMacrosText(const std::vector<MacroDef>& list) {
    std::string text;
    for (const MacroDef& macro : list) {
        // "name ctrl alt shift"; the name is copied whole (a table name may hold any byte).
        text += MacroKeyName(macro.keyData);
        text += macro.ctrl ? " 1" : " 0";
        text += macro.alt ? " 1" : " 0";
        text += macro.shift ? " 1\n" : " 0\n";
        int written = 0;
        for (const MacroAction& action : macro.actions) {
            // An inert action has no name to write; a line holds at most 255 characters.
            if (action.type <= MACRO_NONE || action.type >= MACRO_ACTION_TYPES ||
                written >= MacroDef::MAX_ACTIONS) {
                continue;
            }
            std::string line = MacroActionLine(action);
            if (line.size() > MACRO_LINE_LENGTH) {
                line.resize(MACRO_LINE_LENGTH);
            }
            text += line;
            text += '\n';
            // Counts only the lines written, so inert actions do not use up the ten places.
            ++written;
        }
        text += END_LINE;
        text += '\n';
    }
    return text;
}

void LoadMacros() {
    StopRun();
    macroList.clear();
    // Empties the table first, so that names from an earlier load do not stay when keynames.txt is
    // missing.
    SetKeyNames({});
    if (auto keys = FileManager::findFile("keynames.txt")) {
        SetKeyNames(ReadText(*keys, "keynames.txt"));
    } else {
        KVReport::warning("LoadMacros: no 'keynames.txt', no macro key can be named.\n");
    }
    if (auto path = MacrosReadPath()) {
        macroList = ParseMacrosText(ReadText(*path, "macros.txt"));
    }
}

// Writes to the character's folder when one is in use and gives a path, else to the player's
// folder. The install folder, which loading may fall back to, is not a target here.
bool SaveMacros() {
    std::optional<std::filesystem::path> path;
    if (CharacterFolder::inUse()) {
        path = CharacterFolder::path("macros.txt");
    }
    if (!path) {
        path = FileManager::userPath("macros.txt");
    }
    if (!path) {
        KVReport::error("CApp::SaveMacros: cannot open file 'macros.txt' for writing.\n");
        return false;
    }
    std::error_code ec;
    // The error code is not examined, because a folder that could not be made shows up as a failed
    // write just below.
    std::filesystem::create_directories(path->parent_path(), ec);
    if (platform::WriteUserFile(platform::ConfigDir(), *path, WriteMacrosText(macroList)) !=
        platform::WriteStatus::Written) {
        KVReport::error("CApp::SaveMacros: cannot open file 'macros.txt' for writing.\n");
        return false;
    }
    return true;
}

// The spell names and the hooks stay set, so they need not be given again before the next
// LoadMacros.
void FreeMacros() {
    StopRun();
    macroList.clear();
    for (std::string& name : keyNames) {
        name.clear();
    }
}

MacroHooks& GetMacroHooks() {
    return hooks;
}

void RunMacro(int index) {
    // Recorded before the checks, so it also holds an index that was out of range or came while
    // another macro was running.
    lastRun = index;
    if (run.running) {
        // The run already points past the Delay or WaitForTarg, so the next step goes straight on
        // with the following action. The macro at index is not started or queued.
        run.delaying = false;
        run.targetWait = false;
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= macroList.size()) {
        return;
    }
    StopRun();
    run.macro = index;
    run.running = true;
}

// Each call does one thing at most: count a delay, check a target wait, or run one action. The
// delay is tested first, so nothing else happens until it has run out.
void UpdateMacro() {
    ++updateCount;
    if (run.delaying) {
        // Strictly greater: a Delay of 3 ends on the fourth call after it started, and the next
        // action runs on the fifth. A Delay of 0 still uses one call.
        if (++run.delayCount > run.delayLength) {
            run.delaying = false;
        }
        return;
    }
    if (!run.running) {
        return;
    }
    // The list may have been replaced (options applied, world entered) under a running macro.
    if (run.macro < 0 || static_cast<size_t>(run.macro) >= macroList.size()) {
        StopRun();
        return;
    }
    const MacroDef& macro = macroList[run.macro];
    if (run.targetWait) {
        ++run.targetWaitCount;
        // The wait gives up at its 101st check. Without a TargetCursorUp hook that limit, or
        // another press through RunMacro, is what ends it.
        if (run.targetWaitCount > TARGET_WAIT_STEPS || (hooks.TargetCursorUp && hooks.TargetCursorUp())) {
            run.targetWait = false;
        }
        return;
    }
    // Reached by a macro without actions, and by one whose last action was a Delay or WaitForTarg
    // that has now ended.
    if (run.next >= static_cast<int>(macro.actions.size())) {
        StopRun();
        return;
    }
    // A copy, because the hook may replace macroList while it is still using the action.
    const MacroAction action = macro.actions[run.next];
    // Inert actions and an unset hook leave this true, so the macro moves on instead of retrying.
    bool done = true;
    if (action.type == MACRO_DELAY) {
        run.delaying = true;
        run.delayCount = 0;
        run.delayLength = std::atoi(action.text.c_str());
    } else if (action.type == MACRO_WAIT_FOR_TARGET) {
        run.targetWait = true;
        run.targetWaitCount = 0;
    } else if (action.type != MACRO_NONE && hooks.RunAction) {
        done = hooks.RunAction(action);
    }
    // LoadMacros and FreeMacros, if called from within the action, clear this flag; macro then
    // refers to a destroyed element and must not be used below.
    if (!run.running) {
        return; // the action replaced or stopped the macros
    }
    if (done) {
        run.failures = 0;
        ++run.next;
    } else if (++run.failures > MAX_CONSECUTIVE_FAILURES) {
        StopRun();
        return;
    }
    if (run.next >= static_cast<int>(macro.actions.size())) {
        // A trailing delay or wait keeps the macro running until it ends, so MacroRunning stays
        // true and a key press during it does not start another macro.
        bool keepDelay = run.delaying || run.targetWait;
        if (!keepDelay) {
            StopRun();
        }
    }
}

bool MacroRunning() {
    return run.running;
}

// The modifiers must match exactly: a macro for F1 alone is not found while Ctrl is held. Of two
// macros with the same key and states, the earlier in the list wins.
int FindMacro(int virtualKey, bool ctrl, bool alt, bool shift) {
    for (std::size_t i = 0; i < macroList.size(); ++i) {
        const MacroDef& m = macroList[i];
        if (m.virtualKey == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt &&
            (m.shift != 0) == shift) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int LastRunMacro() {
    return lastRun;
}

int UpdateMacroCount() {
    return updateCount;
}

// StopRun leaves the last index, the step count, the hooks and the names alone, so each of them is
// reset here separately.
void ResetMacrosForTests() {
    macroList.clear();
    macroActionDelay = 0;
    lastRun = -1;
    updateCount = 0;
    StopRun();
    hooks = MacroHooks{};
    spellNames.clear();
    for (std::string& name : keyNames) {
        name.clear();
    }
}
