/*
 * Ties the option names to the settings they stand for and writes them back to the configuration
 * files. Tables, one for each kind of value, join a key to a settings field and its default, and
 * the getters and setters look keys up there; an unknown key reads as 0 or an empty text and is
 * ignored when set. Some setters also call hooks so that a change takes effect at once. Options
 * whose key ends in '$' are held in a separate pending table, which leaves the running settings
 * alone. SaveConfigOptions turns the settings and the pending values into text through
 * WriteOptionLines, first for the main file, then for the character's own.
 */
#include "screens/OptionKeys.h"

#include "app/CharData.h"
#include "app/CharacterFolder.h"
#include "app/Config.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "render/TransparencyCircle.h"
#include "screens/LoginFlow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Raised when a '$' option or GamePlayWindowSize gets a different value. Changing the value back
// does not lower it again.
bool optionRestartNotice = false;

namespace {

using S = KVSettings;

// The field is a pointer to member, so one table serves for reading, setting and saving. These
// rows are written to the file whatever their value; def is used only for the reset to defaults.
struct BoolRow {
    const char* key;
    bool S::*field;
    bool def;
};

// Table order: the left column, then the right one.
const BoolRow kBoolRows[] = {
    {"Sound", &S::Sound, true},
    {"Music", &S::Music, true},
    {"Footsteps", &S::Footsteps, true},
    {"AllowPathfind", &S::AllowPathfind, true},
    {"HoldTabForCombat", &S::HoldTabForCombat, true},
    {"OffsetGumps", &S::OffsetGumps, true},
    {"AutoArrangeMinimized", &S::AutoArrangeMinimized, true},
    {"AssumePlayAsGhost", &S::AssumePlayAsGhost, false},
    {"UseCircleTrans", &S::UseCircleTrans, false},
    {"ScaleBarkTimes", &S::ScaleBarkTimes, true},
    {"FrameSkipping", &S::FrameSkipping, false},
    {"NotorietyQuery", &S::NotorietyQuery, true},
    {"ShowIntroAnim", &S::ShowIntroAnim, false},
    {"OrderCacheOnStartup", &S::OrderCacheOnStartup, false},
    {"SaveJournal", &S::SaveJournal, false},
    {"JournalSaveUnicode", &S::JournalSaveUnicode, false},
    {"RememberAcctPW", &S::RememberAcctPW, false},
    {"GlobalQueue", &S::GlobalQueue, false},
    {"FilterPWOn", &S::FilterPWOn, false},
    {"ObscenityFilter", &S::ObscenityFilter, true},
    {"FullScreen", &S::FullScreen, false},
    {"UseToolTips", &S::UseToolTips, true},
    {"PopupHelpEnabled", &S::PopupHelpEnabled, true},
    {"PopupHelpSticky", &S::PopupHelpSticky, false},
    {"PopupHelpPersistant", &S::PopupHelpPersistant, true},
    {"TranslationServer", &S::TranslationServer, false},
    {"TranslationServerAutomatic", &S::TranslationServerAutomatic, true},
    {"ColoredLighting", &S::ColoredLighting, true},
    {"ShadedFonts", &S::ShadedFonts, false},
    {"ShowIncomingNames", &S::ShowIncomingNames, true},
    {"StatReport", &S::StatReport, true},
    {"DarkNights", &S::DarkNights, false},
    {"AlwaysRun", &S::AlwaysRun, false},
    {"TreeCanopies", &S::TreeCanopies, false},
    {"Desolation", &S::Desolation, true},
};

// The same shape as BoolRow but other rules: a change goes to PendingState, and a row equal to def
// is left out of the file.
struct PendingRow {
    const char* key;
    bool S::*field;
    bool def;
};

// The keys stand here as they are written in the file. The setters and getters reach them with a
// '$' at the end, as in "PageFlip$".
const PendingRow kPendingRows[] = {
    {"Sound8Bit", &S::Sound8Bit, false},
    {"ReverseSpeakers", &S::ReverseSpeakers, false},
    {"UnicodeSpeech", &S::UnicodeSpeech, false},
    {"MouseThread", &S::MouseThread, true},
    {"PageFlip", &S::PageFlip, true},
    {"GDIFullScreen", &S::GDIFullScreen, false},
    {"Use565", &S::use565, false},
    {"EnableMessenger", &S::EnableMessenger, true},
    {"KVMessengerPing", &S::KVMessengerPing, true},
};
constexpr int kPendingCount = sizeof kPendingRows / sizeof kPendingRows[0];
// While set is false the value means nothing and the running setting counts.
struct PendingState {
    bool set = false;
    bool value = false;
};
// Runs parallel to kPendingRows: the same index names the same option in both.
PendingState pending[kPendingCount];

// A value is either a hue number or a 5:5:5 colour. The hue flag tells which, and so decides
// whether the file gets a decimal number or "#rrggbb".
struct ColorRow {
    const char* key;
    int S::*field; // null for the highlight rows, kept in the highlight table
    int highlight; // 1-6 for the highlight rows
    int def;
    bool hue;
};

const ColorRow kColorRows[] = {
    {"ChatColorInput", &S::ChatColorInput, 0, 0x7BDE, false},
    {"ChatColorMenuOption", &S::ChatColorMenuOption, 0, 0x7FE0, false},
    {"ChatColorName", &S::ChatColorName, 0, 0x3DE0, false},
    {"ChatColorText", &S::ChatColorText, 0, 0x7FE0, false},
    {"ChatColorMutedName", &S::ChatColorMutedName, 0, 0x000F, false},
    {"ChatColorMutedText", &S::ChatColorMutedText, 0, 0x001F, false},
    {"ChatColorOpsName", &S::ChatColorOpsName, 0, 0x3C0F, false},
    {"ChatColorOpsText", &S::ChatColorOpsText, 0, 0x7C1F, false},
    {"ChatColorSelfName", &S::ChatColorSelfName, 0, 0x3DEF, false},
    {"ChatColorSelfText", &S::ChatColorSelfText, 0, 0x7FFF, false},
    {"ChatColorSystemMessage", &S::ChatColorSystemMessage, 0, 0x03E0, false},
    {"ChatColorTextBackground", &S::ChatColorTextBackground, 0, 0, false},
    {"ChatColorInputBackground", &S::ChatColorInputBackground, 0, 0, false},
    {"ChatColorUserListBackground", &S::ChatColorUserListBackground, 0, 0, false},
    {"ChatColorConferenceMenuBackground", &S::ChatColorConferenceMenuBackground, 0, 0x0C63, false},
    {"ChatColorCommandMenuBackground", &S::ChatColorCommandMenuBackground, 0, 0x0C63, false},
    {"ChatColorDialogBackground", &S::ChatColorDialogBackground, 0, 0, false},
    {"ToolTipTextColor", &S::ToolTipTextColor, 0, 0x7FFF, false},
    {"HighlightColorInnocent", nullptr, 1, 89, true},
    {"HighlightColorFriend", nullptr, 2, 63, true},
    {"HighlightColorCanAttack", nullptr, 3, 946, true},
    {"HighlightColorCriminal", nullptr, 4, 946, true},
    {"HighlightColorEnemy", nullptr, 5, 144, true},
    {"HighlightColorMurderer", nullptr, 6, 34, true},
    {"PopupHelpTextColor", &S::PopupHelpTextColor, 0, 0x7FFF, false},
    {"PartyMessageColor", &S::PartyMessageColor, 0, 144, true},
};

// Used by the sliders and the font choices alike. The rows carry no range, and the setters store
// what they are given.
struct IntRow {
    const char* key;
    int S::*field;
    int def;
};

const IntRow kSliderRows[] = {
    {"SkillReportDiff", &S::SkillReportDiff, 1},
    {"SoundVol", &S::SoundVol, 255},
    {"MusicVol", &S::MusicVol, 255},
    {"BarkTimeModifier", &S::BarkTimeModifier, 100},
    {"CircleTransRadius", &S::CircleTransRadius, 64},
    {"ToolTipPreDelay", &S::ToolTipPreDelay, 1000},
    {"PopupHelpPreDelay", &S::PopupHelpPreDelay, 1000},
};

const IntRow kUnifontRows[] = {
    {"ChatFontNumber", &S::ChatFontNumber, 2},
    {"BarkFontNumber", &S::BarkFontNumber, 0},
    {"PopupHelpTextFont", &S::PopupHelpTextFont, 1},
    {"ToolTipFont", &S::ToolTipFont, 1},
};

struct StringRow {
    const char* key;
    std::string S::*field;
    const char* def;
};

// A null field sends the row to languageOption, because the language has no member in the
// settings.
const StringRow kStringRows[] = {
    {"FullScreenRes", &S::FullScreenRes, "640x480"},
    {"GamePlayWindowSize", &S::GamePlayWindowSize, "640x480"},
    {"Language", nullptr, "English"},
};
std::string languageOption = "English"; // the Language row's text
// The longest text a setter stores. With the longest key of the table, 18 characters, and the '='
// it makes 530, which fits the 600-byte line of Put.
constexpr size_t kStringCapacity = 511;

// Marks the start of the written options. IsOptionLine knows it too, so the old one is removed on
// each save and the separators do not pile up.
constexpr const char* kSeparator = ";------------------------------";
// The '%' keys have no table row. The two hues belong to the character and live in characterHues;
// the party key is a second name for settings.PartyMessageColor, with a default of its own.
constexpr const char* kSpeechHueKey = "%SpeechHue";
constexpr const char* kEmoteHueKey = "%EmoteHue";
constexpr const char* kPartyColorKey = "%PartyMessageColor";

OptionHooks hooks;

// Compares exactly, upper and lower case included. The template takes the table's size from the
// array, so a new row needs no count to be updated.
template <class Row, size_t N> const Row* Find(const Row (&rows)[N], std::string_view key) {
    for (const Row& row : rows) {
        if (key == row.key) {
            return &row;
        }
    }
    return nullptr;
}

// Only a key with the '$' is looked up: "Use565$" gives 6, plain "Use565" gives -1. The empty test
// comes first because back() needs a character.
int PendingIndex(std::string_view key) {
    if (key.empty() || key.back() != '$') {
        return -1;
    }
    key.remove_suffix(1);
    for (int i = 0; i < kPendingCount; ++i) {
        if (key == kPendingRows[i].key) {
            return i;
        }
    }
    return -1;
}

// The value the player last chose, or the running setting when nothing was chosen yet.
bool PendingValue(int i) {
    return pending[i].set ? pending[i].value : settings.*kPendingRows[i].field;
}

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

// Returns a reference, so reading, setting and saving all reach the same variable. A row without a
// field must have a highlight index from 1 to 6.
int& ColorVariable(const ColorRow& row) {
    return row.field ? settings.*row.field : settings.HighlightHue[row.highlight];
}

std::string* StringVariable(const StringRow& row) {
    return row.field ? &(settings.*row.field) : &languageOption;
}

// The slot indexes the hue arrays, so a DefaultChar outside them is replaced by slot 0.
int CurrentSlot() {
    int slot = settings.DefaultChar;
    return slot >= 0 && slot < CharacterHues::SLOTS ? slot : 0;
}

// The lines of a text: ends at CR, LF, CR LF or LF CR; each cut at 255 characters.
std::vector<std::string> ReadLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // The loop stops at the end of the text, so a final line end adds no empty line after it.
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.emplace_back(text.substr(pos, std::min<size_t>(end - pos, 255)));
        if (end < text.size()) {
            char first = text[end++];
            // Two different end characters in a row count as one line end, two equal ones as two:
            // "a\r\nb" gives two lines, "a\n\nb" gives three with an empty one in the middle.
            if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != first) {
                ++end;
            }
        }
        pos = end;
    }
    return lines;
}

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// Matches by the start of the line, so whatever follows the name, '=' or blanks, does not matter.
bool IsAccountLine(std::string_view line) {
    return StartsWith(line, "AcctPassword") || StartsWith(line, "RememberAcctPW") ||
           StartsWith(line, "NumPassTries");
}

