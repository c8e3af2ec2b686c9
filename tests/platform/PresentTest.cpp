/*
 * Checks that pixels drawn into a FrontImage come back unchanged from a platform::Window, and that
 * PresentIfDirty sends only what was marked. The window tests take one path: write pixels, mark
 * them, present, read the window back and compare. The dirty area is the state that joins these
 * steps: writing through Row or Pixels leaves it alone, MarkDirty adds to it, and TakeDirtyRects
 * or PresentIfDirty empties it. Present ignores the marks and shows the whole image. The last test
 * adds a second thread, which draws under the display lock while the main thread presents.
 */
#include "platform/Present.h"
#include "platform/DisplayLock.h"
#include "platform/Events.h"
#include "platform/FrontImage.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::FrontImage;
using platform::PixelFormat;

// A picture where every pixel differs from its neighbours and every colour bit is used.
void FillPattern(FrontImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        uint16_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            // The weights differ for x and y so that swapped axes or a shifted row show up: (1,0)
            // gives 7 + 0 + 29 = 36, while (0,1) gives 0 + 131 + 29 = 160.
            uint16_t p = static_cast<uint16_t>(x * 7 + y * 131 + (x ^ y) * 29);
            if (image.Format() == PixelFormat::RGB555) {
                // An RGB555 pixel has 15 colour bits. The top bit is cleared because a read back
                // is compared with this value exactly.
                p &= 0x7FFF;
            }
            row[x] = p;
        }
    }
    // Writes through Row do not mark anything, so without this call PresentIfDirty could find
    // nothing to show.
    image.MarkDirty();
}

// Runs each TEST_P once per pixel format, with a fresh 160 by 120 window each time. The tests use
// images of that size so that window and image pixels match one to one.
class PresentTest : public ::testing::TestWithParam<PixelFormat> {
protected:
    void SetUp() override {
        window = platform::Window::Create("Korvane", 160, 120);
        ASSERT_TRUE(window) << platform::LastError();
    }
    void TearDown() override {
        // The window goes first, while the window system it belongs to is still up; the reset then
        // leaves none running for the next test.
        window.reset();
        platform::ResetEventsForTests();
    }
    std::unique_ptr<platform::Window> window;
};

TEST_P(PresentTest, FrontImageIsShownPixelForPixel) {
    FrontImage image(160, 120, GetParam());
    FillPattern(image);
    ASSERT_TRUE(platform::PresentIfDirty(*window, image)) << platform::LastError();
    EXPECT_FALSE(image.IsDirty());
    EXPECT_FALSE(platform::PresentIfDirty(*window, image)); // nothing new to show

    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size)) << platform::LastError();
    ASSERT_EQ(size, (platform::Size{160, 120}));
    // Reads the picture as one run of 160 * 120 values, which relies on rows lying back to back
    // with no padding between them.
    std::vector<uint16_t> expected(image.Pixels(), image.Pixels() + 160 * 120);
    EXPECT_EQ(shown, expected);
}

TEST_P(PresentTest, AnImageOfTheOtherFormatIsConverted) {
    // Pure red in each layout reads back as pure red in the other.
    FrontImage image(160, 120, GetParam());
    // Five red bits, all set: 31 << 10 is 0x7C00 in RGB555, and 31 << 11 is 0xF800 in RGB565,
    // whose green field is one bit wider.
    const uint16_t red = GetParam() == PixelFormat::RGB555 ? 0x7C00 : 0xF800;
    std::fill(image.Pixels(), image.Pixels() + 160 * 120, red);
    image.MarkDirty();
    ASSERT_TRUE(platform::Present(*window, image));
    const PixelFormat other = GetParam() == PixelFormat::RGB555 ? PixelFormat::RGB565 : PixelFormat::RGB555;
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, other, shown, size));
    const uint16_t otherRed = other == PixelFormat::RGB555 ? 0x7C00 : 0xF800;
    EXPECT_EQ(shown[0], otherRed);
    EXPECT_EQ(shown.back(), otherRed);
}

TEST_P(PresentTest, FullScreenGoesThroughTheSamePath) {
    FrontImage image(160, 120, GetParam());
    FillPattern(image);
    ASSERT_TRUE(window->SetFullScreen(true)) << platform::LastError();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_TRUE(platform::Present(*window, image));
    ASSERT_TRUE(window->SetFullScreen(false));
    EXPECT_FALSE(window->IsFullScreen());
    // Sets the size again after full screen, so that the read back below is 160 by 120 whatever
    // size the window came back with.
    window->SetClientSize(160, 120);
    ASSERT_TRUE(platform::Present(*window, image));
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size));
    ASSERT_EQ(size, (platform::Size{160, 120}));
    EXPECT_EQ(shown, std::vector<uint16_t>(image.Pixels(), image.Pixels() + 160 * 120));
}

TEST_P(PresentTest, ResizedImageGetsANewTexture) {
    // The first image is smaller than the second, so anything kept at 80 by 60 from the first
    // Present could not hold the second picture.
    FrontImage image(80, 60, GetParam());
    FillPattern(image);
    ASSERT_TRUE(platform::Present(*window, image));
    image.Resize(160, 120);
    // Filled again after the resize because the pattern has to cover the new width and height
    // before it serves as the expected picture.
    FillPattern(image);
    ASSERT_TRUE(platform::Present(*window, image));
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size));
    EXPECT_EQ(shown, std::vector<uint16_t>(image.Pixels(), image.Pixels() + 160 * 120));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PresentTest,
                         ::testing::Values(PixelFormat::RGB555, PixelFormat::RGB565), [](const auto& info) {
                             // The returned word becomes the end of the test's name, where gtest
                             // accepts only letters, digits and underscores, and each must be
                             // unique.
                             return info.param == PixelFormat::RGB555 ? "RGB555" : "RGB565";
                         });

