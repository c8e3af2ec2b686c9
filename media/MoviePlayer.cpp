/*
 * Plays a movie file built of tagged chunks. MovieReadChunk sorts each chunk by its tag, queueing
 * compressed frames in a video ring and decoded sound in an audio ring. PlayMovie opens the file,
 * fills the queues and runs MoviePlaybackLoop, either on the caller's thread or on one of its own;
 * MovieDecodeAll steps through the frames with neither sound nor pacing. A pass reads a chunk or
 * two, decodes and shows the oldest frame, then waits for the audio clock. Caller and playback
 * thread talk through playState, and FreeState comes last because it deletes the MovieState they
 * worked on.
 */
#include "media/MoviePlayer.h"

#include "app/ByteReader.h"
#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/LanguageSection.h"
#include "media/MovieState.h"
#include "render/FramePresentation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kPreReadSound = 21;
constexpr int kPreReadVideo = 20;
constexpr int kSoundLead = 5; // frames the handed-out sound runs ahead of the picture
// Caps the wait for one frame. The first wait is 0 ms and the other 101 are 3 ms each, so a clock
// that stands still holds the picture for roughly 303 ms or a little more, not for good.
constexpr int kPacingWaits = 102;
constexpr int kSubtitleY = 200;
constexpr int kSubtitleColour = 31;
// Left, top, right and bottom, with the last two inclusive: 639 and 469 are the last column and
// row of a 640 x 470 area.
constexpr int kSubtitleClip[4] = {0, 0, 639, 469};
constexpr int kSubtitleWidth = 640;

struct SubtitleHooks {
    LanguageSection* section = nullptr;
    MovieTextMeasure measure;
    MovieTextDraw draw;
};
// One set of hooks serves every movie in the process. The playback thread reads them without a
// lock, so they should be set before a movie starts.
SubtitleHooks& Subtitles() {
    static SubtitleHooks hooks;
    return hooks;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Tags are four raw bytes with no terminator, hence memcmp and not a string compare.
bool TagIs(const char tag[4], const char* name) {
    return std::memcmp(tag, name, 4) == 0;
}

bool AnyOf(const char tag[4], std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (TagIs(tag, n)) {
            return true;
        }
    }
    return false;
}

// Reads size bytes; -1 at the end of the file, -2 on an error.
int ReadBytes(MovieState& state, void* out, size_t size) {
    if (size == 0) {
        return 0;
    }
    state.file->read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(state.file->gcount()) == size) {
        return 0;
    }
    // A short read is the end of the file (or a skip past it); only a failing device is an error.
    return state.file->bad() ? MOVIE_READ_ERROR : MOVIE_READ_END;
}

void SkipBytes(MovieState& state, size_t size) {
    // A stream in a failed state ignores seekg, so the flags are cleared first.
    state.file->clear();
    state.file->seekg(static_cast<std::streamoff>(size), std::ios::cur);
}

// Copies a still compressed frame into the video ring; decoding waits until StepFrame reaches its
// slot. MOVIE_READ_HOLD is returned before any payload byte is read.
int MovieQueueVideoChunk(MovieState& state, uint32_t payloadSize, int kind) {
    if (payloadSize >= MOVIE_VIDEO_RING) {
        KVReport::warning(
            "MovieQueueVideoChunk: a frame of %u bytes is larger than the video ring; movie ended.\n",
            payloadSize);
        return MOVIE_READ_END;
    }
    const int queued = state.videoQueued.load();
    const MovieVideoSlot& oldest = state.videoSlots[state.videoReadCount.load() % MOVIE_SLOTS];
    size_t where = 0;
    if (queued >= MOVIE_SLOTS ||
        !MovieRingRoom(MOVIE_VIDEO_RING, state.videoWrite, payloadSize, queued > 0, oldest.offset, where)) {
        return MOVIE_READ_HOLD;
    }
    // This may be a jump back to 0: MovieRingRoom picks the ring's start when the frame does not
    // fit before its end.
    state.videoWrite = where;
    const int read = ReadBytes(state, state.videoRing.get() + where, payloadSize);
    if (read != 0) {
        return read;
    }
    MovieVideoSlot& slot = state.videoSlots[state.videoWriteCount.load() % MOVIE_SLOTS];
    slot.offset = where;
    slot.length = payloadSize;
    slot.sequence = state.sequence.load();
    slot.kind = kind;
    slot.used = true;
    state.videoWrite += payloadSize;
    state.videoWriteCount.fetch_add(1);
    state.videoQueued.fetch_add(1);
    // The frame keeps the number from before this step and sound queued after it gets the next
    // one. The first frame is 0, and sound that follows it is 1.
    state.sequence.fetch_add(1);
    return MOVIE_READ_VIDEO;
}

