// The movie's sound: chunks decoded into the audio ring as they are read, and an audio thread
// that hands them to the movie's own looping stream buffer in the mixer every 15 ms. The
// sequence number of the sound handed out is the clock that paces the frames.
#include "app/KVReport.h"
#include "media/MovieState.h"
#include "platform/AudioMixer.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kDefaultBufferSize = 32768;
constexpr int kAudioPassMs = 15;

// The loop has no wakeup other than this sleep, so each pass comes at least 15 ms after the last
// and StopMovieAudioThread may wait that long for its join.
void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Where the buffer plays now: the mixer's play position, or the software clock's, which moves
// at the movie's byte rate with the real time passed.
uint32_t PlayCursor(MovieState& state) {
    // Without a mixer buffer the position is worked out from elapsed time, at four bytes per
    // sample frame (16-bit stereo). At 22050 Hz, 15 ms gives 15 * 22050 * 4 / 1000 = 1323 bytes;
    // masking the low two bits makes that 1320, so the cursor stays on a whole sample frame.
    if (state.softwareClock || !state.soundBuffer) {
        const uint64_t elapsed = MovieNowMs() - state.softwareStartMs;
        const uint64_t bytes = elapsed * static_cast<uint64_t>(state.sampleRate) * 4 / 1000;
        state.softwareCursor = static_cast<uint32_t>((bytes & ~uint64_t{3}) % state.soundBufferSize);
        return state.softwareCursor;
    }
    uint32_t play = 0;
    uint32_t write = 0;
    state.soundBuffer->GetCurrentPosition(play, write);
    return play;
}

// Copies length bytes to the buffer at soundWritePos, or silence when data is null. The caller
// moves soundWritePos afterwards, whether or not the lock succeeded, which keeps the ring
// arithmetic going when there is no mixer buffer.
void WriteToBuffer(MovieState& state, const uint8_t* data, uint32_t length) {
    if (!state.soundBuffer || length == 0) {
        return;
    }
    platform::LockedSpans spans;
    if (state.soundBuffer->Lock(state.soundWritePos, length, spans) != platform::AudioResult::Ok) {
        return;
    }
    if (data) {
        std::memcpy(spans.first.data(), data, spans.first.size());
        // The locked region comes in two parts when it runs over the end of the looping buffer.
        // The source is one unbroken block, because MovieRingRoom never splits a chunk, so the
        // second part carries on where the first stopped.
        if (!spans.second.empty()) {
            std::memcpy(spans.second.data(), data + spans.first.size(), spans.second.size());
        }
    } else {
        std::memset(spans.first.data(), 0, spans.first.size());
        if (!spans.second.empty()) {
            std::memset(spans.second.data(), 0, spans.second.size());
        }
    }
    state.soundBuffer->Unlock(spans);
}

void MovieAudioThread(MovieState* statePointer) {
    MovieState& state = *statePointer;
    Sleep(kAudioPassMs);
    // The exchange reads the run flag and sets it back to 1 in one step. A 0 from
    // StopMovieAudioThread is therefore seen once, and ends the loop.
    while (state.audioThreadRun.exchange(1) != 0) {
        if (state.soundBufferReady && state.soundBufferSize > 0) {
            const uint32_t cursor = PlayCursor(state);
            // The bytes from the write position forward to the play cursor, going round the end if
            // need be. With a buffer of 32768, a write position of 32000 and a cursor of 1000, the
            // unsigned difference wraps and adding the size brings it to 1768. Equal positions
            // count as no room.
            uint32_t free = cursor - state.soundWritePos;
            if (state.soundWritePos > cursor) {
                free += state.soundBufferSize;
            }
            if (state.audioQueued.load() > 0) {
                MovieAudioSlot& slot = state.audioSlots[state.audioReadCount.load() % MOVIE_SLOTS];
                // A chunk is handed over whole or not at all. If it does not fit yet, nothing
                // changes and the next pass tries again.
                if (free >= slot.length && slot.used.load()) {
                    WriteToBuffer(state, state.audioRing.get() + slot.offset, slot.length);
                    state.soundWritePos = (state.soundWritePos + slot.length) % state.soundBufferSize;
                    const int sequence = slot.sequence;
                    slot.used.store(false);
                    state.audioReadCount.fetch_add(1);
                    // Setting the clock to the chunk's own sequence number also undoes any drift
                    // from the silent passes, which just add one each.
                    state.audioClock.exchange(sequence);
                    // This count comes down last: MovieQueueSoundChunk tests it before it reuses a
                    // slot, so the slot must be finished with by then.
                    state.audioQueued.fetch_sub(1);
                }
            } else {
                // Nothing queued: silence, and the clock still moves so that the picture goes on.
                WriteToBuffer(state, nullptr, free);
                state.soundWritePos = (state.soundWritePos + free) % state.soundBufferSize;
                state.audioClock.fetch_add(1);
            }
        }
        Sleep(kAudioPassMs);
    }
}

} // namespace

