// The movie player: the forged intro with its sound through a mixer, the per-frame callback,
// threaded play under playState, and small movies for the container's rules and faults.
#include "media/MoviePlayer.h"
#include "app/CUnicodeString.h"
#include "app/LanguageSection.h"
#include "platform/AudioMixer.h"
#include "tests/app/IffTestBuilder.h"
#include "tests/media/MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using movietest::Bytes;
using movietest::Chunk;

// The size of the small test frames, in pixels.
constexpr int kW = 16;
constexpr int kH = 16;

// Plays an in-memory movie into caller-owned frames; counts the frames shown.
struct SmallPlay {
    // Room for 1,024 pixels each, four small frames. A test with larger pictures has to assign
    // larger buffers before it calls Play.
    std::vector<uint16_t> a = std::vector<uint16_t>(kW * kH * 4);
    std::vector<uint16_t> b = std::vector<uint16_t>(kW * kH * 4);
    int shown = 0;
    MovieParams params;

    // Plays the movie to its end on the calling thread and returns what PlayMovie returns. The
    // stream is a local, so extraFlags must not hold MOVIE_OWN_THREAD: the thread would read from
    // a stream that is gone.
    MovieParams* Play(const Bytes& movie, uint32_t extraFlags = 0,
                      std::function<int(int)> onFrame = nullptr) {
        std::istringstream in(movietest::Str(movie));
        params.flags = MOVIE_CALLER_MEMORY | MOVIE_CALLER_FILE | MOVIE_FRAME_CALLBACK | extraFlags;
        params.hmmio = &in;
        params.pFrameMemory = a.data();
        params.pPrevFrameMemory = b.data();
        params.screenWidth = 64;
        params.screenHeight = 64;
        // onFrame gets the count of frames shown, from 1, and its result goes to the player, where
        // a value other than 0 stops the movie. Without onFrame the movie runs on.
        params.frameCallback = [this, onFrame] {
            ++shown;
            return onFrame ? onFrame(shown) : 0;
        };
        return PlayMovie("", params);
    }
};

// Makes a movie of key frames only, with no sound header and no end tag, so it ends where its data
// ends and two of them can be joined. The changing argument is cut to a byte and repeats after 32
// frames (32 x 8 = 256).
Bytes VideoMovie(int frames) {
    Bytes m;
    for (int i = 0; i < frames; ++i) {
        Chunk(m, "TGVk", movietest::KeyFrame(kW, kH, 1, static_cast<uint8_t>(i * 8), 0, 0));
    }
    return m;
}

