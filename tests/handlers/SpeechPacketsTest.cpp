// The speech, prompt and text-window packets: speech types against the bark made and the
// journal line, bounded text conversion, numbered messages filled from their arguments.
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "app/LanguageManager.h"
#include "app/ShellServices.h"
#include "app/WordLists.h"
#include "gump/CHelpTextGump.h"
#include "gump/CInputWindow.h"
#include "handlers/SpeechPackets.h"
#include "platform/Spawn.h"
#include "render/FramePresentation.h"
#include "render/RenderHooks.h"
#include "windows/SpeechDisplay.h"

#include <string>
#include <vector>

namespace {

// Builds a server packet: type byte, host-order length, then big-endian fields.
class PacketBytes {
public:
    // Two bytes are held free for the length, which Done writes once the size is known.
    explicit PacketBytes(uint8_t type) : bytes{type, 0, 0} {}
    // Only the low 8 bits are kept, so the wider writers can pass shifted values as they are:
    // U16(0x0190) gives 01 90.
    PacketBytes& U8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    PacketBytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    PacketBytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // A field of fixed width: shorter text is padded with zeros and longer text is cut. A text as
    // long as the field leaves no zero at its end, which the bounds test uses for a name of 30
    // letters.
    PacketBytes& Text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    // No terminator or padding is added, so a test can end a packet in the middle of a text.
    PacketBytes& Raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // High byte first, as in speech and popup help: "hi" becomes 00 68 00 69.
    PacketBytes& WideBE(const std::u16string& s) {
        for (char16_t c : s) {
            U16(c);
        }
        return *this;
    }
    // Low byte first, the order in which numbered messages carry their arguments: "B" becomes 42
    // 00.
    PacketBytes& WideLE(const std::u16string& s) {
        for (char16_t c : s) {
            U8(c).U8(c >> 8);
        }
        return *this;
    }
    // The length goes in low byte first and covers the whole packet. A copy is returned, so a test
    // can add or change bytes afterwards without touching the builder.
    std::vector<uint8_t> Done() {
        bytes[1] = static_cast<uint8_t>(bytes.size());
        bytes[2] = static_cast<uint8_t>(bytes.size() >> 8);
        return bytes;
    }

private:
    std::vector<uint8_t> bytes;
};

// The serial of the one mobile the fixture creates. Tests use 0x9999 for a serial that no object
// has.
constexpr uint32_t kSpeaker = 0x1234;

// The serial is at offset 3, the speech type at 9, the 30-byte name at 14 and the text at 44,
// followed by its terminator.
std::vector<uint8_t> AsciiSpeech(uint32_t serial, int type, const std::string& name,
                                 const std::string& text) {
    return PacketBytes(0x1C)
        .U32(serial)
        .U16(0x190)
        .U8(type)
        .U16(0x22)
        .U16(3)
        .Text(name, 30)
        .Raw(text)
        .U8(0)
        .Done();
}

// Unlike the 8-bit form, this one has a 4-byte language code at offset 14, which moves the name to
// 18 and the text to 48. Without the terminator the text has only the packet's end to stop it.
std::vector<uint8_t> UnicodeSpeech(uint32_t serial, int type, const std::string& name,
                                   const std::u16string& text, bool terminated = true) {
    PacketBytes p(0xAE);
    p.U32(serial).U16(0x190).U8(type).U16(0x22).U16(3).Text("deu", 4).Text(name, 30).WideBE(text);
    if (terminated) {
        p.U16(0);
    }
    return p.Done();
}

class SpeechPacketsTest : public windowstest::WindowsTest {
protected:
    // The languages are set before startup, so that it finds the test's choice and not that of the
    // machine. Automatic translation is off, so texts can be compared as they were sent. The
    // pending prompt is a global and would otherwise carry over from one test to the next.
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        InstallBarkHooks();
        LanguageManager::ResetForTests();
        LanguageManager::SetSystemLanguageForTests(std::string("enu"));
        LanguageManager::SetConfiguredLanguageForTests(std::string());
        LanguageManager::startup();
        settings.TranslationServerAutomatic = false;
        speaker = new CMobile(kSpeaker, 400, 0);
        speaker->rect = Rect{300, 200, 340, 260};
        serverPrompt = ServerPrompt{};
        ResetSpeechWindowHooks();
    }
    // Barks go before the world objects, because a speaker holds the head of its own bark list.
    // The speaker is not deleted by name here; it goes with the other world objects.
    void TearDown() override {
        DeleteAllBarksForTests();
        worldtest::ReleaseEverything();
        ignoreList.clear();
        ResetSpeechWindowHooks();
        LanguageManager::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }
    // The vector is taken by value and turned into a span for the call, so the handler must be
    // done with the bytes when it returns.
    static void Handle(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) { handler(bytes); }
    // An empty journal gives a marker of its own, so a missing line cannot pass for an empty one.
    // The check also comes first because back() on an empty container is undefined.
    static std::string LastJournal() {
        const JournalEntry* e = TextManager::JournalTail();
        if (!e) {
            return "<none>";
        }
        return TextManager::Journal().back();
    }
    // The list starts at the newest bark and runs through the older links; an object without barks
    // gives 0.
    static int Barks(const CObj* o) {
        int n = 0;
        for (CBarkGump* b = o->pBarks; b; b = b->older) {
            ++n;
        }
        return n;
    }

