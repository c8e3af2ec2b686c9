// The mixer on a device pulled by hand: the volume and pan laws in hundredths of a decibel, the
// play and write positions, looping, stopping, locking, and resampling that keeps the pitch.
#include "platform/AudioMixer.h"
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using platform::AudioFormat;
using platform::AudioResult;
using platform::LockedSpans;
using platform::Mixer;
using platform::StreamBuffer;

// A frame is 2 bytes in this format, so frame counts in the tests double into the byte positions
// that the buffers report.
AudioFormat Mono16(uint32_t rate) {
    AudioFormat f;
    f.samplesPerSecond = rate;
    f.channels = 1;
    f.bitsPerSample = 16;
    return f;
}

// Writes 16-bit samples over the whole buffer through Lock and Unlock.
void WriteSamples(StreamBuffer& buffer, const std::vector<int16_t>& samples) {
    // Locking from offset 0 for the full size never crosses the end, so the first span holds it
    // all and the second is empty.
    LockedSpans spans;
    ASSERT_EQ(buffer.Lock(0, buffer.Size(), spans), AudioResult::Ok);
    ASSERT_TRUE(spans.second.empty());
    // The bound stops at the last whole sample if the buffer is shorter than the list. A shorter
    // list leaves the rest of the buffer as it was.
    for (size_t i = 0; i < samples.size() && 2 * i + 1 < spans.first.size(); ++i) {
        // Low byte first: 1000 is 0x03E8 and goes in as E8, 03.
        spans.first[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        spans.first[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    // The lock must be given back, since a buffer still locked refuses the next Lock with
    // InvalidCall.
    ASSERT_EQ(buffer.Unlock(spans), AudioResult::Ok);
}

// The buffer is exactly as long as the samples, so it loops without a gap. The result starts as
// Generic so that Ok has to come from CreateBuffer. On failure the pointer is null and the test is
// marked failed.
std::unique_ptr<StreamBuffer> MakeBuffer(Mixer& mixer, uint32_t rate, const std::vector<int16_t>& samples) {
    AudioResult result = AudioResult::Generic;
    auto buffer = mixer.CreateBuffer(Mono16(rate), static_cast<uint32_t>(samples.size() * 2), result);
    EXPECT_EQ(result, AudioResult::Ok);
    if (buffer) {
        WriteSamples(*buffer, samples);
    }
    return buffer;
}

// Renders interleaved stereo at 48,000 frames a second: frame n has its left sample at 2n and its
// right at 2n + 1. Pulling also moves the play positions of playing buffers, so the order of pulls
// matters.
std::vector<int16_t> Pull(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

// The default amplitude stays well below 32767, so nothing clips and adds false sign changes. A
// count equal to the rate gives one second of sound.
std::vector<int16_t> Sine(double hz, uint32_t rate, size_t count, double amplitude = 12000.0) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) {
        s[i] = static_cast<int16_t>(
            std::lrint(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    }
    return s;
}

// Sign changes of one channel of interleaved stereo.
int ZeroCrossings(const std::vector<int16_t>& stereo, int channel) {
    int crossings = 0;
    int previous = 0;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) {
        const int sign = stereo[i] > 0 ? 1 : (stereo[i] < 0 ? -1 : 0);
        // Zeros are skipped and the last real sign is kept: 5, 0, -3 counts one crossing, while 5,
        // 0, 3 counts none.
        if (sign != 0) {
            if (previous != 0 && sign != previous) {
                ++crossings;
            }
            previous = sign;
        }
    }
    return crossings;
}

TEST(AudioMixerTest, VolumeAndPanFollowTheHundredthsOfADecibelTable) {
    struct Case {
        int32_t volume;
        // A pan above zero turns down the left side and one below zero the right. It adds to the
        // volume in decibels: volume -2000 with pan -600 gives the right side 10^(-2600 / 2000) =
        // 0.05012.
        int32_t pan;
        double left;
        double right;
    };
    // 10^(v / 2000): -6 dB is about one half, -20 dB a tenth, -25 dB 0.0562, -100 dB silence.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.5012, 0.5012},
        {-2000, 0, 0.1, 0.1},
        {-2500, 0, 0.05623, 0.05623},
        {-10000, 0, 0.0, 0.0},
        {0, 2500, 0.05623, 1.0},
        {0, -2000, 1.0, 0.1},
        {-600, 10000, 0.0, 0.5012},
        {-2000, -600, 0.1, 0.05012},
    };
    constexpr int16_t level = 20000;
    for (const Case& c : cases) {
        Mixer mixer;
        auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(4800, level));
        ASSERT_EQ(buffer->SetVolume(c.volume), AudioResult::Ok);
        ASSERT_EQ(buffer->SetPan(c.pan), AudioResult::Ok);
        ASSERT_EQ(buffer->Play(true), AudioResult::Ok);
        std::vector<int16_t> out = Pull(mixer, 100);
        // Samples 100 and 101 are the left and right of frame 50. The input is constant, so any
        // frame inside the pull would do, and the tolerance of 1 leaves room for rounding.
        EXPECT_NEAR(out[100], level * c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[101], level * c.right, 1.0) << c.volume << " " << c.pan;
    }
}

TEST(AudioMixerTest, OutOfRangeControlsAreRefusedAndKeepTheirValue) {
    Mixer mixer;
    auto buffer = MakeBuffer(mixer, 22048, std::vector<int16_t>(100, 0));
    // Each value lies one step outside its range: volume -10000 to 0, pan up to 10000, frequency
    // 100 to 200000.
    EXPECT_EQ(buffer->SetVolume(-10001), AudioResult::InvalidParam);
    EXPECT_EQ(buffer->SetVolume(1), AudioResult::InvalidParam);
    EXPECT_EQ(buffer->SetPan(10001), AudioResult::InvalidParam);
    EXPECT_EQ(buffer->SetFrequency(99), AudioResult::InvalidParam);
    EXPECT_EQ(buffer->SetFrequency(200001), AudioResult::InvalidParam);
    EXPECT_EQ(buffer->GetVolume(), 0);
    EXPECT_EQ(buffer->GetPan(), 0);
    EXPECT_EQ(buffer->GetFrequency(), 22048u);
    EXPECT_EQ(buffer->SetFrequency(30000), AudioResult::Ok);
    EXPECT_EQ(buffer->GetFrequency(), 30000u);
    // Zero is no frequency but a request for the buffer's own rate, so it is accepted below the
    // minimum of 100 and brings back 22048 after the 30000.
    EXPECT_EQ(buffer->SetFrequency(0), AudioResult::Ok);
    EXPECT_EQ(buffer->GetFrequency(), 22048u);
}

TEST(AudioMixerTest, ResamplingKeepsThePitch) {
    // One second of 440 Hz at the sound records' 22,048 a second; played at its own rate it
    // comes out at 440 Hz (880 sign changes a second), at twice the frequency an octave up.
    struct Case {
        uint32_t frequency;
        int expected;
    };
    for (const Case c : {Case{0, 880}, Case{44096, 1760}, Case{11024, 440}}) {
        Mixer mixer;
        // The second holds 440 whole periods, so the end joins the start smoothly. This matters at
        // 44096, where the buffer is used up in half a second and looping supplies the rest
        // without a false crossing.
        auto buffer = MakeBuffer(mixer, 22048, Sine(440.0, 22048, 22048));
        ASSERT_EQ(buffer->SetFrequency(c.frequency), AudioResult::Ok);
        ASSERT_EQ(buffer->Play(true), AudioResult::Ok);
        std::vector<int16_t> out = Pull(mixer, 48000);
        // The tolerance of 2 covers crossings that fall on the edges of the pulled second.
        EXPECT_NEAR(ZeroCrossings(out, 0), c.expected, 2) << c.frequency;
        EXPECT_NEAR(ZeroCrossings(out, 1), c.expected, 2) << c.frequency;
    }
}

TEST(AudioMixerTest, OneShotPlaysToTheEndThenStopsAtPositionZero) {
    Mixer mixer;
    auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(4800, 1000));
    ASSERT_EQ(buffer->Play(false), AudioResult::Ok);
    EXPECT_EQ(buffer->GetStatus(), platform::AUDIO_STATUS_PLAYING);
    Pull(mixer, 2400);
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(play, write);
    // 2400 frames of 2 bytes, half of the 9600-byte buffer.
    EXPECT_EQ(play, 4800u);
    std::vector<int16_t> out = Pull(mixer, 3000);
    // The second pull has 2400 frames of sound left: frame 2399 is the last of them, and frames
    // 2400 to 2999 must be filled with silence, not stale data.
    EXPECT_EQ(out[2 * 2399], 1000);
    EXPECT_EQ(out[2 * 2400], 0);
    EXPECT_EQ(out[2 * 2999], 0);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // A finished one-shot goes back to the start, so the next Play begins at the first sample.
    // Stop, by contrast, keeps the position.
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
}