// Each case is a movie, the number of frames that must be shown and hasSound at the end. Even a
// broken movie must show the frames before the fault and then free its state like one that played
// through.
TEST(MoviePlayerTest, SmallMoviesFollowTheContainersRules) {
    struct Case {
        const char* what;
        Bytes movie;
        int shown;
        int hasSound;
    };
    std::vector<Case> cases;
    {
        Bytes m = VideoMovie(5);
        cases.push_back({"a movie starting with a frame plays its frames without sound", m, 5, 0});
    }
    {
        Bytes m;
        Chunk(m, "SCHl", movietest::SoundHeader(0, 1, 22050));
        for (int i = 0; i < 4; ++i) {
            Chunk(m, "TGVk", movietest::KeyFrame(kW, kH, 1, 10, 10, 10));
            // 1,470 samples at 22,050 a second last 1/15 s, one chunk for each frame. The first of
            // the 30 frames below still follows a sound chunk; the second is the one that breaks
            // the pattern.
            Chunk(m, "SCDl", movietest::PcmChunk(1470, 1000));
        }
        // Two frames in a row: the rest plays without sound, all frames shown.
        for (int i = 0; i < 30; ++i) {
            Chunk(m, "TGVk", movietest::KeyFrame(kW, kH, 1, 10, 10, 10));
        }
        cases.push_back({"two frames in a row switch the sound off", m, 34, 0});
    }
    {
        Bytes m = VideoMovie(3);
        // No end tag closes the other movies here, so this shows that the tag itself stops the
        // reading: the four frames after it must not be shown.
        Chunk(m, "SCEl", {});
        m.append(VideoMovie(4).data);
        cases.push_back({"an end tag stops the reading although the file goes on", m, 3, 0});
    }
    {
        Bytes m = VideoMovie(2);
        Chunk(m, "SCCl", std::vector<uint8_t>(40, 1));
        m.append(VideoMovie(2).data);
        cases.push_back({"skipped chunks are passed over", m, 4, 0});
    }
    {
        Bytes m = VideoMovie(2);
        // Tag and length are written by hand, because the length must claim 800,000 bytes while
        // only 100 follow.
        m.raw("TGVk", 4).u32(800000).append(std::vector<uint8_t>(100, 0));
        cases.push_back({"a frame larger than the video ring ends the movie", m, 2, 0});
    }
    {
        Bytes m = VideoMovie(2);
        // The bytes are really there, so it is the size that ends the movie and not the end of the
        // data. The two good frames after it are not reached.
        m.raw("SCCl", 4).u32(40000).append(std::vector<uint8_t>(40000, 0));
        m.append(VideoMovie(2).data);
        cases.push_back({"a chunk larger than its buffer ends the movie", m, 2, 0});
    }
    {
        Bytes m = VideoMovie(2);
        // A chunk's length counts its own 8 bytes of tag and length, so 4 is impossible.
        m.raw("TGVk", 4).u32(4);
        cases.push_back({"a chunk shorter than its header ends the movie", m, 2, 0});
    }
    {
        Bytes m = VideoMovie(2);
        const std::vector<uint8_t> frame = movietest::KeyFrame(kW, kH, 1, 1, 2, 3);
        // The length is right for the whole frame, but only half of its bytes follow.
        m.raw("TGVk", 4).u32(static_cast<uint32_t>(frame.size() + 8)).raw(frame.data(), frame.size() / 2);
        cases.push_back({"a truncated frame ends the movie", m, 2, 0});
    }
    {
        Bytes m;
        for (int i = 0; i < 60; ++i) {
            // Frames of 40,000 bytes: 60 of them do not fit the ring at once.
            Bytes f;
            f.u16(200).u16(200).u16(0).u16(1).u32(0).u8(9).u8(9).u8(9);
            // 200 x 200 literals a frame come to 2,400,000 bytes for the 60 frames, while the ring
            // cannot hold even the 800,000 of the case above. Showing all 60 means that the reader
            // waited for frames to be taken out and dropped none.
            f.append(movietest::PackLiterals(std::vector<uint8_t>(200 * 200, 0)));
            Chunk(m, "TGVk", f.data);
        }
        cases.push_back({"large frames wait for room in the ring", m, 60, 0});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallPlay play;
        // The large frames are 200 x 200, more than SmallPlay's own screen and buffers hold, so
        // each case gets 256 x 256.
        play.params.screenWidth = 256;
        play.params.screenHeight = 256;
        play.a.assign(256 * 256, 0);
        play.b.assign(256 * 256, 0);
        // Sound is asked for in each case, so a hasSound of 0 comes from the movie and not from
        // the flags.
        EXPECT_EQ(play.Play(c.movie, MOVIE_SOUND), nullptr);
        EXPECT_EQ(play.shown, c.shown);
        EXPECT_EQ(play.params.hasSound, c.hasSound);
        EXPECT_EQ(play.params.playState.load(), MOVIE_FREED);
        EXPECT_EQ(play.params.pState, nullptr);
    }
}