void MovieReadSoundHeader(MovieState& state, const uint8_t* payload, size_t size) {
    MovieSoundHeader header;
    if (!MovieParseSoundHeader(payload, size, header)) {
        KVReport::warning("MovieReadSoundHeader: a sound header of %zu bytes ends early.\n", size);
    }
    // The fields are taken over even from a header that ended early: those found before the break,
    // and the defaults of MovieSoundHeader for the rest.
    state.bitsPerSample = header.bitsPerSample;
    state.channels = header.channels;
    state.soundCodec = header.soundCodec;
    state.sampleRate = header.sampleRate;
}

// Reads the next chunk and dispatches it by its tag.
int MovieReadChunk(MovieState& state) {
    uint8_t head[8];
    const std::streampos start = state.file->tellg();
    const int got = ReadBytes(state, head, 8);
    if (got != 0) {
        return got;
    }
    ByteReader r(head, 8);
    char tag[4];
    r.Bytes(tag, 4);
    const uint32_t size = r.U32LE();
    int kind = 0;
    const int role = MovieTagRole(tag, kind);
    if (role == MOVIE_READ_ERROR) {
        return MOVIE_READ_ERROR; // not consumed: the next read starts at its payload
    }
    // The size counts the 8 header bytes, so 108 means a payload of 100. Smaller values must be
    // stopped here, because the unsigned subtraction below would turn 4 into 4294967292.
    if (size < 8) {
        KVReport::warning("MovieReadChunk: a chunk of %u bytes is shorter than its header; movie ended.\n",
                          size);
        return MOVIE_READ_END;
    }
    const uint32_t payload = size - 8;
    if (role == MOVIE_READ_END) {
        return MOVIE_READ_END;
    }
    if (role == MOVIE_READ_VIDEO) {
        const int result = MovieQueueVideoChunk(state, payload, kind);
        if (result == MOVIE_READ_HOLD) {
            state.file->clear();
            state.file->seekg(start);
        }
        return result;
    }
    if (role == MOVIE_READ_SOUND) {
        if (!state.pParams->hasSound) {
            return MOVIE_READ_ERROR;
        }
        const int result = MovieQueueSoundChunk(state, payload);
        if (result == MOVIE_READ_HOLD) {
            state.file->clear();
            state.file->seekg(start);
        }
        return result;
    }
    // This tag also has the header role, but its payload is skipped and fixed sound settings are
    // used, so it must be caught before the general header parsing below.
    if (TagIs(tag, "SEAD")) {
        SkipBytes(state, payload);
        state.bitsPerSample = 16;
        state.channels = 2;
        state.sampleRate = 22050;
        state.soundCodec = MOVIE_CODEC_IMA_ADPCM;
        return MOVIE_READ_HEADER;
    }
    if (payload > MOVIE_CHUNK_BUFFER) {
        KVReport::warning("MovieReadChunk: a chunk of %u bytes is larger than its buffer; movie ended.\n",
                          size);
        return MOVIE_READ_END;
    }
    const int read = ReadBytes(state, state.chunkBuffer.data(), payload);
    if (read != 0) {
        return read;
    }
    if (role == MOVIE_READ_HEADER) {
        MovieReadSoundHeader(state, state.chunkBuffer.data(), payload);
    }
    return role;
}