// Reads one sound payload, decodes it into the audio ring and queues a slot for MovieAudioThread.
// On MOVIE_READ_HOLD nothing has been queued and the file is back at the payload; MovieReadChunk
// then rewinds to the chunk header so that a later pass meets the whole chunk again.
int MovieQueueSoundChunk(MovieState& state, uint32_t payloadSize) {
    MovieParams& p = *state.pParams;
    if (payloadSize > MOVIE_CHUNK_BUFFER) {
        KVReport::warning(
            "MovieQueueSoundChunk: a sound chunk of %u bytes is larger than its buffer; movie ended.\n",
            payloadSize);
        return MOVIE_READ_END;
    }
    const std::span<const uint8_t> payload(state.chunkBuffer.data(), payloadSize);
    // The chunk is read only once there is room for what it decodes to; its size tells that for
    // every codec but PCM, whose count is checked against the payload after reading.
    const int queued = state.audioQueued.load();
    if (queued >= MOVIE_SLOTS) {
        return MOVIE_READ_HOLD;
    }
    const std::streampos start = state.file->tellg();
    state.file->read(reinterpret_cast<char*>(state.chunkBuffer.data()), payloadSize);
    if (static_cast<uint32_t>(state.file->gcount()) != payloadSize) {
        return state.file->bad() ? MOVIE_READ_ERROR : MOVIE_READ_END;
    }
    const int64_t length = MovieSoundDecodedLength(state.soundCodec, state.channels, payload);
    if (length < 0 || static_cast<uint64_t>(length) >= MOVIE_AUDIO_RING) {
        KVReport::warning(
            "MovieQueueSoundChunk: a malformed sound chunk of %u bytes (codec %d); chunk skipped.\n",
            payloadSize, state.soundCodec);
        return MOVIE_READ_SKIPPED;
    }
    const MovieAudioSlot& oldest = state.audioSlots[state.audioReadCount.load() % MOVIE_SLOTS];
    size_t where = 0;
    // Room is settled before decoding, so a held chunk is not decoded twice.
    if (!MovieRingRoom(MOVIE_AUDIO_RING, state.audioWrite, static_cast<size_t>(length), queued > 0,
                       oldest.offset, where)) {
        state.file->clear();
        state.file->seekg(start);
        return MOVIE_READ_HOLD;
    }
    state.audioWrite = where;
    auto* out = reinterpret_cast<int16_t*>(state.audioRing.get() + where);
    state.decodedSound.resize(static_cast<size_t>(length) / 2 + 2);
    DecodeMovieSound(state.soundCodec, state.channels, payload, state.decodedSound.data(), state.ima);
    std::memcpy(out, state.decodedSound.data(), static_cast<size_t>(length));
    if (state.readState == MOVIE_READ_SOUND) {
        p.soundOnly = 1;
    }
    // Frames normally advance the sequence, in MovieQueueVideoChunk. With soundOnly set, the sound
    // chunks advance it themselves, so the clock still gets rising numbers.
    if (p.soundOnly) {
        state.sequence.fetch_add(1);
    }
    MovieAudioSlot& slot = state.audioSlots[state.audioWriteCount.load() % MOVIE_SLOTS];
    slot.offset = where;
    slot.length = static_cast<uint32_t>(length);
    slot.sequence = state.sequence.load();
    slot.used.store(true);
    state.audioWrite += static_cast<size_t>(length);
    state.audioWriteCount.fetch_add(1);
    // Raised only after the slot is filled in, since the audio thread takes a nonzero count as
    // leave to read the oldest slot.
    state.audioQueued.fetch_add(1);
    return MOVIE_READ_SOUND;
}

