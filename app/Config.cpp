#include "app/Config.h"

#include "app/CharacterFolder.h"
#include "app/ConfigKeys.h"
#include "app/ConfigPasswords.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/ParseColor.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* MAIN_CONFIG_NAME = "kv.cfg";
constexpr size_t MAX_LINE_LENGTH = 255;
constexpr size_t MAX_CONFIG_FILE = 1 << 20;

std::vector<ConfigListener>& Listeners() {
    static std::vector<ConfigListener> listeners;
    return listeners;
}

void Notify(int id) {
    for (const ConfigListener& listener : Listeners()) {
        listener(id);
    }
}

bool IsKeyDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n' || c == '=';
}

bool IsValueEnd(char c) {
    return c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool Equals(const char* a, const char* b) {
    return ::strcasecmp(a, b) == 0;
}

bool OnOff(const char* v) {
    return Equals(v, "on") || Equals(v, "yes");
}

bool OnYesTrue(const char* v) {
    return OnOff(v) || Equals(v, "true");
}

bool OnYesTrueOne(const char* v) {
    return OnYesTrue(v) || Equals(v, "1");
}

bool OffNoFalseZero(const char* v) {
    return Equals(v, "off") || Equals(v, "no") || Equals(v, "false") || Equals(v, "0");
}

void SetText(std::string& field, const char* value, size_t maxLength) {
    if (!*value) {
        return;
    }
    field.assign(value, strnlen(value, maxLength));
}

int Clamp(int v, int low, int high) {
    return std::max(low, std::min(high, v));
}

// "<int><separator><int>", each read like atoi; false when the separator is missing.
bool ReadIntPair(const char* text, char separator, int& a, int& b) {
    const char* sep = std::strchr(text, separator);
    if (!sep) {
        return false;
    }
    a = ConfigAtoi(text);
    b = ConfigAtoi(sep + 1);
    return true;
}

// A line of a file: [start, end) is its text, next the start of the following line.
struct LineSpan {
    size_t start;
    size_t end;
    size_t next;
};

std::vector<LineSpan> SplitLines(std::string_view text) {
    std::vector<LineSpan> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back({pos, text.size(), text.size()});
            break;
        }
        size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

std::optional<std::string> ReadText(const std::filesystem::path& path) {
    auto bytes = platform::ReadWholeFile(path, MAX_CONFIG_FILE);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

bool IsPasswordKey(int id) {
    return id == ConfigKey::Password || id == ConfigKey::FilterPassword || id == ConfigKey::AcctPassword;
}

bool IsAccountRememberingKey(int id) {
    return id == ConfigKey::RememberAcctPW || id == ConfigKey::AcctPassword || id == ConfigKey::NumPassTries;
}

// Keys a character's own copy of the settings never changes.
bool SkippedInCharacterFile(int id) {
    switch (id) {
    case ConfigKey::FullScreen:
    case ConfigKey::RememberAcctPW:
    case ConfigKey::GlobalQueue:
    case ConfigKey::AcctPassword:
    case ConfigKey::NextLoginKey:
    case ConfigKey::TranslationServer:
    case ConfigKey::TranslationServerIPAddress:
    case ConfigKey::TranslationServerTranslatorName:
    case ConfigKey::TranslationServerSystranNFWMarker:
    case ConfigKey::TranslationServerSystranTopicalGlossaries:
    case ConfigKey::TranslationServerSystranDocumentType:
    case ConfigKey::NumPassTries:
        return true;
    default:
        return false;
    }
}

void SetPassword(std::string& field, const char* value, size_t maxLength) {
    if (!*value) {
        return;
    }
    auto plain = UnprotectPassword(value);
    if (!plain) {
        KVReport::warning("applyConfigDirective: a stored password cannot be read; it is ignored.\n");
        field.clear();
        return;
    }
    field.assign(plain->c_str(), strnlen(plain->c_str(), maxLength));
}

void AddLoginServer(std::vector<LoginServerEntry>& list, const char* value, bool primary) {
    const char* name = primary ? "LoginServer" : "BackupLoginServer";
    if (static_cast<int>(list.size()) >= KVSettings::MAX_LOGIN_SERVERS) {
        KVReport::warning("applyConfigDirective: more than %d %s entries; '%s' is ignored.\n",
                          KVSettings::MAX_LOGIN_SERVERS, name, value);
        return;
    }
    LoginServerEntry entry;
    if (IsNumericAddress(value)) {
        if (!ParseNumericAddress(value, entry.address, entry.port)) {
            KVReport::warning("applyConfigDirective: %s '%s' is not a valid address; it is ignored.\n", name,
                              value);
            return;
        }
        entry.numeric = true;
    } else {
        entry.text.assign(value, strnlen(value, KVSettings::TEXT_LENGTH));
    }
    list.push_back(std::move(entry));
    if (primary && settings.currentLoginServer < 0) {
        settings.currentLoginServer = 0;
    }
}

// The value a writer stores for a key: passwords protected, other values cut at the first
// character that would end the value or the line, so one key can never write another's line.
std::optional<std::string> StoredValue(int id, const char* value) {
    std::string text = value ? value : "";
    if (IsPasswordKey(id)) {
        if (text.empty()) {
            return text;
        }
        auto stored = ProtectPassword(text);
        if (!stored) {
            KVReport::warning("saveConfigDirective: the password cannot be protected; it is not stored.\n");
        }
        return stored;
    }
    size_t cut = text.find_first_of("\t\r\n\f");
    if (cut != std::string::npos) {
        text.resize(cut);
    }
    return text;
}

// The first line of text whose key has the id.
std::optional<LineSpan> FindKeyLine(std::string_view text, int id) {
    for (const LineSpan& span : SplitLines(text)) {
        std::string_view key;
        std::string_view value;
        if (ParseConfigLine(text.substr(span.start, span.end - span.start), key, value) &&
            FindConfigDirective(key.data(), static_cast<int>(key.size())) == id) {
            return span;
        }
    }
    return std::nullopt;
}

} // namespace

std::string rewriteConfigText(const std::string& old, int id, const std::string& line, bool dropLine) {
    if (auto span = FindKeyLine(old, id)) {
        std::string out = old.substr(0, span->start);
        if (!dropLine) {
            out += line;
        }
        out += old.substr(span->next);
        return out;
    }
    std::string out = old;
    if (!dropLine) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
            out += "\r\n";
        }
        out += line;
    }
    return out;
}