// No mixer is given, so the player has to time the sound itself. 441 samples at 22,050 a second
// are 20 ms, 600 ms for the 30 chunks; the test asks for half of that. A movie without frames must
// set soundOnly and not call the frame callback.
TEST(MoviePlayerTest, AFileOfSoundOnlyPlaysUntilItsSoundIsTaken) {
    Bytes m;
    Chunk(m, "SCHl", movietest::SoundHeader(0, 1, 22050));
    for (int i = 0; i < 30; ++i) {
        Chunk(m, "SCDl", movietest::PcmChunk(441, 100));
    }
    SmallPlay play;
    EXPECT_EQ(play.Play(m, MOVIE_SOUND), nullptr);
    EXPECT_EQ(play.params.soundOnly, 1);
    EXPECT_EQ(play.shown, 0);
    // 30 chunks of 20 ms on the software clock.
    EXPECT_GE(play.params.elapsedMs, 300u);
    EXPECT_EQ(play.params.playState.load(), MOVIE_FREED);
}

// A callback result of 1 ends a movie of ten frames at once, with the same cleanup as a full run.
TEST(MoviePlayerTest, TheCallbackStopsTheMovieAfterTheFirstFrame) {
    SmallPlay play;
    EXPECT_EQ(play.Play(VideoMovie(10), 0, [](int) { return 1; }), nullptr);
    EXPECT_EQ(play.shown, 1);
    EXPECT_EQ(play.params.playState.load(), MOVIE_FREED);
}

