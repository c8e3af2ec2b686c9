#pragma once
// Overhead speech and the player's record of it: the journal (the last lines shown as barks),
// the journal log file, the one-shot prefix state the next bark constructor consumes, the
// senders of typed speech under the spam budget, system lines and the skill-change report.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class CBarkGump;

// One journal line. The journal owns the entries; next is the newer neighbour, prev the older.
struct JournalEntry {
    std::string text;    // 8-bit line (unicode == false)
    std::u16string wide; // UTF-16 line (unicode == true)
    uint32_t hue = 0;
    bool unicode = false;
    JournalEntry* next = nullptr;
    JournalEntry* prev = nullptr;
};

// Something that shows the journal from an entry on (the journal window). Registered readers
// are moved off an evicted oldest line and refreshed after every new line.
class JournalReader {
public:
    virtual ~JournalReader() = default;
    virtual void RefreshJournal() {}
    const JournalEntry* firstShown = nullptr;
};

inline constexpr int kJournalLimit = 100;
inline constexpr size_t kBarkSpeakerNameLength = 30; // characters, without the terminator

// How the next bark is journaled: 1 the text alone, 2 speaker name + ": " + text, 3 "You see: "
// + text. Every bark constructor consumes and resets both (ConsumeBarkPrefix).
enum : uint8_t { kBarkModePlain = 1, kBarkModeSpeech = 2, kBarkModeLabel = 3 };
extern uint8_t BarkMode;
extern char BarkSpeakerName[kBarkSpeakerNameLength + 1];
// While set, AddMessage and AddMessageUnicode do nothing (barks restored to an object that came
// back into view are not journaled twice).
extern bool JournalSuppressed;

// Sets the prefix state for the next bark; the name is cut to 30 characters (null: empty).
void SetBarkPrefix(uint8_t mode, const char* name);
// The journal text for a bark's text under the current prefix state; the state is reset.
std::string ConsumeBarkPrefix(const std::string& text);
std::u16string ConsumeBarkPrefix(const std::u16string& text);

class TextManager {
public:
    static constexpr int kSkillReportHue = 88;
    static constexpr int kSkillReportFont = 3;

    static void startup();
    static void shutdown();

    // The journal entry point of the bark constructors: journal, log and refresh the readers.
    static void AddMessage(const char* text, uint32_t hue);
    static void AddMessageUnicode(const char16_t* text, uint32_t hue);
    // Evicts the oldest line at the limit, then appends; the new count.
    static int AddJournalLine(const char* text, uint32_t hue);
    static int AddJournalLineUnicode(const char16_t* text, uint32_t hue);
    // Appends one line to the journal log (SaveJournal with a JournalSaveFile name; a relative
    // name lies in the user's state folder).
    static void LogJournalLine(const char* text);
    static void LogJournalLineUnicode(const char16_t* text);
    // Closes the journal log file when it is open (program exit).
    static void CloseJournalLog();

    // Shows a line with no speaker at the bottom of the game view. Null, showing and journaling
    // nothing, for a font that is not loaded; also null when the bark was not kept.
    static CBarkGump* SystemMessage(int hue, int font, const char* text);
    // Sends speech packet 0x03 when the speech budget allows, else queues it after the notice.
    // Blanks are collapsed in the caller's buffer; an emote (type 2) goes between asterisks.
    static void SendSpeech(char* text, int extra, int type);
    static void SendSpeech(const char* text, int extra, int type);
    // The same without the budget: no test, no cost.
    static void SendSpeechUnlimited(char* text, int type);
    // Replaces every run of blanks by one blank, in place; texts under 2 characters stay.
    static void CollapseSpaces(char* text);
    // A skill's value changed from currentValue to newValue (tenths of a point): reported as a
    // system line once the change since the last report reaches SkillReportDiff.
    static void ReportSkillChange(int skill, int newValue, int currentValue);

    static void AddJournalReader(JournalReader* reader);
    static void RemoveJournalReader(JournalReader* reader);

    static const JournalEntry* JournalHead();
    static const JournalEntry* JournalTail();
    static int JournalCount();
    // The journal's lines, oldest first (UTF-16 lines narrowed to their characters below 128).
    static std::vector<std::string> Journal();
    static void ClearSkillChanges();
    static void ResetForTests();
};

// Sends Unicode speech 0xAD at once: trailing blanks removed, an emote (type 2) between
// asterisks with the emote hue and font.
void SendUnicodeSpeech(std::u16string text, int type);
// The same as TextManager::SendSpeech for Unicode speech.
void SendUnicodeSpeechLimited(const std::u16string& text, int extra, int type);
