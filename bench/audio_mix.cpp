// One second of the mixer's output: eight looping voices of 22,048 Hz mono resampled to 48 kHz
// stereo, and the same with the forged login song on the synth, against a memcpy of the same
// bytes. Real time is one second; the mix must stay far below it.
#include "media/MidiFile.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/MidiSynth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr size_t kFrames = 48000; // one second of output
constexpr int kVoices = 8;
// At two bytes per mono sample this is 32,768 samples, about 1.49 seconds at 22,048 Hz, so a voice
// wraps around its buffer while the benchmark keeps pulling.
constexpr uint32_t kVoiceBytes = 65536;

// Members are destroyed in reverse order, so the buffers go before the device whose mixer created
// them; keep the device declared first.
struct Voices {
    platform::FakeAudioDevice device;
    std::vector<std::unique_ptr<platform::StreamBuffer>> buffers;

    Voices() {
        platform::AudioFormat format;
        format.samplesPerSecond = 22048;
        for (int v = 0; v < kVoices; ++v) {
            platform::AudioResult result;
            auto buffer = device.GetMixer().CreateBuffer(format, kVoiceBytes, result);
            platform::LockedSpans spans;
            buffer->Lock(0, kVoiceBytes, spans);
            // Steps over whole 16-bit samples, low byte first; i / 2 is the sample number. Each
            // voice gets its own sine of amplitude 8000, from 220 Hz for voice 0 to 570 Hz for
            // voice 7.
            for (size_t i = 0; i + 1 < spans.first.size(); i += 2) {
                const auto s = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * (220.0 + 50 * v) *
                                                                    static_cast<double>(i / 2) / 22048));
                spans.first[i] = static_cast<uint8_t>(s & 0xFF);
                spans.first[i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
            }
            buffer->Unlock(spans);
            // Volume, pan and frequency differ per voice: voice 0 gets 0, -2500 and 22048, voice 7
            // gets -2100, 2400 and 22748. The mixer thus has eight different resampling ratios to
            // work through.
            buffer->SetVolume(-300 * v);
            buffer->SetPan(-2500 + 700 * v);
            buffer->SetFrequency(22048 + 100 * static_cast<uint32_t>(v));
            buffer->Play(true);
            buffers.push_back(std::move(buffer));
        }
    }
};

void BM_MixEightVoices(benchmark::State& state) {
    Voices voices;
    for (auto _ : state) {
        // The voices loop, so they still sound however many seconds the passes pull.
        std::vector<int16_t> out = voices.device.Pull(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixEightVoices)->Unit(benchmark::kMillisecond);

void BM_MixEightVoicesAndMusic(benchmark::State& state) {
    Voices voices;
    std::string error;
    platform::MidiSynth* synth = voices.device.GetSynth(platform::DEFAULT_SOUNDFONT_PATH, error);
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/music/stones2.mid", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::MidiSong song;
    // Leaves before the timed loop, so a missing synth or song is reported as an error and not as
    // a fast mix without music.
    if (!synth || !MidiFile::Read(bytes, "stones2.mid", song)) {
        state.SkipWithError("no synth or no forged song");
        return;
    }
    for (auto _ : state) {
        // The song is started anew for each pass with the clock stopped, so only the pull is
        // measured.
        state.PauseTiming();
        synth->Play(song, nullptr);
        state.ResumeTiming();
        std::vector<int16_t> out = voices.device.Pull(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixEightVoicesAndMusic)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    // Two channels make 96,000 samples, or 192,000 bytes, for the second of output.
    std::vector<int16_t> from(kFrames * 2, 3);
    std::vector<int16_t> to(kFrames * 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
