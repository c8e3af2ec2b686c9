#include "shell/ScreenOps.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ScreenOpsTest, GameAreaClearFollowsTheRingAcrossTheBufferEnd) {
    GraphicManager::ResetForTests();
    GraphicManager::SetClientSize(644, 484); // the client is larger than the 640 x 480 game area
    CreateBackBuffer();
    uint16_t* pixels = BackBuffer::Pixels();
    ASSERT_NE(pixels, nullptr);
    size_t size = BackBuffer::Size();
    std::fill(pixels, pixels + size, 0x7FFF);
    // The ring starts 10 pixels before the end: the first row wraps to the buffer's start.
    BackBuffer::SetRingStart(size - 10);
    ClearGameArea();
    size_t cleared = static_cast<size_t>(std::count(pixels, pixels + size, 0));
    EXPECT_EQ(cleared, 640u * 480u);
    EXPECT_EQ(pixels[size - 10], 0);
    EXPECT_EQ(pixels[size - 11], 0x7FFF);
    EXPECT_EQ(pixels[629], 0); // the wrapped rest of the first row
    EXPECT_EQ(pixels[630], 0x7FFF);

    ClearBackBuffer();
    EXPECT_EQ(static_cast<size_t>(std::count(pixels, pixels + size, 0)), size);
    BackBuffer::SetRingStart(0);
    DeleteBackBuffer();
    GraphicManager::ResetForTests();
}
