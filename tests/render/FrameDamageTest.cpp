// What a frame's drawing reports to the present, and the present that then compares and copies
// only there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FrameDamage.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"

namespace {

constexpr int W = 640;
constexpr int H = 120;

// A front image that keeps its pixels from one present to the next, as the window's does.
class KeepingDisplay : public DisplayDevice {
public:
    void LockDisplay() override {}
    void UnlockDisplay() override {}
    bool BeginFrontImage(int width, int height, PixelTarget& out) override {
        if (pixels.size() != static_cast<size_t>(width) * height) {
            pixels.assign(static_cast<size_t>(width) * height, 0xEEEE);
        }
        out = PixelTarget{pixels.data(), width, width, height, PixelLayout::RGB555};
        return true;
    }
    void EndFrontImage(const ChangedArea& area) override { changed = area; }
    bool SetFullScreenMode(int, int) override { return false; }
    void SetWindowedMode(int, int) override {}
    bool IsHiddenOrMinimised() override { return false; }
    PixelLayout SurfaceLayout() override { return PixelLayout::RGB555; }

    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * W + x]; }

    std::vector<uint16_t> pixels;
    ChangedArea changed;
};

class FrameDamageTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        GraphicManager::SetClientSize(W, H);
        CreateBackBuffer();
        RenderWorld();
        for (size_t i = 0; i < BackBuffer::Size(); ++i) {
            BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
        }
        SetDisplayDevice(&display);
    }
    void TearDown() override {
        SetDisplayDevice(nullptr);
        RenderTest::TearDown();
    }
    // The back buffer's element that screen pixel (x, y) shows.
    uint16_t& Back(int x, int y) {
        return BackBuffer::Pixels()[(EffectiveRingStart() + static_cast<size_t>(y) * W + x) %
                                    BackBuffer::Size()];
    }
    // A frame whose drawing reports the given client rects.
    void TrackedFrame(const std::vector<Rect>& marks) {
        FrameDamage::BeginTrackedFrame();
        for (const Rect& r : marks) {
            FrameDamage::MarkClient(r);
        }
        PresentFrame();
    }
    KeepingDisplay display;
};

TEST_F(FrameDamageTest, AReportedFrameIsComparedOnlyWhereItsDrawingWrote) {
    PresentFrame();   // an unreported frame: all of it
    TrackedFrame({}); // the first reported one after it: still all of it
    EXPECT_TRUE(display.changed.Empty());
    Back(100, 90) ^= 0x1F; // inside the mark
    Back(300, 10) ^= 0x1F; // outside it
    TrackedFrame({Rect{90, 80, 120, 100}});
    EXPECT_EQ(display.At(100, 90), Back(100, 90));
    EXPECT_NE(display.At(300, 10), Back(300, 10)) << "not reported, not looked at";
    ASSERT_EQ(display.changed.count, 1);
    EXPECT_EQ(display.changed.rects[0], (Rect{100, 90, 101, 91}));

    // An unreported frame looks at everything again.
    PresentFrame();
    EXPECT_EQ(display.At(300, 10), Back(300, 10));
}

TEST_F(FrameDamageTest, AMarkThatCrossesTheBuffersEndIsCopiedFromBothPieces) {
    BackBuffer::SetRingStart(W * 50 + 17);
    PresentFrame();
    TrackedFrame({});
    // Screen offsets from N - s = 640 * 70 - 17 on lie at the buffer's start: row 69, column 623.
    Back(610, 69) ^= 0x3E0;
    Back(630, 69) ^= 0x3E0;
    Back(620, 70) ^= 0x3E0;
    TrackedFrame({Rect{600, 60, 640, 80}});
    for (int x = 600; x < 640; ++x) {
        for (int y = 60; y < 80; ++y) {
            ASSERT_EQ(display.At(x, y), Back(x, y)) << x << "," << y;
        }
    }
    ASSERT_EQ(display.changed.count, 1);
    EXPECT_EQ(display.changed.rects[0], (Rect{610, 69, 631, 71}));
}

TEST_F(FrameDamageTest, WhatCannotSayWhereItWroteMakesTheWholeFrameLooked) {
    const struct {
        const char* what;
        void (*change)();
    } cases[] = {
        {"all marked", [] { FrameDamage::MarkAll(); }},
        {"the ring moved", [] { ScrollBackBuffer(0, -3); }},
        {"the view moved in the window", [] { Display().viewScrollX = 4; }},
        {"a full invalidation", [] { InvalidateAll(); }},
        {"a new back buffer", [] { CreateBackBuffer(); }},
        {"a game rect carried past the client's edge by the view",
         [] {
             Display().viewScrollY = 10;
             FrameDamage::MarkGameArea(Rect{0, 100, 10, 120});
         }},
    };
    for (const auto& c : cases) {
        PresentFrame();
        TrackedFrame({});
        for (size_t i = 0; i < BackBuffer::Size(); i += 997) {
            BackBuffer::Pixels()[i] ^= 0x421;
        }
        c.change();
        TrackedFrame({});
        const size_t s = EffectiveRingStart();
        for (size_t k = 0; k < BackBuffer::Size(); ++k) {
            ASSERT_EQ(display.pixels[k], BackBuffer::Pixels()[(s + k) % BackBuffer::Size()]) << c.what;
        }
        Display().viewScrollX = 0;
        Display().viewScrollY = 0;
    }
}

TEST_F(FrameDamageTest, GameRectsLieAtTheViewsOffsetsAndTooManyMarksMergeIntoBoxes) {
    PresentFrame();
    TrackedFrame({});
    Display().viewScrollX = 8;
    Display().viewScrollY = 5;
    Back(28, 35) ^= 0x1F; // game pixel (20, 30)
    FrameDamage::BeginTrackedFrame();
    FrameDamage::MarkGameArea(Rect{20, 30, 21, 31});
    PresentFrame();
    EXPECT_EQ(display.At(28, 35), Back(28, 35));

    // Twice as many one-pixel marks as are kept: every one is still looked at.
    PresentFrame();
    TrackedFrame({});
    std::vector<Rect> marks;
    for (int i = 0; i < 2 * FrameDamage::MAX_RECTS; ++i) {
        const int x = (i * 53) % W;
        const int y = (i * 29) % H;
        Back(x, y) ^= 0x7C00;
        marks.push_back(Rect{x, y, x + 1, y + 1});
    }
    TrackedFrame(marks);
    for (const Rect& r : marks) {
        ASSERT_EQ(display.At(r.left, r.top), Back(r.left, r.top)) << r.left << "," << r.top;
    }
    EXPECT_FALSE(display.changed.all);
}

TEST_F(FrameDamageTest, TheWorldFrameReportsItsDirtyRects) {
    int worldRects = 0;
    Hooks().ClientSocketExists = [] { return true; };
    Hooks().DrawRect = [&](const Rect&) { ++worldRects; };
    Hooks().DrawAllGumps = [](const Rect&, int) { PresentFrame(); };
    PresentFrame();
    GraphicManager::DrawFrame();
    Back(50, 50) ^= 0x1F;   // drawn by the world this frame
    Back(400, 100) ^= 0x1F; // written by nothing that says so
    DirtyRect(Rect{40, 40, 60, 60});
    GraphicManager::DrawFrame();
    EXPECT_EQ(worldRects, 1);
    EXPECT_EQ(display.At(50, 50), Back(50, 50));
    EXPECT_NE(display.At(400, 100), Back(400, 100));
    // The death fade darkens all of it.
    GraphicManager::StartDeathFade();
    GraphicManager::DrawFrame();
    EXPECT_EQ(display.At(400, 100), Back(400, 100));
}

} // namespace
