/*
 * Mixes the playing buffers and the sources into 16-bit stereo, chunk by chunk, on the thread that
 * calls Render. Callers change a buffer's bytes, position and settings under the mixer's lock,
 * which Render also takes for each chunk; sources have a separate lock. Written data goes through
 * a staging copy, so the mixer never reads a half-written region. Whatever makes sound audible
 * again is reported through NoteActivity after those locks are released, which lets a resting
 * output wake up.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// How far the write position runs ahead of the play position.
constexpr uint32_t WRITE_LEAD_MS = 10;
// Frames mixed in one pass of Render.
constexpr size_t RENDER_CHUNK_FRAMES = 1024;
constexpr double FRACTION_ONE = 4294967296.0; // 2^32

} // namespace

bool AudioFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplesPerSecond >= AUDIO_FREQUENCY_MIN && samplesPerSecond <= AUDIO_FREQUENCY_MAX;
}

float AttenuationToGain(int32_t hundredthsOfDb) {
    if (hundredthsOfDb <= AUDIO_VOLUME_MIN) {
        return 0.0f;
    }
    if (hundredthsOfDb >= AUDIO_VOLUME_MAX) {
        return 1.0f;
    }
    // The divisor joins the 100 steps per decibel with the 20 of an amplitude ratio: -2000 is 20
    // dB down and gives 0.1, -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

void PanToGains(int32_t pan, float& left, float& right) {
    // Only the side the pan leans away from is attenuated: a pan of 2000 gives left 0.1 and right
    // 1.
    left = pan > 0 ? AttenuationToGain(-pan) : 1.0f;
    right = pan < 0 ? AttenuationToGain(pan) : 1.0f;
}

// --- StreamBuffer ---

StreamBuffer::StreamBuffer(Mixer& owner, const AudioFormat& bufferFormat, uint32_t size)
    : mixer(owner), format(bufferFormat), bytes(size, bufferFormat.bitsPerSample == 8 ? 0x80 : 0) {}

StreamBuffer::~StreamBuffer() {
    // The mixer keeps a raw pointer to this buffer. Taking its lock waits for a mixing pass over
    // the buffers to finish before the pointer goes.
    std::lock_guard<std::mutex> hold(mixer.lock);
    std::erase(mixer.buffers, this);
}

AudioResult StreamBuffer::Lock(uint32_t offset, uint32_t count, LockedSpans& spans) {
    spans = {};
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (locked) {
        return AudioResult::InvalidCall;
    }
    const uint32_t size = Size();
    if (count == 0 || count > size || offset >= size) {
        return AudioResult::InvalidParam;
    }
    staging.resize(count);
    // A region that passes the end continues at the start: with 1000 bytes, offset 900 and count
    // 300, the first piece is 100 bytes and the second 200. Both lie back to back in staging,
    // already filled with the present bytes, so a caller that writes only part of the region
    // leaves the rest unchanged.
    const uint32_t firstCount = std::min(count, size - offset);
    std::memcpy(staging.data(), bytes.data() + offset, firstCount);
    std::memcpy(staging.data() + firstCount, bytes.data(), count - firstCount);
    spans.first = std::span<uint8_t>(staging.data(), firstCount);
    spans.second = std::span<uint8_t>(staging.data() + firstCount, count - firstCount);
    lockOffset = offset;
    locked = true;
    return AudioResult::Ok;
}

namespace {

uint8_t SilenceByte(const AudioFormat& format) {
    return format.bitsPerSample == 8 ? 0x80 : 0;
}

bool IsSilence(const uint8_t* bytes, size_t count, uint8_t silence) {
    return std::all_of(bytes, bytes + count, [silence](uint8_t b) { return b == silence; });
}

} // namespace

bool StreamBuffer::AllSilence() const {
    return IsSilence(bytes.data(), bytes.size(), SilenceByte(format));
}

AudioResult StreamBuffer::Unlock(const LockedSpans& spans) {
    bool heard = false;
    {
        std::lock_guard<std::mutex> hold(mixer.lock);
        // The spans are matched by their start and total length. A mismatch changes nothing and
        // leaves the buffer locked, so the right spans can still end the Lock.
        if (!locked || spans.first.data() != staging.data() ||
            spans.first.size() + spans.second.size() != staging.size()) {
            return AudioResult::InvalidCall;
        }
        const size_t firstCount = spans.first.size();
        std::memcpy(bytes.data() + lockOffset, staging.data(), firstCount);
        std::memcpy(bytes.data(), staging.data() + firstCount, staging.size() - firstCount);
        locked = false;
        const bool wroteSound = !IsSilence(staging.data(), staging.size(), SilenceByte(format));
        // Any sound in the region settles the flag at once. Writing silence over a buffer that
        // held sound needs a scan of the whole buffer, because sound may remain outside the
        // region; a buffer already silent stays so without a scan.
        if (wroteSound) {
            silent = false;
        } else if (!silent) {
            silent = AllSilence();
        }
        heard = wroteSound && playing;
    }
    // Reported outside the lock: the wake hook may wait for the audio device, whose thread may
    // itself be waiting for the mixer's lock in Render.
    if (heard) {
        mixer.NoteActivity();
    }
    return AudioResult::Ok;
}

AudioResult StreamBuffer::Play(bool loop) {
    bool heard = false;
    {
        std::lock_guard<std::mutex> hold(mixer.lock);
        // Only a start from rest with sound in the buffer counts as activity; a repeated Play just
        // replaces the loop flag.
        heard = !playing && !silent;
        playing = true;
        looping = loop;
    }
    if (heard) {
        mixer.NoteActivity();
    }
    return AudioResult::Ok;
}

AudioResult StreamBuffer::Stop() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    playing = false;
    return AudioResult::Ok;
}

uint32_t StreamBuffer::GetStatus() const {
    std::lock_guard<std::mutex> hold(mixer.lock);
    uint32_t status = 0;
    if (playing) {
        status |= AUDIO_STATUS_PLAYING;
        if (looping) {
            status |= AUDIO_STATUS_LOOPING;
        }
    }
    return status;
}

AudioResult StreamBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) const {
    std::lock_guard<std::mutex> hold(mixer.lock);
    const uint32_t align = format.BlockAlign();
    const uint32_t size = Size();
    // The upper 32 bits of the position are whole frames; the fraction is dropped, so the result
    // falls on a frame boundary.
    play = static_cast<uint32_t>(position >> 32) * align;
    if (play >= size) {
        play = 0;
    }
    const uint32_t rate = frequency != AUDIO_FREQUENCY_ORIGINAL ? frequency : format.samplesPerSecond;
    // At 22050 samples per second the lead is 220 + 1 frames, 442 bytes for 16-bit mono. A stopped
    // buffer has no lead, so both positions are equal.
    const uint32_t lead = playing ? (rate * WRITE_LEAD_MS / 1000 + 1) * align : 0;
    // The lead is reduced first because a very short buffer can be smaller than it.
    write = (play + lead % size) % size;
    return AudioResult::Ok;
}

AudioResult StreamBuffer::SetVolume(int32_t newVolume) {
    if (newVolume < AUDIO_VOLUME_MIN || newVolume > AUDIO_VOLUME_MAX) {
        return AudioResult::InvalidParam;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    volume = newVolume;
    return AudioResult::Ok;
}

int32_t StreamBuffer::GetVolume() const {
    std::lock_guard<std::mutex> hold(mixer.lock);
    return volume;
}

AudioResult StreamBuffer::SetPan(int32_t newPan) {
    if (newPan < AUDIO_PAN_LEFT || newPan > AUDIO_PAN_RIGHT) {
        return AudioResult::InvalidParam;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    pan = newPan;
    return AudioResult::Ok;
}

int32_t StreamBuffer::GetPan() const {
    std::lock_guard<std::mutex> hold(mixer.lock);
    return pan;
}

AudioResult StreamBuffer::SetFrequency(uint32_t newFrequency) {
    // Zero lies below the minimum but is let through, as it selects the format's own rate.
    if (newFrequency != AUDIO_FREQUENCY_ORIGINAL &&
        (newFrequency < AUDIO_FREQUENCY_MIN || newFrequency > AUDIO_FREQUENCY_MAX)) {
        return AudioResult::InvalidParam;
    }
    std::lock_guard<std::mutex> hold(mixer.lock);
    frequency = newFrequency;
    return AudioResult::Ok;
}

uint32_t StreamBuffer::GetFrequency() const {
    std::lock_guard<std::mutex> hold(mixer.lock);
    return frequency != AUDIO_FREQUENCY_ORIGINAL ? frequency : format.samplesPerSecond;
}

namespace {

// Brings both sample sizes to the 16-bit scale. An 8-bit sample is centred on 128, so 128 gives 0,
// 255 gives 32512 and 0 gives -32768.
template <int Bits> float ReadSample(const uint8_t* at) {
    if constexpr (Bits == 8) {
        return static_cast<float>((static_cast<int>(at[0]) - 128) * 256);
    } else {
        return static_cast<float>(static_cast<int16_t>(at[0] | (at[1] << 8)));
    }
}

// The resampling loop for one format: linear interpolation between neighbouring frames. False
// when a buffer that plays once reached its end.
template <int Channels, int Bits>
bool MixFrames(const uint8_t* bytes, uint32_t frameCount, bool looping, uint64_t& position, uint64_t step,
               float left, float right, float* out, size_t frames) {
    constexpr size_t kFrameBytes = static_cast<size_t>(Channels) * (Bits / 8);
    constexpr size_t kSampleBytes = Bits / 8;
    const uint64_t end = static_cast<uint64_t>(frameCount) << 32;
    for (size_t i = 0; i < frames; ++i) {
        // The position must be below the end on entry; the checks after each step keep it so. The
        // upper half picks the frame and the lower half is the weight of the next one: at 1.25 the
        // output is three quarters of frame 1 and one quarter of frame 2.
        const uint32_t frame = static_cast<uint32_t>(position >> 32);
        const float frac = static_cast<float>(static_cast<uint32_t>(position) / FRACTION_ONE);
        uint32_t next = frame + 1;
        // The last frame blends into the first one in a loop, and into itself otherwise, so
        // nothing past the buffer is read.
        if (next >= frameCount) {
            next = looping ? 0 : frame;
        }
        const uint8_t* a = bytes + static_cast<size_t>(frame) * kFrameBytes;
        const uint8_t* b = bytes + static_cast<size_t>(next) * kFrameBytes;
        const float a0 = ReadSample<Bits>(a);
        const float s0 = a0 + (ReadSample<Bits>(b) - a0) * frac;
        float s1 = s0;
        if constexpr (Channels == 2) {
            const float a1 = ReadSample<Bits>(a + kSampleBytes);
            s1 = a1 + (ReadSample<Bits>(b + kSampleBytes) - a1) * frac;
        }
        // Added, not stored, since the buffers share this chunk. A mono sample goes to both sides.
        out[2 * i] += s0 * left;
        out[2 * i + 1] += s1 * right;
        position += step;
        if (position >= end) {
            // The position is rewound for the next Play, and the rest of the chunk gets nothing
            // from this buffer.
            if (!looping) {
                position = 0;
                return false;
            }
            // A step may pass more than one whole pass of a short buffer.
            position %= end;
        }
    }
    return true;
}

} // namespace

void StreamBuffer::Advance(size_t frames, uint64_t step, uint32_t frameCount) {
    const uint64_t end = static_cast<uint64_t>(frameCount) << 32;
    const uint64_t distance = step * frames; // frames is at most a render chunk: no overflow
    // Ends where stepping through MixFrames would: in a loop of 1000 frames, 300 frames on from
    // 900 gives 200. A buffer that plays once stops and rewinds in the same way.
    if (looping) {
        position = (position % end + distance % end) % end;
        return;
    }
    if (position + distance >= end) {
        position = 0;
        playing = false;
        return;
    }
    position += distance;
}

bool StreamBuffer::MixInto(float* out, size_t frames, uint32_t outputRate) {
    if (!playing) {
        return false;
    }
    const uint32_t frameCount = Size() / format.BlockAlign();
    if (frameCount == 0) {
        return false;
    }
    const uint32_t rate = frequency != AUDIO_FREQUENCY_ORIGINAL ? frequency : format.samplesPerSecond;
    // Source frames per output frame in 32.32 fixed point: 22050 into 48000 steps by about 0.459,
    // so the position crosses a frame boundary roughly every second output frame.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / outputRate;
    if (silent) {
        // A free voice loops over silence: only its play position moves.
        Advance(frames, step, frameCount);
        return false;
    }
    const float gain = AttenuationToGain(volume);
    float left = 0.0f;
    float right = 0.0f;
    PanToGains(pan, left, right);
    // Multiplying the gains adds the attenuations: volume -2000 with pan 2000 gives left 0.01 and
    // right 0.1.
    left *= gain;
    right *= gain;
    const uint8_t* data = bytes.data();
    bool going = true;
    // The format is chosen once per chunk, which keeps the test out of the sample loop.
    if (format.channels == 2) {
        going = format.bitsPerSample == 8
                    ? MixFrames<2, 8>(data, frameCount, looping, position, step, left, right, out, frames)
                    : MixFrames<2, 16>(data, frameCount, looping, position, step, left, right, out, frames);
    } else {
        going = format.bitsPerSample == 8
                    ? MixFrames<1, 8>(data, frameCount, looping, position, step, left, right, out, frames)
                    : MixFrames<1, 16>(data, frameCount, looping, position, step, left, right, out, frames);
    }
    // Still reports true below, because the frames before the end were mixed into this chunk.
    if (!going) {
        playing = false;
    }
    return true;
}

// --- Mixer ---

Mixer::Mixer(uint32_t rate)
    : outputRate(rate == 0 ? MIXER_OUTPUT_RATE : rate), mix(RENDER_CHUNK_FRAMES * 2) {}

Mixer::~Mixer() = default;

std::unique_ptr<StreamBuffer> Mixer::CreateBuffer(const AudioFormat& format, uint32_t size,
                                                  AudioResult& result) {
    if (!format.IsValid()) {
        result = AudioResult::BadFormat;
        return nullptr;
    }
    // A partial frame would break the frame arithmetic: 3 bytes of 16-bit mono are refused. The
    // upper limit also keeps the end of the buffer within 60 bits of the fixed-point position,
    // leaving room to add a step.
    if (size == 0 || size % format.BlockAlign() != 0 || size > (1u << 28)) {
        result = AudioResult::InvalidParam;
        return nullptr;
    }
    std::unique_ptr<StreamBuffer> buffer(new StreamBuffer(*this, format, size));
    std::lock_guard<std::mutex> hold(lock);
    // The caller owns the buffer; the mixer's list holds a plain pointer that the buffer's
    // destructor removes.
    buffers.push_back(buffer.get());
    result = AudioResult::Ok;
    return buffer;
}

void Mixer::AddSource(MixerSource* source) {
    {
        std::lock_guard<std::mutex> hold(sourceLock);
        // A null or already added source is ignored and causes no activity; a second entry would
        // mix it twice.
        if (!source || std::find(sources.begin(), sources.end(), source) != sources.end()) {
            return;
        }
        sources.push_back(source);
        source->owner = this;
    }
    NoteActivity();
}

void Mixer::RemoveSource(MixerSource* source) {
    // Render holds this lock while it runs the sources, so once this returns the mixer no longer
    // uses the source and it may be destroyed.
    std::lock_guard<std::mutex> hold(sourceLock);
    if (source && std::find(sources.begin(), sources.end(), source) != sources.end()) {
        source->owner = nullptr;
        std::erase(sources, source);
    }
}

void Mixer::NoteActivity() {
    // Counted before the hook runs, because the audio device decides whether to go on resting by
    // comparing this count with an earlier one.
    activity.fetch_add(1);
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(hookLock);
        // Copied so that the hook runs without hookLock held.
        hook = wakeHook;
    }
    if (hook) {
        hook();
    }
}

void Mixer::SetWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(hookLock);
    wakeHook = std::move(hook);
}

void MixerSource::NoteActivity() {
    if (owner) {
        owner->NoteActivity();
    }
}

void Mixer::SetBuffersAudible(bool on) {
    bool heard = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Only the change from off to on is activity.
        heard = on && !buffersAudible;
        buffersAudible = on;
    }
    if (heard) {
        NoteActivity();
    }
}

bool Mixer::BuffersAudible() const {
    std::lock_guard<std::mutex> hold(lock);
    return buffersAudible;
}

bool Mixer::Render(int16_t* out, size_t frames) {
    bool quiet = true;
    while (frames > 0) {
        // The mix buffer holds one chunk, so a request for 2500 frames is made in passes of 1024,
        // 1024 and 452.
        const size_t chunk = std::min(frames, RENDER_CHUNK_FRAMES);
        float* m = mix.data();
        std::fill(m, m + chunk * 2, 0.0f);
        {
            std::lock_guard<std::mutex> hold(lock);
            // While the buffers are not audible they are skipped entirely, so their play positions
            // stand still and those that play once do not finish.
            if (buffersAudible) {
                for (StreamBuffer* buffer : buffers) {
                    if (buffer->MixInto(m, chunk, outputRate)) {
                        quiet = false;
                    }
                }
            }
        }
        {
            std::lock_guard<std::mutex> hold(sourceLock);
            for (MixerSource* source : sources) {
                source->Render(m, chunk);
                // Asked after Render, so the answer covers the chunk just made. One source that is
                // not resting in any chunk makes the whole call count as not quiet.
                if (!source->IsResting()) {
                    quiet = false;
                }
            }
        }
        for (size_t i = 0; i < chunk * 2; ++i) {
            // Sums can leave the 16-bit range: two samples of 30000 add to 60000, which is held at
            // 32767 before the conversion.
            const float v = std::clamp(m[i], -32768.0f, 32767.0f);
            out[i] = static_cast<int16_t>(std::lrint(v));
        }
        out += chunk * 2;
        frames -= chunk;
    }
    return quiet;
}

} // namespace platform
