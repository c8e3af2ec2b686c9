/*
 * Keeps the journal, writes it to a log file, shows system lines and sends the player's speech. An
 * incoming message is appended to a bounded list, logged if the settings ask for it, and then
 * announced to the registered readers. Outgoing speech is checked against the speech budget,
 * tidied, wrapped in asterisks for an emote, and built into a packet with the character's hues and
 * fonts. The bark prefix is shared one-shot state: one call sets it, and the next text that
 * consumes it also clears it.
 */
#include "windows/TextManager.h"

#include "app/CharData.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CInputWindow.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "net/SpeechBuilders.h"
#include "platform/UserFolders.h"
#include "render/FontManager.h"
#include "windows/CBarkGump.h"
#include "windows/SpeechQueue.h"
#include "world/CPlayerMobile.h"
#include "world/SkillTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

// The pending prefix, written by SetBarkPrefix and used up by ConsumeBarkPrefix. The name buffer
// has one byte more than the longest name, for the terminator.
uint8_t BarkMode = kBarkModePlain;
char BarkSpeakerName[kBarkSpeakerNameLength + 1] = {};
// While true, AddMessage and AddMessageUnicode do nothing: no journal line, no log line and no
// refresh. The AddJournalLine functions do not look at it.
bool JournalSuppressed = false;

