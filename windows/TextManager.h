#pragma once
// Overhead speech and the journal. So far: the start and stop, system lines (kept as journal
// lines; the overhead text gumps come with the window code), the budget-limited speech senders
// and the journal log file's close.
#include <string>
#include <vector>

class TextManager {
public:
    static void startup();
    static void shutdown();
    // Shows a system line; 0 without showing anything for a font that is not valid.
    static int SystemMessage(int hue, int font, const char* text);
    // Sends speech packet 0x03 when the speech budget allows, else queues it after the notice.
    static void SendSpeech(const char* text, int extra, int type);
    // Closes the journal log file when it is open.
    static void CloseJournalLog();

    // The journal's lines, oldest first.
    static const std::vector<std::string>& Journal();
    static void ResetForTests();
};

// Sends Unicode speech 0xAD at once: trailing blanks removed, an emote (type 2) between
// asterisks with the emote hue and font.
void SendUnicodeSpeech(std::u16string text, int type);
// The same as TextManager::SendSpeech for Unicode speech.
void SendUnicodeSpeechLimited(const std::u16string& text, int extra, int type);
