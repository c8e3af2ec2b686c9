/*
 * Tests how the ring-shaped back buffer is unwrapped onto a display surface, and the full-screen
 * switching and intro movie code around it. A fake display records each request and supplies the
 * pixels that a present writes into. The copy tests fill the buffer with a known pattern, move the
 * ring start, present, and compare the result with the ring formula in ExpectShowsRing. The mode
 * and movie tests install hooks that record calls, then check which were made and in what order.
 * The buffer must be created before the ring start is set or a frame is presented, except where a
 * test checks its absence.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "app/Settings.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

namespace {

// A display that records what the presentation asks of it.
class FakeDisplay : public DisplayDevice {
public:
    void LockDisplay() override {
        // Lock and unlock move this count in opposite directions, so 0 after an operation means
        // that its locks were balanced.
        ++depth;
        log.push_back("lock");
    }
    void UnlockDisplay() override {
        --depth;
        log.push_back("unlock");
    }
    bool BeginFrontImage(int width, int height, PixelTarget& out) override {
        log.push_back("begin");
        // The loss lasts for one call: the flag clears itself, so the next present succeeds. The
        // log already holds "begin" by then, so a skipped frame shows as "begin" without "end".
        if (lost) {
            lost = false;
            return false;
        }
        // The pitch grows to fit the width but does not shrink, so it can be larger than the
        // current width. Readers of pixels must step by pitch, not by width.
        pitch = std::max(pitch, width);
        // Refilled on each call, so nothing survives from the previous frame. 0xEEEE has its top
        // bit set and the test patterns are masked to 15 bits, so an unwritten pixel cannot pass
        // for an RGB555 one.
        pixels.assign(static_cast<size_t>(pitch) * height, 0xEEEE);
        out = PixelTarget{pixels.data(), pitch, width, height, layout};
        return true;
    }
    void EndFrontImage(const ChangedArea&) override {
        log.push_back("end");
        ++shown;
    }
    bool SetFullScreenMode(int width, int height) override {
        // The request is recorded even when it is about to be refused, which lets a test see the
        // failed attempt followed by the fallback.
        modes.push_back(std::to_string(width) + "x" + std::to_string(height));
        return !(width == failWidth);
    }
    void SetWindowedMode(int w, int h) override {
        windowed.push_back(std::to_string(w) + "x" + std::to_string(h));
    }
    bool IsHiddenOrMinimised() override { return hidden; }
    PixelLayout SurfaceLayout() override { return layout; }

    int depth = 0;
    int shown = 0;
    int pitch = 0;
    // The default of -1 matches no real width, so mode changes succeed until a test sets this.
    int failWidth = -1;
    bool lost = false;
    bool hidden = false;
    PixelLayout layout = PixelLayout::RGB555;
    std::vector<uint16_t> pixels;
    std::vector<std::string> log;
    std::vector<std::string> modes;
    std::vector<std::string> windowed;
};

class FramePresentationTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SetDisplayDevice(&display);
    }
    // A back buffer whose element i holds i (15 bits).
    void MakeBuffer(int w, int h) {
        // CreateBackBuffer takes no size, so the client size has to be in place before it runs.
        GraphicManager::SetClientSize(w, h);
        CreateBackBuffer();
        // Runs before the fill, so that anything it draws is overwritten by the pattern.
        RenderWorld();
        for (size_t i = 0; i < BackBuffer::Size(); ++i) {
            // The factor 37 is odd, so the values do not repeat within 32768 consecutive elements,
            // and neighbours differ. Element 3 holds 111. A copy that is off by even one element
            // therefore shows wrong values.
            BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 37) & 0x7FFF);
        }
    }
    // Screen pixel (x, y) must show element (s + y * W + x) mod N.
    void ExpectShowsRing(const PixelTarget& t, bool convert565, const std::string& what) {
        // Rows of the ring are as long as the buffer's own pitch, while the target is indexed by
        // its own pitch; the two may differ.
        const size_t w = static_cast<size_t>(BackBuffer::Pitch());
        const size_t n = BackBuffer::Size();
        const size_t s = EffectiveRingStart();
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                uint16_t want = BackBuffer::Pixels()[(s + y * w + x) % n];
                // Conversion is expected only where the buffer holds RGB555 and the surface wants
                // RGB565; in other cases the elements must arrive unchanged.
                if (convert565) {
                    want = pixel::To565(want);
                }
                // A failed ASSERT here leaves this helper only; the calling test goes on with its
                // next statement.
                ASSERT_EQ(t.pixels[static_cast<size_t>(y) * t.pitch + x], want)
                    << what << " at " << x << "," << y;
            }
        }
    }

    FakeDisplay display;
};

TEST_F(FramePresentationTest, RingUnwrapCopies) {
    // Four entries are enough: a start inside a row splits the screen into two column strips, and
    // each strip can split once more where the buffer ends.
    RingCopy c[4];
    // Starting at 0 the ring is already in screen order, so one 8 x 4 copy does it.
    ASSERT_EQ(RingUnwrapCopies(8, 4, 0, c), 1);
    EXPECT_EQ(c[0].width, 8);
    EXPECT_EQ(c[0].height, 4);
    // Start in row 0 with a column: the last row's right strip shows element 0 onward.
    ASSERT_EQ(RingUnwrapCopies(8, 4, 3, c), 3);
    // Start 3 leaves 8 - 3 = 5 columns that stay in their own row. Screen pixel (5, 0) shows
    // element 3 + 5 = 8, which is column 0 of row 1, so the right strip reads one row further
    // down.
    EXPECT_EQ((std::vector<int>{c[0].dstX, c[0].dstY, c[0].width, c[0].height, c[0].srcX, c[0].srcY}),
              (std::vector<int>{0, 0, 5, 4, 3, 0}));
    EXPECT_EQ((std::vector<int>{c[1].dstX, c[1].dstY, c[1].width, c[1].height, c[1].srcX, c[1].srcY}),
              (std::vector<int>{5, 0, 3, 3, 0, 1}));
    // Screen pixel (5, 3) shows element 3 + 3 * 8 + 5 = 32, which wraps to 0 in a buffer of 32, so
    // this row is a copy of its own.
    EXPECT_EQ((std::vector<int>{c[2].dstX, c[2].dstY, c[2].width, c[2].height, c[2].srcX, c[2].srcY}),
              (std::vector<int>{5, 3, 3, 1, 0, 0}));
    // Start 21 is row 2, column 5. The left strip, 3 wide, takes rows 2-3 and then 0-1; the right
    // one, 5 wide, takes row 3 and then rows 0-2.
    EXPECT_EQ(RingUnwrapCopies(8, 4, 8 * 2 + 5, c), 4);
    EXPECT_EQ(RingUnwrapCopies(8, 4, 8 * 2, c), 2); // whole rows: no column strips
}

TEST_F(FramePresentationTest, PresentShowsTheRingInBothLayoutsAndBothPaths) {
    MakeBuffer(40, 30);
    // With 1200 elements these starts cover no offset, a column only, whole rows only, the very
    // last element (1199), and both ways of combining the ring with a scrolled view.
    struct {
        size_t ring;
        int scrollX, scrollY;
    } const starts[] = {{0, 0, 0},           {7, 0, 0}, {40 * 3, 0, 0}, {40 * 29 + 39, 0, 0},
                        {40 * 10 + 3, 2, 1}, {0, 1, 0}};
    // The second entry is an RGB555 buffer on an RGB565 surface, the one case that converts. In
    // the third the buffer is taken to hold RGB565 already, so its values are copied as they are.
    struct {
        PixelLayout layout;
        bool use565;
        bool converted;
    } const layouts[] = {{PixelLayout::RGB555, false, false},
                         {PixelLayout::RGB565, false, true},
                         {PixelLayout::RGB565, true, false}};
    for (const auto& st : starts) {
        for (const auto& l : layouts) {
            for (bool linear : {false, true}) {
                BackBuffer::SetRingStart(st.ring);
                Display().viewScrollX = st.scrollX;
                Display().viewScrollY = st.scrollY;
                GraphicManager::SetUse565(l.use565);
                // Pitch 40 makes the target rows contiguous; 48 leaves 8 unused elements after
                // each row, which the copy has to step over.
                for (int pitch : {40, 48}) {
                    std::vector<uint16_t> out(static_cast<size_t>(pitch) * 30, 0xEEEE);
                    const PixelTarget t{out.data(), pitch, 40, 30, l.layout};
                    PresentTo(t, linear);
                    ExpectShowsRing(t, l.converted,
                                    "ring " + std::to_string(st.ring) + (linear ? " linear" : " rects") +
                                        " pitch " + std::to_string(pitch) + (l.converted ? " 565" : ""));
                }
            }
        }
    }
}

// A present into a destination that already shows the frame writes nothing and records
// nothing; one changed pixel is copied and recorded as itself (or its row piece), and what
// the destination shows is the frame, the ring at 0 or scrolled, through the runs (pitch equal
// to the width) and through the rectangles (a wider pitch).
TEST_F(FramePresentationTest, APresentWritesAndRecordsOnlyWhatChanged) {
    MakeBuffer(640, 120);
    // The second start is row 50, column 17, so both the rows and the columns wrap: a buffer of
    // 76800 elements ends in the middle of the screen.
    for (size_t ring : {size_t{0}, size_t{640 * 50 + 17}}) {
        for (int pitch : {640, 700}) {
            BackBuffer::SetRingStart(ring);
            const std::string what = "ring " + std::to_string(ring) + " pitch " + std::to_string(pitch);
            std::vector<uint16_t> out(static_cast<size_t>(pitch) * 120, 0xEEEE);
            const PixelTarget t{out.data(), pitch, 640, 120, PixelLayout::RGB555};
            ChangedArea first;
            // Each buffer value is at most 0x7FFF and the target is all 0xEEEE, so every pixel
            // differs and the first present must report a change.
            PresentTo(t, false, &first);
            EXPECT_FALSE(first.Empty()) << what;
            ExpectShowsRing(t, false, what);

            ChangedArea none;
            PresentTo(t, false, &none);
            EXPECT_TRUE(none.Empty()) << what;

            // Screen pixel (100, 90) lives at ring element (s + 90 * 640 + 100) mod N.
            const size_t element = (EffectiveRingStart() + 90 * 640 + 100) % BackBuffer::Size();
            // For the scrolled ring this is (32017 + 57700) mod 76800 = 12917, that is row 20,
            // column 117 of the buffer. Flipping all five low bits guarantees a different value,
            // and the same XOR later restores it.
            BackBuffer::Pixels()[element] ^= 0x1F;
            ChangedArea one;
            PresentTo(t, false, &one);
            ASSERT_FALSE(one.all) << what;
            ASSERT_EQ(one.count, 1) << what;
            const Rect& r = one.rects[0];
            if (pitch == 640) {
                // The runs: narrowed to the pixel.
                EXPECT_EQ(r, (Rect{100, 90, 101, 91})) << what;
            } else {
                // The rectangles: the row piece that holds it.
                EXPECT_TRUE(r.left <= 100 && r.right > 100 && r.top == 90 && r.bottom == 91) << what;
            }
            ExpectShowsRing(t, false, what);
            BackBuffer::Pixels()[element] ^= 0x1F;

            // A figure-sized change over many rows: its own box where the runs show it.
            ChangedArea back;
            // Brings the target back in step with the restored pixel. Without this present, the
            // next area would also include (100, 90) and the box below would not match.
            PresentTo(t, false, &back);
            const size_t s = EffectiveRingStart();
            for (int y = 30; y < 50; ++y) {
                for (int x = 200; x < 210; ++x) {
                    BackBuffer::Pixels()[(s + static_cast<size_t>(y) * 640 + x) % BackBuffer::Size()] ^=
                        0x3E0;
                }
            }
            ChangedArea box;
            PresentTo(t, false, &box);
            ExpectShowsRing(t, false, what);
            if (pitch == 640) {
                // Twenty changed row pieces of ten pixels each must come out merged into a single
                // rectangle.
                ASSERT_EQ(box.count, 1) << what;
                EXPECT_EQ(box.rects[0], (Rect{200, 30, 210, 50})) << what;
            } else {
                ASSERT_FALSE(box.all) << what;
            }
        }
    }
}

TEST_F(FramePresentationTest, LinearPresentFollowsTheBufferWhileTheClientSizeChanges) {
    // The client size is set before the buffer is recreated: the present still copies rows of
    // the buffer's own width and stays inside the target.
    MakeBuffer(40, 30);
    // Row 4, column 9, so a copy that took its row length from the client size would go wrong from
    // the first rows.
    BackBuffer::SetRingStart(40 * 4 + 9);
    for (const auto& size : {std::pair{20, 10}, std::pair{64, 48}}) {
        // The buffer is left as it is and stays 40 x 30. Sized by the client, a copy would cover
        // only 200 pixels in the first case and 3072 in the second, more than the target holds.
        GraphicManager::SetClientSize(size.first, size.second);
        // The 16 extra elements lie past the 1200 that the target describes; they must still hold
        // the fill value after the present.
        std::vector<uint16_t> out(40 * 30 + 16, 0xEEEE);
        const PixelTarget t{out.data(), 40, 40, 30, PixelLayout::RGB555};
        PresentTo(t, true);
        ExpectShowsRing(t, false, "client " + std::to_string(size.first));
        for (size_t i = 40 * 30; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0xEEEE) << "wrote past the target at " << i;
        }
    }
}

TEST_F(FramePresentationTest, LinearCopyRoutinesCutAtRowEnds) {
    // The copy routines are given no row width, so the 4 x 2 client size decides where rows end.
    GraphicManager::SetClientSize(4, 2);
    const uint16_t back[8] = {0x7FFF, 2, 3, 4, 5, 6, 7, 8};
    uint16_t surface[2 * 6] = {};
    // The run starts at linear position 2 of 4-pixel rows. Positions 2 and 3 land in surface[2]
    // and surface[3]; position 4 is column 0 of row 1, at surface[6] because the pitch is 6. The
    // padding at surface[4] must stay untouched.
    CopyRingToSurface(surface, back, 2, 0, 6, 4); // lands at columns 2-3 of row 0, 0-1 of row 1
    EXPECT_EQ(surface[2], 0x7FFF);
    EXPECT_EQ(surface[3], 2);
    EXPECT_EQ(surface[4], 0);
    EXPECT_EQ(surface[6], 3);
    EXPECT_EQ(surface[7], 4);
    CopyRingToSurface565(surface, back, 0, 0, 6, 1);
    // Red and blue keep their 31, while green moves up one bit in its 6-bit field and becomes 62,
    // with the low bit left 0.
    EXPECT_EQ(surface[0], 0xFFDF);
}

TEST_F(FramePresentationTest, PresentFrameRunsUnderTheDisplayLockWithTheCursor) {
    MakeBuffer(32, 16);
    // The hooks write into the display's own log, so one list shows their order relative to the
    // lock and the front image.
    std::vector<std::string>& log = display.log;
    Hooks().SyncCursorPos = [&] { log.push_back("cursor"); };
    Hooks().RestoreUnderCursor = [&] { log.push_back("restore"); };
    EXPECT_EQ(PresentFrame(), BackBuffer::Pixels());
    // The cursor position is synchronised before the copy and the pixels beneath it are restored
    // after, all while the lock is held.
    EXPECT_EQ(log, (std::vector<std::string>{"lock", "cursor", "begin", "end", "restore", "unlock"}));
    EXPECT_EQ(display.depth, 0);
    ExpectShowsRing(PixelTarget{display.pixels.data(), display.pitch, 32, 16, PixelLayout::RGB555}, false,
                    "frame");

    // A lost surface skips that frame; the next one is shown.
    display.lost = true;
    log.clear();
    PresentFrame();
    // The pixels under the cursor are restored even though nothing was shown, and the lock is
    // still released.
    EXPECT_EQ(log, (std::vector<std::string>{"lock", "cursor", "begin", "restore", "unlock"}));
    EXPECT_EQ(display.shown, 1);
    PresentFrame();
    EXPECT_EQ(display.shown, 2);

    // No back buffer: null, and the lock is released.
    DeleteBackBuffer();
    log.clear();
    EXPECT_EQ(PresentFrame(), nullptr);
    // Without a buffer neither the front image nor the restore step is reached.
    EXPECT_EQ(log, (std::vector<std::string>{"lock", "cursor", "unlock"}));
}

TEST_F(FramePresentationTest, FullScreenPresentConvertsFor565Surface) {
    MakeBuffer(32, 16);
    // Set before the switch, so that full screen is entered on an RGB565 surface.
    display.layout = PixelLayout::RGB565;
    EnterFullScreen(); // menus: 640 x 480
    ASSERT_TRUE(Display().fullScreenActive);
    EXPECT_TRUE(Display().surfaceIs565);
    // Entering full screen replaces the 32 x 16 buffer with a 640 x 480 one, so the pattern has to
    // be written again.
    for (size_t i = 0; i < BackBuffer::Size(); ++i) {
        BackBuffer::Pixels()[i] = static_cast<uint16_t>((i * 11) & 0x7FFF);
    }
    RenderWorld(); // the new buffer's full redraw
    ScrollBackBuffer(3, 2);
    // Makes sure the scroll really moved the ring; from start 0 the check below would not exercise
    // the unwrapping.
    ASSERT_NE(BackBuffer::ringStart, 0u);
    PresentFrame();
    ExpectShowsRing(PixelTarget{display.pixels.data(), display.pitch, 640, 480, PixelLayout::RGB565}, true,
                    "full");
    // The buffer's contents do not change here, only how they are interpreted, so the same
    // elements are now expected without conversion.
    GraphicManager::SetUse565(true);
    PresentFrame();
    ExpectShowsRing(PixelTarget{display.pixels.data(), display.pitch, 640, 480, PixelLayout::RGB565}, false,
                    "565");
}

TEST_F(FramePresentationTest, FullScreenToggleRestoresTheWindowSize) {
    int saves = 0;
    Hooks().SaveConfigOptions = [&] { ++saves; };
    // A size different from 640 x 480 in both directions, so that returning to the window shows
    // the remembered size and not the full-screen one.
    MakeBuffer(720, 540);
    ToggleFullScreen();
    EXPECT_TRUE(Display().fullScreenActive);
    EXPECT_TRUE(settings.FullScreen);
    EXPECT_EQ(display.modes, std::vector<std::string>{"640x480"});
    EXPECT_EQ(GraphicManager::GetClientWidth(), 640);
    EXPECT_EQ(GraphicManager::GetClientHeight(), 480);
    EXPECT_EQ(BackBuffer::Pitch(), 640);
    EXPECT_EQ(saves, 1);
    ToggleFullScreen();
    EXPECT_FALSE(Display().fullScreenActive);
    EXPECT_FALSE(settings.FullScreen);
    EXPECT_EQ(display.windowed, std::vector<std::string>{"720x540"});
    EXPECT_EQ(GraphicManager::GetClientWidth(), 720);
    EXPECT_EQ(GraphicManager::GetClientHeight(), 540);
    EXPECT_EQ(BackBuffer::Pitch(), 720);
    EXPECT_EQ(BackBuffer::Rows(), 540);
    EXPECT_EQ(saves, 2);
    // Two complete mode switches have run, and each lock taken on the way must have been released.
    EXPECT_EQ(display.depth, 0);
}

TEST_F(FramePresentationTest, InGameFullScreenTriesTheSettingThenFallsBack) {
    MakeBuffer(640, 480);
    settings.FullScreenRes = "1024x768";
    bool inWorld = false;
    // Captures the flag by reference, so changing inWorld later changes the answer without setting
    // the hook again.
    Hooks().InGameWorld = [&] { return inWorld; };
    EnterFullScreen();
    // Outside the world the configured 1024x768 is not even attempted.
    EXPECT_EQ(display.modes, std::vector<std::string>{"640x480"});
    EnterWindowedMode();
    inWorld = true;
    // Emptied before each attempt, so the comparison sees only the modes that this one asked for.
    display.modes.clear();
    EnterFullScreen();
    EXPECT_EQ(display.modes, std::vector<std::string>{"1024x768"});
    EXPECT_EQ(GraphicManager::GetClientWidth(), 1024);
    EnterWindowedMode();
    EXPECT_EQ(GraphicManager::GetClientWidth(), 640);
    // Now the display refuses the configured mode. Both requests must appear in order, and the
    // client size must follow the mode that was granted, not the one first asked for.
    display.failWidth = 1024;
    display.modes.clear();
    EnterFullScreen();
    EXPECT_EQ(display.modes, (std::vector<std::string>{"1024x768", "640x480"}));
    EXPECT_EQ(GraphicManager::GetClientWidth(), 640);
    EnterWindowedMode();
    // Text that is no resolution must lead straight to 640x480, with no request made from it.
    settings.FullScreenRes = "big";
    display.modes.clear();
    EnterFullScreen();
    EXPECT_EQ(display.modes, std::vector<std::string>{"640x480"});
}

TEST_F(FramePresentationTest, LeaveAndSetFullScreenRequestTheToggle) {
    MakeBuffer(640, 480);
    std::vector<int> commands;
    // While this hook is set, the switch is only requested: the command number is collected here
    // and nothing in the test carries it out.
    Hooks().PostCommand = [&](int c) { commands.push_back(c); };
    LeaveFullScreen(); // windowed: nothing
    SetFullScreen(false);
    EXPECT_TRUE(commands.empty());
    // A scrolled view must be reset by the request itself, which also leaves a full redraw
    // pending.
    Display().viewScrollX = 5;
    SetFullScreen(true);
    EXPECT_EQ(commands, std::vector<int>{kCommandToggleFullScreen});
    EXPECT_EQ(Display().viewScrollX, 0);
    EXPECT_TRUE(FullRedrawPending());
    RenderWorld();
    Hooks().PostCommand = nullptr; // without a window the toggle runs at once
    SetFullScreen(true);
    EXPECT_TRUE(Display().fullScreenActive);
    LeaveFullScreen();
    EXPECT_FALSE(Display().fullScreenActive);
}

TEST_F(FramePresentationTest, IntroMovieChecks) {
    testsupport::TempDir hd;
    testsupport::TempDir cd;
    // Both locations are temporary directories, so what each call finds depends only on the files
    // written below.
    Hooks().GetHDPath = [&] { return hd.Path().string(); };
    Hooks().GetCDPath = [&] { return cd.Path().string(); };
    std::vector<std::string> played;
    std::vector<std::string> events;
    Hooks().PlayMovie = [&](const std::string& path) {
        played.push_back(path);
        // Checked from inside the player, because the flag must be set during playback and is
        // expected to be clear again afterwards.
        EXPECT_TRUE(Display().moviePlaying);
    };
    Hooks().SetSoftwareCursor = [&](bool on) { events.push_back(on ? "cursor on" : "cursor off"); };
    Hooks().MusicOn = [] { return true; };
    Hooks().SetMusic = [&](bool on) { events.push_back(on ? "music on" : "music off"); };

    PlayIntroMovie(); // no file anywhere: skipped
    EXPECT_TRUE(played.empty());
    // With nothing to play, the cursor and the music must not be switched off even briefly.
    EXPECT_TRUE(events.empty());

    std::filesystem::create_directories(cd.Path() / "music");
    // The bytes need not form a real movie: the hook only notes the path, so the file merely has
    // to exist.
    testsupport::WriteFileBytes(cd.Path() / "music" / "intro.wve", {1, 2, 3});
    display.hidden = true;
    PlayIntroMovie(); // minimised: no intro
    EXPECT_TRUE(played.empty());
    display.hidden = false;
    PlayIntroMovie();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (cd.Path() / "music" / "intro.wve").string());
    // The list was not cleared after the minimised attempt, so an exact match also proves that
    // attempt changed nothing. The software cursor and the music go off before the movie and come
    // back in the same order.
    EXPECT_EQ(events, (std::vector<std::string>{"cursor off", "music off", "cursor on", "music on"}));
    EXPECT_FALSE(Display().moviePlaying);

    std::filesystem::create_directories(hd.Path() / "music");
    testsupport::WriteFileBytes(hd.Path() / "music" / "intro.wve", {1});
    // Both directories now hold the file, so the path recorded shows which one is searched first.
    PlayIntroMovie(); // the install path comes first
    EXPECT_EQ(played.back(), (hd.Path() / "music" / "intro.wve").string());

    // A movie without a player for it is skipped.
    Hooks().PlayMovie = nullptr;
    events.clear();
    PlayIntroMovie();
    EXPECT_TRUE(events.empty());
}

// An MPEG intro is not played: it is named in the log, the program's own movie beside it still
// plays, and alone it leaves the cursor and the music as they were.
TEST_F(FramePresentationTest, AnMpegIntroIsLoggedAndNotPlayed) {
    testsupport::TempDir hd;
    Hooks().GetHDPath = [&] { return hd.Path().string(); };
    std::vector<std::string> played;
    std::vector<std::string> events;
    Hooks().PlayMovie = [&](const std::string& path) { played.push_back(path); };
    Hooks().MusicOn = [] { return true; };
    Hooks().SetMusic = [&](bool on) { events.push_back(on ? "music on" : "music off"); };
    std::filesystem::create_directories(hd.Path() / "music");
    const std::filesystem::path mpeg = hd.Path() / "music" / "intro.mpg";
    testsupport::WriteFileBytes(mpeg, {0, 0, 1, 0xBA});
    // Created before the call, so that it is in place when the message is written.
    testsupport::ReportLog reports;
    PlayIntroMovie();
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(events.empty());
    // The whole message is matched, path included, and it must appear exactly once.
    EXPECT_EQ(reports.Count("PlayIntroMovie: \"" + mpeg.string() +
                            "\" is an MPEG movie, which this program does not play; skipped."),
              1);

    testsupport::WriteFileBytes(hd.Path() / "music" / "intro.wve", {1});
    // Starts the count again, so the single report expected below belongs to the second call.
    reports.Clear();
    PlayIntroMovie();
    EXPECT_EQ(played, std::vector<std::string>{(hd.Path() / "music" / "intro.wve").string()});
    // No cursor entries appear because this test installs no SetSoftwareCursor hook.
    EXPECT_EQ(events, (std::vector<std::string>{"music off", "music on"}));
    EXPECT_EQ(reports.Count("is an MPEG movie"), 1);
}

TEST_F(FramePresentationTest, IntroMovieIsFoundWhateverTheCaseOfItsName) {
    testsupport::TempDir hd;
    Hooks().GetHDPath = [&] { return hd.Path().string(); };
    std::vector<std::string> played;
    Hooks().PlayMovie = [&](const std::string& path) { played.push_back(path); };
    std::filesystem::create_directories(hd.Path() / "Music");
    // Both the directory and the file differ in case from the lower-case names used in the other
    // tests.
    testsupport::WriteFileBytes(hd.Path() / "Music" / "INTRO.WVE", {1, 2, 3});
    PlayIntroMovie();
    ASSERT_EQ(played.size(), 1u);
    // The player must receive the spelling found on disk; on a case-sensitive file system a
    // lower-case path would not open.
    EXPECT_EQ(played[0], (hd.Path() / "Music" / "INTRO.WVE").string());
}

} // namespace
