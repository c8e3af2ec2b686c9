/*
 * Checks the speech budget: a sent line adds its length, time takes it away at the spam limit's
 * rate per second, and lines that come while the budget is too high wait in a queue. Tests send
 * through TextManager or the Unicode call, move time with Tick, then read the packets, the journal
 * and the budget. Other tests fix the packet layout of both speech forms and the font check for
 * system lines.
 */
#include "ShellFixture.h"

#include "app/LanguageManager.h"
#include "render/FontManager.h"

namespace {

class SpeechTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CApp::startup();
        LoadForgedFonts(); // system lines (the spam notice) need their font
    }
    // The clock has to move first, since the update works from the time that has passed since the
    // last decay.
    void Tick(uint32_t ms) {
        clock.Advance(ms);
        CApp::Update(0);
    }
};

} // namespace

TEST_F(SpeechTest, ALineOverTheLimitIsSentThenTheNextIsQueuedAfterTheNotice) {
    std::string forty(40, 'a');
    TextManager::SendSpeech(forty.c_str(), 0, 0);
    ASSERT_EQ(SentOfType(0x03).size(), 1u);
    // A single line longer than the limit is not held back, because the budget was still zero when
    // it was checked. Its full 40 characters are then charged, which blocks the next line.
    EXPECT_EQ(speechBudget, 40);

    TextManager::SendSpeech("hello there", 5, 0); // 11 characters
    EXPECT_EQ(SentOfType(0x03).size(), 1u);
    EXPECT_EQ(QueuedSpeechCount(), 1u);
    // The notice counts only what was queued before it: (40 + 0 - 30) / 30.
    ASSERT_FALSE(TextManager::Journal().empty());
    EXPECT_EQ(TextManager::Journal().back(), "[Spam detected, speech queued for 0 seconds]");

    TextManager::SendSpeech(std::string(50, 'b').c_str(), 0, 0);
    EXPECT_EQ(TextManager::Journal().back(), "[Spam detected, speech queued for 0 seconds]"); // (40+11-30)/30
    TextManager::SendSpeech("c", 0, 0);
    EXPECT_EQ(TextManager::Journal().back(), "[Spam detected, speech queued for 2 seconds]"); // (40+61-30)/30
}

TEST_F(SpeechTest, QueuedLinesLeaveAsTheBudgetDecays) {
    TextManager::SendSpeech(std::string(40, 'a').c_str(), 0, 0);
    TextManager::SendSpeech("second", 0, 0);
    ASSERT_EQ(QueuedSpeechCount(), 1u);
    // 30 characters a second: after 400 ms the budget is 28, below the limit.
    for (int i = 0; i < 4; ++i) {
        // Each tick takes off 3 characters, so the budget runs 37, 34, 31, 28 and only the fourth
        // tick brings it under 30.
        Tick(100);
    }
    EXPECT_EQ(QueuedSpeechCount(), 0u);
    ASSERT_EQ(SentOfType(0x03).size(), 2u);
    Packet p = SentOfType(0x03)[1];
    // The text starts after an 8-byte header and ends before a closing zero byte.
    EXPECT_EQ(std::string(p.begin() + 8, p.end() - 1), "second");
}

TEST_F(SpeechTest, EmotesAreWrappedAndUseTheEmoteHue) {
    characterHues.emoteHue = 0x22;
    TextManager::SendSpeech("waves", 0, 2);
    ASSERT_EQ(SentOfType(0x03).size(), 1u);
    Packet p = SentOfType(0x03)[0];
    EXPECT_EQ(p[3], 2);
    EXPECT_EQ(p[4], 0x00);
    EXPECT_EQ(p[5], 0x22);
    EXPECT_EQ(std::string(p.begin() + 8, p.end() - 1), "*waves*");
    EXPECT_EQ(p[1] * 256 + p[2], static_cast<int>(p.size()));
}

