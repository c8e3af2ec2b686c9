#include "platform/Events.h"
#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::Event;
using platform::EventKind;

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetEventsForTests();
        window = platform::Window::Create("Korvane", 640, 480);
        ASSERT_TRUE(window) << platform::LastError();
        Event created;
        ASSERT_TRUE(platform::PollEvent(created));
        ASSERT_EQ(created.kind, EventKind::Create);
        platform::ResetEventsForTests();
    }
    void TearDown() override {
        window.reset();
        platform::ResetEventsForTests();
    }

    static void PushKey(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                        bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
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
    SDL_Keycode sym;
    Uint16 mod;
    uint16_t virtualKey;
    uint16_t scanCode;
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
        platform::ResetEventsForTests();
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod);
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod, true);
        PushKey(SDL_KEYUP, c.scancode, c.sym, c.mod);
        std::vector<Event> keys;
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
        for (const Event& k : keys) {
            EXPECT_EQ(k.virtualKey, c.virtualKey);
            EXPECT_EQ(k.scanCode, c.scanCode);
            EXPECT_EQ(k.extended, c.extended);
        }
    }
}

TEST_F(EventsTest, KeyFlagsPackIntoTheOldLayout) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(platform::PackKeyFlags(events[0]), 0x214B0001u); // alt, extended, scan 0x4B
    EXPECT_EQ(platform::PackKeyFlags(events[1]), 0x414B0001u); // repeat: previous state down
    EXPECT_EQ(platform::PackKeyFlags(events[2]), 0xC14B0001u); // released
}

TEST_F(EventsTest, HeldKeysAndButtonsAreKnown) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6);
    Drain();
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::SHIFT));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::RSHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::LSHIFT));
    EXPECT_TRUE(platform::IsKeyDown(platform::vk::LBUTTON));
    PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6);
    Drain();
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::SHIFT));
    EXPECT_FALSE(platform::IsKeyDown(platform::vk::LBUTTON));
}

TEST_F(EventsTest, AcceleratorsArriveAsCommandsBeforeTheirKey) {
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
    EXPECT_TRUE(commands[2].repeat);
    // The key follows its command; Ctrl+Shift+F also types Ctrl+F's control code 6, Alt+Enter
    // types nothing.
    ASSERT_EQ(events.size(), 7u);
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
    EXPECT_EQ(units, (std::vector<uint16_t>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
}

TEST_F(EventsTest, KeysThatTypeNoTextStillMakeTheirCharacters) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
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
        PushKey(SDL_KEYDOWN, c.scancode, c.sym, c.mod);
        std::vector<Event> events = Drain();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, EventKind::KeyDown);
        if (c.character < 0) {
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
    EXPECT_EQ(platform::GetCursorPosition(), (platform::Point{-5, 500}));
}

TEST_F(EventsTest, MouseMovesUpdateTheCursorPosition) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 320;
    e.motion.y = 200;
    SDL_PushEvent(&e);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::MouseMove);
    EXPECT_EQ(platform::GetCursorPosition(), (platform::Point{320, 200}));
}

TEST_F(EventsTest, WindowEventsAreTranslated) {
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
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, EventKind::Size);
    EXPECT_EQ(events[0].width, 800);
    EXPECT_EQ(events[0].height, 600);
    EXPECT_FALSE(events[0].minimized);
    EXPECT_EQ(events[1].kind, EventKind::Size);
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
    platform::PostQuit(3);
    std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::Destroy);
    EXPECT_EQ(events[1].kind, EventKind::Quit);
    EXPECT_EQ(events[1].code, 3);
}

TEST_F(EventsTest, MusicNotifyFromAnotherThreadWakesTheWait) {
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::PostMusicNotify(7);
    });
    Event e;
    bool got = platform::WaitEvent(e, 10000);
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(e.kind, EventKind::MusicNotify);
    EXPECT_EQ(e.code, 7);
}

TEST_F(EventsTest, WaitEndsOnTimeOutOrWake) {
    Event e;
    EXPECT_FALSE(platform::WaitEvent(e, 10));
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::WakeEventWait();
    });
    EXPECT_FALSE(platform::WaitEvent(e, 10000)); // returns at the wake, long before the time-out
    waker.join();
}

TEST(EventsWithoutWindow, PostedEventsStillArrive) {
    platform::ResetEventsForTests();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        platform::PostMusicNotify(1);
    });
    Event e;
    EXPECT_TRUE(platform::WaitEvent(e, 10000));
    EXPECT_EQ(e.kind, EventKind::MusicNotify);
    poster.join();
}

TEST(KeyCodes, ScanCodesMapToVirtualKeysAndNames) {
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x1E), 'A');
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x02), '1');
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x2A), platform::vk::SHIFT);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x36), platform::vk::SHIFT);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x47), platform::vk::HOME);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x58), platform::vk::F1 + 11);
    EXPECT_EQ(platform::ScanCodeToVirtualKey(0x59), 0);
    EXPECT_EQ(platform::KeyNameForScanCode(0x01), "Esc");
    EXPECT_EQ(platform::KeyNameForScanCode(0x47), "Num 7");
    EXPECT_EQ(platform::KeyNameForScanCode(0x47, true), "Home");
    EXPECT_EQ(platform::KeyNameForScanCode(0x1E, true), "A");
    EXPECT_EQ(platform::KeyNameForScanCode(500), "");
    // Every letter's scan code leads back to its letter.
    const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(platform::ScanCodeToVirtualKey(letters[i]), 'A' + i);
        EXPECT_EQ(platform::KeyNameForScanCode(letters[i]), std::string(1, static_cast<char>('A' + i)));
    }
}

} // namespace
