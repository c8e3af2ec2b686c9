/*
 * Sets up everything a control needs to draw and report without the real game data, and takes it
 * down again after each test. SetUp loads fonts and hues from fixture files, saves the settings,
 * clears the hooks and puts a recording window on the screen as parent. Tests hang their controls
 * on that window, send keys or mouse events, and read its counters to see what was reported and
 * how often. Fonts, hues, hooks and settings are shared by the whole program, so TearDown resets
 * them and one test cannot affect the next.
 */
#pragma once
// The controls' fixture: the gump fixture plus the forged 8-bit fonts, Unicode fonts and hues, a
// recording parent window, and helpers that type keys the way the window procedure hands them
// over (characters as their code, movement keys as 0xE000 + the virtual key).
#include "GumpTestSupport.h"

#include "app/Settings.h"
#include "gump/ControlHooks.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace controltest {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kEnd = 0xE023;
constexpr int kHome = 0xE024;
constexpr int kLeft = 0xE025;
constexpr int kUp = 0xE026;
constexpr int kRight = 0xE027;
constexpr int kDown = 0xE028;
constexpr int kDelete = 0xE02E;

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// result.
inline std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(testsupport::FixtureDir() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A window that counts what its controls tell it.
class RecordingWindow : public CGump {
public:
    RecordingWindow() : CGump(40, 40, nullptr, nullptr, 1, 400, 300) {
        CreateFrame(0, 400, 300)->Fill(0x0421);
    }
    void HandleChildChanged(CGump* child) override {
        ++changed;
        lastChanged = child;
    }
    void HandleTab() override { ++tabs; }
    void HandleEnter() override { ++enters; }
    void HandleEscape() override { ++escapes; }
    void HandleChildSelected(CGump*) override { ++selected; }
    void HandleChildActivated(CGump*) override { ++activated; }
    void HandleChildClicked(CGump*) override { ++clicked; }
    void HandleRButtonUp(int, int) override { ++rightUps; }
    // Only records the request. The window's own size stays as it was, so a test can see exactly
    // what was asked for.
    void Resize(int w, int h, int flag) override {
        ++resizes;
        resizedW = w;
        resizedH = h;
        resizedFlag = flag;
    }
    int changed = 0;
    CGump* lastChanged = nullptr;
    int tabs = 0;
    int enters = 0;
    int escapes = 0;
    int selected = 0;
    int activated = 0;
    int clicked = 0;
    int rightUps = 0;
    int resizes = 0;
    int resizedW = 0;
    int resizedH = 0;
    int resizedFlag = 0;
};

class ControlTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        const std::vector<uint8_t> fonts = ReadFixture("fonts.mul");
        // A failed assertion leaves only this function. The window pointer then stays null, so a
        // derived SetUp cannot rely on it.
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        const std::vector<uint8_t> hues = ReadFixture("hues.mul");
        HueManager::Load(hues.data(), hues.size());
        unicodeFonts[0] = ReadFixture("unifont.mul");
        unicodeFonts[1] = ReadFixture("unifont1.mul");
        unicodeFonts[2] = ReadFixture("unifont2.mul");
        for (int i = 0; i < 3; ++i) {
            ASSERT_FALSE(unicodeFonts[i].empty());
            // The font bytes are kept in members and so stay in memory for the whole test, not
            // just during this call.
            UnicodeSetFontData(i, unicodeFonts[i].data(), unicodeFonts[i].size());
        }
        // Taken before any test can change a setting, so that TearDown can put back exactly this
        // state.
        savedSettings = settings;
        ResetControlHooks();
        window = new RecordingWindow;
        CGumpManager::AddGump(window, nullptr);
    }
    void TearDown() override {
        // The base goes first, while the hooks, fonts and settings of the test are still in place.
        // They are reset only afterwards.
        GumpTest::TearDown();
        ResetControlHooks();
        UnicodeResetForTests();
        HueManager::ResetForTests();
        settings = savedSettings;
    }
    // A template, so the key goes to the control through its own type. Keys, in contrast, calls
    // through the base class and takes codes that are not characters.
    template <typename Control> static void Type(Control* control, const std::u16string& keys) {
        for (char16_t k : keys) {
            control->HandleKey(k);
        }
    }
    static void Keys(CGump* control, std::initializer_list<int> keys) {
        for (int k : keys) {
            control->HandleKey(k);
        }
    }

    std::vector<uint8_t> unicodeFonts[3];
    KVSettings savedSettings;
    RecordingWindow* window = nullptr;
};

} // namespace controltest
