/*
 * Posts raw SDL events into SDL's queue and checks what the platform layer makes of them when they
 * are polled. The fixture's Push helpers fill the queue and Drain empties it through PollEvent,
 * which also brings held keys and the cursor position up to date; a check of that state therefore
 * has to follow a Drain. This state belongs to the process, so ResetEventsForTests runs around
 * each fixture test and between the cases of the table tests. The WaitEvent tests use a second
 * thread or a socket to end a wait, and the last test looks up key codes without any events.
 */
#include "platform/Events.h"
#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using platform::Event;
using platform::EventKind;

// Gives each test a window and an empty event queue, so that the events a test drains are those it
// pushed.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left behind, or the Create event would not be the first one
        // polled below.
        platform::ResetEventsForTests();
        window = platform::Window::Create("Korvane", 640, 480);
        ASSERT_TRUE(window) << platform::LastError();
        Event created;
        ASSERT_TRUE(platform::PollEvent(created));
        ASSERT_EQ(created.kind, EventKind::Create);
        // Opening a window can queue further events of SDL's own, such as showing or focus. They
        // are dropped here so that the tests can count events exactly.
        platform::ResetEventsForTests();
    }
    void TearDown() override {
        // The window goes first, so that events caused by closing it are cleared by the reset as
        // well.
        window.reset();
        platform::ResetEventsForTests();
    }

    // The scancode is the key's place on the keyboard and sym is what the layout makes of it, so a
    // test can set them apart. Modifiers travel in the event itself; no modifier key has to be
    // pushed first.
    static void PushKey(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                        bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it, and
        // a negative value is an error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // SDL reports typed text apart from the key press, so a test of typing pushes the key first
    // and then its text. The copy is cut to the event's fixed array and stays terminated.
    static void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The coordinates are passed on unchecked, so a test can also place the mouse outside the
    // window.
    static void PushButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Polls until nothing is left and returns the events in order. Some tests ignore the list and
    // call it just to have the key and button state updated.
    static std::vector<Event> Drain() {
        std::vector<Event> out;
        Event e;
        while (platform::PollEvent(e)) {
            out.push_back(e);
        }
        return out;
    }

    std::unique_ptr<platform::Window> window;
};

struct KeyCase {
    SDL_Scancode scancode;
    // What the key types in the current layout; the virtual key of a letter follows this, not the
    // place of the key.
    SDL_Keycode sym;
    // With the keypad this decides the result: KMOD_NUM gives digits, without it the same keys are
    // Home, Insert and so on.
    Uint16 mod;
    uint16_t virtualKey;
    // The PC keyboard's code for the place of the key, 0 where the key has none here.
    uint16_t scanCode;
    // Separates keys that share a scan code: Home and keypad 7 both have 0x47, but only Home is
    // extended.
    bool extended;
};

TEST_F(EventsTest, KeysArriveAsVirtualKeysWithScanCodes) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0x41, 0x1E, false},
        {SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 0x41, 0x10, false}, // a French layout: the key typing 'a'
        {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, 0x31, 0x02, false},
        {SDL_SCANCODE_0, SDLK_0, KMOD_NONE, 0x30, 0x0B, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, platform::vk::RETURN, 0x1C, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, platform::vk::RETURN, 0x1C, true},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, platform::vk::ESCAPE, 0x01, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, platform::vk::TAB, 0x0F, false},
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, platform::vk::F1, 0x3B, false},
        {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, platform::vk::F1 + 11, 0x58, false},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, platform::vk::LEFT, 0x4B, true},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, platform::vk::NEXT, 0x51, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, platform::vk::DELETE, 0x53, true},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, platform::vk::SHIFT, 0x2A, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, platform::vk::SHIFT, 0x36, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, platform::vk::CONTROL, 0x1D, true},
        {SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, platform::vk::MENU, 0x38, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, platform::vk::NUMPAD0 + 7, 0x47, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, platform::vk::HOME, 0x47, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, platform::vk::OEM_1, 0x27, false},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, platform::vk::SPACE, 0x39, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        // A key left held or an event left over from the previous case would change the count
        // below.
        platform::ResetEventsForTests();
        // The life of a held key: the press, one automatic repeat and the release.
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod);
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod, true);
        PushKey(SDL_KEYUP, c.scancode, c.sym, c.mod);
        std::vector<Event> keys;
        // Return, Escape and Tab also produce a Char event, so the key events are picked out
        // before counting.
        for (const Event& e : Drain()) {
            if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
                keys.push_back(e);
            }
        }
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys[0].kind, EventKind::KeyDown);
        EXPECT_FALSE(keys[0].repeat);
        EXPECT_EQ(keys[1].kind, EventKind::KeyDown);
        EXPECT_TRUE(keys[1].repeat);
        EXPECT_EQ(keys[2].kind, EventKind::KeyUp);
        EXPECT_FALSE(keys[2].repeat);
        // The release and the repeat must name the same key as the press, or a receiver that
        // tracks keys by these numbers would lose it.
        for (const Event& k : keys) {
            EXPECT_EQ(k.virtualKey, c.virtualKey);
            EXPECT_EQ(k.scanCode, c.scanCode);
            EXPECT_EQ(k.extended, c.extended);
        }
    }
}

