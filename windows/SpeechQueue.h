#pragma once
// The speech budget and the queue of lines held back by it. The budget counts characters and
// decays by SpamLimit characters a second; a line is sent while the budget is below SpamLimit.
// The application object decays the budget and releases the queue from its tick.
#include <cstdint>
#include <string>

struct SpeechQueueEntry {
    bool isUnicode = false;
    std::u16string wideText;
    std::string text;
    int mode = 0;  // the speech type
    int extra = 0; // handed on to the sender
};

// Speech budget in characters (never below 0) and the tick count of its last decay.
extern int32_t speechBudget;
extern uint32_t lastSpeechDecay;
// The speech and emote fonts; their hues are the character's (characterHues).
extern int speechFont;
extern int emoteFont;

// SpamLimit as the budget uses it: never below 1.
int EffectiveSpamLimit();
// True while the budget is below SpamLimit; the length plays no part.
bool CanSpeak(int length);
void AddSpeechCost(int length);
void QueueSpeech(const char* text, int extra, int type);
void QueueUnicodeSpeech(const std::u16string& text, int extra, int type);
// Sends queued lines, oldest first, while the budget allows.
void ReleaseQueuedSpeech();
// The spam notice with the seconds the queued lines will wait.
void ReportSpeechQueued();
// Lowers the budget by the time since the last decay (tick count t, ms).
void DecaySpeechBudget(uint32_t t);
// An empty budget whose decay counts from the tick count now.
void ResetSpeechBudget(uint32_t now);

size_t QueuedSpeechCount();
void ClearSpeechQueue();