namespace {

enum class WriteResult { Written, ReplaceFailed, AppendFailed };

// The text of a file that exists; nullopt when it cannot be read. A missing file reads as empty.
std::optional<std::string> ExistingText(const std::filesystem::path& path) {
    if (!platform::IsRegularFile(path)) {
        return std::string();
    }
    return ReadText(path);
}

// Writes one key into target. When target does not exist yet, the key is looked for in the
// fallback file: found there, target starts as a copy of it with the line replaced; not found,
// the line is appended to target's own (empty) text, or, with appendToFallback, to the
// fallback's text. A file that exists but cannot be read is never replaced.
WriteResult RewriteFile(const std::filesystem::path& target,
                        const std::optional<std::filesystem::path>& fallback, bool appendToFallback, int id,
                        const std::string& line, bool dropLine) {
    const bool exists = platform::IsRegularFile(target);
    std::optional<std::string> own = ExistingText(target);
    std::optional<std::string> source = own;
    if (!exists && fallback && *fallback != target) {
        source = ExistingText(*fallback);
    }
    if (!own || !source) {
        return WriteResult::AppendFailed;
    }
    const bool found = FindKeyLine(*source, id).has_value();
    const std::string& base = found || appendToFallback ? *source : *own;
    if (platform::WriteFileAtomic(target, rewriteConfigText(base, id, line, dropLine), true)) {
        return WriteResult::Written;
    }
    return found ? WriteResult::ReplaceFailed : WriteResult::AppendFailed;
}

bool SaveDirective(int id, const char* value, bool toCharacterFile) {
    const char* name = ConfigDirectiveName(id);
    if (!name) {
        KVReport::error("saveConfigDirective: unknown key %d.\n", id);
        return false;
    }
    std::optional<std::filesystem::path> characterFile;
    if (toCharacterFile) {
        characterFile = CharacterFolder::path(MAIN_CONFIG_NAME);
    }
    const bool perCharacter = toCharacterFile && CharacterFolder::inUse();
    bool dropLine = false;
    if (IsAccountRememberingKey(id)) {
        dropLine = settings.forgetAccountPassword || perCharacter;
    }
    auto stored = StoredValue(id, value);
    if (!stored) {
        return false;
    }
    std::string line = std::string(name) + "=" + *stored + "\r\n";
    WriteResult result = WriteResult::AppendFailed;
    if (characterFile) {
        // A new character file holds only the keys written for the character, unless the key
        // already had a line in the main file.
        result = RewriteFile(*characterFile, MainConfigReadPath(), false, id, line, dropLine);
    }
    if (result != WriteResult::Written) {
        // The player's copy of the main file starts as a copy of the install folder's.
        result = RewriteFile(MainConfigWritePath(), MainConfigReadPath(), true, id, line, dropLine);
    }
    switch (result) {
    case WriteResult::Written:
        return true;
    case WriteResult::ReplaceFailed:
        KVReport::warning("saveConfigDirective: cannot open 'kv.cfg'. why? mode is 'wb'.\n");
        return false;
    case WriteResult::AppendFailed:
        KVReport::error("saveConfigDirective: cannot open 'kv.cfg'.\n");
        return false;
    }
    return false;
}

bool ReadDigits(const char*& p, int minDigits, int maxDigits, unsigned& value) {
    int count = 0;
    value = 0;
    while (*p >= '0' && *p <= '9') {
        if (++count > maxDigits) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    return count >= minDigits;
}

} // namespace

bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t pos = 0;
    while (pos < line.size() && IsKeyDelimiter(line[pos])) {
        ++pos;
    }
    size_t keyStart = pos;
    while (pos < line.size() && !IsKeyDelimiter(line[pos])) {
        ++pos;
    }
    if (pos == keyStart) {
        return false;
    }
    key = line.substr(keyStart, pos - keyStart);
    if (pos < line.size()) {
        ++pos; // the one delimiter after the key
    }
    while (pos < line.size() && (line[pos] == '\t' || line[pos] == '\f')) {
        ++pos;
    }
    size_t valueStart = pos;
    while (pos < line.size() && !IsValueEnd(line[pos])) {
        ++pos;
    }
    value = line.substr(valueStart, pos - valueStart);
    return true;
}

