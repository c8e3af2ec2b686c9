// The speech line: what is typed (each mode, each slash command, prompts, GM commands) against
// the packet bytes sent, the prefixes shown while typing, and the walking keys.
#include "WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "app/CharData.h"
#include "app/LanguageManager.h"
#include "app/ShellState.h"
#include "gump/CInputWindow.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "net/SpeechBuilders.h"
#include "platform/KeyCodes.h"
#include "windows/SpeechQueue.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds characters to a real input line and reads what it queued in the socket's send buffer. Type
// pushes the keys, a carriage return sends the line, TakeSent cuts the buffer into packets, and
// Speech and Command build the bytes to compare with.
class InputLineTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        LanguageManager::ResetForTests();
        // The language is pinned before startup runs, so the results do not depend on the
        // machine's own setting.
        LanguageManager::SetSystemLanguageForTests(std::string("enu"));
        LanguageManager::SetConfiguredLanguageForTests(std::string());
        LanguageManager::startup();
        pClientSock = new CClientSock();
        pPlayerObject = new CPlayerMobile(0x55, 400, 0);
        inGameFlag = true;
        serverPrompt = ServerPrompt{};
        // The two hues differ in both bytes, so a packet shows which one was used and in what byte
        // order.
        characterHues.speechHue = 0x0102;
        characterHues.emoteHue = 0x0304;
        ClearSpeechQueue();
        ResetSpeechBudget(clock.TickCount());
        line = std::make_unique<CInputWindow>();
    }
    // The line goes first, while the player, socket and language tables still exist. The barks are
    // deleted before the world objects, since a note to self is shown over the player.
    void TearDown() override {
        line.reset();
        DeleteAllBarksForTests();
        ResetInputLineHooks();
        delete pClientSock;
        pClientSock = nullptr;
        worldtest::ReleaseEverything();
        inGameFlag = false;
        ClearSpeechQueue();
        characterHues = CharacterHues{};
        LanguageManager::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }
    // The cast keeps characters above 0x7F from arriving as negative numbers. A \r in the string
    // sends the line and a \b deletes a character.
    void Type(const std::string& keys) {
        for (char c : keys) {
            line->HandleChar(static_cast<unsigned char>(c));
        }
    }
    // The packets queued on the socket, cut at their lengths; the queue is emptied.
    std::vector<Bytes> TakeSent() {
        std::vector<Bytes> out;
        const uint8_t* bytes = pClientSock->sendBuf;
        const size_t end = static_cast<size_t>(pClientSock->sendLen);
        for (size_t at = 0; at < end;) {
            size_t length = PacketManager::TableLength(bytes[at]);
            if (length == kPacketVariable) {
                // Packets of variable length carry their full size in bytes 1 and 2, high byte
                // first.
                length = static_cast<size_t>(bytes[at + 1]) << 8 | bytes[at + 2];
            }
            // A length of 0 would keep the loop in place for ever, and one beyond the end would
            // read stale bytes. Either fails the test, and the packets cut so far are returned.
            if (length == 0 || at + length > end) {
                ADD_FAILURE() << "unframed bytes at " << at;
                break;
            }
            out.emplace_back(bytes + at, bytes + at + length);
            at += length;
        }
        pClientSock->sendLen = 0;
        return out;
    }
    // Builds the expected 0x03 packet: eight header bytes, the text and a closing zero, so "hi"
    // makes 11 bytes. Only the low length byte is filled in, so the whole packet must stay under
    // 256 bytes.
    static Bytes Speech(uint8_t type, uint16_t hue, const std::string& text) {
        Bytes b{0x03, 0, 0, type, static_cast<uint8_t>(hue >> 8), static_cast<uint8_t>(hue), 0, 3};
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        b[2] = static_cast<uint8_t>(b.size());
        return b;
    }
    // Builds the expected 0x12 packet with a four-byte header; "abc" makes 8 bytes. The same limit
    // of 255 bytes applies.
    static Bytes Command(uint8_t type, const std::string& text) {
        Bytes b{0x12, 0, 0, type};
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        b[2] = static_cast<uint8_t>(b.size());
        return b;
    }

    std::unique_ptr<CInputWindow> line;
};