    CMobile* speaker = nullptr;
};

// The speech type and the speaker together decide the outcome. A known speaker gets a bark
// overhead, except for type 1, which becomes a system line with the name kept. An unknown serial
// also becomes a system line, but without the name. Type 6 puts "You see" in place of the name
// when there is an object to look at. A null journal text marks the types that are dropped.
TEST_F(SpeechPacketsTest, AsciiSpeechTypesChooseTheBarkAndTheJournalLine) {
    const struct {
        uint32_t serial;
        int type;
        bool overSpeaker;
        const char* journal;
    } cases[] = {
        {kSpeaker, 0, true, "Ann: hello"},
        {kSpeaker, 2, true, "Ann: hello"},
        {kSpeaker, 9, true, "Ann: hello"},
        {kSpeaker, 6, true, "You see: hello"},
        {kSpeaker, 7, true, "Ann: hello"},
        {kSpeaker, 10, true, "Ann: hello"},
        {kSystemSerial, 1, false, "[System]: hello"},
        {kSpeaker, 1, false, "Ann: hello"},
        {0x9999, 0, false, "hello"}, // unknown speaker: a system line without the name
        {kSystemSerial, 6, false, "hello"},
        {kSpeaker, 5, false, nullptr},
        {kSpeaker, 11, false, nullptr},
        {kSpeaker, 255, false, nullptr},
    };
    for (const auto& c : cases) {
        // Barks and journal are emptied for each case, so that one bark or one line can only come
        // from the packet just handled.
        DeleteAllBarksForTests();
        TextManager::ResetForTests();
        Handle(HandleAsciiSpeechPacket, AsciiSpeech(c.serial, c.type, "Ann", "hello"));
        EXPECT_EQ(Barks(speaker), c.overSpeaker ? 1 : 0) << c.type;
        if (c.journal) {
            EXPECT_EQ(LastJournal(), c.journal) << c.type;
            // A text appears in one place only: the system list has a bark exactly when the
            // speaker has none.
            EXPECT_EQ(SystemBarkList != nullptr, !c.overSpeaker) << c.type;
        } else {
            EXPECT_EQ(TextManager::JournalCount(), 0) << c.type;
        }
        // The prefix never outlives its bark.
        EXPECT_EQ(BarkMode, kBarkModePlain);
    }
}

// Type 10 pins a bark and type 7 replaces those that are not pinned. After "pinned", "one" and
// "two" there are three; "only" removes the two plain ones and joins the pinned one, which leaves
// two with the newest at the head.
TEST_F(SpeechPacketsTest, PinnedAndReplacingSpeechKeepTheRightBarks) {
    Handle(HandleAsciiSpeechPacket, AsciiSpeech(kSpeaker, 10, "Ann", "pinned"));
    Handle(HandleAsciiSpeechPacket, AsciiSpeech(kSpeaker, 0, "Ann", "one"));
    Handle(HandleAsciiSpeechPacket, AsciiSpeech(kSpeaker, 0, "Ann", "two"));
    EXPECT_EQ(Barks(speaker), 3);
    Handle(HandleAsciiSpeechPacket, AsciiSpeech(kSpeaker, 7, "Ann", "only"));
    ASSERT_EQ(Barks(speaker), 2);
    EXPECT_EQ(speaker->pBarks->text, "only");
    EXPECT_EQ(speaker->pBarks->older->text, "pinned");
}