namespace {

constexpr const char* kLabelPrefix = "You see: ";
constexpr const char* kSpeakerSeparator = ": ";

// A doubly linked list from the oldest line to the newest. It owns its entries, and the count must
// follow each link and unlink, because eviction relies on it.
JournalEntry* journalHead = nullptr;
JournalEntry* journalTail = nullptr;
int journalCount = 0;
// Registered readers, not owned. Each keeps a firstShown pointer into the list, so code that
// deletes entries has to correct those pointers too.
std::vector<JournalReader*> journalReaders;

// Stays open between lines. A changed file name therefore takes effect only after CloseJournalLog.
FILE* journalLogStream = nullptr;
// The journal log could not be opened and that was said once; lines go unsaved quietly until an
// open succeeds again.
bool journalLogFailureReported = false;
// The change of each skill since it was last reported, in tenths of a percent.
int skillChangeAccumulator[kSkillSlots] = {};

// Packets 0x03 and 0xAD with the character's hues and fonts. A text too long for the packet's
// 16-bit length is cut to fit.
SpeechColours CharacterSpeechColours() {
    SpeechColours c;
    c.speechHue = characterHues.speechHue;
    c.speechFont = static_cast<uint16_t>(speechFont);
    c.emoteHue = characterHues.emoteHue;
    c.emoteFont = static_cast<uint16_t>(emoteFont);
    return c;
}

void SendSpeechPacket(const std::string& text, uint8_t type) {
    // Without a connection the line is dropped quietly; it is not kept for later.
    if (!pClientSock) {
        return;
    }
    // 0xFFFF bytes is the largest size a 16-bit packet length can state.
    std::vector<uint8_t> buffer(0xFFFF);
    BuildSpeechPacket(buffer, text, type, CharacterSpeechColours());
    pClientSock->SendPacket(buffer);
}

void FreeJournal() {
    while (journalHead) {
        // The link has to be read before the entry that holds it is deleted.
        JournalEntry* next = journalHead->next;
        delete journalHead;
        journalHead = next;
    }
    journalTail = nullptr;
    journalCount = 0;
    // The readers' pointers now refer to deleted entries, so they are cleared before anyone can
    // follow them.
    for (JournalReader* reader : journalReaders) {
        reader->firstShown = nullptr;
    }
}

// At the limit the oldest line goes; a reader showing from it then shows from the next one.
void EvictOldestAtLimit() {
    // Runs before each append, so the new line takes the place of the oldest and the count does
    // not pass kJournalLimit.
    if (journalCount < kJournalLimit || !journalHead) {
        return;
    }
    JournalEntry* oldest = journalHead;
    // Must come before the delete, while the oldest entry and its next link can still be read.
    for (JournalReader* reader : journalReaders) {
        if (reader->firstShown == oldest) {
            reader->firstShown = oldest->next;
        }
    }
    journalHead = oldest->next;
    if (journalHead) {
        journalHead->prev = nullptr;
    } else {
        journalTail = nullptr;
    }
    delete oldest;
    --journalCount;
}

// Links the entry in as the newest line, hands its ownership to the list and returns the new
// count.
int Append(JournalEntry* entry) {
    entry->prev = journalTail;
    if (journalTail) {
        journalTail->next = entry;
    } else {
        journalHead = entry;
    }
    journalTail = entry;
    return ++journalCount;
}

void RefreshReaders() {
    // A refresh may close its window, which unregisters it: walk a copy.
    std::vector<JournalReader*> readers = journalReaders;
    for (JournalReader* reader : readers) {
        // A reader from the copy may have been unregistered, and even destroyed, by an earlier
        // refresh in this loop. Only its address is compared until it is found in the live list.
        if (std::find(journalReaders.begin(), journalReaders.end(), reader) != journalReaders.end()) {
            reader->RefreshJournal();
        }
    }
}

// Where the journal log goes: an absolute name as it is; a relative one (with "\\" read as a
// separator) inside the user's state folder, and nowhere when it would leave that folder.
std::optional<std::filesystem::path> JournalLogPath(const std::string& name) {
    std::string spelled = name;
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    const std::filesystem::path given(spelled);
    if (given.is_absolute()) {
        return given;
    }
    // Both paths are normalised as text, which resolves ".." without touching the disk, so they
    // can be compared part by part.
    const std::filesystem::path root = platform::StateDir().lexically_normal();
    const std::filesystem::path full = (root / given).lexically_normal();
    // The result is inside the folder only if all parts of the root match its beginning. With a
    // root of /state, "logs/a.txt" gives /state/logs/a.txt and is accepted, while "../a.txt" gives
    // /a.txt, which differs at "state" and is refused.
    const auto [rootEnd, fullAt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (rootEnd != root.end() || full == root) {
        return std::nullopt;
    }
    std::error_code ec;
    // An error is taken in ec instead of being thrown. If the folder could not be made, the open
    // that follows fails and is reported there.
    std::filesystem::create_directories(full.parent_path(), ec);
    return full;
}

// The open log stream, opened for appending on first use; null when logging is off or the file
// cannot be opened (tried again with the next line).
FILE* JournalLog() {
    // Tested for each line, before the open stream is considered, so switching the setting off
    // stops the writing at once.
    if (!settings.SaveJournal || settings.JournalSaveFile.empty()) {
        return nullptr;
    }
    if (!journalLogStream) {
        const std::optional<std::filesystem::path> path = JournalLogPath(settings.JournalSaveFile);
        if (!path) {
            if (!journalLogFailureReported) {
                KVReport::warning(
                    "TextManager::LogJournalLine: the journal file name leaves the state folder; "
                    "journal lines are not saved.\n");
                journalLogFailureReported = true;
            }
            return nullptr;
        }
        journalLogStream = FileManager::openAbsolute(path->string().c_str(), "ab", true);
        if (!journalLogStream && !journalLogFailureReported) {
            KVReport::warning(
                "TextManager::LogJournalLine: cannot open the journal file '%s'; journal lines are "
                "not saved.\n",
                path->string().c_str());
        }
        // Remembers a failure so that it is reported once, and forgets it on success, so that a
        // later failure is reported again.
        journalLogFailureReported = journalLogStream == nullptr;
    }
    return journalLogStream;
}

// Writes each unit low byte first, whatever the byte order of the machine: 0x20AC becomes AC 20.
void WriteUnitsLE(FILE* stream, const std::u16string& units) {
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    if (!bytes.empty()) {
        FileManager::write(bytes.data(), 1, bytes.size(), stream);
    }
}

void WriteLogLine(FILE* stream, const std::string& narrow, const std::u16string& wide, bool isWide) {
    if (settings.JournalSaveUnicode) {
        std::u16string units;
        if (isWide) {
            units = wide;
        } else {
            for (char c : narrow) {
                // The step through unsigned char keeps a byte above 127 at its own value: 0xE9
                // becomes 0x00E9, where a signed char would give 0xFFE9.
                units.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
            }
        }
        units += u"\r\n";
        WriteUnitsLE(stream, units);
    } else {
        std::string bytes;
        if (isWide) {
            for (char16_t u : wide) {
                // A narrow log keeps only ASCII from a unicode line; other units are left out
                // without a substitute.
                if (u < 128) {
                    bytes.push_back(static_cast<char>(u));
                }
            }
        } else {
            bytes = narrow;
        }
        bytes += "\r\n";
        FileManager::write(bytes.data(), 1, bytes.size(), stream);
    }
    // Flushed after each line, so that lines already logged are not left in the stream's buffer if
    // the client ends abruptly.
    std::fflush(stream);
}

// Copies up to the terminating zero; a null pointer gives an empty string.
std::u16string WideFrom(const char16_t* text) {
    std::u16string out;
    for (const char16_t* p = text; p && *p; ++p) {
        out.push_back(*p);
    }
    return out;
}

// The speech line sends through the budget-limited senders; its notes are barks over the player.
void InstallSpeechLineHooks() {
    InputLineHooks& hooks = GetInputLineHooks();
    hooks.sendSpeech = [](const std::string& text, int type) {
        TextManager::SendSpeech(text.c_str(), 0, type);
    };
    hooks.sendUnicodeSpeech = [](const std::u16string& text, int type) {
        SendUnicodeSpeechLimited(text, 0, type);
    };
    hooks.systemMessage = [](const char* text) { TextManager::SystemMessage(0, 3, text); };
    hooks.noteToSelf = [](const std::string& text) {
        // Clears a prefix still pending from speech, so the note is not shown as something another
        // speaker said.
        SetBarkPrefix(kBarkModePlain, nullptr);
        CBarkGump::Create(pPlayerObject, text.c_str(), 0, 3, nullptr, false);
    };
}

// The last step shared by the limited and unlimited 8-bit senders. It collapses blanks in the
// caller's buffer and adds the emote asterisks to a copy, so "waves  again" goes out as "*waves
// again*".
void SendCollapsed(char* text, int type) {
    TextManager::CollapseSpaces(text);
    std::string line = type == kSpeechTypeEmote ? std::string("*") + text + "*" : std::string(text);
    SendSpeechPacket(line, static_cast<uint8_t>(type));
}

} // namespace

void SetBarkPrefix(uint8_t mode, const char* name) {
    BarkMode = mode;
    BarkSpeakerName[0] = '\0';
    if (name) {
        // A longer name is cut at kBarkSpeakerNameLength bytes. A null name leaves the name empty.
        size_t n = strnlen(name, kBarkSpeakerNameLength);
        std::memcpy(BarkSpeakerName, name, n);
        BarkSpeakerName[n] = '\0';
    }
}

// Gives the text with the pending prefix and resets the state, so a prefix serves one text only.
// With the speaker "Guard", "Halt" becomes "Guard: Halt" in speech mode and "You see: Halt" in
// label mode, which does not use the name.
std::string ConsumeBarkPrefix(const std::string& text) {
    std::string out;
    if (BarkMode == kBarkModeSpeech) {
        out = std::string(BarkSpeakerName) + kSpeakerSeparator + text;
    } else if (BarkMode == kBarkModeLabel) {
        out = kLabelPrefix + text;
    } else {
        out = text;
    }
    SetBarkPrefix(kBarkModePlain, nullptr);
    return out;
}

std::u16string ConsumeBarkPrefix(const std::u16string& text) {
    std::string prefix;
    if (BarkMode == kBarkModeSpeech) {
        prefix = std::string(BarkSpeakerName) + kSpeakerSeparator;
    } else if (BarkMode == kBarkModeLabel) {
        prefix = kLabelPrefix;
    }
    std::u16string out;
    // The prefix is 8-bit, so each byte is widened by its value before it is joined to the unicode
    // text.
    for (char c : prefix) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    SetBarkPrefix(kBarkModePlain, nullptr);
    return out + text;
}

void TextManager::startup() {
    KVReport::message("TextManager::startup: begin.\n");
    // Starts from an empty journal and a plain prefix, so a repeated startup does not keep old
    // lines.
    FreeJournal();
    SetBarkPrefix(kBarkModePlain, nullptr);
    InstallBarkHooks();
    InstallSpeechLineHooks();
}

void TextManager::shutdown() {
    FreeJournal();
}

void TextManager::AddMessage(const char* text, uint32_t hue) {
    if (JournalSuppressed || !text) {
        return;
    }
    // The line has to be in the list before the readers are refreshed, or they would redraw
    // without it.
    AddJournalLine(text, hue);
    LogJournalLine(text);
    RefreshReaders();
}

void TextManager::AddMessageUnicode(const char16_t* text, uint32_t hue) {
    if (JournalSuppressed || !text) {
        return;
    }
    AddJournalLineUnicode(text, hue);
    LogJournalLineUnicode(text);
    RefreshReaders();
}

// Makes room first and returns the number of lines after the append. Null text is stored as an
// empty line.
int TextManager::AddJournalLine(const char* text, uint32_t hue) {
    EvictOldestAtLimit();
    auto* entry = new JournalEntry;
    entry->text = text ? text : "";
    entry->hue = hue;
    return Append(entry);
}

int TextManager::AddJournalLineUnicode(const char16_t* text, uint32_t hue) {
    EvictOldestAtLimit();
    auto* entry = new JournalEntry;
    entry->wide = WideFrom(text);
    // Tells readers of the entry that its text is in wide and not in text.
    entry->unicode = true;
    entry->hue = hue;
    return Append(entry);
}

void TextManager::LogJournalLine(const char* text) {
    if (FILE* stream = JournalLog()) {
        WriteLogLine(stream, text ? text : "", {}, false);
    }
}

void TextManager::LogJournalLineUnicode(const char16_t* text) {
    if (FILE* stream = JournalLog()) {
        WriteLogLine(stream, {}, WideFrom(text), true);
    }
}

void TextManager::CloseJournalLog() {
    if (journalLogStream) {
        FileManager::close(journalLogStream);
        journalLogStream = nullptr;
    }
}

CBarkGump* TextManager::SystemMessage(int hue, int font, const char* text) {
    // With a font that is not loaded no bark is made, and a pending prefix is left alone.
    if (!text || !FontManager::IsFontLoaded(font)) {
        return nullptr;
    }
    SetBarkPrefix(kBarkModePlain, nullptr);
    return CBarkGump::Create(nullptr, text, hue, font, nullptr, false);
}

// Decides by the budget before this line, not by its length. With a limit of 100 and a budget of
// 90, a line of 50 characters still goes out whole and raises the budget to 140; the next one
// waits until decay brings it below 100.
void TextManager::SendSpeech(char* text, int extra, int type) {
    if (!text) {
        return;
    }
    // Measured before the blanks are collapsed, so the charge covers the text as typed and leaves
    // out the emote asterisks.
    const int length = static_cast<int>(std::min<size_t>(std::strlen(text), INT32_MAX));
    if (!CanSpeak(length)) {
        ReportSpeechQueued();
        // The text is queued as it came; collapsing happens when the queue releases it through
        // this function again.
        QueueSpeech(text, extra, type);
        return;
    }
    SendCollapsed(text, type);
    AddSpeechCost(length);
}

void TextManager::SendSpeech(const char* text, int extra, int type) {
    if (!text) {
        return;
    }
    // The other overload rewrites its buffer in place, so constant text needs a writable copy,
    // terminator included.
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    SendSpeech(copy.data(), extra, type);
}

// Neither asks the budget nor charges it, so the line goes out even while others are queued.
void TextManager::SendSpeechUnlimited(char* text, int type) {
    if (text) {
        SendCollapsed(text, type);
    }
}

// Shortens each run of blanks to one, in place: "a   b" becomes "a b". A run at either end also
// leaves one blank. The write position never passes the read position, so no second buffer is
// needed.
void TextManager::CollapseSpaces(char* text) {
    if (!text || std::strlen(text) < 2) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in; ++in) {
        // Compares with the last character written, not the last one read, so a run of any length
        // collapses in one pass.
        if (*in == ' ' && out > text && out[-1] == ' ') {
            continue;
        }
        *out++ = *in;
    }
    *out = '\0';
}