TEST_F(InputLineTest, TypedLinesAgainstThePacketsSent) {
    const struct {
        const char* typed;
        // The player's graphic. With 987 the "=" and "." prefixes are treated as commands; with
        // 400 "=next abc" is ordinary speech.
        uint16_t body;
        Bytes sent;
    } cases[] = {
        {"hi\r", 400, Speech(0, 0x0102, "hi")},
        {": waves\r", 400, Speech(2, 0x0304, "*waves*")},
        {"; psst\r", 400, Speech(8, 0x0102, "psst")},
        {"! help\r", 400, Speech(9, 0x0102, "help")},
        {"' plain\r", 400, Speech(0, 0x0102, "plain")},
        {":a\r", 400, Speech(0, 0x0102, ":a")},
        {"a  b\r", 400, Speech(0, 0x0102, "a b")},
        {"ab\b\bx\r", 400, Speech(0, 0x0102, "x")},
        {": \bx\r", 400, Speech(2, 0x0304, "*x*")}, // backspace on an empty line keeps the mode
        {"=next abc\r", 987, Command(218, "abc")},
        {".hello\r", 987, Speech(0, 0x0102, "=hello")},
        {"=next abc\r", 400, Speech(0, 0x0102, "=next abc")},
    };
    for (const auto& c : cases) {
        pPlayerObject->graphic = c.body;
        // The clock stands still between the cases, so without a fresh budget the later lines
        // could be held back.
        ResetSpeechBudget(clock.TickCount());
        Type(c.typed);
        std::vector<Bytes> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u) << c.typed;
        EXPECT_EQ(sent[0], c.sent) << c.typed;
        // Sending returns the line to plain speech and empties it, so the next case starts from
        // the same state.
        EXPECT_EQ(line->Mode(), CInputWindow::kSay);
        EXPECT_TRUE(line->WideLine().empty());
    }
}

TEST_F(InputLineTest, UnicodeLinesGoOutAs0xAD) {
    settings.UnicodeSpeech = true;
    char code[kLanguageCodeLength] = {};
    // The code is fetched rather than written out, so the expected bytes follow whatever language
    // is in force.
    UserLanguageCode(code);
    Type("hi\r");
    std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The length 0x0012 is 18: 12 header bytes, including four for the language, then "hi" and a
    // closing zero at two bytes each, high byte first.
    const Bytes expected{0xAD,
                         0x00,
                         0x12,
                         0x00,
                         0x01,
                         0x02,
                         0x00,
                         0x03,
                         static_cast<uint8_t>(code[0]),
                         static_cast<uint8_t>(code[1]),
                         static_cast<uint8_t>(code[2]),
                         0,
                         0,
                         'h',
                         0,
                         'i',
                         0,
                         0};
    EXPECT_EQ(sent[0], expected);
    Type(": bow\r");
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 2);
    EXPECT_EQ(sent[0][4], 0x03);
    EXPECT_EQ(sent[0][5], 0x04);
    // The emote is sent as "*bow*", five characters and a zero, so 12 + 2 * 6 = 24 bytes.
    EXPECT_EQ(sent[0].size(), 12u + 2 * 6);
}

TEST_F(InputLineTest, APendingPromptIsAnsweredInItsOwnForm) {
    // The first two values are the pending and unicode flags. While a prompt is pending, the next
    // line answers it instead of being spoken.
    serverPrompt = ServerPrompt{true, false, 0x11, 0x22};
    Type("yes\r");
    std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x9A);
    EXPECT_FALSE(serverPrompt.pending);
    EXPECT_EQ(line->Mode(), CInputWindow::kSay);

    // The second round switches both the setting and the prompt's own flag to Unicode, and the
    // answer goes out as 0xC2 instead of 0x9A.
    settings.UnicodeSpeech = true;
    serverPrompt = ServerPrompt{true, true, 0x11, 0x22};
    Type("ok\r");
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0xC2);
    EXPECT_FALSE(serverPrompt.pending);
    EXPECT_FALSE(serverPrompt.unicode);
}

TEST_F(InputLineTest, SlashCommandsOutsideAndInsideAParty) {
    // Outside a party: a note to self over the player, nothing sent.
    Type("/hello\r");
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(TextManager::Journal().back(), "Note to self: hello");
    Type("/rem\r");
    EXPECT_EQ(TextManager::Journal().back(), "You are not in a party.");
    Type("/accept\r");
    EXPECT_EQ(TextManager::Journal().back(), "No one has invited you to be in a party.");

    std::vector<std::u16string> partyLines;
    std::vector<std::pair<std::u16string, uint32_t>> tells;
    std::vector<uint32_t> removed;
    InputLineHooks& h = GetInputLineHooks();
    h.inParty = [] { return true; };
    // Slots count from 0 while the player types from 1, so "/3" reaches slot 2, the only one
    // filled here.
    h.memberSerial = [](int slot) { return slot == 2 ? 0x77u : 0u; };
    h.memberName = [](int slot) { return slot == 2 ? std::string("Bob") : std::string(); };
    h.partyMessage = [&](const std::u16string& t) { partyLines.push_back(t); };
    h.partyPrivateMessage = [&](const std::u16string& t, uint32_t s) { tells.emplace_back(t, s); };
    h.partyRemoveMember = [&](uint32_t s) { removed.push_back(s); };

    Type("/3 hello");
    // The digit stays visible while typing; it is cut off, with the blank after it, only when the
    // line is sent.
    EXPECT_EQ(line->ShownText(), u"Tell [Bob]: 3 hello_");
    Type("\r");
    ASSERT_EQ(tells.size(), 1u);
    EXPECT_EQ(tells[0].first, u"hello");
    EXPECT_EQ(tells[0].second, 0x77u);
    Type("/4 nobody\r"); // an empty slot: nothing
    EXPECT_EQ(tells.size(), 1u);
    Type("/who\r");
    Type("/list\r");
    // "/who" is no command, so it goes to the party as text, while "/list" is one and must not.
    EXPECT_EQ(partyLines, (std::vector<std::u16string>{u"who"}));
    Type("/quit\r");
    Type("/rem\r");
    // "/quit" removes the player's own serial, 0x55 from SetUp; "/rem" passes 0 instead of a
    // member's serial.
    EXPECT_EQ(removed, (std::vector<uint32_t>{0x55, 0}));
    Type("/decline\r");
    EXPECT_EQ(TextManager::Journal().back(), "Too late to decline, you are already in the party. Try /quit.");
}