TEST(FrontImageDirtyArea, RectanglesAreClippedJoinedAndTakenOnce) {
    using platform::Rect;
    FrontImage image(100, 50);
    Rect got[FrontImage::MAX_DIRTY_RECTS];
    EXPECT_EQ(image.TakeDirtyRects(got), 1); // a new image is dirty all over
    EXPECT_EQ(got[0], (Rect{0, 0, 100, 50}));
    EXPECT_FALSE(image.IsDirty());

    // Each case marks its rectangles in order on the same image, then takes them. Right and bottom
    // edges are exclusive: {100,0,5,5} starts one column past the last, {-10,-10,10,10} ends just
    // before the first pixel, and {90,45,20,20} keeps 10 columns and 5 rows. The bands cover rows
    // 4 to 6 and 7 to 11, which join into 8 rows from row 4.
    struct Case {
        const char* what;
        std::vector<Rect> marked;
        std::vector<Rect> taken;
    } const cases[] = {
        {"outside or empty marks nothing", {{100, 0, 5, 5}, {-10, -10, 10, 10}, {3, 3, 0, 4}}, {}},
        {"clipped to the image", {{90, 45, 20, 20}}, {{90, 45, 10, 5}}},
        {"a band continued straight down grows", {{0, 4, 100, 3}, {0, 7, 100, 5}}, {{0, 4, 100, 8}}},
        {"inside another adds nothing", {{10, 10, 30, 20}, {12, 12, 4, 4}}, {{10, 10, 30, 20}}},
        {"covering others replaces them",
         {{12, 12, 4, 4}, {40, 5, 2, 2}, {10, 0, 40, 30}},
         {{10, 0, 40, 30}}},
    };
    for (const Case& c : cases) {
        for (const Rect& r : c.marked) {
            image.MarkDirty(r);
        }
        EXPECT_EQ(image.IsDirty(), !c.taken.empty()) << c.what;
        const int n = image.TakeDirtyRects(got);
        EXPECT_EQ(std::vector<Rect>(got, got + n), c.taken) << c.what;
        // A second take finds nothing, which also means the next case starts with an empty dirty
        // area.
        EXPECT_EQ(image.TakeDirtyRects(got), 0) << c.what;
    }

    // More rectangles than are kept become the one that holds them all.
    for (int i = 0; i <= FrontImage::MAX_DIRTY_RECTS; ++i) {
        // One rectangle more than the limit. They are 2 wide and 5 apart, so neighbours never
        // touch and cannot join early. The last ends at MAX_DIRTY_RECTS * 5 + 2, and rows reach 2
        // + 2 = 4, which gives the box expected below; it must fit the image's 100 columns or
        // clipping would change it.
        image.MarkDirty(Rect{i * 5, i % 3, 2, 2});
    }
    ASSERT_EQ(image.TakeDirtyRects(got), 1);
    EXPECT_EQ(got[0], (Rect{0, 0, FrontImage::MAX_DIRTY_RECTS * 5 + 2, 4}));
}

TEST(PresentDirtyArea, OnlyTheDirtyRectanglesReachTheWindow) {
    auto window = platform::Window::Create("Korvane", 64, 48);
    ASSERT_TRUE(window) << platform::LastError();
    FrontImage image(64, 48);
    std::fill(image.Pixels(), image.Pixels() + 64 * 48, uint16_t{0x0010});
    // The fill needs no mark because a new image is dirty all over. This present puts the
    // background in the window and empties the dirty area.
    ASSERT_TRUE(platform::PresentIfDirty(*window, image));
    // Two pixels change; only one of them is marked.
    image.Row(5)[7] = 0x7C00;
    image.Row(30)[40] = 0x03E0;
    image.MarkDirty(platform::Rect{7, 5, 1, 1});
    ASSERT_TRUE(platform::PresentIfDirty(*window, image));
    EXPECT_FALSE(platform::PresentIfDirty(*window, image));
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, PixelFormat::RGB555, shown, size));
    EXPECT_EQ(shown[5 * 64 + 7], 0x7C00);
    // The unmarked pixel still shows the old background, which proves that the upload took the
    // marked rectangle and not the whole image.
    EXPECT_EQ(shown[30 * 64 + 40], 0x0010);
    EXPECT_EQ(shown[0], 0x0010);
    // Present shows the whole image whatever is marked.
    ASSERT_TRUE(platform::Present(*window, image));
    ASSERT_TRUE(platform::ReadBackPixels(*window, PixelFormat::RGB555, shown, size));
    EXPECT_EQ(shown[30 * 64 + 40], 0x03E0);
    window.reset();
    platform::ResetEventsForTests();
}

TEST(PresentWhileDrawing, PresentWaitsForADrawerHoldingTheDisplayLock) {
    auto window = platform::Window::Create("Korvane", 64, 64);
    ASSERT_TRUE(window);
    FrontImage image(64, 64);
    std::atomic<bool> drawing{false};
    std::atomic<bool> finished{false};
    std::thread drawer([&] {
        platform::DisplayGuard guard;
        // Set only once the guard is held, so the main thread cannot call Present before the lock
        // is taken.
        drawing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::fill(image.Pixels(), image.Pixels() + 64 * 64, uint16_t{0x1234});
        image.MarkDirty();
        // Stored before the guard goes out of scope; a Present that waits for the lock therefore
        // cannot return while this is still false.
        finished = true;
    });
    while (!drawing) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(platform::Present(*window, image));
    EXPECT_TRUE(finished); // the upload waited for the drawer
    drawer.join();
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, PixelFormat::RGB555, shown, size));
    EXPECT_EQ(shown[0], 0x1234);
    window.reset();
    platform::ResetEventsForTests();
}

} // namespace