void TextManager::ReportSkillChange(int skill, int newValue, int currentValue) {
    if (skill < 0 || skill >= kSkillSlots) {
        return;
    }
    const int change = newValue - currentValue;
    if (change == 0) {
        return;
    }
    // Small changes add up until they reach SkillReportDiff: with 10, three gains of 4 are
    // reported at the third. Gains and losses cancel each other out.
    skillChangeAccumulator[skill] += change;
    if (std::abs(skillChangeAccumulator[skill]) < settings.SkillReportDiff) {
        return;
    }
    skillChangeAccumulator[skill] = 0;
    // The extra zero byte ends the name even when it fills all kSkillNameSize bytes of its table
    // entry.
    char name[kSkillNameSize + 1] = {};
    std::memcpy(name, SkillNames[skill], kSkillNameSize);
    char line[256];
    std::snprintf(line, sizeof line,
                  change > 0 ? "Your skill in %s has increased by %.1f%%.  It is now %.1f%%."
                             : "Your skill in %s has decreased by %.1f%%.  It is now %.1f%%.",
                  name, std::abs(change) / 10.0, newValue / 10.0);
    SystemMessage(kSkillReportHue, kSkillReportFont, line);
}

void TextManager::AddJournalReader(JournalReader* reader) {
    // Null and repeated registrations are ignored, so a reader is refreshed once for each line.
    if (reader && std::find(journalReaders.begin(), journalReaders.end(), reader) == journalReaders.end()) {
        journalReaders.push_back(reader);
    }
}