TEST_F(SpeechPacketsTest, IgnoredSpeakersLeaveNoTrace) {
    // The name has to be accepted into the list first, or the rest would test ordinary speech.
    // Both speech packets must then leave no journal line, no bark and no system line to which the
    // text was diverted.
    ASSERT_TRUE(AddIgnoredPlayer("Ann", kSpeaker));
    Handle(HandleAsciiSpeechPacket, AsciiSpeech(kSpeaker, 0, "Ann", "hello"));
    Handle(HandleUnicodeSpeechPacket, UnicodeSpeech(kSpeaker, 0, "Ann", u"hello"));
    EXPECT_EQ(TextManager::JournalCount(), 0);
    EXPECT_EQ(Barks(speaker), 0);
    EXPECT_EQ(SystemBarkList, nullptr);
}

// The 16-bit packet accepts fewer types than the 8-bit one: 1 and 10 are dropped here, although
// the table above shows them making a line there.
TEST_F(SpeechPacketsTest, UnicodeSpeechTypesChooseTheBarkAndTheJournalLine) {
    const struct {
        uint32_t serial;
        int type;
        bool overSpeaker;
        const char* journal;
    } cases[] = {
        {kSpeaker, 0, true, "Ann: hello"},     {kSpeaker, 8, true, "Ann: hello"},
        {kSpeaker, 6, true, "You see: hello"}, {kSpeaker, 7, true, "Ann: hello"},
        {kSystemSerial, 6, false, "hello"},    {0x9999, 0, false, "hello"},
        {kSpeaker, 1, false, nullptr},         {kSpeaker, 5, false, nullptr},
        {kSpeaker, 10, false, nullptr},        {kSpeaker, 12, false, nullptr},
    };
    for (const auto& c : cases) {
        DeleteAllBarksForTests();
        TextManager::ResetForTests();
        Handle(HandleUnicodeSpeechPacket, UnicodeSpeech(c.serial, c.type, "Ann", u"hello"));
        EXPECT_EQ(Barks(speaker), c.overSpeaker ? 1 : 0) << c.type;
        if (c.journal) {
            EXPECT_EQ(LastJournal(), c.journal) << c.type;
            ASSERT_TRUE(TextManager::JournalTail()->unicode);
        } else {
            EXPECT_EQ(TextManager::JournalCount(), 0) << c.type;
        }
    }
    // The last case in the table made no bark and the earlier ones were deleted, so the bark found
    // now belongs to this packet. Its language is the code sent in the packet, not that of the
    // client.
    Handle(HandleUnicodeSpeechPacket, UnicodeSpeech(kSpeaker, 0, "Ann", u"hi"));
    auto* bark = static_cast<CUnicodeBarkGump*>(speaker->pBarks);
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->wideText, u"hi");
    EXPECT_STREQ(bark->language, "deu");
}

TEST_F(SpeechPacketsTest, TextsAreBoundedAndAlwaysTerminated) {
    // Unterminated: the text ends with the packet.
    Handle(HandleUnicodeSpeechPacket, UnicodeSpeech(kSpeaker, 0, "Ann", u"cut", false));
    EXPECT_EQ(LastJournal(), "Ann: cut");
    // An odd last byte is not a unit.
    std::vector<uint8_t> odd = UnicodeSpeech(kSpeaker, 0, "Ann", u"ab", false);
    // "ab" takes four bytes. The fifth is half a UTF-16 unit and must not become a character or be
    // completed from beyond the packet.
    odd.push_back('z');
    Handle(HandleUnicodeSpeechPacket, odd);
    EXPECT_EQ(LastJournal(), "Ann: ab");
    // Over 2048 units: cut there.
    Handle(HandleUnicodeSpeechPacket, UnicodeSpeech(kSystemSerial, 0, "", std::u16string(3000, u'x')));
    // The long text is shortened, not refused: the line is there and has exactly the largest
    // number of units.
    EXPECT_EQ(TextManager::JournalTail()->wide.size(), kMaxSpeechUnits);
    // A name filling all 30 bytes, and an 8-bit text without its terminator.
    std::vector<uint8_t> full = PacketBytes(0x1C)
                                    .U32(kSpeaker)
                                    .U16(0)
                                    .U8(0)
                                    .U16(0)
                                    .U16(3)
                                    .Text(std::string(30, 'N'), 30)
                                    .Raw("tail")
                                    .Done();
    Handle(HandleAsciiSpeechPacket, full);
    EXPECT_EQ(LastJournal(), std::string(30, 'N') + ": tail");
}

