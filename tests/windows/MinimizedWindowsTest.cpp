// The minimized-window slots: the grid filled column by column, the 37th window without a slot,
// minimize-restore-minimize, and a destroyed window giving back its own slot only.
#include "windows/MinimizedWindows.h"
#include "app/Settings.h"
#include "tests/gump/GumpTestSupport.h"

#include <utility>
#include <vector>

namespace {

class MinimizedWindowsTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        ResetMinimizedSlotsForTests();
        InstallMinimizedSlotHooks();
        settings.AutoArrangeMinimized = true;
    }
    void TearDown() override {
        GumpTest::TearDown();
        ResetMinimizedSlotsForTests();
        settings.AutoArrangeMinimized = true;
    }
    static CGump* Window(int x, int y) {
        auto* g = new CGump(x, y, nullptr, nullptr, 1, 40, 30);
        CGumpManager::AddGump(g, nullptr);
        return g;
    }
};

TEST_F(MinimizedWindowsTest, SlotsFillColumnByColumnAndTheThirtySeventhStaysWhereItWasMade) {
    std::vector<std::pair<int, int>> want;
    for (int x = 16; x <= 496; x += 96) {
        for (int y = 16; y <= 336; y += 64) {
            want.emplace_back(x, y);
        }
    }
    ASSERT_EQ(want.size(), 36u);
    std::vector<CGump*> windows;
    for (int i = 0; i < 37; ++i) {
        windows.push_back(Window(300, 200 + i));
        MinimizeWindow(windows.back());
    }
    for (size_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_pair(windows[i]->x, windows[i]->y), want[i]);
        EXPECT_EQ(std::make_pair(windows[i]->slotX, windows[i]->slotY), want[i]);
    }
    EXPECT_EQ(windows[36]->x, 300);
    EXPECT_EQ(windows[36]->y, 236);
    EXPECT_EQ(windows[36]->slotX, 0);
    EXPECT_EQ(MinimizedSlotCount(), 36u);
}

TEST_F(MinimizedWindowsTest, MinimizeRestoreMinimizeReturnsToWhereTheSmallFormStood) {
    CGump* w = Window(300, 200);
    MinimizeWindow(w);
    EXPECT_EQ(w->x, 16);
    w->x = 50; // the player moves the small form
    w->y = 60;
    RestoreWindow(w);
    EXPECT_EQ(w->x, 300);
    EXPECT_EQ(w->y, 200);
    EXPECT_EQ(MinimizedSlotCount(), 0u);
    // Another window takes the freed slot; the first goes back to where its small form was.
    CGump* other = Window(10, 10);
    MinimizeWindow(other);
    EXPECT_EQ(other->x, 16);
    MinimizeWindow(w);
    EXPECT_EQ(w->x, 50);
    EXPECT_EQ(w->y, 60);
    EXPECT_EQ(MinimizedSlotCount(), 1u);
}

TEST_F(MinimizedWindowsTest, ADestroyedWindowFreesItsOwnSlotOnly) {
    CGump* first = Window(300, 200);
    MinimizeWindow(first);
    RestoreWindow(first); // gives (16, 16) back but remembers it
    CGump* second = Window(300, 200);
    MinimizeWindow(second); // takes (16, 16)
    delete first;           // must not free the second window's slot
    EXPECT_EQ(MinimizedSlotCount(), 1u);
    CGump* third = Window(300, 200);
    MinimizeWindow(third);
    EXPECT_EQ(std::make_pair(third->x, third->y), std::make_pair(16, 80)); // not stacked on the second
    delete second;
    EXPECT_EQ(MinimizedSlotCount(), 1u);
    CGump* fourth = Window(300, 200);
    MinimizeWindow(fourth);
    EXPECT_EQ(std::make_pair(fourth->x, fourth->y), std::make_pair(16, 16));
}

TEST_F(MinimizedWindowsTest, WithTheSettingOffOrANarrowScreenNoSlotIsTaken) {
    settings.AutoArrangeMinimized = false;
    CGump* w = Window(300, 200);
    MinimizeWindow(w);
    EXPECT_EQ(w->x, 300); // its first small-form position: where it was made
    EXPECT_EQ(MinimizedSlotCount(), 0u);
    settings.AutoArrangeMinimized = true;
    GraphicManager::SetClientSize(128, 480);
    CGump* narrow = Window(70, 70);
    MinimizeWindow(narrow);
    EXPECT_EQ(narrow->x, 70);
    EXPECT_EQ(MinimizedSlotCount(), 0u);
    GraphicManager::SetClientSize(129, 480);
    int x = -1;
    int y = -1;
    EXPECT_TRUE(FindFreeMinimizedSlot(narrow, x, y));
    EXPECT_EQ(x, 16);
}

} // namespace
