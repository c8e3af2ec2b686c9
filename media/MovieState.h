#pragma once
// The movie player's own state (MoviePlayer.cpp and MovieAudio.cpp).
#include "media/MoviePlayer.h"
#include "media/MovieSound.h"
#include "media/ZkDecoder.h"
#include "platform/AudioMixer.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

constexpr size_t MOVIE_VIDEO_RING = 700000;
constexpr size_t MOVIE_AUDIO_RING = 300000;
constexpr size_t MOVIE_CHUNK_BUFFER = 32768;
constexpr int MOVIE_SLOTS = 24;
constexpr int MOVIE_QUEUE_LIMIT = 22;

// Reader results.
constexpr int MOVIE_READ_HEADER = 0;
constexpr int MOVIE_READ_VIDEO = 1;
constexpr int MOVIE_READ_SOUND = 2;
constexpr int MOVIE_READ_SKIPPED = 4;
constexpr int MOVIE_READ_END = -1;
constexpr int MOVIE_READ_ERROR = -2;
// Not in the original set: the ring has no room for the chunk yet; it is read again later.
constexpr int MOVIE_READ_HOLD = 3;

struct MovieAudioSlot {
    size_t offset = 0;
    uint32_t length = 0;
    int sequence = 0;
    std::atomic<bool> used{false};
};

struct MovieVideoSlot {
    size_t offset = 0;
    size_t length = 0;
    int sequence = 0;
    int kind = 0;
    bool used = false;
};

struct MovieState {
    MovieParams* pParams = nullptr;
    ZkDecoder zk;

    // Not cleared: a slot only ever points at bytes that were read into it.
    std::unique_ptr<uint8_t[]> videoRing;
    std::unique_ptr<uint8_t[]> audioRing;
    size_t videoWrite = 0;
    size_t audioWrite = 0;
    int channels = 1;
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int soundCodec = 0;
    MovieAudioSlot audioSlots[MOVIE_SLOTS];
    MovieVideoSlot videoSlots[MOVIE_SLOTS];

    std::atomic<bool> soundBufferReady{false};
    uint32_t soundBufferSize = 0;
    uint32_t soundWritePos = 0;
    bool softwareClock = false;
    uint32_t softwareCursor = 0;
    uint64_t softwareStartMs = 0;
    uint64_t softwareBytes = 0;
    uint32_t wantedBufferSize = 32768;
    std::unique_ptr<platform::StreamBuffer> soundBuffer;

    std::atomic<int> audioReadCount{0};
    std::atomic<int> audioWriteCount{0};
    std::atomic<int> videoReadCount{0};
    std::atomic<int> videoWriteCount{0};
    std::atomic<int> videoQueued{0};
    std::atomic<int> audioQueued{0};
    std::atomic<int> sequence{0};
    std::atomic<int> audioClock{0};
    int readState = 0;

    std::atomic<int> audioThreadRun{0};
    std::thread audioThread;
    bool autoFree = false;
    ImaAdpcmState ima;
    uint64_t startTick = 0;
    uint64_t endTick = 0;

    std::ifstream ownFile;
    std::istream* file = nullptr;
    std::vector<uint8_t> chunkBuffer;
    std::vector<int16_t> decodedSound;
    std::vector<uint16_t> frameMemory[2];
    uint16_t* currentFrame = nullptr;
    uint16_t* previousFrame = nullptr;
    int framePitch = 0;
};

uint64_t MovieNowMs();

// MovieAudio.cpp
int MovieQueueSoundChunk(MovieState& state, uint32_t payloadSize);
void MovieOpenDirectSound(MovieState& state);
void MovieCloseDirectSound(MovieState& state);
void MovieCreateSoundBuffer(MovieState& state);
void MovieReleaseSoundBuffer(MovieState& state);
int StartMovieAudioThread(MovieState& state);
int StopMovieAudioThread(MovieState& state);
// Whether a region of length bytes can go at the ring's write position (or at its start) without
// overwriting a chunk not yet taken; where sets where it goes.
bool MovieRingRoom(size_t ringSize, size_t write, size_t length, bool anyUnread, size_t oldestUnread,
                   size_t& where);
