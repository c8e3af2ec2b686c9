#include "platform/AudioDevice.h"

#include "platform/MidiSynth.h"

#include <SDL.h>

namespace platform {
namespace {

// Frames per pull of SDL's device: about 21 ms at 48 kHz.
constexpr uint16_t DEVICE_PERIOD_FRAMES = 1024;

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
        SDL_PauseAudioDevice(device, 0);
        result = AudioResult::Ok;
        return true;
    }

    ~SdlAudioDevice() override {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
        ReleaseSynth();
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

private:
    static void Pull(void* self, Uint8* stream, int length) {
        auto* me = static_cast<SdlAudioDevice*>(self);
        const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * MIXER_OUTPUT_CHANNELS);
        me->GetMixer().Render(reinterpret_cast<int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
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