void MovieOpenDirectSound(MovieState& state) {
    MovieParams& p = *state.pParams;
    if (!(p.flags & MOVIE_SOUND)) {
        return;
    }
    // A requested size is rounded down to whole four-byte sample frames, so 10001 becomes 10000.
    // Requests under 4 bytes would round to nothing and get the default instead.
    state.wantedBufferSize = (p.flags & MOVIE_PRIMARY_BUFFER_SIZE) && p.primaryBufferSize >= 4
                                 ? p.primaryBufferSize & ~3u
                                 : kDefaultBufferSize;
}

void MovieCloseDirectSound(MovieState& state) {
    (void)state;
}

// Opens the looping buffer at the movie's sample rate, so the sound header must have been read
// first. Any failure falls back to the software clock, and the audio thread goes on using up
// chunks and moving the clock without a sound being heard.
void MovieCreateSoundBuffer(MovieState& state) {
    MovieParams& p = *state.pParams;
    state.soundBuffer.reset();
    if (p.mixer && (p.flags & MOVIE_SOUND) && state.sampleRate > 0) {
        platform::AudioFormat format;
        format.samplesPerSecond = static_cast<uint32_t>(state.sampleRate);
        format.channels = 2;
        format.bitsPerSample = 16;
        platform::AudioResult result = platform::AudioResult::Ok;
        state.soundBuffer = p.mixer->CreateBuffer(format, state.wantedBufferSize, result);
        if (state.soundBuffer && state.soundBuffer->Play(true) != platform::AudioResult::Ok) {
            state.soundBuffer.reset();
        }
        if (!state.soundBuffer) {
            KVReport::warning(
                "MovieCreateSoundBuffer: no sound buffer at %d samples per second; the movie plays "
                "silently.\n",
                state.sampleRate);
        }
    }
    state.soundWritePos = 0;
    state.softwareClock = !state.soundBuffer;
    state.softwareCursor = 0;
    state.softwareStartMs = MovieNowMs();
    state.soundBufferSize = state.soundBuffer ? state.soundBuffer->Size() : kDefaultBufferSize;
    // Set last, because MovieAudioThread may already be running and leaves the positions and size
    // alone until this is true.
    state.soundBufferReady = true;
}

// Call this after StopMovieAudioThread: the audio thread uses the buffer without holding a
// reference of its own.
void MovieReleaseSoundBuffer(MovieState& state) {
    state.soundBufferReady = false;
    state.soundBuffer.reset();
}

int StartMovieAudioThread(MovieState& state) {
    // The flag must be 1 before the thread exists, or its first test would end it at once.
    state.audioThreadRun.exchange(1);
    try {
        state.audioThread = std::thread(MovieAudioThread, &state);
    } catch (const std::system_error&) {
        return 1;
    }
    return 0;
}

int StopMovieAudioThread(MovieState& state) {
    // A thread that was never started, or was already joined, gives 1 and nothing is touched.
    if (!state.audioThread.joinable()) {
        return 1;
    }
    state.audioThreadRun.exchange(0);
    state.audioThread.join();
    return 0;
}