TEST_F(InputLineTest, PrefixesShownWhileTyping) {
    const struct {
        const char* typed;
        const char16_t* shown;
    } cases[] = {
        {": ", u"Emote: _"},  {":a", u":a_"},       {"; x", u"Whisper: x_"},
        {"! x", u"Yell: x_"}, {"/x", u"Party: x_"}, {"a\b", u"_"},
    };
    for (const auto& c : cases) {
        // These lines are never sent, so the text and mode of the previous case have to be cleared
        // by hand.
        line->Clear();
        Type(c.typed);
        EXPECT_EQ(line->ShownText(), c.shown) << c.typed;
    }
    // With another window holding the keyboard focus there is no caret.
    line->Clear();
    CGumpManager::pFocus = gumptest::MakeSolidGump(0, 0, 4, 4, 1);
    EXPECT_EQ(line->ShownText(), u"");
    CGumpManager::pFocus = nullptr;
}

TEST_F(InputLineTest, ArrowKeysWalkOnlyWhileTheLineIsEmpty) {
    std::vector<int> walked;
    GetInputLineHooks().walkKey = [&](int direction, unsigned) { walked.push_back(direction); };
    namespace vk = platform::vk;
    // The keys are listed clockwise from up, with Page Up, Page Down, End and Home as the
    // diagonals, so they must give directions 0 to 7 in turn.
    for (int key : {vk::UP, vk::PRIOR, vk::RIGHT, vk::NEXT, vk::DOWN, vk::END, vk::LEFT, vk::HOME}) {
        EXPECT_TRUE(line->HandleKeyDown(key, 0));
    }
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    Type("a");
    EXPECT_TRUE(line->HandleKeyDown(vk::UP, 0)); // taken, but no step
    EXPECT_EQ(walked.size(), 8u);
}

TEST_F(InputLineTest, CtrlQRecallsTheLastLineWithItsMode) {
    Type("; psst");
    line->HandleChar('\r');
    // Drops the first whisper's packet, so the last check sees only the recalled line.
    TakeSent();
    EXPECT_TRUE(line->WideLine().empty());
    platform::SetKeyDownForTests(platform::vk::CONTROL, true);
    EXPECT_TRUE(line->HandleKeyDown('Q', 0));
    // The faked key state outlives the call, so Control is let go before more characters are
    // typed.
    platform::SetKeyDownForTests(platform::vk::CONTROL, false);
    // The character the key itself makes is swallowed; the next one is typed.
    line->HandleChar(0x11);
    // Only one character may be swallowed: this one has to appear after the recalled text.
    line->HandleChar('!');
    EXPECT_EQ(line->ShownText(), u"Whisper: psst!_");
    line->HandleChar('\r');
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Speech(8, 0x0102, "psst!")); // a whisper
}

TEST_F(InputLineTest, TheLineKeepsItsLimitsAndIgnoresTypingOutsideTheWorld) {
    Type(std::string(200, 'i'));
    // Only an upper bound is checked, so the line may stop taking letters before kMaxLength.
    EXPECT_LE(line->WideLine().size(), static_cast<size_t>(CInputWindow::kMaxLength));
    EXPECT_FALSE(line->WideLine().empty());
    line->Clear();
    inGameFlag = false;
    Type("abc");
    EXPECT_TRUE(line->WideLine().empty());
}

TEST_F(InputLineTest, NextWordLowerTakesOneWordAndOneBlank) {
    std::string word;
    // Leading blanks are skipped and the word is lowered, but only one of the two blanks after it
    // is taken, which leaves " abc".
    EXPECT_EQ(NextWordLower("  NeXt  abc", word), " abc");
    EXPECT_EQ(word, "next");
    // With no word to find, the output must be emptied, not left holding "next" from the call
    // before.
    EXPECT_EQ(NextWordLower("   ", word), "");
    EXPECT_EQ(word, "");
    EXPECT_EQ(NextWordLower("one", word), "");
    EXPECT_EQ(word, "one");
}

} // namespace
