/*
 * Limits how fast the player's speech goes out. A sender asks CanSpeak, then either sends and
 * charges the length with AddSpeechCost, or reports the wait and queues the line. Decay lowers the
 * budget over time, and releasing passes queued lines back through the same senders, which charge
 * them in turn.
 */
#include "windows/SpeechQueue.h"

#include "app/Settings.h"
#include "windows/TextManager.h"

#include <cstdio>
#include <cstring>
#include <deque>

int32_t speechBudget = 0;
uint32_t lastSpeechDecay = 0;
int speechFont = 3;
int emoteFont = 3;

namespace {
std::deque<SpeechQueueEntry> speechQueue;
// Decay below one character carried to the next tick, in character-milliseconds, so that a
// small SpamLimit still decays at 100 ms ticks.
uint64_t decayRemainder = 0;
} // namespace

// The floor of 1 keeps the division in ReportSpeechQueued defined and lets the budget decay
// whatever the setting holds.
int EffectiveSpamLimit() {
    return settings.SpamLimit < 1 ? 1 : settings.SpamLimit;
}

bool CanSpeak(int) {
    return speechBudget < EffectiveSpamLimit();
}

void AddSpeechCost(int length) {
    if (length <= 0) {
        return;
    }
    // Added in 64 bits and capped at INT32_MAX, so that a huge line cannot wrap the budget to a
    // negative value.
    int64_t budget = static_cast<int64_t>(speechBudget) + length;
    speechBudget = budget > INT32_MAX ? INT32_MAX : static_cast<int32_t>(budget);
}

void QueueSpeech(const char* text, int extra, int type) {
    SpeechQueueEntry entry;
    entry.text = text ? text : "";
    entry.mode = type;
    entry.extra = extra;
    speechQueue.push_back(std::move(entry));
}

void QueueUnicodeSpeech(const std::u16string& text, int extra, int type) {
    SpeechQueueEntry entry;
    entry.isUnicode = true;
    entry.wideText = text;
    entry.mode = type;
    entry.extra = extra;
    speechQueue.push_back(std::move(entry));
}

void ReleaseQueuedSpeech() {
    while (!speechQueue.empty() && speechBudget < EffectiveSpamLimit()) {
        // Taken off the queue before it is sent, since the sender may itself queue. The loop
        // condition equals CanSpeak, so the sender sends at once, and its charge is what ends the
        // loop.
        SpeechQueueEntry entry = std::move(speechQueue.front());
        speechQueue.pop_front();
        if (entry.isUnicode) {
            SendUnicodeSpeechLimited(entry.wideText, entry.extra, entry.mode);
        } else {
            TextManager::SendSpeech(entry.text.c_str(), entry.extra, entry.mode);
        }
    }
}

void ReportSpeechQueued() {
    int64_t total = 0;
    for (const SpeechQueueEntry& entry : speechQueue) {
        total += static_cast<int64_t>(entry.isUnicode ? entry.wideText.size() : entry.text.size());
    }
    int limit = EffectiveSpamLimit();
    // With a budget of 120, 180 characters queued and a limit of 100 this gives (120 + 180 - 100)
    // / 100 = 2 seconds. Both senders report before they queue, so the line just held back is not
    // counted.
    int64_t seconds = (speechBudget + total - limit) / limit;
    char line[96];
    std::snprintf(line, sizeof line, "[Spam detected, speech queued for %lld seconds]",
                  static_cast<long long>(seconds));
    TextManager::SystemMessage(0, 3, line);
}

void DecaySpeechBudget(uint32_t t) {
    // The unsigned 32-bit difference stays right when the tick count wraps around to 0.
    uint64_t elapsed = static_cast<uint32_t>(t - lastSpeechDecay);
    // With a limit of 5 and 100 ms ticks, the first tick gives 500, so no character and a
    // remainder of 500; the second gives 1000 and takes one character off.
    uint64_t amount = elapsed * static_cast<uint64_t>(EffectiveSpamLimit()) + decayRemainder;
    uint64_t decay = amount / 1000;
    decayRemainder = amount % 1000;
    if (decay >= static_cast<uint64_t>(speechBudget)) {
        speechBudget = 0;
        // Idle time earns no credit: once the budget is empty the fraction is dropped as well.
        decayRemainder = 0;
    } else {
        speechBudget -= static_cast<int32_t>(decay);
    }
    lastSpeechDecay = t;
}

void ResetSpeechBudget(uint32_t now) {
    speechBudget = 0;
    lastSpeechDecay = now;
    decayRemainder = 0;
}

size_t QueuedSpeechCount() {
    return speechQueue.size();
}

void ClearSpeechQueue() {
    speechQueue.clear();
    decayRemainder = 0;
}