// The subtitles follow the section's frame ranges: a text is drawn into exactly the frames whose
// counter lies in its range (the first range that holds it where two overlap), centred by its
// measured width, and is gone from the next frame outside it.
TEST(MoviePlayerTest, SubtitlesShowAndHideAtTheirFrames) {
    using ifftest::Chunk;
    using ifftest::LE32;
    // TIME holds a first and a last frame for each text, both included: 2 to 4, 7 to 8, 8 to 10
    // and 20 to 30. Frame 8 lies in two ranges and must get "second"; "late" is beyond the 12
    // frames and must not be drawn.
    const ifftest::Bytes file = ifftest::SectionFile({
        Chunk("INFO", ifftest::Info("enu", 2, "intro", 4)),
        Chunk("TEXT", ifftest::Cat({ifftest::Text16(u"one"), ifftest::Text16(u"second"),
                                    ifftest::Text16(u"3"), ifftest::Text16(u"late")})),
        Chunk("TIME",
              ifftest::Cat({LE32(2), LE32(4), LE32(7), LE32(8), LE32(8), LE32(10), LE32(20), LE32(30)})),
    });
    LanguageSection section;
    ASSERT_TRUE(section.parse(file.data(), file.size(), "intro.enu"));

    // A pixel value that the movie's own pictures must not have in the last corner, or frames
    // without a text would count as inked.
    constexpr uint16_t kInk = 0x7C1F;
    SmallPlay play;
    std::map<int, std::u16string> drawn; // frame counter: text
    SetMovieSubtitleSection(&section);
    SetMovieTextMeasureCallback([](const CUnicodeString& text, int& width, int& height, int& extra) {
        width = 10 * text.GetLength();
        height = 12;
        extra = 0;
    });
    SetMovieTextDrawCallback([&](uint16_t* pixels, int pitch, const CUnicodeString& text, int x, int y,
                                 int colour, const int clip[4]) {
        const std::u16string s(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
        // The insertion fails when the counter is already in the map, so a text drawn twice into
        // one frame is caught.
        EXPECT_TRUE(drawn.emplace(play.params.frameCounter.load(), s).second);
        // Centred on 640 pixels and not on the small frame: "one" measures 30 and starts at 305,
        // "second" measures 60 and starts at 290.
        EXPECT_EQ(x, (640 - 10 * text.GetLength()) / 2);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(colour, 31);
        // The clip keeps to the frame.
        EXPECT_EQ(clip[0], 0);
        EXPECT_EQ(clip[1], 0);
        EXPECT_EQ(clip[2], kW - 1);
        EXPECT_EQ(clip[3], kH - 1);
        // Marks the last pixel inside the clip, whose edges are included. The pitch counts pixels,
        // and the frame callback reads the same place back as (kH - 1) * kW + kW - 1.
        pixels[static_cast<size_t>(clip[3]) * pitch + clip[2]] = kInk;
    });
    std::vector<bool> inked; // per shown frame: the ink in the picture shown
    EXPECT_EQ(play.Play(VideoMovie(12), 0,
                        [&](int) {
                            // Read through params and not from play.a, so that the check follows
                            // the buffer the player has current when it shows the frame.
                            inked.push_back(play.params.pFrameMemory[(kH - 1) * kW + kW - 1] == kInk);
                            return 0;
                        }),
              nullptr);
    // The section and the callbacks are set outside this play, and the draw callback refers to
    // locals of this test, so they must be cleared before it returns.
    SetMovieSubtitleSection(nullptr);
    SetMovieTextMeasureCallback(nullptr);
    SetMovieTextDrawCallback(nullptr);

    const std::map<int, std::u16string> expected = {{2, u"one"},    {3, u"one"}, {4, u"one"}, {7, u"second"},
                                                    {8, u"second"}, {9, u"3"},   {10, u"3"}};
    EXPECT_EQ(drawn, expected);
    ASSERT_EQ(inked.size(), 12u);
    for (int frame = 0; frame < 12; ++frame) {
        // Frames 5, 6 and 11 come just after a text and would still hold the ink if it were left
        // in the picture.
        EXPECT_EQ(inked[static_cast<size_t>(frame)], expected.count(frame) == 1) << "frame " << frame;
    }
}

// Null is also the result of a movie played to its end, so the result alone does not tell a caller
// which of the two happened.
TEST(MoviePlayerTest, AMissingFileIsRefused) {
    MovieParams params;
    params.flags = MOVIE_CALLER_MEMORY;
    EXPECT_EQ(PlayMovie("/nonexistent/intro.wve", params), nullptr);
    EXPECT_EQ(params.pState, nullptr);
}

// Steers a movie on its own thread through playState alone. The callback sleeps 2 ms a frame, so
// 2,000 frames take at least 4 seconds and the movie cannot end by itself during the waits, which
// add up to 310 ms.
TEST(MoviePlayerTest, AThreadedMoviePausesResumesAndStops) {
    const std::string movie = movietest::Str(VideoMovie(2000));
    std::istringstream in(movie);
    // The thread uses the stream, both buffers and params, so they must live until it reports
    // MOVIE_FREED.
    std::vector<uint16_t> a(kW * kH), b(kW * kH);
    MovieParams params;
    params.flags = MOVIE_CALLER_MEMORY | MOVIE_CALLER_FILE | MOVIE_FRAME_CALLBACK | MOVIE_OWN_THREAD;
    params.hmmio = &in;
    params.pFrameMemory = a.data();
    params.pPrevFrameMemory = b.data();
    params.frameCallback = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
    };
    // With a thread of its own the movie is still playing on return, and the result is params
    // instead of null.
    ASSERT_EQ(PlayMovie("", params), &params);
    EXPECT_EQ(params.playState.load(), MOVIE_PLAYING);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    params.playState.exchange(MOVIE_PAUSED);
    // Gives the frame in hand time to finish, so that the counter read next has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const int paused = params.frameCounter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(params.frameCounter.load(), paused) << "a paused movie stays on its frame";
    EXPECT_GT(paused, 0);
    params.playState.exchange(MOVIE_PLAYING);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(params.frameCounter.load(), paused);
    params.playState.exchange(MOVIE_STOP);
    // Waits at most 5 seconds for the thread to free the movie, so a stop that is ignored fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && params.playState.load() != MOVIE_FREED; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(params.playState.load(), MOVIE_FREED);
    EXPECT_EQ(params.pState, nullptr);
    EXPECT_LT(params.frameCounter.load(), 2000);
}

