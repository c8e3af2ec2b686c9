// The check box with a label: clicks invert it and tell the parent, a disabled box does neither,
// hover arts are shown only when the box has them, and its size and label placement.
#include "GumpTestSupport.h"

#include "gump/CToggleControlGump.h"
#include "render/GumpArt.h"

#include <vector>

namespace {

using gumptest::GumpTest;

constexpr int kOff = 0x0300; // the forged check box, clear and ticked
constexpr int kOn = 0x0301;
constexpr int kHoverOff = 0x0302; // the radio pictures stand in for hover arts
constexpr int kHoverOn = 0x0303;

// Stands in as the parent. It keeps the pointer of each child that reports a change, so a test can
// check both who reported and how often, and it counts the right releases that reach it.
class ToggleWindow : public CGump {
public:
    ToggleWindow() : CGump(100, 100, nullptr, nullptr, 1, 200, 100) { CreateFrame(0, 200, 100)->Fill(7); }
    void HandleChildChanged(CGump* child) override { changed.push_back(child); }
    void HandleRButtonUp(int, int) override { ++rightUps; }
    std::vector<CGump*> changed;
    int rightUps = 0;
};

class ToggleControlTest : public GumpTest {
protected:
    // The base fixture goes first, and the fonts are loaded before any box is built because a
    // label is measured and painted with them. A failed ASSERT_TRUE here leaves SetUp early, and
    // the test body is then not run with a null window.
    void SetUp() override {
        GumpTest::SetUp();
        const auto fonts = testsupport::ReadFileBytes(testsupport::FixtureDir() / "fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        inGameFlag = true;
        window = new ToggleWindow();
        CGumpManager::AddGump(window, nullptr);
    }
    // Each box goes to the same place in the window, so a second one covers the first. Tests that
    // make two boxes call the handlers or read the pictures directly instead of clicking.
    CToggleControlGump* AddBox(const char* label, int state) {
        auto* box = new CToggleControlGump(10, 10, window, kOff, kOn, 1, 0, label, state, 0, 0);
        CGumpManager::AddGump(box, window);
        return box;
    }
    static void Click(const CGump* box) {
        const Rect r = box->ScreenRect();
        MouseManager::SetMousePos(r.left + 3, r.top + 3);
        MouseManager::OnLButtonDown(r.left + 3, r.top + 3);
        MouseManager::OnLButtonUp(r.left + 3, r.top + 3);
    }
    // Samples frame 0 at the middle of the art, which works because the art is painted at the
    // frame's origin. For an art 14 or 15 pixels in size, the division gives 7, the point the
    // hover test compares with.
    static uint16_t Corner(const CToggleControlGump* box, int art) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
        return box->Frame(0)->At(w / 2, h / 2);
    }
    ToggleWindow* window = nullptr;
};

TEST_F(ToggleControlTest, AClickInvertsTheBoxAndTellsTheParentUnlessDisabled) {
    CToggleControlGump* box = AddBox("Label", 0);
    Click(box);
    EXPECT_EQ(box->state, 1);
    EXPECT_EQ(window->changed, (std::vector<CGump*>{box}));
    EXPECT_EQ(box->Frame(0)->At(7, 7), GetGumpArtPixel(kOn, 7, 7));
    Click(box);
    EXPECT_EQ(box->state, 0);
    EXPECT_EQ(box->Frame(0)->At(7, 7), GetGumpArtPixel(kOff, 7, 7));
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    // From here the list must stay at the two entries left by the earlier clicks: a disabled box
    // takes the click but neither changes state nor reports.
    box->disabled = 1;
    Click(box);
    EXPECT_EQ(box->state, 0);
    EXPECT_EQ(window->changed.size(), 2u);
    // A right release goes to the parent.
    const Rect r = box->ScreenRect();
    // The box is still disabled at this point, so this also shows that being disabled does not
    // stop a right release from reaching the parent.
    MouseManager::OnRButtonDown(r.left + 3, r.top + 3);
    MouseManager::OnRButtonUp(r.left + 3, r.top + 3);
    EXPECT_EQ(window->rightUps, 1);
}

TEST_F(ToggleControlTest, HoverArtsShowOnlyWhenTheBoxHasThem) {
    CToggleControlGump* plain = AddBox(nullptr, 1);
    // This picture serves for both boxes below, since they are built with the same arts, the same
    // state and no label.
    const std::vector<uint16_t> before = plain->Frame(0)->pixels;
    plain->HandleMouseMove(2, 2);
    EXPECT_EQ(plain->Frame(0)->pixels, before);
    CToggleControlGump* hover = AddBox(nullptr, 1);
    hover->hoverOffArt = kHoverOff;
    hover->hoverOnArt = kHoverOn;
    hover->HandleMouseMove(2, 2);
    EXPECT_EQ(Corner(hover, kHoverOn), GetGumpArtPixel(kHoverOn, 7, 7));
    // Leaving must bring back the plain ticked picture, pixel for pixel, not just drop the hover
    // art.
    hover->HandleMouseMoveAway();
    EXPECT_EQ(hover->Frame(0)->pixels, before);
}

TEST_F(ToggleControlTest, TheLabelWidensTheBoxToAnEvenWidth) {
    int artWidth = 0;
    int artHeight = 0;
    GetGumpArtSize(kOff, &artWidth, &artHeight);
    CToggleControlGump* bare = AddBox("", 0);
    // An empty label still keeps the 4-pixel gap, and an odd art width gets one more pixel: 15
    // gives 15 + 4 + 1 = 20, while 14 gives 18.
    EXPECT_EQ(bare->width, artWidth + 4 + (artWidth % 2));
    EXPECT_EQ(bare->height, artHeight);
    CToggleControlGump* labelled = AddBox("Don't show again", 0);
    int textWidth = 0;
    int textHeight = 0;
    int baseline = 0;
    FontManager::GetStringInfo(1, "Don't show again", textWidth, textHeight, baseline);
    EXPECT_EQ(labelled->width % 2, 0);
    // Only a lower bound is checked, because rounding up to an even width can add a pixel after
    // the text.
    EXPECT_GE(labelled->width, artWidth + 4 + textWidth);
    // The label is painted right of the art, the gap left clear.
    const Bitmap16& picture = *labelled->Frame(0);
    bool inked = false;
    for (int y = 0; y < picture.height; ++y) {
        EXPECT_EQ(picture.At(artWidth + 1, y), 0);
        for (int x = artWidth + 4; x < picture.width; ++x) {
            inked = inked || picture.At(x, y) != 0;
        }
    }
    EXPECT_TRUE(inked);
}

} // namespace