// A reader must be removed before it is destroyed, since the list holds bare pointers. Removing
// one that is not registered changes nothing.
void TextManager::RemoveJournalReader(JournalReader* reader) {
    journalReaders.erase(std::remove(journalReaders.begin(), journalReaders.end(), reader),
                         journalReaders.end());
}

const JournalEntry* TextManager::JournalHead() {
    return journalHead;
}

const JournalEntry* TextManager::JournalTail() {
    return journalTail;
}

int TextManager::JournalCount() {
    return journalCount;
}

// Returns copies, oldest first, that stay valid when entries are evicted. Unicode lines are
// reduced to their ASCII characters.
std::vector<std::string> TextManager::Journal() {
    std::vector<std::string> lines;
    for (const JournalEntry* e = journalHead; e; e = e->next) {
        if (!e->unicode) {
            lines.push_back(e->text);
            continue;
        }
        std::string narrow;
        for (char16_t u : e->wide) {
            if (u < 128) {
                narrow.push_back(static_cast<char>(u));
            }
        }
        lines.push_back(narrow);
    }
    return lines;
}

void TextManager::ClearSkillChanges() {
    std::fill(std::begin(skillChangeAccumulator), std::end(skillChangeAccumulator), 0);
}

void TextManager::ResetForTests() {
    CloseJournalLog();
    journalLogFailureReported = false;
    // Comes before the readers are forgotten, so that their pointers into the journal are still
    // cleared.
    FreeJournal();
    journalReaders.clear();
    SetBarkPrefix(kBarkModePlain, nullptr);
    JournalSuppressed = false;
    ClearSkillChanges();
}

void SendUnicodeSpeech(std::u16string text, int type) {
    // Trailing blanks go; a line of blanks only becomes empty.
    while (!text.empty() && text.back() == u' ') {
        text.pop_back();
    }
    // Added after the trimming, so the closing asterisk touches the last word: "waves  " becomes
    // "*waves*". Blanks inside the text stay, unlike in 8-bit speech.
    if (type == kSpeechTypeEmote) {
        text = u"*" + text + u"*";
    }
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    BuildUnicodeSpeechPacket(buffer, text, static_cast<uint8_t>(type), CharacterSpeechColours());
    pClientSock->SendPacket(buffer);
}

// The unicode counterpart of the limited SendSpeech, also called when the queue is released. The
// charge counts UTF-16 units before trailing blanks are removed.
void SendUnicodeSpeechLimited(const std::u16string& text, int extra, int type) {
    const int length = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    if (CanSpeak(length)) {
        SendUnicodeSpeech(text, type);
        AddSpeechCost(length);
    } else {
        ReportSpeechQueued();
        QueueUnicodeSpeech(text, extra, type);
    }
}