// Opens the file, or takes the caller's stream, then fills the queues so that playback starts with
// chunks in hand. Returns 1 when there is no usable stream, before the rings are allocated.
int MovieOpenFile(const std::string& fileName, MovieState& state) {
    MovieParams& p = *state.pParams;
    if (p.flags & MOVIE_CALLER_FILE) {
        state.file = p.hmmio;
    } else {
        state.ownFile.open(fileName, std::ios::binary);
        state.file = state.ownFile.is_open() ? &state.ownFile : nullptr;
    }
    if (!state.file || !*state.file) {
        return 1;
    }
    char first[4] = {};
    const std::streampos start = state.file->tellg();
    state.file->read(first, 4);
    const bool gotFirst = state.file->gcount() == 4;
    // A file shorter than four bytes leaves the stream failed, and the seek back would then do
    // nothing.
    state.file->clear();
    state.file->seekg(start);
    // Whether there is sound is judged from the first tag alone; the stream goes back to its
    // start, so that chunk is still read in the normal way below.
    p.hasSound = gotFirst && AnyOf(first, {"SEAD", "SCHl", "1SNh"}) ? 1 : 0;

    state.videoRing.reset(new uint8_t[MOVIE_VIDEO_RING]);
    state.audioRing.reset(new uint8_t[MOVIE_AUDIO_RING]);
    state.chunkBuffer.assign(MOVIE_CHUNK_BUFFER, 0);
    state.readState = MOVIE_READ_SKIPPED;
    if (p.hasSound) {
        while (state.audioQueued.load() < kPreReadSound) {
            const int a = MovieReadChunk(state);
            // A hold means a ring or a slot table is full, which ends the reading ahead but not
            // the file. Only a real end is kept in readState, where it stops all later reading.
            if (a == MOVIE_READ_END || a == MOVIE_READ_HOLD) {
                state.readState = a == MOVIE_READ_END ? MOVIE_READ_END : state.readState;
                break;
            }
            const int b = MovieReadChunk(state);
            if (b == MOVIE_READ_END || b == MOVIE_READ_HOLD) {
                state.readState = b == MOVIE_READ_END ? MOVIE_READ_END : state.readState;
                break;
            }
        }
    } else {
        while (state.videoQueued.load() < kPreReadVideo) {
            const int a = MovieReadChunk(state);
            if (a == MOVIE_READ_END || a == MOVIE_READ_HOLD) {
                state.readState = a == MOVIE_READ_END ? MOVIE_READ_END : state.readState;
                break;
            }
        }
    }
    // Still zero means that no frame was queued while reading ahead, since each queued frame
    // advances the sequence.
    p.soundOnly = state.sequence.load() == 0 ? 1 : 0;
    return 0;
}

// Reads at most two chunks a pass, aiming at a frame and its sound together. Once readState is
// MOVIE_READ_END, or either queue reaches its limit, it reads nothing and the pass lives on what
// is queued.
void MovieReadAhead(MovieState& state) {
    MovieParams& p = *state.pParams;
    if (state.readState == MOVIE_READ_END || state.audioQueued.load() >= MOVIE_QUEUE_LIMIT ||
        state.videoQueued.load() >= MOVIE_QUEUE_LIMIT) {
        return;
    }
    const int result = MovieReadChunk(state);
    if (result == MOVIE_READ_END) {
        state.readState = MOVIE_READ_END;
    } else if (result == MOVIE_READ_VIDEO) {
        if (p.hasSound) {
            state.readState = MovieReadChunk(state);
            if (state.readState == MOVIE_READ_VIDEO) {
                KVReport::warning("MovieReadAhead: two frames in a row; the movie plays on without sound.\n");
                p.hasSound = 0;
            }
        }
    } else if (result == MOVIE_READ_SOUND) {
        // A sound-only movie can reach the limit with the chunk just read, so the second read is
        // then left out.
        if (!(p.soundOnly && state.audioQueued.load() >= MOVIE_QUEUE_LIMIT)) {
            state.readState = MovieReadChunk(state);
        }
    }
}

// Frees the rings, so the audio thread must have been joined before this. A stream supplied by the
// caller is let go without being closed.
void MovieCloseFile(MovieState& state) {
    if (!(state.pParams->flags & MOVIE_CALLER_FILE) && state.ownFile.is_open()) {
        state.ownFile.close();
    }
    state.file = nullptr;
    state.videoRing.reset();
    state.audioRing.reset();
    for (MovieVideoSlot& s : state.videoSlots) {
        s.used = false;
    }
    for (MovieAudioSlot& s : state.audioSlots) {
        s.used = false;
    }
}

