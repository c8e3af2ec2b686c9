/*
 * Tests the list of screen rects waiting to be redrawn together with the back buffer, a ring whose
 * start moves when the view scrolls. DirtyRect clips a rect, keeps it from overlapping earlier
 * entries and splits it at the seam where the ring wraps; scrolling shifts the entries, and
 * RenderWorld draws them and empties the list. Too many entries turn into one full redraw, and
 * while that is pending further rects and scrolls are ignored. Most tests therefore start from a
 * drawn frame and compare the list, or the pixels it covers, with a result worked out separately.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RenderTestSupport.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"

namespace {

using rendertest::RenderTest;

constexpr int W = 640;
constexpr int H = 480;

// Gives each test a 640 x 480 buffer and an empty list. The render in SetUp matters: with the new
// buffer's full redraw still pending, a test's own rects would not be recorded.
class DirtyRectsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        GraphicManager::SetClientSize(W, H);
        CreateBackBuffer();
        RenderWorld(); // the new buffer's full invalidation is drawn
    }

    // Copies the list in stored order, including entries that a scroll has emptied, so indexes
    // here match DirtyRectAt.
    std::vector<Rect> Entries() const {
        std::vector<Rect> out;
        for (int i = 0; i < DirtyRectCount(); ++i) {
            out.push_back(DirtyRectAt(i));
        }
        return out;
    }

    // Every non-empty entry lies in the game area, on one side of the seam, and no two overlap.
    void ExpectInvariants() const {
        const auto list = Entries();
        const size_t seam = RingSeam();
        for (size_t i = 0; i < list.size(); ++i) {
            const Rect& r = list[i];
            if (r.IsEmpty()) {
                continue;
            }
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, W);
            EXPECT_LE(r.bottom, H);
            // Positions count row by row from the top left of the game area. A rect's first and
            // last pixels are its lowest and highest positions, so if both lie on the same side of
            // the seam, the whole rect does, and one base offset reaches all its pixels.
            const size_t first = static_cast<size_t>(r.top) * W + r.left;
            const size_t last = static_cast<size_t>(r.bottom - 1) * W + r.right - 1;
            EXPECT_EQ(first < seam, last < seam) << "entry " << i << " straddles the seam";
            for (size_t j = i + 1; j < list.size(); ++j) {
                EXPECT_FALSE(RectsOverlap(r, list[j])) << "entries " << i << " and " << j << " overlap";
            }
        }
    }

    // Pixels covered by the entries.
    std::vector<uint8_t> Coverage() const {
        // One byte per pixel, row by row. A pixel covered twice still reads 1, so overlaps are
        // left for ExpectInvariants to find.
        std::vector<uint8_t> cover(W * H, 0);
        for (const Rect& r : Entries()) {
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, H); ++y) {
                for (int x = std::max(r.left, 0); x < std::min(r.right, W); ++x) {
                    cover[y * W + x] = 1;
                }
            }
        }
        return cover;
    }
};

// Adds a rect to a reference grid, with right and bottom exclusive. Clamping to the game area lets
// callers pass rects that lie partly or wholly outside it.
void Mark(std::vector<uint8_t>& grid, Rect r) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, H); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, W); ++x) {
            grid[y * W + x] = 1;
        }
    }
}

// Runs 400 random steps, about seven inserts to three scrolls, against a plain pixel grid that
// knows nothing of entries or the seam. The fixed seed repeats the same steps with the same
// standard library.
TEST_F(DirtyRectsTest, RandomInsertsAndScrollsKeepTheInvariantsAndTheCoverage) {
    std::mt19937 rng(7);
    std::vector<uint8_t> expected(W * H, 0);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int fullInvalidations = 0;
    for (int step = 0; step < 400; ++step) {
        if (uniform(0, 9) < 7) {
            // The ranges reach past every edge and allow zero width or height, so clipped, outside
            // and empty rects all occur.
            const int x = uniform(-80, W + 20);
            const int y = uniform(-80, H + 20);
            const Rect r{x, y, x + uniform(0, 120), y + uniform(0, 120)};
            DirtyRect(r);
            Mark(expected, r);
        } else {
            const int dx = uniform(-6, 6);
            const int dy = uniform(-6, 6);
            ScrollView(dx, dy);
            // The model of a scroll: a pixel takes its mark from (x - dx, y - dy), and one without
            // a source starts clear. With dx = 3, columns 0 to 2 have no source, and the strip
            // marked below makes them dirty.
            std::vector<uint8_t> moved(W * H, 0);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const int sx = x - dx;
                    const int sy = y - dy;
                    if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
                        moved[y * W + x] = expected[sy * W + sx];
                    }
                }
            }
            expected = moved;
            if (dx > 0) {
                Mark(expected, {0, 0, dx, H});
            } else if (dx < 0) {
                Mark(expected, {W + dx, 0, W, H});
            }
            if (dy > 0) {
                Mark(expected, {0, 0, W, dy});
            } else if (dy < 0) {
                Mark(expected, {0, H + dy, W, H});
            }
        }
        if (FullRedrawPending()) {
            // Overflow: everything is dirty; start over from a drawn frame.
            ++fullInvalidations;
            // One full-size entry has replaced the list, so the coverage is every pixel, not what
            // the model holds.
            EXPECT_EQ(Coverage(), std::vector<uint8_t>(W * H, 1));
            RenderWorld();
            expected.assign(W * H, 0);
            ExpectInvariants();
            continue;
        }
        ExpectInvariants();
        ASSERT_EQ(Coverage(), expected) << "step " << step;
        // A render at steps 96, 193, 290 and 387 empties the list, so the run also covers short
        // lists on a ring that has already moved.
        if (step % 97 == 96) {
            RenderWorld();
            expected.assign(W * H, 0);
        }
    }
    // The ring must end away from its start; otherwise the last steps would have had no seam
    // inside the area to split at.
    EXPECT_NE(BackBuffer::ringStart, 0u);
    (void)fullInvalidations;
}

// The repeated rect adds nothing. The enclosing one leaves the stored entry alone and adds four
// pieces around it, 1 + 4 = 5, which together cover the 30 x 30 square without overlap.
TEST_F(DirtyRectsTest, SameRectTwiceIsStoredOnceAndAnEnclosingRectAddsPiecesAround) {
    DirtyRect(Rect{10, 10, 20, 20});
    DirtyRect(Rect{10, 10, 20, 20});
    EXPECT_EQ(DirtyRectCount(), 1);
    DirtyRect(Rect{0, 0, 30, 30});
    EXPECT_EQ(DirtyRectCount(), 5);
    ExpectInvariants();
    std::vector<uint8_t> expected(W * H, 0);
    Mark(expected, {0, 0, 30, 30});
    EXPECT_EQ(Coverage(), expected);
}

TEST_F(DirtyRectsTest, The257thRectMakesAFullInvalidation) {
    for (int i = 0; i < 256; ++i) {
        // Squares of 2 x 2 on a 4-pixel grid, 32 to a row, leave gaps of 2 pixels, so none is cut
        // or dropped and each call adds exactly one entry. The last one is at (124, 28).
        const int x = (i % 32) * 4;
        const int y = (i / 32) * 4;
        DirtyRect(Rect{x, y, x + 2, y + 2});
    }
    EXPECT_EQ(DirtyRectCount(), 256);
    EXPECT_FALSE(FullRedrawPending());
    DirtyRect(Rect{300, 300, 302, 302});
    EXPECT_TRUE(FullRedrawPending());
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRectAt(0), (Rect{0, 0, W, H}));
    // While it is pending nothing more is recorded.
    DirtyRect(Rect{1, 1, 5, 5});
    EXPECT_EQ(DirtyRectCount(), 1);
}

TEST_F(DirtyRectsTest, LargeCapacityModeHoldsMoreEntries) {
    // The mode has to be on before the inserts, as the 257th of these 300 separate squares would
    // otherwise bring a full redraw.
    SetDirtyLargeCapacity(true);
    for (int i = 0; i < 300; ++i) {
        const int x = (i % 40) * 4;
        const int y = (i / 40) * 4;
        DirtyRect(Rect{x, y, x + 2, y + 2});
    }
    EXPECT_EQ(DirtyRectCount(), 300);
    EXPECT_FALSE(FullRedrawPending());
}

TEST_F(DirtyRectsTest, UnscrolledRingSplitsNothing) {
    DirtyRect(Rect{0, 0, W, H});
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRectAt(0), (Rect{0, 0, W, H}));
}

TEST_F(DirtyRectsTest, TwoPieceSplitAtTheSeamRow) {
    // Moving the picture up one row moves the ring start from 0 to 640, so only the last row wraps
    // round to the buffer's beginning. The seam falls at column 0 of row 479, and a cut between
    // rows is enough.
    ScrollBackBuffer(0, -1);
    EXPECT_EQ(RingSeam(), static_cast<size_t>(W) * 479);
    DirtyRect(Rect{0, 0, W, H});
    ASSERT_EQ(DirtyRectCount(), 2);
    EXPECT_EQ(DirtyRectAt(0), (Rect{0, 0, W, 479}));
    EXPECT_EQ(DirtyRectAt(1), (Rect{0, 479, W, H}));
    ExpectInvariants();
}

TEST_F(DirtyRectsTest, FourPieceSplitWhenTheSeamColumnIsInside) {
    // The ring start becomes 5 - 240 * 640, which wraps to 153605, and the seam is 307200 - 153605
    // = 153595 = 239 * 640 + 635. Columns left of 635 are before the seam through row 239, the
    // others only through row 238, hence the different heights of the pieces.
    ScrollBackBuffer(-5, 240); // seam at row 239, column 635
    ASSERT_EQ(RingSeam(), static_cast<size_t>(239) * W + 635);
    DirtyRect(Rect{600, 100, 640, 300});
    ASSERT_EQ(DirtyRectCount(), 4);
    EXPECT_EQ(DirtyRectAt(0), (Rect{600, 100, 635, 240}));
    EXPECT_EQ(DirtyRectAt(1), (Rect{635, 100, 640, 239}));
    EXPECT_EQ(DirtyRectAt(2), (Rect{635, 239, 640, 300}));
    EXPECT_EQ(DirtyRectAt(3), (Rect{600, 240, 635, 300}));
    ExpectInvariants();
    std::vector<uint8_t> expected(W * H, 0);
    Mark(expected, {600, 100, 640, 300});
    EXPECT_EQ(Coverage(), expected);
}

TEST_F(DirtyRectsTest, RectsOutsideTheAreaAndNullAreIgnored) {
    // Right and bottom are exclusive, so rects that merely touch an edge of the area hold no pixel
    // of it. The fourth has zero width.
    DirtyRect(Rect{W, 0, W + 10, 10});
    DirtyRect(Rect{-10, 0, 0, 10});
    DirtyRect(Rect{0, H, 10, H + 5});
    DirtyRect(Rect{5, 5, 5, 10});
    EXPECT_EQ(DirtyRectCount(), 0);
    DirtyRect(static_cast<const Rect*>(nullptr));
    DirtyRect_Internal(nullptr);
    EXPECT_TRUE(Reported("DirtyRect: r == 0\n"));
    EXPECT_TRUE(Reported("DirtyRect_Internal: r == 0\n"));
    DirtyRect(Rect{-10, -10, 10, 10});
    ASSERT_EQ(DirtyRectCount(), 1);
    EXPECT_EQ(DirtyRectAt(0), (Rect{0, 0, 10, 10}));
}

TEST_F(DirtyRectsTest, DeathFadeStopsRecordingAndInvalidation) {
    GraphicManager::StartDeathFade();
    // Outside the fade, either call would leave an entry, and InvalidateAll would also set the
    // pending redraw.
    DirtyRect(Rect{0, 0, 10, 10});
    InvalidateAll();
    EXPECT_EQ(DirtyRectCount(), 0);
    EXPECT_FALSE(FullRedrawPending());
}

TEST_F(DirtyRectsTest, ScrollViewMarksTheUncoveredStrips) {
    ScrollView(3, -2);
    std::vector<uint8_t> expected(W * H, 0);
    Mark(expected, {0, 0, 3, H});
    // This strip starts at column 3 because the left strip already covers the corner; the two
    // scroll directions share those pixels.
    Mark(expected, {3, H - 2, W, H});
    EXPECT_EQ(Coverage(), expected);
    ExpectInvariants();
}

TEST_F(DirtyRectsTest, ScrollClampsEntriesAndRenderSkipsEmptyOnes) {
    DirtyRect(Rect{0, 0, 10, 10});
    DirtyRect(Rect{100, 100, 110, 110});
    // ScrollBackBuffer only shifts the entries, whereas ScrollView also marks the uncovered
    // strips. The first rect moves to {-5, 0, 5, 10} and is clamped to {0, 0, 5, 10}; the next
    // scroll pushes it out entirely. It keeps its slot as an empty entry, so the second rect is
    // still at index 1.
    ScrollBackBuffer(-5, 0);
    EXPECT_EQ(DirtyRectAt(0), (Rect{0, 0, 5, 10}));
    ScrollBackBuffer(-20, 0);
    EXPECT_TRUE(DirtyRectAt(0).IsEmpty());
    EXPECT_EQ(DirtyRectAt(1), (Rect{75, 100, 85, 110}));
    std::vector<Rect> drawn;
    Hooks().DrawRect = [&](const Rect& r) { drawn.push_back(r); };
    RenderWorld();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Rect{75, 100, 85, 110}));
    EXPECT_EQ(DirtyRectCount(), 0);
}

TEST_F(DirtyRectsTest, ScrollClearsTheLeavingStripsAndMovesTheRing) {
    uint16_t* buffer = BackBuffer::Pixels();
    std::fill(buffer, buffer + BackBuffer::Size(), 0x1234);
    ScrollBackBuffer(2, 1);
    // The picture moves right 2 and down 1 by taking 2 + 640 off the ring start, which wraps below
    // 0 to 306558. Pixels that remain visible are not copied, so column 2 still holds the fill.
    EXPECT_EQ(BackBuffer::ringStart, BackBuffer::Size() - 2 - W);
    // The old bottom row and right two columns are 0 now; they are the new top row and left
    // columns of the game area.
    auto at = [&](int x, int y) { return buffer[(BackBuffer::ringStart + y * W + x) % BackBuffer::Size()]; };
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(at(x, 0), 0) << x;
    }
    for (int y = 1; y < H; ++y) {
        EXPECT_EQ(at(0, y), 0);
        EXPECT_EQ(at(1, y), 0);
        EXPECT_EQ(at(2, y), 0x1234);
    }
}

TEST_F(DirtyRectsTest, RenderWorldDrawsEachRectThroughTheRingBase) {
    // Puts the seam at row 99, column 633, so the full rect must be split. Each piece then needs
    // its own base offset to land in the right part of the buffer.
    ScrollBackBuffer(-7, 100);
    DirtyRect(Rect{0, 0, W, H});
    ASSERT_GT(DirtyRectCount(), 1);
    int lights = 0;
    // The hook writes a value worked out from game area coordinates, at most 479 * 3 + 639 = 2076,
    // so a piece drawn with the wrong offset shows up when the buffer is read back through the
    // ring.
    Hooks().DrawRect = [](const Rect& r) {
        const SpanTarget& t = GetSpanTarget();
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                t.pixels[t.offset + static_cast<ptrdiff_t>(y) * t.pitch + x] =
                    static_cast<uint16_t>(y * 3 + x);
            }
        }
    };
    Hooks().CompositeLightsColored = [&](const Rect&) { ++lights; };
    RenderWorld();
    EXPECT_GT(lights, 1);
    const uint16_t* buffer = BackBuffer::Pixels();
    for (int y = 0; y < H; y += 7) {
        for (int x = 0; x < W; x += 5) {
            ASSERT_EQ(buffer[(BackBuffer::ringStart + y * W + x) % BackBuffer::Size()],
                      static_cast<uint16_t>(y * 3 + x));
        }
    }
    EXPECT_FALSE(FullRedrawPending());
    EXPECT_EQ(DirtyRectCount(), 0);
}

TEST_F(DirtyRectsTest, RenderWorldKeepsEveryRectInsideASmallerBackBuffer) {
    // An 800 x 600 game area in a 640 x 480 client, scrolled so that the seam is inside.
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    InvalidateAll();
    // This render clears the pending redraw, without which the scroll below would be ignored and
    // the seam would stay at the edge.
    RenderWorld();
    ScrollBackBuffer(-9, 13);
    DirtyRect(Rect{0, 0, 800, 600});
    DirtyRect(Rect{700, 500, 790, 590}); // wholly outside the buffer
    ASSERT_GT(DirtyRectCount(), 0);
    std::vector<Rect> drawn;
    std::vector<Rect> lit;
    // An ASSERT inside the hook returns from the hook only; the render and the checks after it
    // still run.
    Hooks().DrawRect = [&](const Rect& r) {
        drawn.push_back(r);
        const SpanTarget& t = GetSpanTarget();
        ASSERT_EQ(t.limit, BackBuffer::Size());
        for (int y = r.top; y < r.bottom; ++y) {
            const ptrdiff_t first = t.offset + static_cast<ptrdiff_t>(y) * t.pitch + r.left;
            ASSERT_GE(first, 0);
            // The sum is one past the row's last pixel, so it may equal the limit.
            ASSERT_LE(static_cast<size_t>(first + (r.right - r.left)), t.limit);
        }
    };
    Hooks().CompositeLightsColored = [&](const Rect& r) { lit.push_back(r); };
    RenderWorld();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, lit);
    long long area = 0;
    for (const Rect& r : drawn) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, W) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_LE(r.bottom, H) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    }
    // Together with the bounds checked above, a total of 307200 pixels rules out drawing the parts
    // of the 800 x 600 area beyond the buffer.
    EXPECT_EQ(area, static_cast<long long>(W) * H); // the whole buffer, each pixel once
}

TEST_F(DirtyRectsTest, InvalidateAllClearsToBlackAndResetsTheRing) {
    // Moves the ring first, so that the reset to 0 below is a real change.
    ScrollBackBuffer(3, 3);
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x7FFF);
    InvalidateAll();
    EXPECT_EQ(BackBuffer::ringStart, 0u);
    EXPECT_TRUE(FullRedrawPending());
    EXPECT_EQ(DirtyRectCount(), 1);
    for (size_t i = 0; i < BackBuffer::Size(); i += 1001) {
        ASSERT_EQ(BackBuffer::Pixels()[i], 0);
    }
    // Pending: a second InvalidateAll does nothing, ResetAndInvalidateAll runs again.
    ScrollBackBuffer(1, 0); // ignored while pending
    EXPECT_EQ(BackBuffer::ringStart, 0u);
    ResetAndInvalidateAll();
    EXPECT_TRUE(FullRedrawPending());
}

TEST_F(DirtyRectsTest, MultiPreviewIsShownBeforeAndHiddenInLargeCapacityAfterTheRender) {
    std::vector<std::string> calls;
    Hooks().MultiPreviewActive = [] { return true; };
    Hooks().ShowMultiPreviewUnderMouse = [&] { calls.push_back("show"); };
    Hooks().DrawRect = [&](const Rect&) { calls.push_back("draw"); };
    Hooks().HideMultiPreview = [&] {
        calls.push_back("hide");
        // Hiding records 300 separate squares, more than the normal 256, and none may bring a full
        // redraw. All 300 are still listed after RenderWorld, so the list is emptied before this
        // hook runs and the squares wait for the next frame.
        for (int i = 0; i < 300; ++i) {
            DirtyRect(Rect{(i % 40) * 4, (i / 40) * 4, (i % 40) * 4 + 2, (i / 40) * 4 + 2});
        }
    };
    DirtyRect(Rect{0, 0, 4, 4});
    RenderWorld();
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "draw", "hide"}));
    EXPECT_EQ(DirtyRectCount(), 300);
    EXPECT_FALSE(FullRedrawPending());
}

} // namespace