// Every key of a 104-key keyboard against the documented Windows numbers (written as plain
// numbers here, so a wrong named constant cannot hide a wrong value).
TEST_F(EventsTest, EveryKeyHasItsDocumentedVirtualKeyAndScanCode) {
    // Pause and Num Lock share scan code 0x45 and differ in the extended flag, as do keypad * and
    // Print Screen at 0x37. F13 and F24 have a virtual key but scan code 0, and must still arrive.
    const KeyCase cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x08, 0x0E, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, 0x13, 0x45, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 0x14, 0x3A, false},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, 0x21, 0x49, true},
        {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, 0x23, 0x4F, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 0x24, 0x47, true},
        {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0x26, 0x48, true},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 0x27, 0x4D, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 0x28, 0x50, true},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, 0x2C, 0x37, true},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, 0x2D, 0x52, true},
        {SDL_SCANCODE_5, SDLK_5, KMOD_NONE, 0x35, 0x06, false},
        {SDL_SCANCODE_9, SDLK_9, KMOD_NONE, 0x39, 0x0A, false},
        {SDL_SCANCODE_M, SDLK_m, KMOD_NONE, 0x4D, 0x32, false},
        {SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, 0x5A, 0x2C, false},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_NONE, 0x5B, 0x5B, true},
        {SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_NONE, 0x5C, 0x5C, true},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, 0x5D, 0x5D, true},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60, 0x52, false},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 0x65, 0x4C, false},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, 0x69, 0x49, false},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, 0x6A, 0x37, false},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, 0x6B, 0x4E, false},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, 0x6D, 0x4A, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x6E, 0x53, false},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, 0x6F, 0x35, true},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, 0x0C, 0x4C, false},           // Num Lock off: Clear
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, 0x2D, 0x52, false},           // Insert
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, 0x2E, 0x53, false}, // Delete
        {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, 0x22, 0x51, false},           // Page Down
        {SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, 0x74, 0x3F, false},
        {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, 0x79, 0x44, false},
        {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, 0x7A, 0x57, false},
        {SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, 0x7C, 0x00, false},
        {SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, 0x87, 0x00, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, 0x90, 0x45, true},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, 0x91, 0x46, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, 0x11, 0x1D, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, 0x12, 0x38, true},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, 0xBA, 0x27, false},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, 0xBB, 0x0D, false},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE, 0xBC, 0x33, false},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, 0xBD, 0x0C, false},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, 0xBE, 0x34, false},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_NONE, 0xBF, 0x35, false},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, 0xC0, 0x29, false},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_NONE, 0xDB, 0x1A, false},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_NONE, 0xDC, 0x2B, false},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_NONE, 0xDD, 0x1B, false},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, 0xDE, 0x28, false},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_NONE, 0xE2, 0x56, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        platform::ResetEventsForTests();
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod);
        std::vector<Event> events = Drain();
        // Only the first event is checked: the key comes before any character it makes, such as
        // the 8 that follows Backspace.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, EventKind::KeyDown);
        EXPECT_EQ(events[0].virtualKey, c.virtualKey);
        EXPECT_EQ(events[0].scanCode, c.scanCode);
        EXPECT_EQ(events[0].extended, c.extended);
    }
}