TEST_F(SpeechTest, BudgetNeverBelowZeroAfterALongPause) {
    speechBudget = 100;
    // At 30 characters a second the product of rate and elapsed milliseconds is about 120 billion,
    // far beyond 32 bits, and the elapsed time itself would be negative as a signed 32-bit number.
    DecaySpeechBudget(lastSpeechDecay + 0xF0000000u); // ~46 days: no overflow
    EXPECT_EQ(speechBudget, 0);
    DecaySpeechBudget(lastSpeechDecay + 5000);
    EXPECT_EQ(speechBudget, 0);
}

TEST_F(SpeechTest, SmallSpamLimitStillDecaysAtHundredMsTicks) {
    settings.SpamLimit = 5;
    speechBudget = 10;
    for (int i = 0; i < 10; ++i) {
        Tick(100);
    }
    // At 5 characters a second a 100 ms tick is worth half a character. Rounding each tick down
    // would never lower the budget, so the fractions have to add up: ten ticks take off 5.
    EXPECT_EQ(speechBudget, 5);
}

TEST_F(SpeechTest, SpamLimitBelowOneIsTreatedAsOne) {
    for (int limit : {0, -4}) {
        settings.SpamLimit = limit;
        // The second round would otherwise start with "cd" from the first still queued, which
        // would change the count in the notice.
        ClearSpeechQueue();
        speechBudget = 0;
        EXPECT_TRUE(CanSpeak(0));
        TextManager::SendSpeech("ab", 0, 0);
        EXPECT_FALSE(CanSpeak(0));
        TextManager::SendSpeech("cd", 0, 0); // the notice divides by the limit
        // With the limit taken as 1, "ab" leaves a budget of 2 and nothing is queued yet, so the
        // notice shows (2 + 0 - 1) / 1 = 1.
        EXPECT_EQ(TextManager::Journal().back(), "[Spam detected, speech queued for 1 seconds]");
        EXPECT_EQ(EffectiveSpamLimit(), 1);
    }
}

TEST_F(SpeechTest, SystemLinesNeedALoadedFont) {
    for (int font : {0, 3}) {
        ASSERT_TRUE(FontManager::IsFontLoaded(font));
        EXPECT_NE(TextManager::SystemMessage(0, font, "line"), nullptr) << font;
    }
    // The journal size is taken after the good lines, so the check below shows that a refused font
    // adds no line as well as returning null.
    size_t shown = TextManager::Journal().size();
    for (int font : {-1, 25}) {
        EXPECT_EQ(TextManager::SystemMessage(0, font, "line"), nullptr) << font;
    }
    EXPECT_EQ(TextManager::Journal().size(), shown);
}

TEST_F(SpeechTest, UnicodeSpeechIsSentTrimmedWithTheLanguageCode) {
    characterHues.speechHue = 90;
    characterHues.emoteHue = 549;
    SendUnicodeSpeechLimited(u"ab  ", 0, 0);
    SendUnicodeSpeechLimited(u"waves", 0, 2);
    std::vector<Packet> sent = SentOfType(0xAD);
    ASSERT_EQ(sent.size(), 2u);
    const char* code = LanguageManager::getUserLanguageCodeString();
    ASSERT_NE(code, nullptr);
    const uint8_t font[2] = {static_cast<uint8_t>(speechFont >> 8), static_cast<uint8_t>(speechFont)};
    // The length 0x12 is 18: 8 header bytes, the language code with its zero in 4, two characters
    // of two bytes each, and a two-byte terminator. The two trailing spaces are gone.
    Packet first = {0xAD, 0x00, 0x12, 0x00, 0x00, 90, font[0], font[1]};
    first.insert(first.end(), {static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]),
                               static_cast<uint8_t>(code[2]), 0, 0, 'a', 0, 'b', 0, 0});
    EXPECT_EQ(sent[0], first);
    Packet emote = sent[1];
    EXPECT_EQ(emote[3], 2);
    // 549 does not fit in one byte, so this covers both halves of the hue.
    EXPECT_EQ(emote[4] * 256 + emote[5], 549);
    // The text "*waves*" is 7 characters plus a terminator, 8 units of two bytes after the 12
    // bytes in front. The low bytes of the two asterisks are at 13 and 25.
    ASSERT_EQ(emote.size(), 12u + 2 * 8);
    EXPECT_EQ(emote[13], '*');
    EXPECT_EQ(emote[25], '*');
}
