/*
 * Reads the settings files line by line into the global settings object and writes single keys
 * back to them. Reading splits the text into lines, parses each into key and value, looks up the
 * key's id and applies it through a table or a switch, after which the listeners are told the id.
 * Saving works on the file text, not on the settings: it replaces, appends or drops one line and
 * writes the whole file again under a lock. A character's own file takes precedence over the main
 * one when a character is in use. Apart from settings, the listener list is the only state kept
 * between calls.
 */
#include "app/Config.h"

#include "app/CharacterFolder.h"
#include "app/ConfigKeys.h"
#include "app/ConfigPasswords.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/ParseColor.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* MAIN_CONFIG_NAME = "kv.cfg";
constexpr size_t MAX_LINE_LENGTH = 255;
constexpr size_t MAX_CONFIG_FILE = 1 << 20;
constexpr const char* SETTINGS_LOCK_NAME = "settings.lock";

// The list is a local static so that it is built on first use; a listener can then be registered
// while other files' globals are still being initialised.
std::vector<ConfigListener>& Listeners() {
    static std::vector<ConfigListener> listeners;
    return listeners;
}

// Listeners run in the order they were added. A listener must not add another one from inside this
// call, since growing the vector would invalidate the loop's iterators.
void Notify(int id) {
    for (const ConfigListener& listener : Listeners()) {
        listener(id);
    }
}

// A space or "=" ends a key but not a value (see IsValueEnd), so "PlayerName=Lord Foo" keeps its
// space.
bool IsKeyDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n' || c == '=';
}