TEST_F(EventsTest, KeyFlagsPackIntoTheOldLayout) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    // The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. Bit 24 marks an
    // extended key, 29 Alt, 30 that the key was down before, and 31 a release. So 0x21 on top is
    // bits 29 and 24, 0x41 is 30 and 24, and 0xC1 is 31, 30 and 24.
    EXPECT_EQ(platform::PackKeyFlags(events[0]), 0x214B0001u); // alt, extended, scan 0x4B
    EXPECT_EQ(platform::PackKeyFlags(events[1]), 0x414B0001u); // repeat: previous state down
    EXPECT_EQ(platform::PackKeyFlags(events[2]), 0xC14B0001u); // released
}

TEST_F(EventsTest, HeldKeysAndButtonsAreKnown) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6);
    // Held state follows the polled events, not the pushed ones, so the queue has to be drained
    // before asking.
    Drain();
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::SHIFT));
    // The event itself carries only the generic SHIFT, but the held state also knows the side.
    // Mouse buttons are asked for in the same way, by a virtual key.
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::RSHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::LSHIFT));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::LBUTTON));
    PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6);
    Drain();
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::SHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::LBUTTON));
}

TEST_F(EventsTest, TheGenericModifierIsHeldWhileEitherSideIs) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_SHIFT);
    // The left key goes up while the right one is still down. If the release simply cleared the
    // generic SHIFT, the modifier would seem released too early.
    PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL);
    Drain();
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::SHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::LSHIFT));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::RSHIFT));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::CONTROL));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::RCONTROL));
    // Only when the last side goes up may the generic key be reported as up.
    PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    Drain();
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::SHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::CONTROL));
}

TEST_F(EventsTest, KeysWithoutAVirtualKeyAreDropped) {
    // This media key has no virtual key in the layer's table. Both its press and its release
    // vanish, so no receiver sees half a pair.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EventsTest, AcceleratorsArriveAsCommandsBeforeTheirKey) {
    // The three ways to a command: Ctrl+Shift+F, Alt+Enter, and Alt with the keypad's Enter, here
    // as an automatic repeat with the right Alt.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL | KMOD_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, true);
    std::vector<Event> events = Drain();
    std::vector<Event> commands;
    for (const Event& e : events) {
        if (e.kind == EventKind::Command) {
            commands.push_back(e);
        }
    }
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].command, platform::COMMAND_TOGGLE_FOOTSTEPS);
    EXPECT_EQ(commands[1].command, platform::COMMAND_TOGGLE_FULL_SCREEN);
    EXPECT_EQ(commands[2].command, platform::COMMAND_TOGGLE_FULL_SCREEN);
    // The repeat mark is passed on with the command, so a receiver can tell a held key from a new
    // press and avoid toggling again and again.
    EXPECT_TRUE(commands[2].repeat);
    // The key follows its command; Ctrl+Shift+F also types Ctrl+F's control code 6, Alt+Enter
    // types nothing.
    ASSERT_EQ(events.size(), 7u);
    // The seven are command, key and character for F, then command and key for each of the two
    // Enters.
    EXPECT_EQ(events[0].kind, EventKind::Command);
    EXPECT_EQ(events[1].kind, EventKind::KeyDown);
    EXPECT_EQ(events[1].virtualKey, 'F');
    EXPECT_EQ(events[2].kind, EventKind::Char);
    EXPECT_EQ(events[2].character, 6);
    EXPECT_EQ(events[3].kind, EventKind::Command);
    EXPECT_EQ(events[4].kind, EventKind::KeyDown);
    EXPECT_EQ(events[4].virtualKey, platform::vk::RETURN);
}

TEST_F(EventsTest, OtherModifierCombinationsAreNoCommands) {
    // The modifiers must match exactly: Shift missing, Alt too many, Ctrl too many, and none at
    // all.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL | KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    for (const Event& e : Drain()) {
        EXPECT_NE(e.kind, EventKind::Command);
    }
}