// A device of our own: pulls the mixer at the output rate, as the audio thread of the device
// would, and keeps what it heard.
class PullingDevice {
public:
    // The thread starts here and uses the other members at once. It is declared last so that they
    // are all built before it runs.
    explicit PullingDevice(platform::Mixer& m) : mixer(m), thread([this] { Run(); }) {}
    // Run looks at stop between its rounds, and the join keeps the members alive until it has
    // left.
    ~PullingDevice() {
        stop = true;
        thread.join();
    }
    // Stereo frames at 48,000 a second, so 48,000 is one second heard. The count is atomic, since
    // the movie's callback reads it while Run adds to it.
    uint64_t FramesHeard() const { return heard.load(); }
    // The root mean square of the left channel over the frames from up to but not including to.
    // The end is cut to what was heard, and an empty range gives 0.
    double LoudnessBetween(uint64_t from, uint64_t to) {
        std::lock_guard<std::mutex> lock(samplesLock);
        double sum = 0;
        to = std::min<uint64_t>(to, samples.size() / 2);
        for (uint64_t i = from; i < to; ++i) {
            sum += static_cast<double>(samples[2 * i]) * samples[2 * i];
        }
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    }

private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        std::vector<int16_t> block(480 * 2);
        while (!stop) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            // Renders blocks of 480 frames (10 ms) until the clock is caught up with, so a sleep
            // that ran long is made good. After 25 ms, 25 x 48 = 1,200 frames are due: two blocks
            // fit and the third waits.
            while (heard.load() + 480 <= static_cast<uint64_t>(elapsed) * 48) {
                mixer.Render(block.data(), 480);
                std::lock_guard<std::mutex> lock(samplesLock);
                samples.insert(samples.end(), block.begin(), block.end());
                heard += 480;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    platform::Mixer& mixer;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> heard{0};
    std::mutex samplesLock;
    std::vector<int16_t> samples;
    std::thread thread;
};

TEST(MoviePlayerTest, TheForgedIntroPlaysWithItsSoundInTimeWithTheFrames) {
    platform::Mixer mixer;
    // Declared after the mixer, so its thread is joined before the mixer is destroyed.
    PullingDevice device(mixer);
    // The picture is 320 x 240, and MOVIE_DOUBLE_WIDTH needs 640 pixels a line.
    std::vector<uint16_t> a(640 * 240), b(640 * 240);
    MovieParams params;
    params.flags = MOVIE_CALLER_MEMORY | MOVIE_FRAME_CALLBACK | MOVIE_SOUND | MOVIE_DOUBLE_WIDTH;
    params.pFrameMemory = a.data();
    params.pPrevFrameMemory = b.data();
    params.mixer = &mixer;
    std::vector<std::pair<int, uint64_t>> marks; // frame counter, output frames heard
    params.frameCallback = [&] {
        marks.emplace_back(params.frameCounter.load(), device.FramesHeard());
        return 0;
    };
    const auto path = testsupport::FixtureDir() / "music" / "intro.wve";
    EXPECT_EQ(PlayMovie(path.string(), params), nullptr);
    EXPECT_EQ(params.playState.load(), MOVIE_FREED);
    EXPECT_EQ(params.frameWidth, 320);
    EXPECT_EQ(params.frameHeight, 240);
    ASSERT_GE(marks.size(), 140u) << "nearly all frames are shown";
    // 150 frames at 15 a second.
    EXPECT_GT(params.elapsedMs, 8500u);
    EXPECT_LT(params.elapsedMs, 13000u);
    // The picture keeps pace with the sound heard: frame k shows about k / 15 s in (the sound
    // buffer and the lead of five frames allowed for).
    for (const auto& [frame, heard] : marks) {
        const double soundSeconds = static_cast<double>(heard) / 48000.0;
        // Frame 75, for example, belongs at 5.0 s, so between 204,000 and 276,000 output frames
        // must have been heard when it is shown.
        EXPECT_NEAR(frame / 15.0, soundSeconds, 0.75) << "frame " << frame;
    }
    // The tone is heard.
    EXPECT_GT(device.LoudnessBetween(48000, 48000 * 8), 1000.0);
}

} // namespace