void OpenDecoder(MovieState& state) {
    MovieParams& p = *state.pParams;
    if (!(p.flags & MOVIE_KEEP_BRIGHTNESS)) {
        p.brightness = 100;
    }
    const bool doubleWidth = (p.flags & MOVIE_DOUBLE_WIDTH) != 0;
    // Each decoded pixel takes two columns when the width is doubled, so a 640-pixel screen admits
    // frames up to 320 wide. The limits given to ZkOpen match the memory allocated below.
    const int maxWidth = doubleWidth ? p.screenWidth / 2 : p.screenWidth;
    ZkOpen(state.zk, p.layout, doubleWidth, p.brightness, std::max(0, maxWidth), std::max(0, p.screenHeight));
    if (!(p.flags & MOVIE_CALLER_MEMORY)) {
        const size_t pixels = static_cast<size_t>(std::max(0, p.screenWidth)) * std::max(0, p.screenHeight);
        // Two frames are kept because ZkDecodeFrame is given the previous picture along with the
        // one it writes.
        state.frameMemory[0].assign(pixels, 0);
        state.frameMemory[1].assign(pixels, 0);
        state.currentFrame = state.frameMemory[0].data();
        state.previousFrame = state.frameMemory[1].data();
    } else {
        state.currentFrame = p.pFrameMemory;
        state.previousFrame = p.pPrevFrameMemory;
    }
}

// The frame the slot holds, into the current frame.
void DecodeSlot(MovieState& state, const MovieVideoSlot& slot) {
    MovieParams& p = *state.pParams;
    const std::span<const uint8_t> payload(state.videoRing.get() + slot.offset, slot.length);
    // Before the first decode the decoder has no frame width, so it is read from the payload; the
    // row pitch must be known before decoding can start.
    if (state.zk.frameWidth == 0) {
        int width = 0;
        int height = 0;
        if (ZkFrameSize(slot.kind, payload, width, height)) {
            p.frameWidth = width;
            p.frameHeight = height;
        }
    }
    // Measured in pixels, not bytes: a 320-wide frame has a pitch of 640 when doubled.
    const int pitch =
        (state.zk.frameWidth ? state.zk.frameWidth : p.frameWidth) * (state.zk.doubleWidth ? 2 : 1);
    state.framePitch = pitch;
    ZkDecodeFrame(state.zk, slot.kind, payload, ZkFrame{state.currentFrame, pitch},
                  ZkFrame{state.previousFrame, pitch});
    p.frameWidth = state.zk.frameWidth;
    p.frameHeight = state.zk.frameHeight;
}

// Draws the text for the current frame number straight into the decoded picture, so it must run
// after DecodeSlot and before ZkPresentFrame. Without a section, both callbacks and a text for
// this frame, it draws nothing.
void MovieDrawSubtitle(MovieState& state) {
    MovieParams& p = *state.pParams;
    SubtitleHooks& hooks = Subtitles();
    if (!hooks.section || !state.currentFrame || p.frameWidth <= 0) {
        return;
    }
    int index = -1;
    CUnicodeString* text = hooks.section->getStrForFrame(p.frameCounter.load(), index);
    if (!text || !hooks.measure || !hooks.draw) {
        return;
    }
    int width = 0;
    int height = 0;
    int extra = 0;
    hooks.measure(*text, width, height, extra);
    // The clip rectangle stays inside the frame, which may be smaller than 640 x 470.
    const int framePixels = p.frameWidth * (state.zk.doubleWidth ? 2 : 1);
    // For an undoubled 320 x 240 frame this gives {0, 0, 319, 239}.
    const int clip[4] = {kSubtitleClip[0], kSubtitleClip[1], std::min(kSubtitleClip[2], framePixels - 1),
                         std::min(kSubtitleClip[3], p.frameHeight - 1)};
    // Centred on a 640-pixel line whatever the frame's width: a text 200 wide starts at x = 220.
    hooks.draw(state.currentFrame, state.framePitch, *text, (kSubtitleWidth - width) / 2, kSubtitleY,
               kSubtitleColour, clip);
}