TEST(AudioMixerTest, LoopingWrapsThePlayPositionAndKeepsSounding) {
    Mixer mixer;
    auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(1000, 1000));
    ASSERT_EQ(buffer->Play(true), AudioResult::Ok);
    EXPECT_EQ(buffer->GetStatus(), platform::AUDIO_STATUS_PLAYING | platform::AUDIO_STATUS_LOOPING);
    std::vector<int16_t> out = Pull(mixer, 2500);
    EXPECT_EQ(out[2 * 2499], 1000);
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 1000u); // 500 frames into the third pass
    // The write position leads by 10 ms and one frame, wrapping round the buffer.
    EXPECT_EQ(write, (play + 481 * 2) % 2000);
}

// A looping buffer shorter than one output step (here 3 frames at 200 kHz, over 4 frames a
// step) wraps by whole passes and never reads past its end.
TEST(AudioMixerTest, LoopingBufferShorterThanAStepStaysInsideItself) {
    Mixer mixer;
    // With all samples equal, interpolation gives 1000 wherever it reads inside the buffer, across
    // the wrap too; a read past the end would most likely show as another value.
    auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(3, 1000));
    ASSERT_EQ(buffer->SetFrequency(platform::AUDIO_FREQUENCY_MAX), AudioResult::Ok);
    ASSERT_EQ(buffer->Play(true), AudioResult::Ok);
    std::vector<int16_t> out = Pull(mixer, 64);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 1000) << "sample " << i;
    }
}

