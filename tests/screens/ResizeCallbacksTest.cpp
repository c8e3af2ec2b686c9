// The resize-button callbacks: each family's limits from the window's position and size (the
// outline keeps widths even, so 93 becomes 94).
#include "screens/ResizeCallbacks.h"
#include "gump/CResizeGump.h"
#include "tests/gump/GumpTestSupport.h"

namespace {

using ResizeCallbacksTest = gumptest::GumpTest;

// The first three families pin the width, giving 200 as both minimum and maximum, so only the
// height can change. The other three may grow to the screen's edge: 640 - 30 = 610 wide and 480 -
// 40 = 440 high for a window at (30, 40).
TEST_F(ResizeCallbacksTest, EachFamilyGetsItsLimits) {
    const struct {
        const char* name;
        void (*callback)(CGump*);
        int minW, minH, maxW, maxH;
    } cases[] = {
        {"skills", SkillResizeCallback, 200, 220, 200, 480 - 40 - 20},
        {"text", TextResizeCallback, 200, 220, 200, 420},
        {"bulletin", BulletinMessageResizeCallback, 200, 260, 200, 420},
        {"gm chat", GMChatResizeCallback, 94, 98, 640 - 30, 480 - 40},
        {"messenger", MessengerResizeCallback, 94, 98, 610, 440},
        {"chat", ChatResizeCallback, 94, 98, 610, 440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGump* window = gumptest::MakeSolidGump(30, 40, 200, 250, 0x1234);
        c.callback(window);
        CResizeGump* outline = LastResizeOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->pTarget, window);
        EXPECT_EQ(outline->minWidth, c.minW);
        EXPECT_EQ(outline->minHeight, c.minH);
        EXPECT_EQ(outline->maxWidth, c.maxW);
        EXPECT_EQ(outline->maxHeight, c.maxH);
        // The outline goes first because it points at the window as its target. Both are deleted
        // in each round, so every case starts afresh.
        delete outline;
        delete window;
    }
}

} // namespace
