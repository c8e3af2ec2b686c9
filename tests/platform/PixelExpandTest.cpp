#include "platform/PixelExpand.h"
#include "platform/Events.h"
#include "platform/Present.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::FrontImage;
using platform::PixelExpander;
using platform::PixelFormat;

// Every 16-bit pixel widened by the expander, by its rows (arithmetic where it can) and one by
// one (the tables), is what SDL's converter makes of it, for both picture formats and the 32-bit
// window layouts X servers and SDL's drivers offer.
TEST(PixelExpander, WidensEveryPixelAsSdlDoes) {
    std::vector<uint16_t> every(65536);
    for (size_t i = 0; i < every.size(); ++i) {
        every[i] = static_cast<uint16_t>(i);
    }
    int arithmetic = 0; // layouts widened by arithmetic; the others by the tables
    for (const PixelFormat from : {PixelFormat::RGB555, PixelFormat::RGB565}) {
        const Uint32 source = from == PixelFormat::RGB555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
        for (const Uint32 target :
             {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888,
              SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ARGB2101010}) {
            SCOPED_TRACE(SDL_GetPixelFormatName(target));
            PixelExpander expander;
            ASSERT_TRUE(expander.Configure(from, target));
            std::vector<uint32_t> sdl(every.size());
            ASSERT_EQ(SDL_ConvertPixels(256, 256, source, every.data(), 512, target, sdl.data(), 1024), 0);
            std::vector<uint32_t> ours(every.size());
            expander.ExpandRows(every.data(), 256, ours.data(), 256, 256, 256);
            for (size_t i = 0; i < every.size(); ++i) {
                ASSERT_EQ(ours[i], sdl[i]) << "pixel " << std::hex << i;
                ASSERT_EQ(expander.Expand(every[i]), sdl[i]) << "pixel " << std::hex << i;
            }
            arithmetic += expander.Arithmetic();
        }
    }
    EXPECT_GT(arithmetic, 0);
}

TEST(PixelExpander, RefusesFormatsThatAreNotOf32BitPixels) {
    PixelExpander expander;
    for (const Uint32 target : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_INDEX8}) {
        EXPECT_FALSE(expander.Configure(PixelFormat::RGB555, target)) << SDL_GetPixelFormatName(target);
        EXPECT_FALSE(expander.Ready());
    }
}

// A window smaller than the picture shows the picture's top left, whichever rectangles are
// dirty, including ones wholly off the window.
TEST(PixelExpander, RectanglesOffASmallerWindowAreClipped) {
    auto window = platform::Window::Create("Korvane", 40, 30);
    ASSERT_TRUE(window) << platform::LastError();
    FrontImage image(64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.Row(y)[x] = static_cast<uint16_t>((x * 37 + y * 1031) & 0x7FFF);
        }
    }
    image.TakeDirty();
    image.MarkDirty(platform::Rect{30, 20, 30, 25}); // straddles the window's corner
    image.MarkDirty(platform::Rect{50, 40, 10, 5});  // wholly outside the window
    ASSERT_TRUE(platform::PresentIfDirty(*window, image)) << platform::LastError();
    std::vector<uint16_t> shown;
    platform::Size size;
    ASSERT_TRUE(platform::ReadBackPixels(*window, PixelFormat::RGB555, shown, size));
    ASSERT_EQ(size, (platform::Size{40, 30}));
    for (int y = 20; y < 30; ++y) {
        for (int x = 30; x < 40; ++x) {
            ASSERT_EQ(shown[static_cast<size_t>(y) * 40 + x], image.Row(y)[x]) << x << "," << y;
        }
    }
    window.reset();
    platform::ResetEventsForTests();
}

} // namespace