std::filesystem::path MainConfigWritePath() {
    if (auto existing = platform::FindPathNoCase(platform::ConfigDir(), MAIN_CONFIG_NAME)) {
        return *existing;
    }
    return platform::ConfigDir() / MAIN_CONFIG_NAME;
}

std::optional<std::filesystem::path> MainConfigReadPath() {
    return FileManager::findFile(MAIN_CONFIG_NAME);
}

void readConfig(const char* fileName, bool perCharacterAllowed) {
    std::optional<std::filesystem::path> path;
    bool perCharacterRead = false;
    if (perCharacterAllowed && CharacterFolder::inUse()) {
        perCharacterRead = true;
        path = CharacterFolder::path(MAIN_CONFIG_NAME);
        if (!path || !platform::IsRegularFile(*path)) {
            path = MainConfigReadPath();
        }
    } else if (fileName) {
        path = FileManager::findFile(fileName);
    }
    std::optional<std::string> text;
    if (path) {
        text = ReadText(*path);
    }
    if (!text) {
        KVReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", "config");
        return;
    }
    applyConfigText(*text, perCharacterRead, perCharacterAllowed);
}

void applyConfigText(std::string_view all, bool perCharacterRead, bool mainFile) {
    for (const LineSpan& span : SplitLines(all)) {
        if (span.end - span.start > MAX_LINE_LENGTH) {
            KVReport::warning("CApp::readConfig: a line longer than %d characters is skipped.\n",
                              static_cast<int>(MAX_LINE_LENGTH));
            continue;
        }
        std::string_view key;
        std::string_view value;
        if (!ParseConfigLine(all.substr(span.start, span.end - span.start), key, value) || value.empty()) {
            continue;
        }
        int id = FindConfigDirective(key.data(), static_cast<int>(key.size()));
        if (id < 0) {
            continue;
        }
        if (perCharacterRead && SkippedInCharacterFile(id)) {
            continue;
        }
        std::string v(value);
        applyConfigDirective(id, v.c_str(), mainFile);
    }
}