// Scales the current frame to its display size and copies it to the front image, clipped to the
// target. With caller-supplied memory nothing is shown here.
void ZkPresentFrame(MovieState& state) {
    MovieParams& p = *state.pParams;
    if ((p.flags & MOVIE_CALLER_MEMORY) || !p.screen || p.frameWidth <= 0 || !state.currentFrame) {
        return;
    }
    const bool doubled = state.zk.doubleWidth;
    int sourceWidth = p.frameWidth * (doubled ? 2 : 1);
    int width = p.flags & MOVIE_DISPLAY_WIDTH ? p.displayWidth : p.frameWidth;
    int height = p.flags & MOVIE_DISPLAY_HEIGHT ? p.displayHeight : p.frameHeight;
    if (doubled) {
        width *= 2;
    }
    // Both flags double the height, so 240 rows become 480; the interlaced one then fills only
    // every other row.
    if (p.flags & (MOVIE_DOUBLE_HEIGHT | MOVIE_INTERLACE_HEIGHT)) {
        height *= 2;
    }
    int x = p.flags & MOVIE_CENTRE_X ? (p.screenWidth - width) / 2 : 0;
    int y = p.flags & MOVIE_CENTRE_Y ? (p.screenHeight - height) / 2 : 0;
    if (p.flags & MOVIE_OFFSET_X) {
        x += p.offsetX;
    }
    if (p.flags & MOVIE_OFFSET_Y) {
        y += p.offsetY;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    // Nothing between here and UnlockDisplay may return early. The size check stands above the
    // lock for that reason.
    p.screen->LockDisplay();
    PixelTarget target;
    if (p.screen->BeginFrontImage(p.screenWidth, p.screenHeight, target)) {
        const bool interlace = (p.flags & MOVIE_INTERLACE_HEIGHT) != 0;
        for (int row = 0; row < height; ++row) {
            const int sy = y + row;
            if (sy < 0 || sy >= target.height || (interlace && (row & 1))) {
                continue; // interlaced: the lines between stay as they were
            }
            // Nearest source row: with 240 rows shown on 480, display row 101 reads 101 * 240 /
            // 480 = 50. The 64-bit product cannot overflow.
            const int sourceRow = static_cast<int>(static_cast<int64_t>(row) * p.frameHeight / height);
            const uint16_t* src = state.currentFrame + static_cast<size_t>(sourceRow) * state.framePitch;
            uint16_t* dst = target.pixels + static_cast<size_t>(sy) * target.pitch;
            // A row that is neither scaled nor cut off at the sides is copied in one go, two bytes
            // a pixel; others go pixel by pixel with a bounds test.
            if (width == sourceWidth && x >= 0 && x + width <= target.width) {
                std::memcpy(dst + x, src, static_cast<size_t>(width) * 2);
                continue;
            }
            for (int col = 0; col < width; ++col) {
                const int sx = x + col;
                if (sx >= 0 && sx < target.width) {
                    dst[sx] = src[static_cast<int64_t>(col) * sourceWidth / width];
                }
            }
        }
        ChangedArea changed;
        changed.Add(Rect{std::max(x, 0), std::max(y, 0), std::min(x + width, target.width),
                         std::min(y + height, target.height)});
        p.screen->EndFrontImage(changed);
    }
    p.screen->UnlockDisplay();
}

void ZkSwapFrames(MovieState& state) {
    std::swap(state.currentFrame, state.previousFrame);
    MovieParams& p = *state.pParams;
    if (p.flags & MOVIE_CALLER_MEMORY) {
        // The caller's two pointers are swapped as well, so that they keep matching the state's.
        std::swap(p.pFrameMemory, p.pPrevFrameMemory);
    }
}

// The pass's frame: decoded, subtitled and shown (or, when late, decoded only); false when the
// per-frame callback stops the movie.
bool StepFrame(MovieState& state) {
    MovieParams& p = *state.pParams;
    MovieVideoSlot& slot = state.videoSlots[state.videoReadCount.load() % MOVIE_SLOTS];
    // An empty slot is no reason to stop: the pass may have read only sound or a header, so
    // playback goes on.
    if (!slot.used) {
        return true;
    }
    bool go = true;
    // When more than one frame behind, key and delta frames are decoded but not shown, and the
    // other kinds are dropped undecoded.
    if (p.lateness > 1) {
        if (slot.kind == ZK_KIND_KEY || slot.kind == ZK_KIND_DELTA) {
            DecodeSlot(state, slot);
        }
    } else {
        DecodeSlot(state, slot);
        MovieDrawSubtitle(state);
        ZkPresentFrame(state);
    }
    // Called for late frames too. A nonzero result stops the movie, but the slot is still released
    // and the frames swapped first.
    if ((p.flags & MOVIE_FRAME_CALLBACK) && p.frameCallback && p.frameCallback() != 0) {
        go = false;
    }
    slot.used = false;
    state.videoReadCount.fetch_add(1);
    state.videoQueued.fetch_sub(1);
    // The picture just decoded becomes the previous frame. If the slot was dropped, the current
    // frame still holds the copy made at the end of the last step, so the swap keeps the latest
    // decoded picture.
    ZkSwapFrames(state);
    // A skipped or late frame leaves the new current frame as the one before it showed.
    if (state.currentFrame && state.previousFrame && state.framePitch > 0 && p.frameHeight > 0) {
        std::memcpy(state.currentFrame, state.previousFrame,
                    static_cast<size_t>(state.framePitch) * p.frameHeight * sizeof(uint16_t));
    }
    return go;
}

// Runs the movie to its end on the calling thread. The audio thread starts first and idles until
// the sound buffer is made.
void MoviePlaybackLoop(MovieState& state) {
    MovieParams& p = *state.pParams;
    if (StartMovieAudioThread(state) != 0) {
        state.endTick = MovieNowMs();
        p.playState.store(MOVIE_FINISHED);
        return;
    }
    p.lateness = 0;
    state.startTick = MovieNowMs();
    p.playState.store(MOVIE_STARTING);
    for (;;) {
        // Taking the old state while writing MOVIE_PLAYING means a request from another thread is
        // picked up exactly once. Only a pass that finds MOVIE_PLAYING plays a frame; a
        // MOVIE_STARTING, set above or by PlayMovie's polling, costs one empty pass.
        const int was = p.playState.exchange(MOVIE_PLAYING);
        if (was == MOVIE_PAUSED) {
            p.playState.store(MOVIE_PAUSED);
            int seen = MOVIE_PAUSED;
            while (seen == MOVIE_PAUSED) {
                Sleep(20);
                // The pause lasts until someone writes another state. That state is stored back,
                // so the outer loop handles it: MOVIE_STOP, for one, then ends the movie.
                seen = p.playState.exchange(MOVIE_PAUSED);
            }
            p.playState.store(seen);
            continue;
        }
        if (was == MOVIE_STOP) {
            break;
        }
        if (was != MOVIE_PLAYING) {
            continue;
        }
        std::this_thread::yield();
        MovieReadAhead(state);
        // Left until the first playing pass, when the read-ahead has normally met the sound header
        // that gives the sample rate.
        if (p.hasSound && !state.soundBufferReady) {
            MovieCreateSoundBuffer(state);
            state.audioClock.store(0);
        }
        if (!StepFrame(state)) {
            break;
        }
        p.frameCounter.fetch_add(1);
        // Read-ahead has already run in this pass, so empty queues here end the movie. With sound,
        // the chunks still waiting are played out first.
        if (state.videoQueued.load() == 0 && (!p.hasSound || state.audioQueued.load() == 0)) {
            break;
        }
        if (p.hasSound) {
            // With a lead of 5, frame count 10 waits until the clock reaches 15. If the clock is
            // already at 18, lateness becomes 13 - 10 = 3 and the next StepFrame shows nothing.
            // Without sound there is no wait here.
            for (int i = 0; i < kPacingWaits && p.frameCounter.load() > state.audioClock.load() - kSoundLead;
                 ++i) {
                Sleep(i == 0 ? 0 : 3);
            }
            p.lateness = std::max(0, (state.audioClock.load() - kSoundLead) - p.frameCounter.load());
        }
    }
    state.endTick = MovieNowMs();
    // The thread is joined before its buffer is released, and MOVIE_FINISHED is announced after
    // both.
    StopMovieAudioThread(state);
    MovieReleaseSoundBuffer(state);
    p.playState.store(MOVIE_FINISHED);
}

// Deletes the state, so the pointer is dead afterwards. The params belong to the caller and
// outlive it.
void FreeState(MovieState* state) {
    MovieParams& p = *state->pParams;
    p.elapsedMs = static_cast<uint32_t>(state->endTick - state->startTick);
    MovieCloseFile(*state);
    MovieCloseDirectSound(*state);
    ZkClose(state->zk);
    p.pState = nullptr;
    delete state;
    // The last touch on params here. With a playback thread, the caller must keep them alive until
    // it sees this value.
    p.playState.store(MOVIE_FREED);
}

void MoviePlaybackThread(MovieState* state) {
    MoviePlaybackLoop(*state);
    // autoFree is set before the thread is created, so reading it here needs no lock.
    if (state->autoFree) {
        FreeState(state);
    }
}

} // namespace

