#pragma once
// One voice of the sound manager: a 64 KiB mixer buffer that loops all the time, holding
// silence while the voice is free. A sound starts by being written ahead of the play position,
// and is then refilled one half at a time as the play position leaves that half.
#include "platform/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <span>

class CStreamBuf {
public:
    static constexpr uint32_t BUFFER_BYTES = 65536;
    static constexpr uint32_t HALF_BYTES = 32768;
    static constexpr uint32_t SAMPLE_RATE = 22048;
    static constexpr uint32_t HEADER_BYTES = 40; // each sound entry's header, not read
    static constexpr uint32_t FREE_SOUND = 0xFFFF;

    // Makes the buffer (a failure shows the error box and leaves pBuffer null), fills it with
    // silence and starts it looping.
    explicit CStreamBuf(platform::Mixer& mixer);

    void Play(int soundId, int pan, int volume, int loop, int frequency);
    void Update();

    // Makes the voice free (the buffer keeps playing what it holds).
    void MakeFree();

    std::unique_ptr<platform::StreamBuffer> pBuffer;
    bool fillFirstHalf = true;
    uint32_t position = 0;
    uint32_t dataLength = 0;
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t soundId = FREE_SOUND;
    bool firstHalfSilent = true;
    bool secondHalfSilent = true;
    float volumeScale = 1.0f;

private:
    // Copies samples from position into out (again from loopStart for a looping sound), then
    // silence; the number of sample bytes copied.
    size_t Fill(const uint8_t* samples, std::span<uint8_t> out);
};