TEST_F(EventsTest, TypedTextArrivesAsUtf16Units) {
    PushText("a\xC3\xA9\xE2\x82\xAC"); // a, e acute, euro sign
    PushText("\xF0\x9F\x98\x80");      // a character outside the basic plane
    std::vector<uint16_t> units;
    for (const Event& e : Drain()) {
        ASSERT_EQ(e.kind, EventKind::Char);
        units.push_back(e.character);
    }
    // Characters are split into 16-bit units: C3 A9 becomes 0xE9 and E2 82 AC becomes 0x20AC. The
    // last one is U+1F600; less 0x10000 that leaves 0xF600, whose upper ten bits give 0xD83D and
    // whose lower ten give 0xDE00, two Char events in that order.
    EXPECT_EQ(units, (std::vector<uint16_t>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
}

TEST_F(EventsTest, LeftAltKeysTypeNoText) {
    struct Case {
        Uint16 mod;
        const char* text;
        // Whether the text that follows the key press may arrive as a character.
        bool typed;
    };
    const Case cases[] = {
        {KMOD_LALT, "x", false}, // a system key: Alt+X is a shortcut only
        {KMOD_LALT | KMOD_LSHIFT, "X", false},
        {KMOD_RALT, "@", true},              // AltGr types its character
        {KMOD_LCTRL | KMOD_LALT, "@", true}, // so does Ctrl+Alt
        {KMOD_LSHIFT, "X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::ResetEventsForTests();
        // The key press comes first because its modifiers decide what happens to the text after
        // it; the text event itself carries none.
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, c.mod);
        PushText(c.text);
        int chars = 0;
        for (const Event& e : Drain()) {
            chars += e.kind == EventKind::Char;
        }
        EXPECT_EQ(chars, c.typed ? 1 : 0);
    }
    // The next plain key types again.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_NONE);
    PushText("x");
    std::vector<Event> events = Drain();
    // The key press and its character, so the suppression does not outlast the key that caused it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].character, 'x');
}

TEST_F(EventsTest, KeysThatTypeNoTextStillMakeTheirCharacters) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        // Ctrl with a letter gives the letter's place in the alphabet: A is 1 and V is 22.
        int character; // -1: none
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 1},
        {SDL_SCANCODE_V, SDLK_v, KMOD_RCTRL, 22},
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, -1},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, -1},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        platform::ResetEventsForTests();
        // No text event is pushed, so a character seen here was made from the key alone. Plain A
        // must make none: its character comes with SDL's text event, and making one here as well
        // would type it twice.
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod);
        std::vector<Event> events = Drain();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, EventKind::KeyDown);
        if (c.character < 0) {
            // The key press stands alone, as for an arrow key or for Escape with Alt.
            EXPECT_EQ(events.size(), 1u);
        } else {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[1].kind, EventKind::Char);
            EXPECT_EQ(events[1].character, c.character);
        }
    }
}

TEST_F(EventsTest, MouseButtonsArriveWithClientCoordinates) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 52);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 639, 479, 2);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, -5, 500); // captured: outside the client area
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, EventKind::MouseDown);
    EXPECT_EQ(events[0].button, platform::MouseButton::Left);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 50);
    EXPECT_EQ(events[0].clicks, 1);
    EXPECT_EQ(events[1].kind, EventKind::MouseUp);
    EXPECT_EQ(events[1].x, 101);
    EXPECT_EQ(events[1].y, 52);
    EXPECT_EQ(events[2].button, platform::MouseButton::Right);
    EXPECT_EQ(events[2].clicks, 2);
    EXPECT_EQ(events[3].kind, EventKind::MouseUp);
    EXPECT_EQ(events[3].x, -5);
    EXPECT_EQ(events[3].y, 500);
    // A button event moves the known cursor position too, without any motion event, and the
    // position is not clamped to the window.
    EXPECT_EQ(platform::GetCursorPosition(), (platform::Point{-5, 500}));
}

TEST_F(EventsTest, MouseMovesUpdateTheCursorPosition) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 320;
    e.motion.y = 200;
    // The motion event is the only source of the new position here; the real pointer is not moved.
    SDL_PushEvent(&e);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::MouseMove);
    EXPECT_EQ(platform::GetCursorPosition(), (platform::Point{320, 200}));
}