// The format must take exactly two strings, the key and then the value. A line longer than the
// buffer is cut by snprintf, not overrun.
void Put(std::string& out, const char* format, const char* key, const char* value) {
    char line[600];
    std::snprintf(line, sizeof line, format, key, value);
    out += line;
    out += "\r\n";
}

void PutNumber(std::string& out, const char* key, int value) {
    char line[300];
    std::snprintf(line, sizeof line, "%s=%d", key, value);
    out += line;
    out += "\r\n";
}

// An unreadable file gives no value rather than an empty text. Both save functions stop on that,
// since they would otherwise replace the file with the option lines alone and lose everything else
// in it.
std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path) {
    auto bytes = platform::ReadWholeFile(path, 1 << 20);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

OptionHooks& GetOptionHooks() {
    return hooks;
}

// --- Booleans ---

bool FindBoolOption(std::string_view key) {
    return Find(kBoolRows, key) != nullptr || PendingIndex(key) >= 0;
}

// Off and unknown both read as 0; FindBoolOption tells them apart.
int GetBoolOption(std::string_view key) {
    if (const BoolRow* row = Find(kBoolRows, key)) {
        return settings.*row->field ? 1 : 0;
    }
    int i = PendingIndex(key);
    return i >= 0 && PendingValue(i) ? 1 : 0;
}

int GetBoolOptionDefault(std::string_view key) {
    if (const BoolRow* row = Find(kBoolRows, key)) {
        return row->def ? 1 : 0;
    }
    int i = PendingIndex(key);
    return i >= 0 && kPendingRows[i].def ? 1 : 0;
}

void SetBoolOption(std::string_view key, int value) {
    bool on = value != 0;
    if (key == "FullScreen") {
        // The present state is asked for before the setting is stored below. Without the
        // IsFullScreen hook the setting itself is that state, and storing first would make the two
        // equal and skip the switch.
        bool now = hooks.IsFullScreen ? hooks.IsFullScreen() : settings.FullScreen;
        if (now != on && hooks.SetFullScreen) {
            hooks.SetFullScreen(on);
        }
    } else if (key == "Sound") {
        // Called even when the value stays the same, unlike the full-screen switch.
        if (hooks.EnableSound) {
            hooks.EnableSound(on);
        }
    } else if (key == "Music") {
        if (hooks.EnableMusic) {
            hooks.EnableMusic(on);
        }
    }
    // The popup help reads its enabled, sticky and persistent flags from these settings.
    if (const BoolRow* row = Find(kBoolRows, key)) {
        settings.*row->field = on;
        if (key == "TranslationServerAutomatic") {
            // The manual flag is kept as the exact opposite of the automatic one, so it needs no
            // key here.
            settings.TranslationServerManual = !on;
        }
        return;
    }
    int i = PendingIndex(key);
    if (i < 0) {
        return;
    }
    // Compared with the last chosen value before that is overwritten; setting the same value again
    // raises no notice.
    if (on != PendingValue(i)) {
        optionRestartNotice = true;
    }
    // The settings field is left as it was, so the running program goes on with the old value. The
    // new one reaches the file through WriteOptionLines.
    pending[i].set = true;
    pending[i].value = on;
}

// --- Colours ---

bool FindColorOption(std::string_view key) {
    return Find(kColorRows, key) != nullptr || key == kSpeechHueKey || key == kEmoteHueKey ||
           key == kPartyColorKey;
}

// The '%' keys are named separately because they have no row of their own whose hue flag could be
// read.
bool IsHueOption(std::string_view key) {
    const ColorRow* row = Find(kColorRows, key);
    return (row && row->hue) || key == kSpeechHueKey || key == kEmoteHueKey || key == kPartyColorKey;
}

int GetColorOption(std::string_view key) {
    if (key == kSpeechHueKey) {
        return characterHues.speechHue;
    }
    if (key == kEmoteHueKey) {
        return characterHues.emoteHue;
    }
    if (key == kPartyColorKey) {
        return settings.PartyMessageColor;
    }
    const ColorRow* row = Find(kColorRows, key);
    return row ? ColorVariable(*row) : 0;
}

// For the speech and emote hues each call draws anew, so two calls can give different defaults,
// and a caller that needs the number again must keep it. The party key gives 0 here, while the row
// "PartyMessageColor" gives 144.
int GetColorOptionDefault(std::string_view key) {
    if (key == kSpeechHueKey || key == kEmoteHueKey) {
        return std::rand() % 1000 + 1; // a random hue 1-1000, as the shell's RandomInt gives
    }
    if (key == kPartyColorKey) {
        return 0;
    }
    const ColorRow* row = Find(kColorRows, key);
    return row ? row->def : 0;
}

void SetColorOption(std::string_view key, int value) {
    if (key == kPartyColorKey) {
        settings.PartyMessageColor = value; // the party chat reads its colour from here
        return;
    }
    if (key == kSpeechHueKey) {
        // The hue is kept twice, as the current one and under the current character's slot; both
        // must be set or they would disagree. The emote hue below works the same way.
        characterHues.speechHue = static_cast<uint16_t>(value);
        characterHues.speechHues[CurrentSlot()] = static_cast<uint16_t>(value);
        return;
    }
    if (key == kEmoteHueKey) {
        characterHues.emoteHue = static_cast<uint16_t>(value);
        characterHues.emoteHues[CurrentSlot()] = static_cast<uint16_t>(value);
        return;
    }
    if (const ColorRow* row = Find(kColorRows, key)) {
        // Takes the value as it is, with no check that it is a valid hue or colour.
        ColorVariable(*row) = value;
        if (row->highlight) {
            // The highlight table marks a set entry in bit 0 of its colour column.
            settings.HighlightColor[row->highlight] |= 1;
        }
    }
}

// --- Sliders and fonts ---

int GetSliderOption(std::string_view key) {
    const IntRow* row = Find(kSliderRows, key);
    return row ? settings.*row->field : 0;
}

int GetSliderOptionDefault(std::string_view key) {
    const IntRow* row = Find(kSliderRows, key);
    return row ? row->def : 0;
}

void SetSliderOption(std::string_view key, int value) {
    const IntRow* row = Find(kSliderRows, key);
    if (!row) {
        return;
    }
    // The live effect comes first, and the setting is stored in every case below, so a volume
    // without its hook is still remembered and saved.
    if (key == "CircleTransRadius") {
        SetCircleTransRadius(value);
    } else if (key == "SoundVol") {
        if (hooks.SetSoundVolume) {
            hooks.SetSoundVolume(value);
        }
    } else if (key == "MusicVol") {
        if (hooks.SetMusicVolume) {
            hooks.SetMusicVolume(value);
        }
    }
    // The popup help takes its delay from PopupHelpPreDelay directly.
    settings.*row->field = value;
}

int GetUnifontOption(std::string_view key) {
    const IntRow* row = Find(kUnifontRows, key);
    return row ? settings.*row->field : 0;
}

// Read by the font row's reset. The number is a font index, and 0 also stands for an unknown key.
int GetUnifontOptionDefault(std::string_view key) {
    const IntRow* row = Find(kUnifontRows, key);
    return row ? row->def : 0;
}

void SetUnifontOption(std::string_view key, int value) {
    // The popup help and the tool tips read their fonts from these settings.
    if (const IntRow* row = Find(kUnifontRows, key)) {
        settings.*row->field = value;
    }
}

// --- Strings ---

std::string GetStringOption(std::string_view key) {
    const StringRow* row = Find(kStringRows, key);
    return row ? *StringVariable(*row) : std::string();
}

std::string GetStringOptionDefault(std::string_view key) {
    const StringRow* row = Find(kStringRows, key);
    return row ? row->def : std::string();
}

// Stores one of the text options and carries out what follows from it. All comparisons with the
// old text must come before the assignment, which would otherwise make every change look like
// none.
void SetSavedRadioConfigOption(std::string_view key, std::u16string_view value) {
    const StringRow* row = Find(kStringRows, key);
    if (!row) {
        return;
    }
    std::string narrow;
    for (char16_t c : value.substr(0, kStringCapacity)) {
        // Keeps the low byte of each character, so texts outside Latin-1 do not survive.
        narrow += static_cast<char>(c & 0xFF);
    }
    std::string* text = StringVariable(*row);
    if (key == "GamePlayWindowSize" && !EqualsNoCase(narrow, *text)) {
        optionRestartNotice = true;
    }
    // Ignores case, so a size spelled "800X600" instead of "800x600" is stored but causes no mode
    // switch.
    bool resolutionChanged = key == "FullScreenRes" && !EqualsNoCase(narrow, *text);
    *text = narrow;
    bool fullScreen = hooks.IsFullScreen ? hooks.IsFullScreen() : settings.FullScreen;
    if (resolutionChanged && fullScreen && hooks.SetFullScreen) {
        // Leaves full screen and enters it again, after the new text was stored, so that the
        // switch back finds the new resolution in the settings.
        hooks.SetFullScreen(false);
        hooks.SetFullScreen(true);
    }
    // An 800x600 play window does not go with a 640x480 screen, so the screen gives way, whichever
    // of the two was set last. The call goes one level deep: inside it FullScreenRes is already
    // 800x600 and the condition fails.
    if (EqualsNoCase(settings.FullScreenRes, "640x480") &&
        EqualsNoCase(settings.GamePlayWindowSize, "800x600")) {
        KVReport::warning("SetSavedRadioConfigOption: cannot set 'GamePlayWindowSize' to '800x600' unless "
                          "'FullScreenRes' is at least '800x600'. Setting 'FullScreenRes=800x600'\n");
        SetSavedRadioConfigOption("FullScreenRes", u"800x600");
    }
}

// --- Writing ---

bool IsOptionLine(std::string_view line) {
    if (line == kSeparator) {
        return true;
    }
    // Cuts the first word out of the line, with blanks and '=' as its borders: both "MusicVol=90"
    // and "  MusicVol = 90" give "MusicVol". A line with nothing else in it is not an option line
    // and is kept.
    size_t start = line.find_first_not_of(" \t\n\r\f=");
    if (start == std::string_view::npos) {
        return false;
    }
    size_t end = line.find_first_of(" \t\n\r\f=", start);
    std::string key(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The file has the pending options without their '$', so it is added for the lookup. A new
    // kind of option must be listed here too, or its old lines would stay in the file beside the
    // new ones.
    return Find(kBoolRows, key) || Find(kColorRows, key) || key == kSpeechHueKey || key == kEmoteHueKey ||
           key == kPartyColorKey || Find(kSliderRows, key) || Find(kUnifontRows, key) ||
           Find(kStringRows, key) || PendingIndex(key + "$") >= 0;
}

// Builds the whole new file text: first the old lines that are not options, in their old order,
// then the separator and the options from the current values. Old option lines are always dropped,
// so an option back at its default, which most tables do not write, leaves no stale line behind.
std::string WriteOptionLines(std::string_view oldText, bool perCharacter) {
    std::vector<std::string> kept;
    for (std::string& line : ReadLines(oldText)) {
        if (!IsOptionLine(line)) {
            kept.push_back(std::move(line));
        }
    }
    KVReport::print(perCharacter ? "SaveConfigOptions: strip any trailing empty lines.\n"
                                 : "SaveConfigOptionsOldWay: strip any trailing empty lines.\n");
    // Blank lines at the end of the kept text go, so they do not stand between it and the
    // separator.
    while (!kept.empty() && kept.back().empty()) {
        kept.pop_back();
    }
    // Account lines stay out of a character's file, and out of the main file too while password
    // saving is locked. The test covers both the kept lines and the RememberAcctPW row.
    bool locked = perCharacter || LoginFlow.PasswordSavingLocked;
    std::string out;
    for (const std::string& line : kept) {
        if (locked && IsAccountLine(line)) {
            continue;
        }
        out += line;
        out += "\r\n";
    }
    out += kSeparator;
    out += "\r\n";
    for (const BoolRow& row : kBoolRows) {
        if (locked && std::string_view(row.key) == "RememberAcctPW") {
            continue;
        }
        Put(out, "%s=%s", row.key, settings.*row.field ? "on" : "off");
    }
    for (int i = 0; i < kPendingCount; ++i) {
        // Takes the pending value, not the running setting; this is the point where a '$' choice
        // is put on record.
        bool value = PendingValue(i);
        if (value != kPendingRows[i].def) {
            Put(out, "%s=%s", kPendingRows[i].key, value ? "on" : "off");
        }
    }
    for (const ColorRow& row : kColorRows) {
        int c = ColorVariable(row);
        if (c == row.def) {
            continue;
        }
        if (row.hue) {
            PutNumber(out, row.key, c);
        } else {
            char rgb[16];
            // Widens each 5-bit part to 8 bits by shifting it up 3, leaving the low bits 0: 0x7C1F
            // has red 31, green 0 and blue 31 and is written as "#f800f8".
            std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", (c >> 7) & 0xF8, (c >> 2) & 0xF8,
                          (c & 0x1F) << 3);
            Put(out, "%s=%s", row.key, rgb);
        }
    }
    for (const IntRow& row : kSliderRows) {
        if (settings.*row.field != row.def) {
            PutNumber(out, row.key, settings.*row.field);
        }
    }
    for (const IntRow& row : kUnifontRows) {
        if (settings.*row.field != row.def) {
            PutNumber(out, row.key, settings.*row.field);
        }
    }
    for (const StringRow& row : kStringRows) {
        const std::string* text = StringVariable(row);
        // Compared with case, so a text that differs from the default only in its letters' case is
        // still written.
        if (*text != row.def) {
            Put(out, "%s=%s", row.key, text->c_str());
        }
    }
    return out;
}

// Rewrites the main file. The old text may come from another path than the one written to, so the
// target's folder is created first. Without a readable source nothing is written.
void SaveConfigOptionsOldWay() {
    auto from = MainConfigReadPath();
    if (!from) {
        return;
    }
    auto old = ReadSettingsFile(*from);
    if (!old) {
        return;
    }
    std::filesystem::path to = MainConfigWritePath();
    std::error_code ec;
    // The error is not looked at here; if the folder is still missing, the write below fails and
    // logs the warning.
    std::filesystem::create_directories(to.parent_path(), ec);
    if (platform::WriteUserFile(platform::ConfigDir(), to, WriteOptionLines(*old, false)) !=
        platform::WriteStatus::Written) {
        KVReport::warning("SaveConfigOptionsOldWay: cannot write 'kv.cfg'.\n");
    }
}

// Saves in three steps: the main file, the character data, then the character's own file. The
// first two happen even when no character folder is in use, and a failure in the main file does
// not stop the rest.
void SaveConfigOptions() {
    KVReport::print("SaveConfigOptionsOldWay Start ---.\n");
    SaveConfigOptionsOldWay();
    KVReport::print("SaveConfigOptionsOldWay End ---.\n");
    KVReport::print("SaveConfigOptions: save character specific info.\n");
    SaveCharData();
    KVReport::print("SaveConfigOptions: saved character specific info.\n");
    if (!CharacterFolder::inUse()) {
        KVReport::print("Servername or CApp::name no good, returning.\n");
        return;
    }
    auto path = CharacterFolder::path("kv.cfg");
    if (!path) {
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        return; // the writer never creates a character's file
    }
    auto old = ReadSettingsFile(*path);
    if (!old) {
        return;
    }
    // The same settings as in the main file, but with true for perCharacter, which keeps the
    // account lines out.
    if (platform::WriteUserFile(platform::ConfigDir(), *path, WriteOptionLines(*old, true)) !=
        platform::WriteStatus::Written) {
        KVReport::warning("SaveConfigOptions: cannot write the character's 'kv.cfg'.\n");
    }
}

// Clears the state held in this module: pending values, notice, language and hooks. The settings
// and the character hues are not touched, so a test that changes them must restore them itself.
void ResetOptionKeysForTests() {
    for (PendingState& p : pending) {
        p = PendingState{};
    }
    optionRestartNotice = false;
    languageOption = "English";
    hooks = OptionHooks{};
}