bool IsValueEnd(char c) {
    return c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool Equals(const char* a, const char* b) {
    return ::strcasecmp(a, b) == 0;
}

// The accepted words widen from here to OnYesTrueOne, and any other word counts as false. A key
// tested with OnOff therefore reads "true" and "1" as off, so changing the helper a key uses
// changes the meaning of existing files.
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

// An empty value leaves the field as it was. The limit counts characters, and strnlen stops at it
// even when the value is longer.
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
    // The first number ends at the separator because the atoi style of reading stops at a
    // non-digit: "800x600" with 'x' gives 800 and 600.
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

// A "\r\n" pair counts as one line break, and a lone "\r" or "\n" as one too. "a=1\r\nb=2" gives
// the spans {0, 3, 5} and {5, 8, 8}. A final line without a break has end equal to next, and a
// text that ends in a break yields no extra empty line.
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

// The text a reader takes from a settings file: all of it, or, for a file larger than any
// settings file should be, its lines within the first MAX_CONFIG_FILE bytes (after a warning).
std::optional<std::string> ReadText(const std::filesystem::path& path) {
    bool cut = false;
    auto bytes = platform::ReadFileHead(path, MAX_CONFIG_FILE, cut);
    if (!bytes) {
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    if (cut) {
        KVReport::warning(
            "CApp::readConfig: '%s' is larger than %d bytes; the lines after that are skipped.\n",
            path.filename().c_str(), static_cast<int>(MAX_CONFIG_FILE));
        // A line cut by the limit is not a line of the file.
        size_t lastEnd = text.find_last_of("\r\n");
        // With no line break inside the limit there is no complete line at all, so the text
        // becomes empty.
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return text;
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

// The stored form is decoded before the length limit is applied, so the limit concerns the plain
// password. When decoding fails the field is cleared, which keeps neither the undecoded text nor
// an earlier password in use.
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

// An entry is either numeric, with address and port filled in, or a text kept for later. A value
// that has the numeric form but numbers out of range is rejected and does not become a text entry.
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
    // A negative index means that no server is chosen yet; the first accepted primary entry
    // becomes the choice, and later entries leave it alone.
    if (primary && settings.currentLoginServer < 0) {
        settings.currentLoginServer = 0;
    }
}

// The value a writer stores for a key: passwords protected, other values cut at the first
// character that would end the value or the line, so one key can never write another's line, and
// without the other control characters (a name a server sent may hold any byte).
std::optional<std::string> StoredValue(int id, const char* value) {
    std::string text = value ? value : "";
    // An empty password is stored as an empty value without being protected. An empty optional is
    // kept for the case where protection failed, which makes SaveDirective stop before it touches
    // a file.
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
    // A value of "Bob\r\nSound=on" is stored as "Bob"; without the cut its second half would
    // become a line of its own.
    size_t cut = text.find_first_of("\t\r\n\f");
    if (cut != std::string::npos) {
        text.resize(cut);
    }
    std::erase_if(text, [](char c) {
        // The cast matters where char is signed: bytes of 128 and above would be negative there,
        // compare below 0x20 and be removed from names that hold them.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return text;
}

// The first line of text whose key has the id.
std::optional<LineSpan> FindKeyLine(std::string_view text, int id) {
    // Keys are compared by id, so whatever spelling FindConfigDirective accepts for the key will
    // match. The key is passed with its length because a view into the text has no zero at its
    // end.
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

// The line must carry its own line break, since the old line is removed together with its ending.
// With "Sound=on\r\nMusic=on\r\n" and the line "Sound=off\r\n", the result is
// "Sound=off\r\nMusic=on\r\n"; with dropLine it is "Music=on\r\n". Dropping a key that is not
// there returns the text unchanged.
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
        // A last line without a break is ended first; otherwise the new key would be glued to its
        // value.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
            out += "\r\n";
        }
        out += line;
    }
    return out;
}

namespace {

// The results steer SaveDirective: the two failures let it go on from the character's file to the
// main file, while TooLarge ends the attempt. ReplaceFailed means the key already had a line,
// AppendFailed that it had none or that a file could not be read.
enum class WriteResult { Written, ReplaceFailed, AppendFailed, TooLarge };

enum class TextStatus { Read, Unreadable, TooLarge };

// The whole text of a file that exists; a missing file reads as empty. A file larger than the
// reader's limit is never rewritten: the writer would lose what the reader skips.
TextStatus ExistingText(const std::filesystem::path& path, std::string& text) {
    text.clear();
    if (!platform::IsRegularFile(path)) {
        return TextStatus::Read;
    }
    bool cut = false;
    auto bytes = platform::ReadFileHead(path, MAX_CONFIG_FILE, cut);
    if (!bytes) {
        return TextStatus::Unreadable;
    }
    // Unlike ReadText, which drops what lies beyond the limit and carries on, the writer refuses
    // the file, because writing back a shortened text would delete the remaining lines.
    if (cut) {
        return TextStatus::TooLarge;
    }
    text.assign(bytes->begin(), bytes->end());
    return TextStatus::Read;
}

// A copy of a settings file keeps no password in the older shifted form: each such line is
// rewritten in the protected form, or left out (after a warning) when that cannot be made.
std::string ProtectOldPasswords(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const LineSpan& span : SplitLines(text)) {
        std::string_view line = text.substr(span.start, span.end - span.start);
        std::string_view ending = text.substr(span.end, span.next - span.end);
        std::string_view key;
        std::string_view value;
        int id = -1;
        if (ParseConfigLine(line, key, value)) {
            id = FindConfigDirective(key.data(), static_cast<int>(key.size()));
        }
        // Lines that need no change are copied byte for byte with their endings, including
        // comments, blank lines and unknown keys, whose id of -1 is no password key.
        if (!IsPasswordKey(id) || value.empty() || IsProtectedPassword(std::string(value))) {
            out.append(text.substr(span.start, span.next - span.start));
            continue;
        }
        std::optional<std::string> stored;
        if (auto plain = UnprotectPassword(std::string(value))) {
            stored = ProtectPassword(*plain);
        }
        if (!stored) {
            KVReport::warning("saveConfigDirective: an old-form %s cannot be protected; it is not copied.\n",
                              ConfigDirectiveName(id));
            continue;
        }
        // The key is written in its standard spelling. A last line that had no break gets one, so
        // that text added after it starts on a new line.
        out.append(ConfigDirectiveName(id)).append("=").append(*stored);
        out.append(ending.empty() ? std::string_view("\r\n") : ending);
    }
    return out;
}

// Writes one key into target. When target does not exist yet, the key is looked for in the
// fallback file: found there, target starts as a copy of it with the line replaced; not found,
// the line is appended to target's own (empty) text, or, with appendToFallback, to the
// fallback's text. A file that exists but cannot be read is never replaced.
WriteResult RewriteFile(const std::filesystem::path& target,
                        const std::optional<std::filesystem::path>& fallback, bool appendToFallback, int id,
                        const std::string& line, bool dropLine) {
    const bool exists = platform::IsRegularFile(target);
    std::string own;
    TextStatus ownStatus = ExistingText(target, own);
    std::string source = own;
    TextStatus sourceStatus = ownStatus;
    // When target is missing, source is taken from the fallback while own stays empty. If both
    // paths name the same file there is nothing to copy.
    const bool copying = !exists && fallback && *fallback != target;
    if (copying) {
        sourceStatus = ExistingText(*fallback, source);
    }
    // Size is checked before readability, so that a file over the limit is reported as such and
    // the caller does not move on to another file.
    if (ownStatus == TextStatus::TooLarge || sourceStatus == TextStatus::TooLarge) {
        return WriteResult::TooLarge;
    }
    if (ownStatus != TextStatus::Read || sourceStatus != TextStatus::Read) {
        return WriteResult::AppendFailed;
    }
    const bool found = FindKeyLine(source, id).has_value();
    // Example for a character file that does not exist yet: if the key has a line in the main
    // file, the new file starts as a full copy of it; if not, and appendToFallback is false, base
    // is empty and the new file holds just this one line.
    std::string base = found || appendToFallback ? source : own;
    if (copying && (found || appendToFallback)) {
        base = ProtectOldPasswords(base);
    }
    std::string text = rewriteConfigText(base, id, line, dropLine);
    if (platform::WriteUserFile(platform::ConfigDir(), target, text, true) ==
        platform::WriteStatus::Written) {
        return WriteResult::Written;
    }
    return found ? WriteResult::ReplaceFailed : WriteResult::AppendFailed;
}

// The settings files are read, changed and replaced under this lock, so two processes saving
// at once cannot lose each other's lines.
std::unique_ptr<platform::FileLock> LockSettings() {
    // The returned object holds the lock for as long as the caller keeps it, so it must be stored
    // in a variable that outlives both the read and the write. A null result means the lock was
    // not obtained.
    return platform::FileLock::Acquire(platform::ConfigDir() / SETTINGS_LOCK_NAME);
}

// Tries the character's file first when asked to, then the main file, and reports the outcome of
// the last attempt. It does not change the settings object; a caller that wants the new value in
// memory has to set it there as well.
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
        // The account password and its companion keys are removed from the file instead of stored
        // when the password is to be forgotten, or when the save is for a character, whose file
        // does not apply them when read.
        dropLine = settings.forgetAccountPassword || perCharacter;
    }
    // The value is prepared before the lock is taken, so a password that cannot be protected
    // leaves the files untouched.
    auto stored = StoredValue(id, value);
    if (!stored) {
        return false;
    }
    std::string line = std::string(name) + "=" + *stored + "\r\n";
    // The lock stays held until the function returns, which covers both attempts below, each with
    // its read and its write.
    auto lock = LockSettings();
    if (!lock) {
        KVReport::warning("saveConfigDirective: the settings lock '%s' cannot be taken; saving without it.\n",
                          SETTINGS_LOCK_NAME);
    }
    // This starting value makes the main-file attempt run when there is no character file.
    WriteResult result = WriteResult::AppendFailed;
    if (characterFile) {
        // A new character file holds only the keys written for the character, unless the key
        // already had a line in the main file.
        result = RewriteFile(*characterFile, MainConfigReadPath(), false, id, line, dropLine);
    }
    // A character file over the size limit does not divert the save to the main file: the key
    // would then change for the other characters too, while this one's file kept its old line.
    if (result != WriteResult::Written && result != WriteResult::TooLarge) {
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
    case WriteResult::TooLarge:
        KVReport::error(
            "saveConfigDirective: 'kv.cfg' is larger than %d bytes; it is not rewritten and %s is "
            "not saved.\n",
            static_cast<int>(MAX_CONFIG_FILE), name);
        return false;
    }
    return false;
}

// Moves p past the digits and leaves it on the first other character. It fails as soon as there is
// one digit too many, so "1234" with a maximum of 3 is refused and not read as 123. The callers
// allow at most 5 digits, so the value stays within 99999 and cannot overflow.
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

// Both views point into line, which must outlive them. False means there is no key, as on a blank
// line; a key without a value succeeds with an empty value, so callers check for that themselves.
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
    // Just one delimiter is taken here, and after it only tabs and form feeds are skipped. A space
    // or a second "=" that follows is part of the value: "Key==x" gives the value "=x".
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

// An existing file is matched without regard to case, so a "KV.CFG" in the config folder is
// rewritten in place and no second file appears beside it on a case-sensitive file system.
std::filesystem::path MainConfigWritePath() {
    if (auto existing = platform::FindPathNoCase(platform::ConfigDir(), MAIN_CONFIG_NAME)) {
        return *existing;
    }
    return platform::ConfigDir() / MAIN_CONFIG_NAME;
}

// This can name a different file from MainConfigWritePath, for instance before the player has a
// copy of their own; RewriteFile then takes it as the fallback to copy from.
std::optional<std::filesystem::path> MainConfigReadPath() {
    return FileManager::findFile(MAIN_CONFIG_NAME);
}

namespace {

// An empty path reads as an empty text, so the callers can pass on a lookup result unchecked. The
// call inside goes to the overload that takes a plain path.
std::optional<std::string> ReadText(const std::optional<std::filesystem::path>& path) {
    return path ? ReadText(*path) : std::nullopt;
}

// The text of the character's "kv.cfg" when one is in use and can be read, else of the main file.
std::optional<std::string> ReadCharacterOrMainText() {
    if (auto text = ReadText(CharacterFolder::path(MAIN_CONFIG_NAME))) {
        return text;
    }
    return ReadText(MainConfigReadPath());
}

} // namespace

void readConfig(const char* fileName, bool perCharacterAllowed) {
    std::optional<std::string> text;
    bool perCharacterRead = false;
    if (perCharacterAllowed && CharacterFolder::inUse()) {
        // The flag is set before it is known which file supplies the text. The keys in
        // SkippedInCharacterFile are therefore passed over even when the text comes from the main
        // file because the character has none.
        perCharacterRead = true;
        text = ReadCharacterOrMainText();
    } else if (fileName) {
        text = ReadText(FileManager::findFile(fileName));
    }
    if (!text) {
        KVReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", "config");
        return;
    }
    applyConfigText(*text, perCharacterRead, perCharacterAllowed);
}

// Lines are applied in file order, so for a key that sets a single field the last line wins,
// whereas login servers and search paths add up. Unknown keys are passed over silently, and no bad
// line stops the rest.
void applyConfigText(std::string_view all, bool perCharacterRead, bool mainFile) {
    for (const LineSpan& span : SplitLines(all)) {
        // The length leaves out the line break: a line of 255 characters is applied and one of 256
        // is skipped whole, not shortened.
        if (span.end - span.start > MAX_LINE_LENGTH) {
            KVReport::warning("CApp::readConfig: a line longer than %d characters is skipped.\n",
                              static_cast<int>(MAX_LINE_LENGTH));
            continue;
        }
        std::string_view key;
        std::string_view value;
        // A key with an empty value is ignored, so a line such as "PlayerName=" does not clear the
        // field.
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
        // The value is copied because the helpers expect zero-terminated text, and a view into the
        // file has no terminator.
        std::string v(value);
        applyConfigDirective(id, v.c_str(), mainFile);
    }
}

namespace {

// Keys whose value is one of the settings' fields, applied by one rule per table.
using S = KVSettings;

// Each row pairs a key with a pointer to a member, so a new plain on/off setting needs only a row
// here and no case in the switch.
struct OnOffKey {
    int id;
    bool S::*field;
};
// True for "on" or "yes", false for any other value.
const OnOffKey ON_OFF_KEYS[] = {
    {ConfigKey::Sound, &S::Sound},
    {ConfigKey::Music, &S::Music},
    {ConfigKey::ObscenityFilter, &S::ObscenityFilter},
    {ConfigKey::UseVerData, &S::UseVerData},
    {ConfigKey::NotorietyQuery, &S::NotorietyQuery},
    {ConfigKey::Footsteps, &S::Footsteps},
    {ConfigKey::ShowTips, &S::ShowTips},
    {ConfigKey::ScaleBarkTimes, &S::ScaleBarkTimes},
    {ConfigKey::AllowPathfind, &S::AllowPathfind},
    {ConfigKey::HoldTabForCombat, &S::HoldTabForCombat},
    {ConfigKey::OffsetGumps, &S::OffsetGumps},
    {ConfigKey::AutoArrangeMinimized, &S::AutoArrangeMinimized},
    {ConfigKey::UseToolTips, &S::UseToolTips},
    {ConfigKey::ColoredLighting, &S::ColoredLighting},
    {ConfigKey::ClientFirstLaunch, &S::ClientFirstLaunch},
    {ConfigKey::ShowIncomingNames, &S::ShowIncomingNames},
    {ConfigKey::StatReport, &S::StatReport},
    {ConfigKey::Desolation, &S::Desolation},
    {ConfigKey::FrameCounter, &S::FrameCounter},
    {ConfigKey::FullScreen, &S::FullScreen},
    {ConfigKey::ShowIntroAnim, &S::ShowIntroAnim},
    {ConfigKey::autoLogIn, &S::autoLogIn},
    {ConfigKey::OrderCacheOnStartup, &S::OrderCacheOnStartup},
    {ConfigKey::RememberAcctPW, &S::RememberAcctPW},
    {ConfigKey::SaveJournal, &S::SaveJournal},
    {ConfigKey::JournalSaveUnicode, &S::JournalSaveUnicode},
    {ConfigKey::UseCircleTrans, &S::UseCircleTrans},
    {ConfigKey::FilterPWOn, &S::FilterPWOn},
    {ConfigKey::FrameSkipping, &S::FrameSkipping},
    {ConfigKey::UnicodeSpeech, &S::UnicodeSpeech},
    {ConfigKey::ReverseSpeakers, &S::ReverseSpeakers},
    {ConfigKey::ChatAntiAlias, &S::ChatAntiAlias},
    {ConfigKey::CensorFlesh, &S::CensorFlesh},
    {ConfigKey::CensorBlood, &S::CensorBlood},
    {ConfigKey::ShadedFonts, &S::ShadedFonts},
    {ConfigKey::DarkNights, &S::DarkNights},
    {ConfigKey::AlwaysRun, &S::AlwaysRun},
    {ConfigKey::FilterWeather, &S::FilterWeather},
    {ConfigKey::TreeCanopies, &S::TreeCanopies},
    {ConfigKey::UserCentral, &S::UserCentral},
    {ConfigKey::AssumePlayAsGhost, &S::AssumePlayAsGhost},
    {ConfigKey::Sound8Bit, &S::Sound8Bit},
    {ConfigKey::use565, &S::use565},
};

// Rows with INT_MIN and INT_MAX accept any int. For the others an out-of-range number is moved to
// the nearest bound and not rejected: CircleTransRadius=300 is stored as 256, and 1 as 2.
struct NumberKey {
    int id;
    int S::*field;
    int low; // the value is kept within [low, high]
    int high;
};
// Decimal text read like atoi.
const NumberKey NUMBER_KEYS[] = {
    {ConfigKey::CacheSize, &S::CacheSize, INT_MIN, INT_MAX},
    {ConfigKey::SoundVol, &S::SoundVol, INT_MIN, INT_MAX},
    {ConfigKey::MusicVol, &S::MusicVol, INT_MIN, INT_MAX},
    {ConfigKey::LastTip, &S::LastTip, INT_MIN, INT_MAX},
    {ConfigKey::CurrentVer, &S::CurrentVer, INT_MIN, INT_MAX},
    {ConfigKey::BarkTimeModifier, &S::BarkTimeModifier, INT_MIN, INT_MAX},
    {ConfigKey::ChatFontNumber, &S::ChatFontNumber, INT_MIN, INT_MAX},
    {ConfigKey::ChatSpaceWidth, &S::ChatSpaceWidth, INT_MIN, INT_MAX},
    {ConfigKey::BarkFontNumber, &S::BarkFontNumber, INT_MIN, INT_MAX},
    {ConfigKey::ToolTipFont, &S::ToolTipFont, 0, 2},
    {ConfigKey::PopupHelpTextFont, &S::PopupHelpTextFont, 0, 2},
    {ConfigKey::ToolTipPreDelay, &S::ToolTipPreDelay, 100, INT_MAX},
    {ConfigKey::PopupHelpPreDelay, &S::PopupHelpPreDelay, 100, INT_MAX},
    {ConfigKey::PartyMessageColor, &S::PartyMessageColor, INT_MIN, INT_MAX},
    {ConfigKey::SpamLimit, &S::SpamLimit, INT_MIN, INT_MAX},
    {ConfigKey::SkillReportDiff, &S::SkillReportDiff, INT_MIN, 100},
    {ConfigKey::LastServerID, &S::LastServerID, 0, INT_MAX},
    {ConfigKey::CircleTransRadius, &S::CircleTransRadius, 2, 256},
    {ConfigKey::NextLoginKey, &S::NextLoginKey, INT_MIN, INT_MAX},
    {ConfigKey::AltKeyModNum, &S::AltKeyModNum, INT_MIN, INT_MAX},
};

struct ColorKey {
    int id;
    int S::*field;
};
// Read with ParseColor.
const ColorKey COLOR_KEYS[] = {
    {ConfigKey::CombatHueColor, &S::CombatHueColor},
    {ConfigKey::ChatColorSelfText, &S::ChatColorSelfText},
    {ConfigKey::ChatColorSelfName, &S::ChatColorSelfName},
    {ConfigKey::ChatColorOpsText, &S::ChatColorOpsText},
    {ConfigKey::ChatColorOpsName, &S::ChatColorOpsName},
    {ConfigKey::ChatColorMutedText, &S::ChatColorMutedText},
    {ConfigKey::ChatColorMutedName, &S::ChatColorMutedName},
    {ConfigKey::ChatColorText, &S::ChatColorText},
    {ConfigKey::ChatColorName, &S::ChatColorName},
    {ConfigKey::ChatColorMenuOption, &S::ChatColorMenuOption},
    {ConfigKey::ChatColorInput, &S::ChatColorInput},
    {ConfigKey::ChatColorSystemMessage, &S::ChatColorSystemMessage},
    {ConfigKey::ChatColorConferenceMenuBackground, &S::ChatColorConferenceMenuBackground},
    {ConfigKey::ChatColorCommandMenuBackground, &S::ChatColorCommandMenuBackground},
    {ConfigKey::ChatColorUserListBackground, &S::ChatColorUserListBackground},
    {ConfigKey::ChatColorTextBackground, &S::ChatColorTextBackground},
    {ConfigKey::ChatColorInputBackground, &S::ChatColorInputBackground},
    {ConfigKey::ChatColorDialogBackground, &S::ChatColorDialogBackground},
    {ConfigKey::ProfileColor1, &S::ProfileColor1},
    {ConfigKey::ProfileColor2, &S::ProfileColor2},
    {ConfigKey::ToolTipTextColor, &S::ToolTipTextColor},
    {ConfigKey::PopupHelpTextColor, &S::PopupHelpTextColor},
    {ConfigKey::CensoredBloodColor, &S::CensoredBloodColor},
};

// The limits come from KVSettings. As SetText does the copying, a longer text is shortened without
// a warning.
struct TextKey {
    int id;
    std::string S::*field;
    size_t maxLength;
};
// Copied, cut to the field's size.
const TextKey TEXT_KEYS[] = {
    {ConfigKey::CdRomDataPath, &S::CdRomDataPath, S::TEXT_LENGTH},
    {ConfigKey::PlayerName, &S::PlayerName, S::NAME_LENGTH},
    {ConfigKey::AcctID, &S::AcctID, S::NAME_LENGTH},
    {ConfigKey::AcctLastName, &S::AcctLastName, S::NAME_LENGTH},
    {ConfigKey::FullScreenRes, &S::FullScreenRes, S::RESOLUTION_LENGTH},
    {ConfigKey::LoginServerFile, &S::LoginServerFile, S::TEXT_LENGTH},
    {ConfigKey::TranslationServerTranslatorName, &S::TranslationServerTranslatorName, S::TEXT_LENGTH},
    {ConfigKey::TranslationServerSystranNFWMarker, &S::TranslationServerSystranNFWMarker, S::TEXT_LENGTH},
    {ConfigKey::TranslationServerSystranTopicalGlossaries, &S::TranslationServerSystranTopicalGlossaries,
     S::TEXT_LENGTH},
    {ConfigKey::TranslationServerSystranDocumentType, &S::TranslationServerSystranDocumentType,
     S::TEXT_LENGTH},
};

// Taking the table as an array reference lets the compiler supply its size, so rows can be added
// freely. With two rows for one id the first would be used.
template <typename Row, size_t N> const Row* FindRow(const Row (&rows)[N], int id) {
    for (const Row& row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Applies a key of one of the tables; false when the key is in none of them.
bool ApplyTableKey(int id, const char* v) {
    KVSettings& s = settings;
    // A key found in a table does not reach the switch in applyConfigDirective, so a key that
    // needs extra steps must stay out of the tables. In the expressions below, "->" binds tighter
    // than ".*": the row's member pointer is fetched first and then applied to the settings.
    if (const OnOffKey* row = FindRow(ON_OFF_KEYS, id)) {
        s.*row->field = OnOff(v);
    } else if (const NumberKey* number = FindRow(NUMBER_KEYS, id)) {
        s.*number->field = Clamp(ConfigAtoi(v), number->low, number->high);
    } else if (const ColorKey* color = FindRow(COLOR_KEYS, id)) {
        s.*color->field = ParseColor(v);
    } else if (const TextKey* text = FindRow(TEXT_KEYS, id)) {
        SetText(s.*text->field, v, text->maxLength);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Cases that end in break tell the listeners, even when the value was refused and nothing changed;
// cases that return do not. A null or empty value is dropped before any rule runs, so no case
// needs to check for it.
void applyConfigDirective(int id, const char* value, bool mainFile) {
    if (!value || !*value) {
        return;
    }
    if (ApplyTableKey(id, value)) {
        Notify(id);
        return;
    }
    KVSettings& s = settings;
    const char* v = value;
    switch (id) {
    // Passwords and texts with rules of their own.
    case ConfigKey::Password:
        SetPassword(s.Password, v, KVSettings::NAME_LENGTH);
        break;
    case ConfigKey::FilterPassword:
        SetPassword(s.FilterPassword, v, KVSettings::FILTER_PASSWORD_LENGTH);
        break;
    case ConfigKey::AcctPassword:
        // While the account password is to be forgotten, a stored one is not loaded back into
        // memory.
        if (!s.forgetAccountPassword) {
            SetPassword(s.AcctPassword, v, KVSettings::NAME_LENGTH);
        }
        break;
    case ConfigKey::GamePlayWindowSize: {
        SetText(s.GamePlayWindowSize, v, KVSettings::RESOLUTION_LENGTH);
        int w = 0;
        int h = 0;
        // The text is kept in any case, but width and height change only when an 'x' is present,
        // and then both together.
        if (ReadIntPair(v, 'x', w, h)) {
            s.GamePlayWindowWidth = w;
            s.GamePlayWindowHeight = h;
        }
        break;
    }
    case ConfigKey::JournalSaveFile:
        SetText(s.JournalSaveFile, v, KVSettings::TEXT_LENGTH);
        // Naming a journal file also switches the journal on. A SaveJournal line further down can
        // still switch it off, since lines apply in order.
        s.SaveJournal = true;
        break;
    case ConfigKey::FileManagerAddSearchPath:
        FileManager::addSearchPath(v);
        break;
    case ConfigKey::DefaultChar: {
        int slot = ConfigAtoi(v);
        // A slot out of range keeps the earlier choice; it is not clamped.
        if (slot >= 0 && slot <= 4) {
            s.DefaultChar = slot;
        }
        break;
    }
    case ConfigKey::HighlightColorInnocent:
    case ConfigKey::HighlightColorFriend:
    case ConfigKey::HighlightColorCanAttack:
    case ConfigKey::HighlightColorCriminal:
    case ConfigKey::HighlightColorEnemy:
    case ConfigKey::HighlightColorMurderer: {
        // The entry is worked out from the distance between ids, so the six highlight keys must
        // stay consecutive and in this order in ConfigKey. Innocent gives entry 1 and Murderer
        // entry 6; entry 0 is not set here.
        int entry = id - ConfigKey::HighlightColorInnocent + 1;
        // The same text is read in two ways, as a colour and as a plain number. Setting the lowest
        // bit means the stored colour cannot be 0.
        s.HighlightColor[entry] = ParseColor(v) | 1;
        s.HighlightHue[entry] = ConfigAtoi(v);
        break;
    }

    // Keys with rules of their own.
    case ConfigKey::HdUsage:
        s.HdUsage = Equals(v, "max") ? KVSettings::HD_USAGE_MAX_HD : KVSettings::HD_USAGE_CACHED_CD;
        break;
    case ConfigKey::PageFlip:
        // An explicit GDIFullScreen line overrides what PageFlip implies, whichever comes first.
        // "PageFlip=gdi" followed by "GDIFullScreen=off" ends with false, and so does the reverse
        // order, because GDIFullScreenRead then keeps this case away from the field.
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
        // The manual flag is kept as the exact opposite of the automatic one; code that changes
        // one must change the other.
        s.TranslationServerManual = !s.TranslationServerAutomatic;
        break;
    case ConfigKey::PopupHelpPersistant:
        // The test is reversed here: any word except "off", "no", "false" and "0" turns the
        // setting on, whereas the neighbouring keys need a known word for that.
        s.PopupHelpPersistant = !OffNoFalseZero(v);
        break;
    case ConfigKey::AllowWindowResize:
        // Only a recognised word changes this setting; anything else leaves it as it was.
        if (OnYesTrueOne(v)) {
            s.AllowWindowResize = true;
        } else if (OffNoFalseZero(v)) {
            s.AllowWindowResize = false;
        }
        break;
    case ConfigKey::GlobalQueue:
        // This key can only switch the queue on; "off" leaves the current value in place.
        if (OnOff(v)) {
            s.GlobalQueue = true;
        }
        break;
    case ConfigKey::MouseThread:
        s.MouseThread = OnOff(v) || Equals(v, "fast");
        break;
    case ConfigKey::Mouse:
        // Mouse and MouseThread write the same field, so the later line in the file decides. Here
        // a word other than "slow" or "fast" changes nothing, while for MouseThread it means
        // false.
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
        // The pieces between commas are compared whole, without trimming: "fast,startup" sets the
        // flag, "fast, startup" does not, because that piece begins with a space. The loop ends
        // after the last piece, when start becomes one more than the length.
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
        // The flag is overwritten even when the word is absent, so this line also undoes an
        // earlier OrderCacheOnStartup=on.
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
            // An unusable value does not keep the earlier address; it selects the local machine
            // and a fixed port.
            s.TranslationServerAddress = "127.0.0.1";
            s.TranslationServerPort = 28888;
        }
        break;
    }
    case ConfigKey::LoginServer:
        // Server entries are taken only from files read with mainFile false. In the main file they
        // are ignored, and the listeners are not told.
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

// Reads the file afresh and returns the text written there, not what is in the settings, so a
// password comes back in its stored form. The loop does not stop at a match, which means the last
// line with the key wins. When the key is not found, value is left unchanged.
bool getKVCfgDirective(int id, std::string& value) {
    std::optional<std::string> text = ReadCharacterOrMainText();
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
            // The value is cut at its first space: "Lord Foo" gives "Lord". Without a space, find
            // returns npos and substr takes all of it.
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
        // The form was checked above, so the result of ReadDigits needs no test, and the step
        // after each group passes over a dot or, after the fourth, the comma.
        ReadDigits(p, 1, 3, part);
        if (part > 255) {
            return false;
        }
        result = (result << 8) | part;
        ++p;
    }
    ReadDigits(p, 4, 5, part);
    // Five digits can reach 99999 and "0000" is 0, so both ends are checked before the value is
    // narrowed to 16 bits.
    if (part < 1 || part > 65535) {
        return false;
    }
    address = result;
    port = static_cast<uint16_t>(part);
    return true;
}

// A new listener hears only of keys applied from now on. It stays registered for the rest of the
// run, so whatever it refers to must live as long.
void AddConfigListener(ConfigListener listener) {
    Listeners().push_back(std::move(listener));
}

void ResetConfigForTests() {
    Listeners().clear();
}

int removeInterruptedWrites() {
    // Saves run under the same lock, and holding it during the removal keeps the temporary file of
    // a save in progress from being taken for a leftover.
    auto lock = LockSettings();
    const int removed = platform::RemoveInterruptedWrites(platform::ConfigDir());
    if (removed > 0) {
        KVReport::warning("WinMain: removed %d temporary file(s) left by an interrupted save.\n", removed);
    }
    return removed;
}