TEST(AudioMixerTest, StopSilencesAndPlayGoesOnFromThePosition) {
    Mixer mixer;
    std::vector<int16_t> ramp(4800);
    for (size_t i = 0; i < ramp.size(); ++i) {
        // Each sample holds its own frame number, so the output shows which frame is being played.
        ramp[i] = static_cast<int16_t>(i);
    }
    auto buffer = MakeBuffer(mixer, 48000, ramp);
    buffer->Play(true);
    Pull(mixer, 100);
    ASSERT_EQ(buffer->Stop(), AudioResult::Ok);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // This pull happens while stopped: it gives silence and must not move the position, which
    // stays at 100 frames, 200 bytes. Playing again therefore starts with sample 100.
    std::vector<int16_t> out = Pull(mixer, 50);
    EXPECT_EQ(out[0], 0);
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 200u);
    EXPECT_EQ(write, play); // stopped: nothing runs ahead
    buffer->Play(true);
    out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 100);
}

TEST(AudioMixerTest, LockGivesTwoPiecesAcrossTheEndAndOnlyOnce) {
    Mixer mixer;
    auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(50, 0));
    LockedSpans spans;
    // The buffer is 100 bytes long, so 10 bytes from 96 are 4 up to the end and 6 more from the
    // start.
    ASSERT_EQ(buffer->Lock(96, 10, spans), AudioResult::Ok);
    EXPECT_EQ(spans.first.size(), 4u);
    EXPECT_EQ(spans.second.size(), 6u);
    LockedSpans again;
    // The refused call gets its own spans object, so the first lock's spans stay as they are for
    // Unlock.
    EXPECT_EQ(buffer->Lock(0, 2, again), AudioResult::InvalidCall);
    for (auto& b : spans.first) {
        b = 0x11;
    }
    for (auto& b : spans.second) {
        b = 0x22;
    }
    // A second piece of 2 bytes instead of 6 does not match the lock. The refusal leaves the lock
    // open, which is why the correct Unlock still succeeds after it.
    LockedSpans wrong = spans;
    wrong.second = wrong.second.first(2);
    EXPECT_EQ(buffer->Unlock(wrong), AudioResult::InvalidCall);
    ASSERT_EQ(buffer->Unlock(spans), AudioResult::Ok);
    EXPECT_EQ(buffer->Unlock(spans), AudioResult::InvalidCall);

    // The bytes written are in the buffer: lock it whole to read them back.
    ASSERT_EQ(buffer->Lock(0, 100, spans), AudioResult::Ok);
    // Bytes 0 to 5 came from the second piece and 96 to 99 from the first; byte 6, just past the
    // wrapped part, must be untouched.
    EXPECT_EQ(spans.first[0], 0x22);
    EXPECT_EQ(spans.first[5], 0x22);
    EXPECT_EQ(spans.first[6], 0x00);
    EXPECT_EQ(spans.first[96], 0x11);
    EXPECT_EQ(spans.first[99], 0x11);
    buffer->Unlock(spans);

    // Refused are an empty range, a range one byte longer than the buffer, and an offset equal to
    // the size, which is already outside.
    for (auto [offset, count] : {std::pair<uint32_t, uint32_t>{0, 0}, {0, 101}, {100, 1}}) {
        EXPECT_EQ(buffer->Lock(offset, count, spans), AudioResult::InvalidParam) << offset << " " << count;
    }
}