TEST_F(EventsTest, WindowEventsAreTranslated) {
    // The two numbers matter only to the size event, where they are the new width and height.
    auto push = [&](Uint8 which, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.data1 = a;
        e.window.data2 = b;
        SDL_PushEvent(&e);
    };
    push(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    push(SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_EXPOSED);
    push(SDL_WINDOWEVENT_CLOSE);
    std::vector<Event> events = Drain();
    // Each of the six gives exactly one event, in the order pushed.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, EventKind::Size);
    EXPECT_EQ(events[0].width, 800);
    EXPECT_EQ(events[0].height, 600);
    EXPECT_FALSE(events[0].minimized);
    EXPECT_EQ(events[1].kind, EventKind::Size);
    // Minimizing arrives as a Size event with the flag set and a width of 0, so a receiver has to
    // look at the flag before using the size.
    EXPECT_TRUE(events[1].minimized);
    EXPECT_EQ(events[1].width, 0);
    EXPECT_EQ(events[2].kind, EventKind::Activate);
    EXPECT_TRUE(events[2].active);
    EXPECT_EQ(events[3].kind, EventKind::Activate);
    EXPECT_FALSE(events[3].active);
    EXPECT_EQ(events[4].kind, EventKind::Paint);
    EXPECT_EQ(events[5].kind, EventKind::Destroy);
}

TEST_F(EventsTest, CloseRequestAndQuitArriveInOrder) {
    window->RequestClose();
    // The quit is posted straight after the close request and must not overtake it, so that the
    // window's end is handled before the loop's. The number 3 comes back as the event's code.
    platform::PostQuit(3);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::Destroy);
    EXPECT_EQ(events[1].kind, EventKind::Quit);
    EXPECT_EQ(events[1].code, 3);
}

TEST_F(EventsTest, MusicNotifyFromAnotherThreadWakesTheWait) {
    std::thread poster([] {
        // The delay gives the main thread time to go to sleep in WaitEvent, so that the post has
        // to wake it and is not just found in the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::PostMusicNotify(7);
    });
    Event e;
    bool got = platform::WaitEvent(e, 10000);
    // Joined before the assertion: a failing ASSERT_TRUE returns at once, and destroying a thread
    // that was not joined ends the whole program.
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(e.kind, EventKind::MusicNotify);
    EXPECT_EQ(e.code, 7);
}

TEST_F(EventsTest, WaitEndsOnTimeOutOrWake) {
    Event e;
    // Nothing is queued, so the wait runs its 10 ms and returns false.
    EXPECT_FALSE(platform::WaitEvent(e, 10));
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A wake is no event: it ends the wait with false, the same result as a time-out, so a
        // caller cannot tell the two apart by the return value.
        platform::WakeEventWait();
    });
    EXPECT_FALSE(platform::WaitEvent(e, 10000)); // returns at the wake, long before the time-out
    waker.join();
}

// Voluntary context switches of the calling thread so far: each sleep and wake-up counts one.
long ThreadWakeUps() {
    // RUSAGE_THREAD is a Linux count for the calling thread alone, so other threads do not disturb
    // it. It is a running total; tests compare two readings.
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST_F(EventsTest, AnIdleWaitSleepsUnderTheDummyDriver) {
    // The sleeping behaviour is checked for this driver, so the test stops if another one is in
    // use.
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
    Event e;
    const long before = ThreadWakeUps();
    EXPECT_FALSE(platform::WaitEvent(e, 200));
    // One sleep to the deadline, not one per millisecond.
    EXPECT_LT(ThreadWakeUps() - before, 20);
}

TEST_F(EventsTest, ASocketEndsTheWaitWhenItBecomesReadable) {
    int pair[2];
    // The two ends are connected: a byte written to pair[1] makes pair[0] readable.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(::write(pair[1], "x", 1), 1);
    });
    Event e;
    const long before = ThreadWakeUps();
    const auto start = std::chrono::steady_clock::now();
    bool readable = false;
    // The braces give the socket, whether room to send should end the wait too, and where to
    // report readable bytes. The result is false because a ready socket is not an event; readable
    // tells the reason.
    EXPECT_FALSE(platform::WaitEvent(e, 10000, {pair[0], false, &readable}));
    // Half of the time-out shows that the socket ended the wait and not the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_LT(ThreadWakeUps() - before, 20);
    EXPECT_TRUE(readable) << "bytes that came during the wait";
    // The byte is never read, so pair[0] is still readable when the next wait begins.
    writer.join();
    // A socket ready before the wait (bytes the caller did not take) ends it after one short
    // slice instead of at once, so the loop cannot spin on it.
    readable = false;
    EXPECT_FALSE(platform::WaitEvent(e, 10000, {pair[0], false, &readable}));
    EXPECT_TRUE(readable) << "bytes that were there before the wait";
    // Room to send ends the wait when asked for, and is no bytes to read; a quiet socket says
    // nothing.
    readable = false;
    EXPECT_FALSE(platform::WaitEvent(e, 10000, {pair[1], true, &readable}));
    EXPECT_FALSE(readable);
    // The same end without asking for room to send: nothing was written to it, so this wait runs
    // out its 20 ms.
    EXPECT_FALSE(platform::WaitEvent(e, 20, {pair[1], false, &readable}));
    EXPECT_FALSE(readable);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(EventsWithoutWindow, PostedEventsStillArrive) {
    // A plain test without the fixture, so it creates no window; posting and waiting must work
    // without one, for example before it is opened.
    platform::ResetEventsForTests();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        platform::PostMusicNotify(1);
    });
    Event e;
    EXPECT_TRUE(platform::WaitEvent(e, 10000));
    EXPECT_EQ(e.kind, EventKind::MusicNotify);
    // Joined at the end, since the expectations above do not return early.
    poster.join();
}

