// Keys of the platform's own event type, through the window procedure, reaching a focused input
// field: characters as UTF-16 units, movement keys as 0xE000 + the virtual key; pasting held to
// the field's limit; the mobile pick's name request leaving through the client socket.
#include "ShellFixture.h"

#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CUnicodeInputControlGump.h"
#include "gump/ControlHooks.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "render/FontManager.h"
#include "render/UnicodeFont.h"
#include "shell/KeyRules.h"
#include "shell/MainWndProc.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened gives an empty vector and no error, because the stream iterator
// then equals the end iterator from the start.
std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(testsupport::FixtureDir() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ControlKeysTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::ResetEventsForTests();
        const std::vector<uint8_t> fonts = Fixture("fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        // The bytes are kept in a member, so they outlive the calls below. TearDown resets the
        // fonts before the fixture's own destruction frees them.
        unicode = Fixture("unifont1.mul");
        for (int i = 0; i < 3; ++i) {
            UnicodeSetFontData(i, unicode.data(), unicode.size());
        }
        window = new CGump(0, 0, nullptr, nullptr, 1, 300, 200);
        CGumpManager::AddGump(window, nullptr);
    }
    void TearDown() override {
        platform::ResetEventsForTests();
        // A test here puts its own lambda into these hooks; without the reset it would go on
        // answering in later tests.
        ResetControlHooks();
        UnicodeResetForTests();
        FontManager::ResetForTests();
        ShellTest::TearDown();
    }
    // The character goes in alone, with no key press or release around it. One call carries one
    // UTF-16 unit.
    static void Char(char16_t unit) {
        platform::Event e;
        e.kind = platform::EventKind::Char;
        e.character = unit;
        MainWndProc(e);
    }
    // Sends the press and then the release, reusing one event so that the virtual key and the
    // extended flag are the same in both.
    static void Key(uint16_t virtualKey) {
        platform::Event e;
        e.kind = platform::EventKind::KeyDown;
        e.virtualKey = virtualKey;
        e.extended = true;
        MainWndProc(e);
        e.kind = platform::EventKind::KeyUp;
        MainWndProc(e);
    }
    std::vector<uint8_t> unicode;
    CGump* window = nullptr;
};

// The text goes hllo (caret 4), then Home and Right put the caret at 1, and the e makes it hello.
// End and the backspace leave hell with the caret at 4, where Delete has nothing to its right and
// changes nothing. Left moves the caret to 3, so the last Delete takes the second l and leaves
// hel.
TEST_F(ControlKeysTest, CharactersAndMovementKeysReachTheFocusedField) {
    auto* field = new CInputControlGump(10, 10, window, 200, 24, CInputControlGump::kKindText, 40, 1, 0, true,
                                        false, false);
    CGumpManager::AddGump(field, window);
    CGumpManager::SetFocus(field);
    for (char16_t c : std::u16string(u"hllo")) {
        Char(c);
    }
    Key(platform::vk::HOME);
    Key(platform::vk::RIGHT);
    Char(u'e');
    Key(platform::vk::END);
    Char(8); // backspace arrives as a character
    Key(platform::vk::DELETE);
    EXPECT_STREQ(field->GetText(), "hell");
    EXPECT_EQ(field->caret, 4);
    Key(platform::vk::LEFT);
    Key(platform::vk::DELETE);
    EXPECT_STREQ(field->GetText(), "hel");
}

// Both characters lie outside ASCII but fit in one UTF-16 unit, so a single Left steps back over
// the second one and the a lands between them.
TEST_F(ControlKeysTest, AUnicodeFieldTakesUtf16Units) {
    auto* field = new CUnicodeInputControlGump(10, 10, window, 200, 24, 0, 40, 1, 902, true, false, false);
    CGumpManager::AddGump(field, window);
    CGumpManager::SetFocus(field);
    Char(u'\u00E9');
    Char(u'\u4E03');
    Key(platform::vk::LEFT);
    Char(u'a');
    EXPECT_EQ(std::u16string(field->GetText()), u"\u00E9a\u4E03");
}

// Three separate bounds are tried: the field's own maximum (300 characters in, 25 kept), the
// paste's bound of 80 once the maximum is raised, and the carriage return, which cuts the text
// after three characters.
TEST_F(ControlKeysTest, APasteIntoAFieldStopsAtItsLimit) {
    auto* field = new CInputControlGump(10, 10, window, 2000, 24, CInputControlGump::kKindText, 25, 1, 0,
                                        true, false, false);
    CGumpManager::AddGump(field, window);
    // PasteText is not told which field to fill, so the focus has to be set before it is called.
    CGumpManager::SetFocus(field);
    PasteText(std::string(300, 'p'));
    EXPECT_EQ(field->Length(), 25);
    // A wide limit: the paste's own 80 and the first carriage return end it.
    field->maximum = CInputControlGump::kMaxCharacters;
    // The field is emptied before the next paste, so that the length counts that paste alone and
    // not what the previous one left.
    field->SetText("");
    PasteText(std::string(300, 'q'));
    EXPECT_EQ(field->Length(), 80);
    field->SetText("");
    PasteText("one\rtwo");
    EXPECT_STREQ(field->GetText(), "one");
}

TEST_F(ControlKeysTest, APickedMobileSendsANameRequest) {
    ControlHooks& hooks = GetControlHooks();
    // The hook answers with a fixed serial whatever object it is given, so the expected bytes are
    // known beforehand.
    hooks.mobileSerial = [](const CObj*) { return 0x00ABCDEFu; };
    auto* field = new CInputControlGump(10, 10, window, 200, 24, CInputControlGump::kKindText, 40, 1, 0, true,
                                        false, false);
    CGumpManager::AddGump(field, window);
    // The callback receives just the picked object, so the field that waits for the name is handed
    // over in this static.
    CInputControlGump::pendingNameField = field;
    MobilePickTargetCallback(reinterpret_cast<CObj*>(field));
    const std::vector<Packet> sent = SentOfType(0x98);
    ASSERT_EQ(sent.size(), 1u);
    // After the type come the length, 7, and the serial 0x00ABCDEF, both with the high byte first.
    EXPECT_EQ(sent[0], (Packet{0x98, 0x00, 0x07, 0x00, 0xAB, 0xCD, 0xEF}));
}

} // namespace
