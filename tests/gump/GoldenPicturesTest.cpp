// Pictures drawn from the forged art, compared exactly with the files under tests/gump/golden.
#include "GumpTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/SimpleGumps.h"

#include <fstream>
#include <iterator>

namespace {

using gumptest::ExpectGolden;
using gumptest::ExpectGoldenScreen;
using gumptest::GumpTest;

// Draws frames, nested gumps, buttons and a message box, and compares each picture with one stored
// as text. The frame test draws into a bitmap of its own. The others share the back buffer, so
// they fill it first, then add gumps to the manager, draw them all and compare one region.
constexpr int kMessageFrame = 2600;
constexpr int kTextFrame = 3000;
// Any nonzero colour would do: zero is written as a dot in the stored text, so world pixels left
// uncovered stay distinct from black.
constexpr uint16_t kWorld = 0x0C63;

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void LoadForgedFonts() {
    std::ifstream in(testsupport::FixtureDir() / "fonts.mul", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()));
}

// The background goes into frame 0 before the gump is added. x and y count from the parent's
// corner.
CGump* FramedGump(int x, int y, int w, int h, int baseArt, CGump* parent) {
    auto* g = new CGump(x, y, parent, nullptr, 1, w, h);
    DrawFramedBackground(baseArt, *g->CreateFrame(0, w, h), 1);
    CGumpManager::AddGump(g, parent);
    return g;
}

void FillWorld() {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
}

TEST_F(GumpTest, FramedBackgroundsAtSeveralSizes) {
    const struct {
        int w, h, plain;
        const char* name;
    } cases[] = {
        {20, 20, 1, "frame_20x20.txt"}, // smaller than two corners: corners overlap
        {64, 40, 1, "frame_64x40.txt"},
        {150, 90, 1, "frame_150x90_plain.txt"},
        {150, 90, 0, "frame_150x90_decorated.txt"},
    };
    for (const auto& c : cases) {
        Bitmap16 picture(static_cast<uint16_t>(c.w), static_cast<uint16_t>(c.h));
        DrawFramedBackground(kMessageFrame, picture, c.plain);
        ExpectGolden(c.name, picture);
    }
}

TEST_F(GumpTest, NestedGumpsWithFrames) {
    FillWorld();
    CGump* window = FramedGump(40, 30, 180, 120, kMessageFrame, nullptr);
    CGump* panel = FramedGump(20, 24, 90, 60, kTextFrame, window);
    // 50 + 60 = 110 against a panel 90 wide, and 30 + 40 = 70 against its height of 60.
    FramedGump(50, 30, 60, 40, 3500, panel); // reaches past the panel's right edge
    auto* ok = new CButtonGump(120, 80, window, 0, 0, nullptr, 1153, 1155, 0);
    CGumpManager::AddGump(ok, window);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    // The region leaves a margin of world around the window, which covers 40 to 220 across and 30
    // to 150 down.
    ExpectGoldenScreen("nested_gumps.txt", Rect{30, 20, 240, 160});
}

TEST_F(GumpTest, ButtonsInTheirThreeStatesAndDisabled) {
    FillWorld();
    CGump* window = FramedGump(10, 10, 300, 60, kTextFrame, nullptr);
    CButtonGump* buttons[4];
    for (int i = 0; i < 4; ++i) {
        // The buttons start at 10, 80, 150 and 220 inside the window.
        buttons[i] = new CButtonGump(10 + 70 * i, 18, window, 0, 0, nullptr, 1150, 1152, 0);
        buttons[i]->hoverArt = 1151;
        CGumpManager::AddGump(buttons[i], window);
    }
    buttons[1]->hovered = 1;
    buttons[2]->curFrame = 1;
    buttons[3]->disabled = 1;
    buttons[3]->hovered = 1; // a disabled button shows no hover art
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    ExpectGoldenScreen("buttons_normal_hover_pressed_disabled.txt", Rect{10, 10, 310, 70});
}

TEST_F(GumpTest, AMessageBox) {
    LoadForgedFonts();
    FillWorld();
    CGump* box = CGumpManager::OpenMessageGump("Connecting...", nullptr, false, false, false);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    ExpectGoldenScreen("message_box.txt", box->ScreenRect());
}

} // namespace
