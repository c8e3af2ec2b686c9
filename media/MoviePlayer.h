#pragma once
// The movie player: plays a movie of the program's chunked container (video frames of the Zk
// decoder, interleaved sound chunks, subtitles from a language section) on the caller's thread
// or on a thread of its own. Up to 24 frames and 24 sound chunks wait in two rings; the frames
// are paced by the sound handed to the movie's stream buffer.
#include "render/PixelFormat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

class CUnicodeString;
class DisplayDevice;
class LanguageSection;
struct MovieState;
namespace platform {
class Mixer;
}

constexpr uint32_t MOVIE_OFFSET_X = 0x1;
constexpr uint32_t MOVIE_OFFSET_Y = 0x2;
constexpr uint32_t MOVIE_CENTRE_X = 0x4;
constexpr uint32_t MOVIE_CENTRE_Y = 0x8;
constexpr uint32_t MOVIE_DOUBLE_HEIGHT = 0x10;
constexpr uint32_t MOVIE_INTERLACE_HEIGHT = 0x20;
constexpr uint32_t MOVIE_DOUBLE_WIDTH = 0x40;
constexpr uint32_t MOVIE_DISPLAY_WIDTH = 0x80;
constexpr uint32_t MOVIE_DISPLAY_HEIGHT = 0x100;
constexpr uint32_t MOVIE_CALLER_MEMORY = 0x800;
constexpr uint32_t MOVIE_OWN_THREAD = 0x10000;
constexpr uint32_t MOVIE_THREAD_PRIORITY = 0x20000;
constexpr uint32_t MOVIE_FRAME_CALLBACK = 0x40000;
constexpr uint32_t MOVIE_CALLER_FILE = 0x80000;
constexpr uint32_t MOVIE_KEEP_BRIGHTNESS = 0x100000;
constexpr uint32_t MOVIE_PRIMARY_BUFFER_SIZE = 0x400000;
constexpr uint32_t MOVIE_SOUND = 0x800000;
constexpr uint32_t MOVIE_CALLER_PALETTE = 0x4000000;

// playState values.
constexpr int MOVIE_PREPARED = 0;
constexpr int MOVIE_STARTING = 1;
constexpr int MOVIE_PLAYING = 2;
constexpr int MOVIE_PAUSED = 3;
constexpr int MOVIE_STOP = 4;
constexpr int MOVIE_FINISHED = 5;
constexpr int MOVIE_FREED = 6;

// The caller's record.
struct MovieParams {
    uint32_t flags = 0;
    MovieState* pState = nullptr;
    // The screen the frames are shown on (its front image) and its size; unused with
    // MOVIE_CALLER_MEMORY.
    DisplayDevice* screen = nullptr;
    int screenWidth = 640;
    int screenHeight = 480;
    PixelLayout layout = PixelLayout::RGB555;
    // MOVIE_CALLER_MEMORY: the current and previous frame, frameWidth x frameHeight pixels each
    // (twice as wide with MOVIE_DOUBLE_WIDTH), at most screenWidth x screenHeight.
    uint16_t* pFrameMemory = nullptr;
    uint16_t* pPrevFrameMemory = nullptr;
    // The mixer the movie's sound buffer plays in, or null (silent, paced by the clock), and the
    // size of the caller's own buffer for MOVIE_PRIMARY_BUFFER_SIZE.
    platform::Mixer* mixer = nullptr;
    uint32_t primaryBufferSize = 0;
    int frameHeight = 0;
    int frameWidth = 0;
    int offsetX = 0;
    int offsetY = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    int brightness = 100;
    int hasSound = 0;
    int soundOnly = 0;
    uint32_t elapsedMs = 0;
    std::atomic<int> frameCounter{0};
    int lateness = 0;
    std::atomic<int> playState{MOVIE_PREPARED};
    // MOVIE_CALLER_FILE: the open file, read from its present position.
    std::istream* hmmio = nullptr;
    int threadPriority = 0;
    // MOVIE_FRAME_CALLBACK: called after each frame; not 0 stops the movie.
    std::function<int()> frameCallback;
};

// Plays fileName. With MOVIE_OWN_THREAD: params once the thread plays (control it through
// playState: 3 pauses, 2 resumes, 4 stops; the thread sets 5 at the end and 6 once it freed its
// state). Otherwise null after the movie has played. Null at once when the file cannot be opened
// or the thread cannot be started.
MovieParams* PlayMovie(const std::string& fileName, MovieParams& params);

// Reads and decodes a whole movie as fast as it goes, on the caller's thread: no pacing, no
// sound output (sound chunks are decoded and dropped), no presentation. For the benchmark and
// the fuzz target; params as for PlayMovie with MOVIE_CALLER_MEMORY. The frames decoded.
int MovieDecodeAll(const std::string& fileName, MovieParams& params);

// The subtitles: the language section whose frame ranges give the text of each frame, the text
// measurer (text, width, height, extra) and the drawer (destination pixels, pitch in pixels,
// text, x, y, colour, clip rectangle left, top, right, bottom).
using MovieTextMeasure = std::function<void(const CUnicodeString& text, int& width, int& height, int& extra)>;
using MovieTextDraw = std::function<void(uint16_t* pixels, int pitch, const CUnicodeString& text, int x,
                                         int y, int colour, const int clip[4])>;
void SetMovieSubtitleSection(LanguageSection* section);
void SetMovieTextMeasureCallback(MovieTextMeasure measure);
void SetMovieTextDrawCallback(MovieTextDraw draw);

// What the container reader makes of a chunk tag: 0 sound header, 1 video frame (kind set),
// 2 sound data, 4 skipped, -1 end, -2 unknown.
int MovieTagRole(const char tag[4], int& videoKind);
// The values of a sound header payload: bits, channels, codec, rate. False when it is short.
struct MovieSoundHeader {
    int bitsPerSample = 16;
    int channels = 1;
    int soundCodec = 0;
    int sampleRate = 22050;
};
bool MovieParseSoundHeader(const uint8_t* payload, size_t size, MovieSoundHeader& header);
