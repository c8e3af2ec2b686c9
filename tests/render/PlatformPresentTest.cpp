/*
 * Follows a frame from the ring-scrolled back buffer through PresentFrame into the front image,
 * and from there to the window and back. The tests run once for 5:5:5 and once for 5:6:5, and
 * pixels are compared exactly, so a conversion along the way would show. A second test follows the
 * client size into full screen and back. The fixture owns the window, the front image and the
 * display joining them, and registers that display as the render device.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/Events.h"
#include "platform/FrontImage.h"
#include "platform/Present.h"
#include "platform/Window.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/PlatformDisplay.h"

namespace {

// A frame drawn into the ring-scrolled back buffer reaches the window through the platform's
// front image, drawn in 5:5:5 and with use565 in 5:6:5; the image starts in the other layout
// and takes the drawn one.
class PlatformPresentTest : public rendertest::RenderTest,
                            public ::testing::WithParamInterface<platform::PixelFormat> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        window = platform::Window::Create("Korvane", 640, 480);
        ASSERT_TRUE(window) << platform::LastError();
        GraphicManager::SetUse565(GetParam() == platform::PixelFormat::RGB565);
        const platform::PixelFormat other = GetParam() == platform::PixelFormat::RGB565
                                                ? platform::PixelFormat::RGB555
                                                : platform::PixelFormat::RGB565;
        // Starts in the layout that is not under test, so the format check after PresentFrame
        // proves that the image was switched.
        image = std::make_unique<platform::FrontImage>(640, 480, other);
        display = std::make_unique<PlatformDisplay>(*window, *image);
        SetDisplayDevice(display.get());
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        RenderWorld();
    }
    void TearDown() override {
        // The device is unregistered before its object goes, and the display, built on references
        // to the window and the image, is destroyed before either of them.
        SetDisplayDevice(nullptr);
        display.reset();
        image.reset();
        window.reset();
        platform::ResetEventsForTests();
        RenderTest::TearDown();
    }
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::FrontImage> image;
    std::unique_ptr<PlatformDisplay> display;
};

TEST_P(PlatformPresentTest, PresentReadsBackTheDrawnPixelsUnconverted) {
    const bool is565 = GetParam() == platform::PixelFormat::RGB565;
    uint16_t* back = BackBuffer::Pixels();
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        // 5:6:5 pixels use all 16 bits, their lowest green bit included.
        back[i] = static_cast<uint16_t>((i * 29 + i / 640 * 7) & (is565 ? 0xFFFF : 0x7FFF));
    }
    // Scrolling after the fill moves the ring start, so the top left pixel of the screen no longer
    // has to be the first in memory. Expected values are read from the buffer after this call.
    ScrollBackBuffer(-5, 9);
    ASSERT_EQ(PresentFrame(), back);
    EXPECT_EQ(image->Format(), GetParam());
    EXPECT_TRUE(image->IsDirty());
    // The front image holds the frame's pixels as they were drawn.
    const size_t n = BackBuffer::Size();
    // A step of 97 shares no factor with 640, so the samples move across the columns.
    for (size_t i = 0; i < n; i += 97) {
        const size_t y = i / 640;
        const size_t x = i % 640;
        ASSERT_EQ(image->Row(static_cast<int>(y))[x], back[(BackBuffer::ringStart + i) % n]) << x << "," << y;
    }
    ASSERT_TRUE(platform::PresentIfDirty(*window, *image)) << platform::LastError();
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size)) << platform::LastError();
    ASSERT_EQ(size, (platform::Size{640, 480}));
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The ring wraps at the end of the buffer, hence the remainder by its size.
            const uint16_t want = back[(BackBuffer::ringStart + static_cast<size_t>(y) * 640 + x) % n];
            ASSERT_EQ(shown[static_cast<size_t>(y) * 640 + x], want) << x << "," << y;
        }
    }
}

TEST_P(PlatformPresentTest, FullScreenToggleRestoresTheWindowSize) {
    GraphicManager::SetClientSize(720, 540);
    CreateBackBuffer();
    // The window gets the same size as the client area, since this is the size the second toggle
    // has to bring back.
    window->SetClientSize(720, 540);
    ToggleFullScreen();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(GraphicManager::GetClientWidth(), 640);
    // The image's size is checked after a frame is presented, not straight after the toggle.
    PresentFrame();
    EXPECT_EQ(image->Width(), 640);
    ToggleFullScreen();
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->ClientSize(), (platform::Size{720, 540}));
    EXPECT_EQ(GraphicManager::GetClientWidth(), 720);
    PresentFrame();
    EXPECT_EQ(image->Width(), 720);
    EXPECT_EQ(image->Height(), 540);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlatformPresentTest,
                         ::testing::Values(platform::PixelFormat::RGB555, platform::PixelFormat::RGB565));

} // namespace
