#include "platform/MidiSynth.h"

#include "platform/Registry.h"

#include <fluidsynth.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform {
namespace {

constexpr size_t RENDER_FRAMES = 1024;
constexpr int SYNTH_POLYPHONY = 64;
constexpr float SAMPLE_SCALE = 32767.0f; // the mixer works in 16-bit sample units
// FluidSynth's own default gain (0.2) leaves a song at full music volume some 24 dB under full
// scale, far below the effects. This one brings a plain song to about -3 dBFS; a dense song
// that would go past that is bent smoothly under full scale from the knee on instead of
// clipping.
constexpr double SYNTH_GAIN = 2.2;
constexpr float LIMIT_KNEE = 0.75f;
// Once no song plays and no note sounds, the reverb's tail is rendered this long and then the
// synth rests, so an idle client costs no synth time.
constexpr uint32_t TAIL_SECONDS = 3;

uint64_t UsToFrames(uint64_t us, uint32_t rate) {
    return us * rate / 1000000u;
}

// A sample of the synth's output (1 is full scale) bent under full scale above the knee.
float Limit(float s) {
    const float size = std::fabs(s);
    if (size <= LIMIT_KNEE) {
        return s;
    }
    const float bent =
        LIMIT_KNEE + (1.0f - LIMIT_KNEE) * std::tanh((size - LIMIT_KNEE) / (1.0f - LIMIT_KNEE));
    return s < 0 ? -bent : bent;
}

void SilenceFluidLog() {
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
        return true;
    }();
    (void)done;
}

// FluidSynth loads a soundfont's samples as OpenMP tasks, and the OpenMP runtime then keeps one
// idle worker thread per core for the rest of the run, where the synth needs none. The calling
// thread's team size is set to one before the load, so that the load runs on it alone. The
// runtime is found among the loaded libraries; without it (a FluidSynth built without OpenMP)
// nothing needs doing.
void KeepSampleLoadingOnThisThread() {
    using SetNumThreads = void (*)(int);
    static const auto setNumThreads =
        reinterpret_cast<SetNumThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (setNumThreads) {
        setNumThreads(1);
    }
}

} // namespace

struct MidiSynth::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    uint32_t rate = MIXER_OUTPUT_RATE;

    ~Impl() {
        if (synth) {
            delete_fluid_synth(synth);
        }
        if (settings) {
            delete_fluid_settings(settings);
        }
    }
};

std::string SoundFontPath() {
    std::optional<std::string> configured = Registry::Get(SOUNDFONT_SETTING);
    if (configured && !configured->empty()) {
        return *configured;
    }
    return DEFAULT_SOUNDFONT_PATH;
}

std::unique_ptr<MidiSynth> MidiSynth::Create(const std::string& soundFontPath, uint32_t outputRate,
                                             std::string& error) {
    SilenceFluidLog();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(soundFontPath, ec)) {
        error = "no soundfont at '" + soundFontPath + "'";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->rate = outputRate;
    impl->settings = new_fluid_settings();
    if (!impl->settings) {
        error = "FluidSynth settings could not be made";
        return nullptr;
    }
    fluid_settings_setnum(impl->settings, "synth.sample-rate", static_cast<double>(outputRate));
    fluid_settings_setint(impl->settings, "synth.polyphony", SYNTH_POLYPHONY);
    fluid_settings_setint(impl->settings, "synth.chorus.active", 0);
    fluid_settings_setint(impl->settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(impl->settings, "synth.gain", SYNTH_GAIN);
    impl->synth = new_fluid_synth(impl->settings);
    if (!impl->synth) {
        error = "FluidSynth could not be started";
        return nullptr;
    }
    KeepSampleLoadingOnThisThread();
    if (fluid_synth_sfload(impl->synth, soundFontPath.c_str(), 1) == FLUID_FAILED) {
        error = "the soundfont '" + soundFontPath + "' could not be loaded";
        return nullptr;
    }
    return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(impl)));
}

MidiSynth::MidiSynth(std::unique_ptr<Impl> synthImpl)
    : impl(std::move(synthImpl)), left(RENDER_FRAMES), right(RENDER_FRAMES) {}

MidiSynth::~MidiSynth() = default;

void MidiSynth::Play(MidiSong newSong, std::function<void()> endCallback) {
    {
        std::lock_guard<std::mutex> hold(lock);
        fluid_synth_system_reset(impl->synth);
        song = std::move(newSong);
        nextEvent = 0;
        playedFrames = 0;
        quietFrames = 0;
        playing = true;
        resting = false;
        onEnd = std::move(endCallback);
    }
    NoteActivity();
}

bool MidiSynth::Stop() {
    std::lock_guard<std::mutex> hold(lock);
    fluid_synth_all_sounds_off(impl->synth, -1);
    const bool was = playing;
    playing = false;
    onEnd = nullptr;
    song = {};
    nextEvent = 0;
    return was;
}

bool MidiSynth::IsPlaying() const {
    std::lock_guard<std::mutex> hold(lock);
    return playing;
}

void MidiSynth::SetGain(float newGain) {
    gain = std::clamp(newGain, 0.0f, 1.0f);
}

void MidiSynth::Dispatch(const MidiEvent& event) {
    fluid_synth_t* s = impl->synth;
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(s, channel, event.data1);
        break;
    case 0x90:
        if (event.data2 == 0) {
            fluid_synth_noteoff(s, channel, event.data1);
        } else {
            fluid_synth_noteon(s, channel, event.data1, event.data2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(s, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(s, channel, event.data1, event.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(s, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(s, channel, event.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(s, channel, event.data1 | (event.data2 << 7));
        break;
    default:
        break;
    }
}

void MidiSynth::Render(float* mix, size_t frames) {
    std::function<void()> ended;
    {
        std::lock_guard<std::mutex> hold(lock);
        const float level = gain.load() * SAMPLE_SCALE;
        size_t done = 0;
        while (done < frames) {
            size_t chunk = std::min(frames - done, RENDER_FRAMES);
            if (playing) {
                while (nextEvent < song.events.size() &&
                       UsToFrames(song.events[nextEvent].timeUs, impl->rate) <= playedFrames) {
                    Dispatch(song.events[nextEvent++]);
                }
                if (nextEvent < song.events.size()) {
                    const uint64_t due = UsToFrames(song.events[nextEvent].timeUs, impl->rate);
                    chunk = static_cast<size_t>(std::min<uint64_t>(chunk, due - playedFrames));
                } else if (playedFrames >= UsToFrames(song.lengthUs, impl->rate)) {
                    playing = false;
                    ended = std::move(onEnd);
                    onEnd = nullptr;
                }
            }
            if (!playing && fluid_synth_get_active_voice_count(impl->synth) == 0) {
                if (quietFrames >= static_cast<uint64_t>(TAIL_SECONDS) * impl->rate) {
                    resting = true;
                    break; // resting: nothing to add
                }
                quietFrames += chunk;
            } else {
                quietFrames = 0;
                resting = false;
            }
            fluid_synth_write_float(impl->synth, static_cast<int>(chunk), left.data(), 0, 1, right.data(), 0,
                                    1);
            for (size_t i = 0; i < chunk; ++i) {
                mix[2 * (done + i)] += Limit(left[i]) * level;
                mix[2 * (done + i) + 1] += Limit(right[i]) * level;
            }
            playedFrames += chunk;
            done += chunk;
        }
    }
    if (ended) {
        ended();
    }
}

} // namespace platform
