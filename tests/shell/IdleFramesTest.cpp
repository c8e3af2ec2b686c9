// Frames while nothing happens: drawn while something may change the picture, then only now
// and then, and at once again on input, on world areas to redraw or on a gump that moves.
#include "shell/IdleFrames.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "render/DirtyRects.h"

#include <gtest/gtest.h>

namespace {

// One frame tick: true when it was drawn (and then it changed the screen or not).
bool Frame(bool changed = false) {
    if (!IdleFrames::ShouldDraw()) {
        return false;
    }
    IdleFrames::NoteDrawn(changed);
    return true;
}

int DrawnOf(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        drawn += Frame() ? 1 : 0;
    }
    return drawn;
}

TEST(IdleFramesTest, AQuietPictureIsDrawnNowAndThenUntilSomethingHappens) {
    ResetDirtyRects();
    IdleFrames::ResetForTests();
    EXPECT_TRUE(Frame(true));
    // The first frames that change nothing are still drawn.
    EXPECT_EQ(DrawnOf(IdleFrames::IDLE_AFTER_FRAMES), IdleFrames::IDLE_AFTER_FRAMES);
    // Then one in IDLE_REDRAW_FRAMES.
    EXPECT_EQ(DrawnOf(3 * IdleFrames::IDLE_REDRAW_FRAMES), 3);
    EXPECT_EQ(IdleFrames::SkippedFrames(), 3 * (IdleFrames::IDLE_REDRAW_FRAMES - 1));

    // Input: drawn at once, and the quiet count starts again from that frame.
    IdleFrames::NoteActivity();
    EXPECT_EQ(DrawnOf(IdleFrames::IDLE_AFTER_FRAMES), IdleFrames::IDLE_AFTER_FRAMES);
    EXPECT_FALSE(Frame());

    // A world area waiting to be drawn.
    DirtyRect(Rect{0, 0, 10, 10});
    EXPECT_TRUE(Frame());
    ResetDirtyRects();
    DrawnOf(IdleFrames::IDLE_AFTER_FRAMES + IdleFrames::IDLE_REDRAW_FRAMES);
    EXPECT_FALSE(Frame());

    // A gump that opens, and one that moves.
    CGump* gump = new CGump(10, 10, nullptr, nullptr, 1, 50, 40);
    CGumpManager::AddGump(gump, nullptr);
    EXPECT_TRUE(Frame());
    DrawnOf(IdleFrames::IDLE_AFTER_FRAMES + IdleFrames::IDLE_REDRAW_FRAMES);
    EXPECT_FALSE(Frame());
    gump->x += 5;
    EXPECT_TRUE(Frame());
    delete gump;
    EXPECT_TRUE(Frame());

    // A frame that changed the screen keeps the frames coming.
    DrawnOf(IdleFrames::IDLE_AFTER_FRAMES + IdleFrames::IDLE_REDRAW_FRAMES);
    while (!Frame(true)) {
    }
    EXPECT_EQ(DrawnOf(IdleFrames::IDLE_AFTER_FRAMES), IdleFrames::IDLE_AFTER_FRAMES);
}

} // namespace