TEST(KeyCodes, ScanCodesMapToVirtualKeysAndNames) {
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x1E), 'A');
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x02), '1');
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x2A), platform::vk::SHIFT);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x36), platform::vk::SHIFT);
    // A bare scan code stands for the key without the extended flag, here the keypad's 7, which is
    // Home as long as Num Lock is off.
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x47), platform::vk::HOME);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x58), platform::vk::F1 + 11);
    // One past F12's 0x58 there is no key, and 0 says so.
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x59), 0);
    // Pairs of scan code and expected virtual key. Where two keys share a code the one for the
    // bare code is fixed here: 0x45 gives Num Lock (0x90) rather than Pause, and 0x37 gives keypad
    // * (0x6A).
    const std::pair<uint16_t, uint16_t> more[] = {
        {0x0B, 0x30}, {0x0C, 0xBD}, {0x0D, 0xBB}, {0x1A, 0xDB}, {0x1B, 0xDD}, {0x1D, 0x11}, {0x27, 0xBA},
        {0x28, 0xDE}, {0x29, 0xC0}, {0x2B, 0xDC}, {0x33, 0xBC}, {0x34, 0xBE}, {0x35, 0xBF}, {0x37, 0x6A},
        {0x38, 0x12}, {0x3A, 0x14}, {0x3B, 0x70}, {0x44, 0x79}, {0x45, 0x90}, {0x46, 0x91}, {0x4A, 0x6D},
        {0x4C, 0x0C}, {0x4E, 0x6B}, {0x52, 0x2D}, {0x53, 0x2E}, {0x56, 0xE2}, {0x57, 0x7A},
    };
    for (const auto& [scan, key] : more) {
        EXPECT_EQ(platform::ScanCodeToVirtualKey(scan), key) << std::hex << scan;
    }
    EXPECT_EQ(platform::KeyNameForScanCode(0x01), "Esc");
    EXPECT_EQ(platform::KeyNameForScanCode(0x47), "Num 7");
    // The second argument asks for the extended key at the same code. Where there is none, as for
    // A, the ordinary name is returned.
    EXPECT_EQ(platform::KeyNameForScanCode(0x47, true), "Home");
    EXPECT_EQ(platform::KeyNameForScanCode(0x1E, true), "A");
    // A number beyond any scan code gives an empty name instead of reading outside the table.
    EXPECT_EQ(platform::KeyNameForScanCode(500), "");
    // Every letter's scan code leads back to its letter.
    const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // The codes are listed in alphabetical order, so index 0 is A (0x1E) and index 16 is Q (0x10).
    // Both lookups must agree on the letter.
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(platform::ScanCodeToVirtualKey(letters[i]), 'A' + i);
        EXPECT_EQ(platform::KeyNameForScanCode(letters[i]), std::string(1, static_cast<char>('A' + i)));
    }
}

} // namespace