// Uses the steady clock, so changing the system time neither jumps the software sound clock nor
// spoils the elapsed time.
uint64_t MovieNowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Finds an unbroken stretch of length bytes that does not run into unread data. The value in where
// counts only when the result is true.
bool MovieRingRoom(size_t ringSize, size_t write, size_t length, bool anyUnread, size_t oldestUnread,
                   size_t& where) {
    if (length >= ringSize) {
        return false;
    }
    // With nothing unread the whole ring is free, so a block that would reach the end simply
    // starts again at 0.
    if (!anyUnread) {
        where = write + length >= ringSize ? 0 : write;
        return true;
    }
    // Unread data lies behind the write position, so the free space is the tail and then the front
    // up to oldestUnread. In a ring of 100 with write 90 and oldest 40, 20 bytes miss the tail and
    // go to 0, as 20 <= 40.
    if (write > oldestUnread || (write == oldestUnread && length == 0)) {
        if (write + length < ringSize) {
            where = write;
            return true;
        }
        where = 0;
        return length <= oldestUnread;
    }
    // Here the writer has already wrapped and may fill only the gap before the oldest data: with
    // write 30 and oldest 40, 10 bytes fit and 20 do not.
    if (write < oldestUnread && write + length <= oldestUnread) {
        where = write;
        return true;
    }
    // Also reached when write equals oldestUnread and length is not zero, which with unread data
    // means a full ring.
    return false;
}