TEST_F(SpeechPacketsTest, ShortPacketsAreDroppedWithALogLine) {
    // The same sizes go to every handler, from an empty span, which lacks even the type byte, up
    // to 14 bytes. That is one less than the 8-bit prompt needs for its header and three 32-bit
    // fields, 3 + 12 = 15, so no prompt may become pending.
    for (auto handler : {HandleAsciiSpeechPacket, HandleUnicodeSpeechPacket, HandleLocalizedMessagePacket,
                         HandleAsciiPromptPacket, HandleUnicodePromptPacket, HandlePickerMenuPacket,
                         HandleTextEntryPacket, HandleTipWindowPacket, HandleSignPacket,
                         HandlePopupHelpPacket, HandleNameAnswerPacket, HandleWebPagePacket}) {
        for (size_t size : {0, 1, 3, 10, 14}) {
            std::vector<uint8_t> bytes(size, 0x01);
            handler(bytes);
        }
    }
    EXPECT_TRUE(Reported("packet too short, dropped."));
    EXPECT_EQ(TextManager::JournalCount(), 0);
    EXPECT_FALSE(serverPrompt.pending);
}

// The message text has numbered slots, and the arguments are separated by tabs: "Bob" fills slot 1
// and "100" fills slot 2. The packet has no language field, so the bark takes the client's
// language.
TEST_F(SpeechPacketsTest, NumberedMessagesAreFilledFromTheirArguments) {
    std::vector<uint8_t> bytes = PacketBytes(0xC1)
                                     .U32(kSpeaker)
                                     .U16(0x190)
                                     .U8(0)
                                     .U16(0x22)
                                     .U16(3)
                                     .U32(500001)
                                     .Text("Ann", 30)
                                     .WideLE(u"Bob\t100")
                                     .U16(0)
                                     .Done();
    Handle(HandleLocalizedMessagePacket, bytes);
    ASSERT_NE(speaker->pBarks, nullptr);
    EXPECT_EQ(static_cast<CUnicodeBarkGump*>(speaker->pBarks)->wideText, u"Bob gives 100 gold.");
    EXPECT_EQ(LastJournal(), "Ann: Bob gives 100 gold.");
    EXPECT_STREQ(speaker->pBarks->language, "enu");

    // This packet ends right after the name, without even a terminator for the arguments. It is
    // still accepted, and the slots stay in the text as they are.
    std::vector<uint8_t> plain =
        PacketBytes(0xC1).U32(kSystemSerial).U16(0).U8(0).U16(0).U16(3).U32(500001).Text("", 30).Done();
    Handle(HandleLocalizedMessagePacket, plain);
    EXPECT_EQ(LastJournal(), "~1_NAME~ gives ~2_AMOUNT~ gold.");
}

// The second prompt arrives while the first is still pending and takes its place: kind, serial and
// id all change. Text after the fixed fields of the 8-bit prompt has no effect on them.
TEST_F(SpeechPacketsTest, PromptsBecomePendingWithTheirSerialAndId) {
    Handle(HandleAsciiPromptPacket, PacketBytes(0x9A).U32(7).U32(8).U32(0).Raw("ignored").Done());
    EXPECT_TRUE(serverPrompt.pending);
    EXPECT_FALSE(serverPrompt.unicode);
    EXPECT_EQ(serverPrompt.serial, 7u);
    EXPECT_EQ(serverPrompt.id, 8u);
    Handle(HandleUnicodePromptPacket, PacketBytes(0xC2).U32(9).U32(10).U32(0).Text("enu", 4).U16(0).Done());
    EXPECT_TRUE(serverPrompt.unicode);
    EXPECT_EQ(serverPrompt.serial, 9u);
    EXPECT_EQ(serverPrompt.id, 10u);
}