TEST(AudioMixerTest, BadFormatsAndSizesAreRefused) {
    Mixer mixer;
    AudioResult result = AudioResult::Ok;
    AudioFormat three = Mono16(22050);
    three.channels = 3;
    // 600 bytes are 100 whole frames of three 16-bit channels, so only the channel count can cause
    // this refusal.
    EXPECT_EQ(mixer.CreateBuffer(three, 600, result), nullptr);
    EXPECT_EQ(result, AudioResult::BadFormat);
    AudioFormat stereo = Mono16(22050);
    stereo.channels = 2;
    EXPECT_EQ(mixer.CreateBuffer(stereo, 602, result), nullptr); // not whole frames
    EXPECT_EQ(result, AudioResult::InvalidParam);
    EXPECT_EQ(mixer.CreateBuffer(stereo, 0, result), nullptr);
    auto ok = mixer.CreateBuffer(stereo, 600, result);
    ASSERT_NE(ok, nullptr);
    // Two channels of 2 bytes make 4 bytes a frame, and 22050 * 4 is 88200 bytes a second.
    EXPECT_EQ(ok->GetFormat().BlockAlign(), 4);
    EXPECT_EQ(ok->GetFormat().BytesPerSecond(), 88200u);
}

TEST(AudioMixerTest, StereoAndEightBitBuffersPlayTheirChannels) {
    Mixer mixer;
    AudioResult result = AudioResult::Ok;
    AudioFormat stereo = Mono16(48000);
    stereo.channels = 2;
    auto two = mixer.CreateBuffer(stereo, 400, result);
    LockedSpans spans;
    two->Lock(0, 400, spans);
    for (size_t i = 0; i < 400; i += 4) {
        spans.first[i] = 0xE8; // left 1000
        spans.first[i + 1] = 0x03;
        spans.first[i + 2] = 0x18; // right -1000
        spans.first[i + 3] = 0xFC;
    }
    two->Unlock(spans);
    AudioFormat eight = Mono16(48000);
    eight.bitsPerSample = 8;
    auto bytes = mixer.CreateBuffer(eight, 100, result);
    bytes->Lock(0, 100, spans);
    for (auto& b : spans.first) {
        b = 0x81; // one step above silence: 256
    }
    bytes->Unlock(spans);
    two->Play(true);
    bytes->Play(true);
    std::vector<int16_t> out = Pull(mixer, 10);
    // The mono buffer is added to both sides: 1000 + 256 = 1256 on the left and -1000 + 256 = -744
    // on the right.
    EXPECT_EQ(out[4], 1256);
    EXPECT_EQ(out[5], -744);
}

// Adds a steady 500, in 16-bit sample units, to each of the interleaved stereo values. It adds
// rather than assigns, because the mix already holds the other sounds. It leaves IsResting alone
// and so counts as audible.
class ConstantSource : public platform::MixerSource {
public:
    void Render(float* mix, size_t frames) override {
        for (size_t i = 0; i < frames * 2; ++i) {
            mix[i] += 500.0f;
        }
    }
};

