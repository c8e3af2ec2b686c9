#pragma once
// The program's software mixer. Every sound buffer of the game is a StreamBuffer of the one
// mixer: a ring of PCM bytes that plays once or in a loop at its own rate, volume, pan and
// frequency, and that the game writes ahead of the play position through Lock and Unlock. The
// mixer resamples every playing buffer to the output rate (48 kHz stereo), adds the sources
// (the MIDI synth) and clips to 16 bits. The audio device calls Render on its own thread; the
// buffer operations are for the main thread. Volumes and pans are attenuations in hundredths
// of a decibel, as the game's sound code thinks in them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

constexpr uint32_t MIXER_OUTPUT_RATE = 48000;
constexpr int MIXER_OUTPUT_CHANNELS = 2;

// Attenuations in hundredths of a decibel: 0 is full level, -10,000 (100 dB down) is silence.
constexpr int32_t AUDIO_VOLUME_MAX = 0;
constexpr int32_t AUDIO_VOLUME_MIN = -10000;
// Pans: -10,000 is the left channel only, 10,000 the right only; the other side is attenuated
// by the pan's size.
constexpr int32_t AUDIO_PAN_LEFT = -10000;
constexpr int32_t AUDIO_PAN_CENTER = 0;
constexpr int32_t AUDIO_PAN_RIGHT = 10000;
// Frequencies in samples per second; 0 means the buffer's own rate.
constexpr uint32_t AUDIO_FREQUENCY_ORIGINAL = 0;
constexpr uint32_t AUDIO_FREQUENCY_MIN = 100;
constexpr uint32_t AUDIO_FREQUENCY_MAX = 200000;

// Status bits of a buffer.
constexpr uint32_t AUDIO_STATUS_PLAYING = 0x1;
constexpr uint32_t AUDIO_STATUS_LOOPING = 0x4;

// What a buffer operation answers. The failures are named after the classic sound-buffer
// errors so that the game's error box can show their names.
enum class AudioResult {
    Ok,
    InvalidParam, // an argument out of range
    InvalidCall,  // not allowed now (a second Lock, an Unlock without Lock)
    BadFormat,    // a format the mixer does not take
    OutOfMemory,  // the buffer could not be made
    NoDriver,     // no audio output could be opened
    Allocated,    // the output is in use
    Generic,      // anything else
};

// PCM: 8-bit unsigned or 16-bit signed little-endian samples, 1 or 2 channels interleaved.
struct AudioFormat {
    uint32_t samplesPerSecond = 22050;
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bitsPerSample / 8)); }
    uint32_t BytesPerSecond() const { return samplesPerSecond * BlockAlign(); }
    bool IsValid() const;
};

// The locked region of a buffer: the part up to the buffer's end and, when the region wraps,
// the part from the buffer's start.
struct LockedSpans {
    std::span<uint8_t> first;
    std::span<uint8_t> second;
};

// The linear gain of an attenuation: 10^(v / 2,000); 0 at -10,000 and below.
float AttenuationToGain(int32_t hundredthsOfDb);
// The two channel gains of a pan (1 on the side it leans to).
void PanToGains(int32_t pan, float& left, float& right);

class Mixer;

class StreamBuffer {
public:
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    // Leaves the mixer; the mixer must still exist.
    ~StreamBuffer();

    // Gives bytes bytes from offset for writing (two pieces when the region wraps). The
    // region holds the buffer's present bytes; what is written reaches the buffer at Unlock.
    // bytes 0 or above the size, an offset outside the buffer or a second Lock: refused.
    AudioResult Lock(uint32_t offset, uint32_t bytes, LockedSpans& spans);
    // Ends the Lock; spans must be the ones Lock gave.
    AudioResult Unlock(const LockedSpans& spans);
    // Starts playing from the play position, in a loop or to the buffer's end (where it stops
    // and the play position returns to 0). A playing buffer only takes the new loop flag.
    AudioResult Play(bool looping);
    // Stops; the play position stays where it is.
    AudioResult Stop();
    uint32_t GetStatus() const;
    // The play position (the next byte the mixer reads) and the write position (from where on
    // it is safe to write: a few milliseconds ahead of the play position), both in bytes.
    AudioResult GetCurrentPosition(uint32_t& play, uint32_t& write) const;
    AudioResult SetVolume(int32_t volume);
    int32_t GetVolume() const;
    AudioResult SetPan(int32_t pan);
    int32_t GetPan() const;
    // 0 returns to the format's rate.
    AudioResult SetFrequency(uint32_t frequency);
    // The rate it plays at now (the format's when none was set).
    uint32_t GetFrequency() const;
    const AudioFormat& GetFormat() const { return format; }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }

private:
    friend class Mixer;
    StreamBuffer(Mixer& mixer, const AudioFormat& format, uint32_t size);
    // Mixes up to frames output frames into mix (interleaved stereo); mixer lock held. True
    // when it added something that can be heard.
    bool MixInto(float* mix, size_t frames, uint32_t outputRate);
    // Moves the play position on by frames output frames without mixing (the buffer holds only
    // silence); mixer lock held.
    void Advance(size_t frames, uint64_t step, uint32_t frameCount);
    // Whether every byte is silence; mixer lock held.
    bool AllSilence() const;

    Mixer& mixer;
    AudioFormat format;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> staging; // the locked region while locked
    uint32_t lockOffset = 0;
    bool locked = false;
    bool silent = true; // the bytes are all silence: mixing it adds nothing
    bool playing = false;
    bool looping = false;
    uint64_t position = 0; // in frames, 32.32 fixed point
    int32_t volume = AUDIO_VOLUME_MAX;
    int32_t pan = AUDIO_PAN_CENTER;
    uint32_t frequency = AUDIO_FREQUENCY_ORIGINAL;
};

// Something that adds its own output to the mix (the MIDI synth). Render is called on the
// audio thread.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Adds frames frames of interleaved stereo to mix.
    virtual void Render(float* mix, size_t frames) = 0;
    // Audio thread, after Render: true while the source adds nothing and will add nothing until
    // it is told to play (it then calls NoteActivity).
    virtual bool IsResting() const { return false; }

protected:
    // Main thread, with none of the source's own locks held: it is about to be heard again.
    void NoteActivity();

private:
    friend class Mixer;
    Mixer* owner = nullptr;
};

class Mixer {
public:
    explicit Mixer(uint32_t outputRate = MIXER_OUTPUT_RATE);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A silent, stopped buffer of size bytes (a whole number of frames); null with result set
    // when the format or size is refused.
    std::unique_ptr<StreamBuffer> CreateBuffer(const AudioFormat& format, uint32_t size, AudioResult& result);

    // Sources are mixed until removed; RemoveSource waits for a render in progress.
    void AddSource(MixerSource* source);
    void RemoveSource(MixerSource* source);

    // The buffers are heard only while this is on (the old primary buffer's play and stop);
    // the sources always are. On at construction.
    void SetBuffersAudible(bool on);
    bool BuffersAudible() const;

    // Writes frames frames of interleaved 16-bit stereo at the output rate (audio thread, or a
    // test pulling by hand). True when what it wrote was silence and nothing will be heard until
    // the next activity: every buffer that plays holds only silence (or the buffers are not
    // audible) and every source rests.
    bool Render(int16_t* out, size_t frames);
    uint32_t OutputRate() const { return outputRate; }

    // Activity: something that can be heard was written into a playing buffer, a buffer holding
    // sound started, the buffers became audible, or a source was added or told to play. Each
    // one counts and then runs the wake hook, on the thread that caused it, with no mixer lock
    // held (the audio device resumes a paused output there).
    uint64_t ActivityCount() const { return activity.load(); }
    void NoteActivity();
    void SetWakeHook(std::function<void()> hook);

private:
    friend class StreamBuffer;
    uint32_t outputRate;
    mutable std::mutex lock; // the buffers and their state
    std::vector<StreamBuffer*> buffers;
    bool buffersAudible = true;
    std::mutex sourceLock;
    std::vector<MixerSource*> sources;
    std::vector<float> mix;
    std::atomic<uint64_t> activity{0};
    std::mutex hookLock;
    std::function<void()> wakeHook;
};

} // namespace platform