TEST_F(SpeechPacketsTest, PickerMenusChooseTheirWindowByTheFirstGraphic) {
    PickerMenu seen;
    int objects = 0;
    int strings = 0;
    // The menu is copied into seen because the reference is good only during the call. Separate
    // counters show which of the two windows was chosen.
    GetSpeechWindowHooks().openObjectPicker = [&](const PickerMenu& m) { seen = m, ++objects; };
    GetSpeechWindowHooks().openStringPicker = [&](const PickerMenu& m) { seen = m, ++strings; };
    Handle(HandlePickerMenuPacket, PacketBytes(0x7C)
                                       .U32(5)
                                       .U16(6)
                                       .U8(3)
                                       .Raw("Who")
                                       .U8(2)
                                       .U16(0)
                                       .U16(0)
                                       .U8(0)
                                       .U16(0x0EED)
                                       .U16(1)
                                       .U8(4)
                                       .Raw("gold")
                                       .Done());
    // The first entry's graphic is 0, which selects the list of strings. The second entry's
    // graphic is not 0 and makes no difference.
    EXPECT_EQ(strings, 1);
    EXPECT_EQ(objects, 0);
    EXPECT_EQ(seen.question, "Who");
    ASSERT_EQ(seen.entries.size(), 2u);
    EXPECT_EQ(seen.entries[0].text, "");
    EXPECT_EQ(seen.entries[1].text, "gold");
    // An entry count larger than the rows present is refused.
    Handle(HandlePickerMenuPacket, PacketBytes(0x7C).U32(5).U16(6).U8(0).U8(9).U16(1).U16(0).U8(0).Done());
    // Nine entries are claimed and one is present. The sum covers both pickers, so the check holds
    // whichever window this menu would have chosen.
    EXPECT_EQ(objects + strings, 1);
}

// The title has a length and no terminator. Its 3 bytes are followed directly by the cancel flag
// and the style, 01 02, so a reader that looked for a zero would take both into the title and
// misplace the fields after them.
TEST_F(SpeechPacketsTest, TheTextEntryTitleTakesOnlyItsOwnBytes) {
    TextEntryRequest seen;
    GetSpeechWindowHooks().openStringQuery = [&](const TextEntryRequest& r) { seen = r; };
    Handle(HandleTextEntryPacket, PacketBytes(0xAB)
                                      .U32(1)
                                      .U16(2)
                                      .U16(3)
                                      .Raw("Age")
                                      .U8(1)
                                      .U8(2)
                                      .U32(99)
                                      .U16(4)
                                      .Raw("desc")
                                      .U8(0)
                                      .Done());
    EXPECT_EQ(seen.title, "Age");
    EXPECT_TRUE(seen.cancelAllowed);
    EXPECT_EQ(seen.style, 2);
    EXPECT_EQ(seen.maximum, 99u);
    EXPECT_EQ(seen.description, "desc");
}

// Flag 1 marks a notice, whose number is compared with CurrentVer: 5 against 5 is not newer and
// stays hidden, while 6 is shown and stored, so the same notice would not appear again. With flag
// 0 the number is kept in LastTip instead.
TEST_F(SpeechPacketsTest, NoticesNotNewerThanTheStoredOneAreNotShown) {
    int shown = 0;
    GetSpeechWindowHooks().openTips = [&](const std::vector<std::string>&, bool) { ++shown; };
    settings.CurrentVer = 5;
    Handle(HandleTipWindowPacket, PacketBytes(0xA6).U8(1).U32(5).U16(4).Raw("news").Done());
    EXPECT_EQ(shown, 0);
    Handle(HandleTipWindowPacket, PacketBytes(0xA6).U8(1).U32(6).U16(4).Raw("news").Done());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(settings.CurrentVer, 6);
    Handle(HandleTipWindowPacket, PacketBytes(0xA6).U8(0).U32(12).U16(3).Raw("tip").Done());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(settings.LastTip, 12);
}