// Sorts a tag into the role MovieReadChunk acts on. videoKind is nonzero at most for video tags,
// and an unknown tag gives MOVIE_READ_ERROR.
int MovieTagRole(const char tag[4], int& videoKind) {
    videoKind = 0;
    if (AnyOf(tag, {"SCHl", "1SNh", "lHCS", "SEAD"})) {
        return MOVIE_READ_HEADER;
    }
    if (AnyOf(tag, {"SCDl", "1SNd", "SNDC", "CDNS"})) {
        return MOVIE_READ_SOUND;
    }
    if (AnyOf(tag, {"SCCl", "SCLl", "lCCS", "lLCS"})) {
        return MOVIE_READ_SKIPPED;
    }
    if (AnyOf(tag, {"SCEl", "1SNe", "SEND"})) {
        return MOVIE_READ_END;
    }
    const struct {
        const char* a;
        const char* b;
        int kind;
    } video[] = {{"TGVk", "kVGT", ZK_KIND_KEY},
                 {"TGVf", "fVGT", ZK_KIND_DELTA},
                 {"MZKf", "pQGT", ZK_KIND_COMPACT_DCT},
                 {"ZK2f", "pIQT", ZK_KIND_MPEG_DCT}};
    for (const auto& v : video) {
        if (TagIs(tag, v.a) || TagIs(tag, v.b)) {
            videoKind = v.kind;
            return MOVIE_READ_VIDEO;
        }
    }
    return MOVIE_READ_ERROR;
}

// Reads tagged records of one tag byte, one length byte and a big-endian value. True only once the
// closing 0x8A is reached; on false, header keeps whatever was found so far.
bool MovieParseSoundHeader(const uint8_t* payload, size_t size, MovieSoundHeader& header) {
    header = MovieSoundHeader{};
    ByteReader r(payload, size);
    r.Skip(4);
    // Records before the marker 0xFD are skipped.
    while (r.Ok()) {
        const uint8_t tag = r.U8();
        if (!r.Ok()) {
            return false;
        }
        if (tag == 0xFD) {
            break;
        }
        r.Skip(r.U8());
    }
    while (r.Ok()) {
        const uint8_t tag = r.U8();
        if (!r.Ok()) {
            return false;
        }
        if (tag == 0x8A) {
            return true;
        }
        const uint8_t length = r.U8();
        ByteReader value = r.Sub(length);
        if (!r.Ok()) {
            return false;
        }
        int64_t v = 0;
        for (uint8_t i = 0; i < length; ++i) {
            v = (v << 8) | value.U8();
        }
        // Values of one to three bytes are signed. The two bytes AC 44 make 44100, which is above
        // 32767 and becomes -21436, while the three bytes 00 AC 44 stay 44100.
        if (length >= 1 && length <= 3 && v > (int64_t{1} << (8 * length - 1)) - 1) {
            v -= int64_t{1} << (8 * length);
        }
        const int value32 = static_cast<int>(v);
        switch (tag) {
        case 0x81:
            header.bitsPerSample = value32;
            break;
        case 0x82:
            header.channels = value32;
            break;
        case 0x83:
            header.soundCodec = value32;
            break;
        case 0x84:
            header.sampleRate = value32;
            break;
        default:
            break;
        }
    }
    return false;
}

