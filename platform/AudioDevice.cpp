#include "platform/AudioDevice.h"

#include "platform/MidiSynth.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Frames per pull of SDL's device: about 21 ms at 48 kHz.
constexpr uint16_t DEVICE_PERIOD_FRAMES = 1024;
// After this long of nothing to hear the device rests, so an idle program neither mixes nor
// wakes for the device; the next sound or song resumes it.
constexpr uint32_t QUIET_MS_BEFORE_PAUSE = 1000;

// The drivers that call for frames from SDL's own audio thread, between waits of their own for
// the device. That thread may sleep in the pull while nothing plays (the output runs dry and the
// driver recovers when frames come again). A driver that calls from a sound server's thread
// must not be held: its device is paused instead, which stops the pulls but not SDL's thread.
bool PullsFromSdlThread(const char* driver) {
    if (!driver) {
        return false;
    }
    for (const char* name : {"pulseaudio", "alsa", "dsp", "sndio", "dummy", "disk"}) {
        if (std::strcmp(driver, name) == 0) {
            return true;
        }
    }
    return false;
}

AudioDeviceFactory& Factory() {
    static AudioDeviceFactory factory;
    return factory;
}

// The driver of the last open, for the report.
std::string& LastDriver() {
    static std::string driver;
    return driver;
}

// The driver SDL was asked for, when its audio system could not start at all.
std::string WantedDriver() {
    const char* wanted = SDL_getenv("SDL_AUDIODRIVER");
    return wanted && *wanted ? wanted : "default";
}

class SdlAudioDevice : public AudioDevice {
public:
    bool Open(AudioResult& result, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LastDriver() = WantedDriver();
            result = AudioResult::NoDriver;
            error = SDL_GetError();
            return false;
        }
        subsystem = true;
        const char* driver = SDL_GetCurrentAudioDriver();
        LastDriver() = driver ? driver : WantedDriver();
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(MIXER_OUTPUT_RATE);
        want.format = AUDIO_S16SYS;
        want.channels = MIXER_OUTPUT_CHANNELS;
        want.samples = DEVICE_PERIOD_FRAMES;
        want.callback = &SdlAudioDevice::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            result = AudioResult::Allocated;
            error = SDL_GetError();
            return false;
        }
        restsInPull = PullsFromSdlThread(SDL_GetCurrentAudioDriver());
        GetMixer().SetWakeHook([this] { Resume(); });
        SDL_PauseAudioDevice(device, 0);
        result = AudioResult::Ok;
        return true;
    }

    ~SdlAudioDevice() override {
        GetMixer().SetWakeHook(nullptr);
        {
            std::lock_guard<std::mutex> hold(restLock);
            closing = true;
        }
        restChanged.notify_all();
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
        ReleaseSynth();
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

private:
    // The audio thread, with SDL's device lock held.
    static void Pull(void* self, Uint8* stream, int length) {
        auto* me = static_cast<SdlAudioDevice*>(self);
        Mixer& mixer = me->GetMixer();
        const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * MIXER_OUTPUT_CHANNELS);
        const uint64_t activity = mixer.ActivityCount();
        if (!mixer.Render(reinterpret_cast<int16_t*>(stream), frames)) {
            me->quietFrames = 0;
            return;
        }
        me->quietFrames += frames;
        if (me->quietFrames < static_cast<uint64_t>(mixer.OutputRate()) * QUIET_MS_BEFORE_PAUSE / 1000) {
            return;
        }
        me->quietFrames = 0;
        if (me->restsInPull) {
            // Sleeps until there is something to hear (activity that came while this pull was
            // being made ends the rest at once), then makes these frames from it.
            {
                std::unique_lock<std::mutex> hold(me->restLock);
                me->restChanged.wait(hold, [&] { return me->closing || mixer.ActivityCount() != activity; });
                if (me->closing) {
                    return;
                }
            }
            mixer.Render(reinterpret_cast<int16_t*>(stream), frames);
            return;
        }
        // Paused, SDL no longer calls for frames. Activity that came while this pull was being
        // made resumes it here; activity after the flag is set resumes it on its own thread.
        SDL_PauseAudioDevice(me->device, 1);
        me->paused.store(true);
        if (mixer.ActivityCount() != activity && me->paused.exchange(false)) {
            SDL_PauseAudioDevice(me->device, 0);
        }
    }

    // The thread of the activity, no mixer lock held.
    void Resume() {
        if (restsInPull) {
            {
                std::lock_guard<std::mutex> hold(restLock); // orders the wake after a waiter's look
            }
            restChanged.notify_all();
            return;
        }
        if (paused.exchange(false)) {
            SDL_PauseAudioDevice(device, 0);
        }
    }

    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    uint64_t quietFrames = 0; // audio thread
    bool restsInPull = false;
    std::atomic<bool> paused{false}; // a driver that is paused instead
    std::mutex restLock;
    std::condition_variable restChanged;
    bool closing = false; // under restLock
};

} // namespace

AudioDevice::AudioDevice(uint32_t outputRate) : mixer(outputRate) {}

AudioDevice::~AudioDevice() {
    ReleaseSynth();
}

void AudioDevice::ReleaseSynth() {
    if (synth) {
        mixer.RemoveSource(synth.get());
        synth.reset();
    }
}

MidiSynth* AudioDevice::GetSynth(const std::string& soundFontPath, std::string& error) {
    if (!synth) {
        synth = MidiSynth::Create(soundFontPath, mixer.OutputRate(), error);
        if (synth) {
            mixer.AddSource(synth.get());
        }
    }
    return synth.get();
}

FakeAudioDevice::~FakeAudioDevice() {
    ReleaseSynth();
}

std::vector<int16_t> FakeAudioDevice::Pull(size_t frames) {
    std::vector<int16_t> out(frames * MIXER_OUTPUT_CHANNELS);
    GetMixer().Render(out.data(), frames);
    return out;
}

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioResult& result, std::string& error) {
    error.clear();
    if (Factory()) {
        LastDriver() = "installed";
        return Factory()(result, error);
    }
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->Open(result, error)) {
        return nullptr;
    }
    return device;
}

const std::string& LastAudioDriverName() {
    return LastDriver();
}

void SetAudioDeviceFactory(AudioDeviceFactory factory) {
    Factory() = std::move(factory);
}

} // namespace platform