// Carriage return and line feed each end a line. Text beyond the largest number of lines is left
// out: 150 short lines give exactly kMaxTipLines.
TEST_F(SpeechPacketsTest, TipTextIsBrokenIntoBoundedLines) {
    std::vector<std::string> lines = BreakTipText("one\rtwo\nthree");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    std::string many;
    for (int i = 0; i < 150; ++i) {
        many += "x\n";
    }
    EXPECT_EQ(BreakTipText(many).size(), kMaxTipLines);
    // 200 characters without a line break, so every break has to come from the limits on length
    // and width.
    std::string longWords;
    for (int i = 0; i < 40; ++i) {
        longWords += "word ";
    }
    for (const std::string& line : BreakTipText(longWords)) {
        EXPECT_LE(line.size(), kMaxTipLineLength);
        int w = 0;
        int h = 0;
        int b = 0;
        FontManager::GetStringInfo(kTipFont, line.c_str(), w, h, b);
        // The width is measured in the tip font, and a line may go up to 10 over the wrap width.
        EXPECT_LE(w, kTipWrapWidth + 10) << line;
    }
}

TEST_F(SpeechPacketsTest, PopupHelpNeedsAKnownObjectAndKeepsAPersistentWindow) {
    // Popup help starts once (for English it is off unless the configuration turns it on); the
    // player has turned it on.
    ResetPopupHelpForTests();
    // The start comes before the setting is turned on, because starting turns popup help off for
    // English. In the other order no window would be made, as the next test shows.
    CGumpManager::InitPopupHelp();
    settings.PopupHelpEnabled = true;
    int made = 0;
    // The hook stands in for the window maker and counts its calls, which is how a kept window is
    // told from a new one.
    GetSpeechWindowHooks().createHelpText = [&](const std::u16string& text, int x, int y) {
        ++made;
        EXPECT_EQ(text, u"help");
        CGump* g = gumptest::MakeSolidGump(x, y, kHelpTextWidth, kHelpTextHeight, 1);
        return g;
    };
    const auto help = [](uint32_t serial) { return PacketBytes(0xB7).U32(serial).WideBE(u"help").Done(); };
    Handle(HandlePopupHelpPacket, help(0x9999)); // unknown serial: nothing
    EXPECT_EQ(made, 0);
    Handle(HandlePopupHelpPacket, help(kSpeaker));
    ASSERT_EQ(made, 1);
    CGump* first = CGumpManager::helpTextGump;
    ASSERT_NE(first, nullptr);
    Handle(HandlePopupHelpPacket, help(kSpeaker)); // persistent: the open window stays
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CGumpManager::helpTextGump, first);
    // Without persistence the next help text makes a new window. Only its presence is checked,
    // since a new object can get the address of the one it replaced.
    settings.PopupHelpPersistant = false;
    Handle(HandlePopupHelpPacket, help(kSpeaker));
    EXPECT_EQ(made, 2);
    EXPECT_NE(CGumpManager::helpTextGump, nullptr);
    // Without a window maker of its own, the handler makes the help text window.
    GetSpeechWindowHooks().createHelpText = nullptr;
    Handle(HandlePopupHelpPacket, help(kSpeaker));
    EXPECT_EQ(made, 2);
    // The hook's count has not moved and the window has the real type, so the handler built it
    // itself.
    ASSERT_NE(dynamic_cast<CHelpTextGump*>(CGumpManager::helpTextGump), nullptr);
    EXPECT_EQ(CGumpManager::helpTextGump->width, kHelpTextWidth);
    ResetPopupHelpForTests();
}

// The first help text for a known object starts popup help: for English, off unless configured.
TEST_F(SpeechPacketsTest, TheFirstPopupHelpStartsPopupHelp) {
    // Popup help counts as not started again, so the first help text for a known object has to
    // start it.
    ResetPopupHelpForTests();
    settings.PopupHelpEnabled = true;
    Handle(HandlePopupHelpPacket, PacketBytes(0xB7).U32(0x9999).WideBE(u"help").Done());
    EXPECT_TRUE(settings.PopupHelpEnabled); // an unknown object starts nothing
    Handle(HandlePopupHelpPacket, PacketBytes(0xB7).U32(kSpeaker).WideBE(u"help").Done());
    // The start turned the setting off before the window was made, so this first text is not shown
    // either.
    EXPECT_FALSE(settings.PopupHelpEnabled);
    EXPECT_EQ(CGumpManager::helpTextGump, nullptr);
    ResetPopupHelpForTests();
}

