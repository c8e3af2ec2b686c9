#include "platform/Present.h"
#include "platform/DisplayLock.h"
#include "platform/Events.h"
#include "platform/FrontImage.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::FrontImage;
using platform::PixelFormat;

// A picture where every pixel differs from its neighbours and every colour bit is used.
void FillPattern(FrontImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        uint16_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            uint16_t p = static_cast<uint16_t>(x * 7 + y * 131 + (x ^ y) * 29);
            if (image.Format() == PixelFormat::RGB555) {
                p &= 0x7FFF;
            }
            row[x] = p;
        }
    }
    image.MarkDirty();
}

class PresentTest : public ::testing::TestWithParam<PixelFormat> {
protected:
    void SetUp() override {
        window = platform::Window::Create("Korvane", 160, 120);
        ASSERT_TRUE(window) << platform::LastError();
    }
    void TearDown() override {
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
    std::vector<uint16_t> expected(image.Pixels(), image.Pixels() + 160 * 120);
    EXPECT_EQ(shown, expected);
}

TEST_P(PresentTest, AnImageOfTheOtherFormatIsConverted) {
    // Pure red in each layout reads back as pure red in the other.
    FrontImage image(160, 120, GetParam());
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
    window->SetClientSize(160, 120);
    ASSERT_TRUE(platform::Present(*window, image));
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size));
    ASSERT_EQ(size, (platform::Size{160, 120}));
    EXPECT_EQ(shown, std::vector<uint16_t>(image.Pixels(), image.Pixels() + 160 * 120));
}

TEST_P(PresentTest, ResizedImageGetsANewTexture) {
    FrontImage image(80, 60, GetParam());
    FillPattern(image);
    ASSERT_TRUE(platform::Present(*window, image));
    image.Resize(160, 120);
    FillPattern(image);
    ASSERT_TRUE(platform::Present(*window, image));
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, GetParam(), shown, size));
    EXPECT_EQ(shown, std::vector<uint16_t>(image.Pixels(), image.Pixels() + 160 * 120));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PresentTest,
                         ::testing::Values(PixelFormat::RGB555, PixelFormat::RGB565), [](const auto& info) {
                             return info.param == PixelFormat::RGB555 ? "RGB555" : "RGB565";
                         });

TEST(PresentWhileDrawing, PresentWaitsForADrawerHoldingTheDisplayLock) {
    auto window = platform::Window::Create("Korvane", 64, 64);
    ASSERT_TRUE(window);
    FrontImage image(64, 64);
    std::atomic<bool> drawing{false};
    std::atomic<bool> finished{false};
    std::thread drawer([&] {
        platform::DisplayGuard guard;
        drawing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::fill(image.Pixels(), image.Pixels() + 64 * 64, uint16_t{0x1234});
        image.MarkDirty();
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