TEST(AudioMixerTest, BuffersAreGatedButSourcesAlwaysSound) {
    Mixer mixer;
    auto buffer = MakeBuffer(mixer, 48000, std::vector<int16_t>(100, 32600));
    buffer->Play(true);
    ConstantSource source;
    mixer.AddSource(&source);
    std::vector<int16_t> out = Pull(mixer, 4);
    // 32600 + 500 is 33100, above the 16-bit maximum. Without clipping the sum would wrap to a
    // negative sample.
    EXPECT_EQ(out[0], 32767); // clipped
    mixer.SetBuffersAudible(false);
    out = Pull(mixer, 4);
    EXPECT_EQ(out[0], 500);
    // The source is a local that the mixer only points to, so it has to be removed before it goes
    // out of scope.
    mixer.RemoveSource(&source);
    out = Pull(mixer, 4);
    EXPECT_EQ(out[0], 0);
}

TEST(AudioMixerTest, FakeDeviceRendersItsMixer) {
    platform::FakeAudioDevice device;
    auto buffer = MakeBuffer(device.GetMixer(), 48000, std::vector<int16_t>(10, 700));
    buffer->Play(false);
    std::vector<int16_t> out = device.Pull(20);
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[0], 700);
    // The one-shot has 10 frames, so the right sample of frame 19, the last of 20, is silence.
    EXPECT_EQ(out[39], 0);
}

} // namespace

namespace {

// A source that adds nothing and says so, which lets the output rest although a source is
// attached.
class RestingSource : public platform::MixerSource {
public:
    void Render(float*, size_t) override {}
    bool IsResting() const override { return true; }
};

// A playing buffer that holds only silence (a free voice) adds nothing and lets the output
// rest, though its play position moves on; a sound written into it is activity, which runs the
// wake hook, and it is heard until silence is written over it again. Buffers that are not
// audible rest too; a source that does not rest keeps the output going.
TEST(AudioMixerTest, RenderTellsWhenNothingCanBeHeardAndASoundIsActivity) {
    Mixer mixer;
    int wakes = 0;
    mixer.SetWakeHook([&] { ++wakes; });
    RestingSource resting;
    mixer.AddSource(&resting);
    EXPECT_EQ(wakes, 1); // a new source may be heard
    AudioResult result = AudioResult::Generic;
    auto voice = mixer.CreateBuffer(Mono16(48000), 4800, result);
    ASSERT_TRUE(voice);
    voice->Play(true);
    EXPECT_EQ(wakes, 1); // silence starting is nothing to hear

    std::vector<int16_t> out(2 * 1400);
    // Render returns true when nothing in this stretch can be heard.
    EXPECT_TRUE(mixer.Render(out.data(), 1000));
    uint32_t play = 0;
    uint32_t write = 0;
    voice->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 2000u);         // 1000 frames of 2 bytes
    // 1000 + 1400 frames are 2400, exactly the 4800 bytes of the loop, so the position lands on 0
    // again.
    mixer.Render(out.data(), 1400); // past the end of the loop
    voice->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 0u);

    const uint64_t before = mixer.ActivityCount();
    WriteSamples(*voice, std::vector<int16_t>(2400, 900));
    // One lock and unlock that leaves sound in a playing buffer counts once, however many samples
    // were written.
    EXPECT_EQ(mixer.ActivityCount(), before + 1);
    EXPECT_EQ(wakes, 2);
    EXPECT_FALSE(mixer.Render(out.data(), 10));
    EXPECT_EQ(out[0], 900);

    mixer.SetBuffersAudible(false);
    EXPECT_TRUE(mixer.Render(out.data(), 10));
    mixer.SetBuffersAudible(true);
    // The voice still holds sound, so making buffers audible again can end the rest and has to run
    // the hook.
    EXPECT_EQ(wakes, 3);
    EXPECT_FALSE(mixer.Render(out.data(), 10));

    WriteSamples(*voice, std::vector<int16_t>(2400, 0));
    // Writing silence is no activity: the output may come to rest by itself and needs no waking.
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(mixer.Render(out.data(), 10));
    EXPECT_EQ(out[0], 0);

    ConstantSource sounding;
    mixer.AddSource(&sounding);
    EXPECT_FALSE(mixer.Render(out.data(), 10));
    mixer.RemoveSource(&sounding);
    mixer.RemoveSource(&resting);
    // The hook refers to the local counter, which is destroyed before the mixer, so it is taken
    // out while both still exist.
    mixer.SetWakeHook(nullptr);
}

} // namespace