// Only the pointer is kept, so the section must outlive its use by playing movies. Null turns
// subtitles off.
void SetMovieSubtitleSection(LanguageSection* section) {
    Subtitles().section = section;
}

void SetMovieTextMeasureCallback(MovieTextMeasure measure) {
    Subtitles().measure = std::move(measure);
}

void SetMovieTextDrawCallback(MovieTextDraw draw) {
    Subtitles().draw = std::move(draw);
}

// Decodes as fast as it can on the calling thread and returns the number of frames taken from the
// queue, or 0 if the file does not open. Showing, subtitles and the frame callback still happen,
// through StepFrame.
int MovieDecodeAll(const std::string& fileName, MovieParams& params) {
    auto* state = new MovieState();
    state->pParams = &params;
    params.frameCounter.store(0);
    if (MovieOpenFile(fileName, *state) != 0) {
        delete state;
        return 0;
    }
    params.pState = state;
    OpenDecoder(*state);
    int frames = 0;
    for (;;) {
        MovieReadAhead(*state);
        // No audio thread runs here, so the sound is thrown away at once; left queued, it would
        // reach the limit and stop MovieReadAhead.
        while (state->audioQueued.load() > 0) {
            MovieAudioSlot& slot = state->audioSlots[state->audioReadCount.load() % MOVIE_SLOTS];
            slot.used.store(false);
            state->audioReadCount.fetch_add(1);
            state->audioQueued.fetch_sub(1);
        }
        if (state->videoQueued.load() > 0) {
            ++frames;
        }
        if (!StepFrame(*state)) {
            break;
        }
        params.frameCounter.fetch_add(1);
        // An empty queue alone is not the end, because the chunk just read may have been sound or
        // a header.
        if (state->videoQueued.load() == 0 && state->readState == MOVIE_READ_END) {
            break;
        }
    }
    FreeState(state);
    return frames;
}

// Returns params only when a separate thread has taken the movie over. Null means either a failure
// or a movie already played to its end on this thread.
MovieParams* PlayMovie(const std::string& fileName, MovieParams& params) {
    auto* state = new MovieState();
    state->pParams = &params;
    params.frameCounter.store(0);
    if (MovieOpenFile(fileName, *state) != 0) {
        KVReport::warning("PlayMovie: the movie \"%s\" cannot be opened.\n", fileName.c_str());
        delete state;
        return nullptr;
    }
    params.pState = state;
    MovieOpenDirectSound(*state);
    OpenDecoder(*state);
    params.playState.store(MOVIE_PREPARED);
    state->autoFree = true;
    if (params.flags & MOVIE_OWN_THREAD) {
        try {
            // From here the thread owns the state and frees it when done, so this function may use
            // only params afterwards.
            std::thread thread(MoviePlaybackThread, state);
            thread.detach();
        } catch (const std::system_error&) {
            KVReport::warning("PlayMovie: the playback thread cannot be started.\n");
            // No thread took the state over, so it is freed here.
            state->autoFree = false;
            FreeState(state);
            return nullptr;
        }
        for (;;) {
            // Polls until the playback thread is seen playing or has finished. The exchange
            // briefly puts MOVIE_STARTING over the state, so the value that ends the wait has to
            // be stored back.
            const int seen = params.playState.exchange(MOVIE_STARTING);
            if (seen == MOVIE_PLAYING || seen >= MOVIE_FINISHED) {
                // A movie that ended before it was seen playing keeps its final state.
                params.playState.store(seen);
                return &params;
            }
            Sleep(20);
        }
    }
    MoviePlaybackLoop(*state);
    FreeState(state);
    return nullptr;
}