// The same sign is sent twice for one object. The whole window list is counted, so a second sign
// would be found wherever it was inserted.
TEST_F(SpeechPacketsTest, AnObjectWithAnOpenSignGetsNoSecond) {
    const auto sign =
        PacketBytes(0x8B).U32(kSpeaker).U16(0x64).U16(4).Raw("Sign").U16(5).Raw("words").U8(0).Done();
    Handle(HandleSignPacket, sign);
    Handle(HandleSignPacket, sign);
    int signs = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        signs += g->IsSignGump() ? 1 : 0;
    }
    EXPECT_EQ(signs, 1);
}

TEST_F(SpeechPacketsTest, WebPagesOpenOnlyHttpAddressesThroughTheSpawner) {
    std::vector<std::vector<std::string>> spawned;
    // No process is started: the spawner only records the arguments and returns an id, which the
    // handler takes as success.
    platform::SetSpawnerForTests([&](const std::string&, const std::vector<std::string>& args) {
        spawned.push_back(args);
        return std::optional<platform::ProcessId>(42);
    });
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "http://a b", "; rm -rf /", "ftp://example.com"}) {
        Handle(HandleWebPagePacket, PacketBytes(0xA5).Raw(address).U8(0).Done());
    }
    EXPECT_TRUE(spawned.empty());
    Handle(HandleWebPagePacket, PacketBytes(0xA5).Raw("https://example.com/page").U8(0).Done());
    ASSERT_EQ(spawned.size(), 1u);
    // The page is the last argument, unchanged and on its own, not part of a longer command text.
    EXPECT_EQ(spawned[0].back(), "https://example.com/page");
    // The spawner refers to a local vector, so it is removed before that goes out of scope. The
    // launch limits are cleared because the page just opened counts towards them.
    platform::SetSpawnerForTests(nullptr);
    ResetWebPageLimitsForTests();
}

TEST_F(SpeechPacketsTest, AFloodOfWebPagesStartsOnlyAFewBrowsers) {
    // The limits last from one test to the next, so pages opened earlier would otherwise use up
    // part of the cap.
    ResetWebPageLimitsForTests();
    int launches = 0;
    platform::SetSpawnerForTests([&](const std::string&, const std::vector<std::string>&) {
        ++launches;
        return std::optional<platform::ProcessId>(42);
    });
    // The same address over and over: one browser, and full screen is left once (a refused
    // page leaves it as it is).
    int toggles = 0;
    // The hook counts the requests to leave full screen and carries them out. The loop turns full
    // screen on again in each round, so a refused page that left it would raise the count above 1.
    Hooks().PostCommand = [&](int) {
        ++toggles;
        Display().fullScreenActive = false;
    };
    for (int i = 0; i < 500; ++i) {
        Display().fullScreenActive = true;
        Handle(HandleWebPagePacket, PacketBytes(0xA5).Raw("https://example.com/same").U8(0).Done());
    }
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(toggles, 1);
    Hooks().PostCommand = nullptr;
    ResetDisplayForTests();
    // Of 500 requests one starts a browser and the other 499 are each reported once. Two names are
    // counted because a refusal can be reported under either.
    EXPECT_EQ(reports.Count("HandleWebPagePacket") + reports.Count("OpenWebPage:"), 499);
    // A new address each time: the cap for a minute.
    for (int i = 0; i < 500; ++i) {
        Handle(HandleWebPagePacket,
               PacketBytes(0xA5).Raw("https://example.com/p" + std::to_string(i)).U8(0).Done());
    }
    // The launch from the first loop is part of this total, so the new pages get one fewer than
    // the cap, and the rest of the 500 start nothing.
    EXPECT_EQ(launches, static_cast<int>(kWebPageLaunchesPerWindow));
    platform::SetSpawnerForTests(nullptr);
    ResetWebPageLimitsForTests();
}

} // namespace
