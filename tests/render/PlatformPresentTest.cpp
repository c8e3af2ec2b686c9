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
// front image, in 5:5:5 and in 5:6:5.
class PlatformPresentTest : public rendertest::RenderTest,
                            public ::testing::WithParamInterface<platform::PixelFormat> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        window = platform::Window::Create("Korvane", 640, 480);
        ASSERT_TRUE(window) << platform::LastError();
        image = std::make_unique<platform::FrontImage>(640, 480, GetParam());
        display = std::make_unique<PlatformDisplay>(*window, *image);
        SetDisplayDevice(display.get());
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        RenderWorld();
    }
    void TearDown() override {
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

TEST_P(PlatformPresentTest, PresentReadsBackTheExpectedPixels) {
    const bool is565 = GetParam() == platform::PixelFormat::RGB565;
    uint16_t* back = BackBuffer::Pixels();
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        back[i] = static_cast<uint16_t>((i * 29 + i / 640 * 7) & 0x7FFF);
    }
    ScrollBackBuffer(-5, 9);
    ASSERT_EQ(PresentFrame(), back);
    EXPECT_TRUE(image->IsDirty());
    ASSERT_TRUE(platform::PresentIfDirty(*window, *image)) << platform::LastError();
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size)) << platform::LastError();
    ASSERT_EQ(size, (platform::Size{640, 480}));
    const size_t n = BackBuffer::Size();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint16_t want = back[(BackBuffer::ringStart + static_cast<size_t>(y) * 640 + x) % n];
            if (is565) {
                want = pixel::To565(want);
            }
            ASSERT_EQ(shown[static_cast<size_t>(y) * 640 + x], want) << x << "," << y;
        }
    }
}

TEST_P(PlatformPresentTest, FullScreenToggleRestoresTheWindowSize) {
    GraphicManager::SetClientSize(720, 540);
    CreateBackBuffer();
    window->SetClientSize(720, 540);
    ToggleFullScreen();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(GraphicManager::GetClientWidth(), 640);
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