void applyConfigDirective(int id, const char* value, bool mainFile) {
    if (!value || !*value) {
        return;
    }
    KVSettings& s = settings;
    const char* v = value;
    switch (id) {
    // Texts.
    case ConfigKey::CdRomDataPath:
        SetText(s.CdRomDataPath, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::PlayerName:
        SetText(s.PlayerName, v, KVSettings::NAME_LENGTH);
        break;
    case ConfigKey::Password:
        SetPassword(s.Password, v, KVSettings::NAME_LENGTH);
        break;
    case ConfigKey::FilterPassword:
        SetPassword(s.FilterPassword, v, KVSettings::FILTER_PASSWORD_LENGTH);
        break;
    case ConfigKey::AcctPassword:
        if (!s.forgetAccountPassword) {
            SetPassword(s.AcctPassword, v, KVSettings::NAME_LENGTH);
        }
        break;
    case ConfigKey::AcctID:
        SetText(s.AcctID, v, KVSettings::NAME_LENGTH);
        break;
    case ConfigKey::AcctLastName:
        SetText(s.AcctLastName, v, KVSettings::NAME_LENGTH);
        break;
    case ConfigKey::FullScreenRes:
        SetText(s.FullScreenRes, v, KVSettings::RESOLUTION_LENGTH);
        break;
    case ConfigKey::GamePlayWindowSize: {
        SetText(s.GamePlayWindowSize, v, KVSettings::RESOLUTION_LENGTH);
        int w = 0;
        int h = 0;
        if (ReadIntPair(v, 'x', w, h)) {
            s.GamePlayWindowWidth = w;
            s.GamePlayWindowHeight = h;
        }
        break;
    }
    case ConfigKey::LoginServerFile:
        SetText(s.LoginServerFile, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::JournalSaveFile:
        SetText(s.JournalSaveFile, v, KVSettings::TEXT_LENGTH);
        s.SaveJournal = true;
        break;
    case ConfigKey::TranslationServerTranslatorName:
        SetText(s.TranslationServerTranslatorName, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::TranslationServerSystranNFWMarker:
        SetText(s.TranslationServerSystranNFWMarker, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::TranslationServerSystranTopicalGlossaries:
        SetText(s.TranslationServerSystranTopicalGlossaries, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::TranslationServerSystranDocumentType:
        SetText(s.TranslationServerSystranDocumentType, v, KVSettings::TEXT_LENGTH);
        break;
    case ConfigKey::FileManagerAddSearchPath:
        FileManager::addSearchPath(v);
        break;

    // Numbers.
    case ConfigKey::CacheSize:
        s.CacheSize = ConfigAtoi(v);
        break;
    case ConfigKey::SoundVol:
        s.SoundVol = ConfigAtoi(v);
        break;
    case ConfigKey::MusicVol:
        s.MusicVol = ConfigAtoi(v);
        break;
    case ConfigKey::LastTip:
        s.LastTip = ConfigAtoi(v);
        break;
    case ConfigKey::CurrentVer:
        s.CurrentVer = ConfigAtoi(v);
        break;
    case ConfigKey::BarkTimeModifier:
        s.BarkTimeModifier = ConfigAtoi(v);
        break;
    case ConfigKey::ChatFontNumber:
        s.ChatFontNumber = ConfigAtoi(v);
        break;
    case ConfigKey::ChatSpaceWidth:
        s.ChatSpaceWidth = ConfigAtoi(v);
        break;
    case ConfigKey::BarkFontNumber:
        s.BarkFontNumber = ConfigAtoi(v);
        break;
    case ConfigKey::ToolTipFont:
        s.ToolTipFont = Clamp(ConfigAtoi(v), 0, 2);
        break;
    case ConfigKey::PopupHelpTextFont:
        s.PopupHelpTextFont = Clamp(ConfigAtoi(v), 0, 2);
        break;
    case ConfigKey::ToolTipPreDelay:
        s.ToolTipPreDelay = std::max(100, ConfigAtoi(v));
        break;
    case ConfigKey::PopupHelpPreDelay:
        s.PopupHelpPreDelay = std::max(100, ConfigAtoi(v));
        break;
    case ConfigKey::PartyMessageColor:
        s.PartyMessageColor = ConfigAtoi(v);
        break;
    case ConfigKey::SpamLimit:
        s.SpamLimit = ConfigAtoi(v);
        break;
    case ConfigKey::SkillReportDiff:
        s.SkillReportDiff = std::min(100, ConfigAtoi(v));
        break;
    case ConfigKey::LastServerID:
        s.LastServerID = std::max(0, ConfigAtoi(v));
        break;
    case ConfigKey::CircleTransRadius:
        s.CircleTransRadius = Clamp(ConfigAtoi(v), 2, 256);
        break;
    case ConfigKey::NextLoginKey:
        s.NextLoginKey = ConfigAtoi(v);
        break;
    case ConfigKey::DefaultChar: {
        int slot = ConfigAtoi(v);
        if (slot >= 0 && slot <= 4) {
            s.DefaultChar = slot;
        }
        break;
    }
    case ConfigKey::AltKeyModNum:
        s.AltKeyModNum = ConfigAtoi(v);
        break;

    // Colours.
    case ConfigKey::CombatHueColor:
        s.CombatHueColor = ParseColor(v);
        break;
    case ConfigKey::ChatColorSelfText:
        s.ChatColorSelfText = ParseColor(v);
        break;
    case ConfigKey::ChatColorSelfName:
        s.ChatColorSelfName = ParseColor(v);
        break;
    case ConfigKey::ChatColorOpsText:
        s.ChatColorOpsText = ParseColor(v);
        break;
    case ConfigKey::ChatColorOpsName:
        s.ChatColorOpsName = ParseColor(v);
        break;
    case ConfigKey::ChatColorMutedText:
        s.ChatColorMutedText = ParseColor(v);
        break;
    case ConfigKey::ChatColorMutedName:
        s.ChatColorMutedName = ParseColor(v);
        break;
    case ConfigKey::ChatColorText:
        s.ChatColorText = ParseColor(v);
        break;
    case ConfigKey::ChatColorName:
        s.ChatColorName = ParseColor(v);
        break;
    case ConfigKey::ChatColorMenuOption:
        s.ChatColorMenuOption = ParseColor(v);
        break;
    case ConfigKey::ChatColorInput:
        s.ChatColorInput = ParseColor(v);
        break;
    case ConfigKey::ChatColorSystemMessage:
        s.ChatColorSystemMessage = ParseColor(v);
        break;
    case ConfigKey::ChatColorConferenceMenuBackground:
        s.ChatColorConferenceMenuBackground = ParseColor(v);
        break;
    case ConfigKey::ChatColorCommandMenuBackground:
        s.ChatColorCommandMenuBackground = ParseColor(v);
        break;
    case ConfigKey::ChatColorUserListBackground:
        s.ChatColorUserListBackground = ParseColor(v);
        break;
    case ConfigKey::ChatColorTextBackground:
        s.ChatColorTextBackground = ParseColor(v);
        break;
    case ConfigKey::ChatColorInputBackground:
        s.ChatColorInputBackground = ParseColor(v);
        break;
    case ConfigKey::ChatColorDialogBackground:
        s.ChatColorDialogBackground = ParseColor(v);
        break;
    case ConfigKey::ProfileColor1:
        s.ProfileColor1 = ParseColor(v);
        break;
    case ConfigKey::ProfileColor2:
        s.ProfileColor2 = ParseColor(v);
        break;
    case ConfigKey::ToolTipTextColor:
        s.ToolTipTextColor = ParseColor(v);
        break;
    case ConfigKey::PopupHelpTextColor:
        s.PopupHelpTextColor = ParseColor(v);
        break;
    case ConfigKey::CensoredBloodColor:
        s.CensoredBloodColor = ParseColor(v);
        break;
    case ConfigKey::HighlightColorInnocent:
    case ConfigKey::HighlightColorFriend:
    case ConfigKey::HighlightColorCanAttack:
    case ConfigKey::HighlightColorCriminal:
    case ConfigKey::HighlightColorEnemy:
    case ConfigKey::HighlightColorMurderer: {
        int entry = id - ConfigKey::HighlightColorInnocent + 1;
        s.HighlightColor[entry] = ParseColor(v) | 1;
        s.HighlightHue[entry] = ConfigAtoi(v);
        break;
    }

    // On/off keys.
    case ConfigKey::Sound:
        s.Sound = OnOff(v);
        break;
    case ConfigKey::Music:
        s.Music = OnOff(v);
        break;
    case ConfigKey::ObscenityFilter:
        s.ObscenityFilter = OnOff(v);
        break;
    case ConfigKey::UseVerData:
        s.UseVerData = OnOff(v);
        break;
    case ConfigKey::NotorietyQuery:
        s.NotorietyQuery = OnOff(v);
        break;
    case ConfigKey::Footsteps:
        s.Footsteps = OnOff(v);
        break;
    case ConfigKey::ShowTips:
        s.ShowTips = OnOff(v);
        break;
    case ConfigKey::ScaleBarkTimes:
        s.ScaleBarkTimes = OnOff(v);
        break;
    case ConfigKey::AllowPathfind:
        s.AllowPathfind = OnOff(v);
        break;
    case ConfigKey::HoldTabForCombat:
        s.HoldTabForCombat = OnOff(v);
        break;
    case ConfigKey::OffsetGumps:
        s.OffsetGumps = OnOff(v);
        break;
    case ConfigKey::AutoArrangeMinimized:
        s.AutoArrangeMinimized = OnOff(v);
        break;
    case ConfigKey::UseToolTips:
        s.UseToolTips = OnOff(v);
        break;
    case ConfigKey::ColoredLighting:
        s.ColoredLighting = OnOff(v);
        break;
    case ConfigKey::ClientFirstLaunch:
        s.ClientFirstLaunch = OnOff(v);
        break;
    case ConfigKey::ShowIncomingNames:
        s.ShowIncomingNames = OnOff(v);
        break;
    case ConfigKey::StatReport:
        s.StatReport = OnOff(v);
        break;
    case ConfigKey::Desolation:
        s.Desolation = OnOff(v);
        break;
    case ConfigKey::FrameCounter:
        s.FrameCounter = OnOff(v);
        break;
    case ConfigKey::FullScreen:
        s.FullScreen = OnOff(v);
        break;
    case ConfigKey::ShowIntroAnim:
        s.ShowIntroAnim = OnOff(v);
        break;
    case ConfigKey::autoLogIn:
        s.autoLogIn = OnOff(v);
        break;
    case ConfigKey::OrderCacheOnStartup:
        s.OrderCacheOnStartup = OnOff(v);
        break;
    case ConfigKey::RememberAcctPW:
        s.RememberAcctPW = OnOff(v);
        break;
    case ConfigKey::JournalSaveUnicode:
        s.JournalSaveUnicode = OnOff(v);
        break;
    case ConfigKey::UseCircleTrans:
        s.UseCircleTrans = OnOff(v);
        break;
    case ConfigKey::FilterPWOn:
        s.FilterPWOn = OnOff(v);
        break;
    case ConfigKey::FrameSkipping:
        s.FrameSkipping = OnOff(v);
        break;
    case ConfigKey::UnicodeSpeech:
        s.UnicodeSpeech = OnOff(v);
        break;
    case ConfigKey::ReverseSpeakers:
        s.ReverseSpeakers = OnOff(v);
        break;
    case ConfigKey::ChatAntiAlias:
        s.ChatAntiAlias = OnOff(v);
        break;
    case ConfigKey::CensorFlesh:
        s.CensorFlesh = OnOff(v);
        break;
    case ConfigKey::CensorBlood:
        s.CensorBlood = OnOff(v);
        break;
    case ConfigKey::ShadedFonts:
        s.ShadedFonts = OnOff(v);
        break;
    case ConfigKey::DarkNights:
        s.DarkNights = OnOff(v);
        break;
    case ConfigKey::AlwaysRun:
        s.AlwaysRun = OnOff(v);
        break;
    case ConfigKey::FilterWeather:
        s.FilterWeather = OnOff(v);
        break;
    case ConfigKey::TreeCanopies:
        s.TreeCanopies = OnOff(v);
        break;
    case ConfigKey::UserCentral:
        s.UserCentral = OnOff(v);
        break;
    case ConfigKey::AssumePlayAsGhost:
        s.AssumePlayAsGhost = OnOff(v);
        break;
    case ConfigKey::Sound8Bit:
        s.Sound8Bit = OnOff(v);
        break;

    // Keys with rules of their own.
    case ConfigKey::HdUsage:
        s.HdUsage = Equals(v, "max") ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
        break;
    case ConfigKey::PageFlip:
        if (!s.GDIFullScreenRead) {
            s.GDIFullScreen = false;
        }
        if (OnOff(v)) {
            s.PageFlip = true;
        } else {
            s.PageFlip = false;
            if (Equals(v, "gdi") && !s.GDIFullScreenRead) {
                s.GDIFullScreen = true;
            }
        }
        break;
    case ConfigKey::GDIFullScreen:
        s.GDIFullScreenRead = true;
        s.GDIFullScreen = OnOff(v);
        break;
    case ConfigKey::use565:
        s.use565 = OnOff(v);
        break;
    case ConfigKey::EnableMessenger:
        s.EnableMessenger = OnYesTrue(v);
        break;
    case ConfigKey::KVMessengerPing:
        s.KVMessengerPing = OnYesTrue(v);
        break;
    case ConfigKey::PopupHelpEnabled:
        s.PopupHelpEnabled = OnYesTrueOne(v);
        break;
    case ConfigKey::PopupHelpSticky:
        s.PopupHelpSticky = OnYesTrueOne(v);
        break;
    case ConfigKey::TranslationServer:
        s.TranslationServer = OnYesTrueOne(v);
        break;
    case ConfigKey::TranslationServerAutomatic:
        s.TranslationServerAutomatic = OnYesTrueOne(v);
        s.TranslationServerManual = !s.TranslationServerAutomatic;
        break;
    case ConfigKey::PopupHelpPersistant:
        s.PopupHelpPersistant = !OffNoFalseZero(v);
        break;
    case ConfigKey::AllowWindowResize:
        if (OnYesTrueOne(v)) {
            s.AllowWindowResize = true;
        } else if (OffNoFalseZero(v)) {
            s.AllowWindowResize = false;
        }
        break;
    case ConfigKey::GlobalQueue:
        if (OnOff(v)) {
            s.GlobalQueue = true;
        }
        break;
    case ConfigKey::MouseThread:
        s.MouseThread = OnOff(v) || Equals(v, "fast");
        break;
    case ConfigKey::Mouse:
        if (Equals(v, "slow")) {
            s.MouseThread = false;
        } else if (Equals(v, "fast")) {
            s.MouseThread = true;
        }
        break;
    case ConfigKey::OrderCache: {
        SetText(s.OrderCache, v, KVSettings::TEXT_LENGTH);
        bool startup = false;
        std::string words = v;
        size_t start = 0;
        while (start <= words.size()) {
            size_t end = words.find(',', start);
            if (end == std::string::npos) {
                end = words.size();
            }
            if (Equals(words.substr(start, end - start).c_str(), "startup")) {
                startup = true;
            }
            start = end + 1;
        }
        s.OrderCacheOnStartup = startup;
        break;
    }
    case ConfigKey::CircleTransPos: {
        int x = 0;
        int y = 0;
        if (ReadIntPair(v, ',', x, y)) {
            s.CircleTransPosX = x;
            s.CircleTransPosY = y;
        }
        break;
    }
    case ConfigKey::TranslationServerIPAddress: {
        uint32_t address = 0;
        uint16_t port = 0;
        if (IsNumericAddress(v) && ParseNumericAddress(v, address, port)) {
            s.TranslationServerAddress =
                std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
            s.TranslationServerPort = port;
        } else {
            s.TranslationServerAddress = "127.0.0.1";
            s.TranslationServerPort = 28888;
        }
        break;
    }
    case ConfigKey::LoginServer:
        if (mainFile) {
            return;
        }
        AddLoginServer(s.LoginServer, v, true);
        break;
    case ConfigKey::BackupLoginServer:
        if (mainFile) {
            return;
        }
        AddLoginServer(s.BackupLoginServer, v, false);
        break;

    // Recognised, but read elsewhere or not at all.
    default:
        return;
    }
    Notify(id);
}

bool saveConfigDirective(int id, const char* value) {
    return SaveDirective(id, value, true);
}

bool saveMainConfigDirective(int id, const char* value) {
    return SaveDirective(id, value, false);
}

bool getKVCfgDirective(int id, std::string& value) {
    std::optional<std::filesystem::path> path = CharacterFolder::path(MAIN_CONFIG_NAME);
    if (!path || !platform::IsRegularFile(*path)) {
        path = MainConfigReadPath();
    }
    std::optional<std::string> text;
    if (path) {
        text = ReadText(*path);
    }
    if (!text) {
        return false;
    }
    bool found = false;
    std::string_view all(*text);
    for (const LineSpan& span : SplitLines(all)) {
        std::string_view key;
        std::string_view v;
        if (!ParseConfigLine(all.substr(span.start, span.end - span.start), key, v)) {
            continue;
        }
        std::string keyText(key);
        KVReport::print("getKVCfgDirective: found '%s'.\n", keyText.c_str());
        if (FindConfigDirective(key.data(), static_cast<int>(key.size())) == id) {
            size_t end = v.find(' ');
            value = std::string(v.substr(0, end));
            found = true;
        }
    }
    return found;
}

bool IsNumericAddress(const char* text) {
    if (!text) {
        KVReport::fatal("FILE:%s, Function: IsNumericAddress: val == 0.\n", "config");
        return false;
    }
    const char* p = text;
    unsigned part = 0;
    for (int i = 0; i < 4; ++i) {
        if (!ReadDigits(p, 1, 3, part)) {
            return false;
        }
        if (*p != (i < 3 ? '.' : ',')) {
            return false;
        }
        ++p;
    }
    return ReadDigits(p, 4, 5, part) && *p == 0;
}

bool ParseNumericAddress(const char* text, uint32_t& address, uint16_t& port) {
    if (!text || !IsNumericAddress(text)) {
        return false;
    }
    const char* p = text;
    uint32_t result = 0;
    unsigned part = 0;
    for (int i = 0; i < 4; ++i) {
        ReadDigits(p, 1, 3, part);
        if (part > 255) {
            return false;
        }
        result = (result << 8) | part;
        ++p;
    }
    ReadDigits(p, 4, 5, part);
    if (part < 1 || part > 65535) {
        return false;
    }
    address = result;
    port = static_cast<uint16_t>(part);
    return true;
}

void AddConfigListener(ConfigListener listener) {
    Listeners().push_back(std::move(listener));
}

void ResetConfigForTests() {
    Listeners().clear();
}
