#pragma once
// The audio output: one device at 48 kHz stereo that pulls the mixer from its own thread. The
// real one is SDL's (SDL_AUDIODRIVER chooses the driver: "dummy" and "disk" serve headless
// runs). Tests install a factory that makes a FakeAudioDevice, whose mixer only runs when the
// test pulls frames, so they hear exactly what the game wrote.
#include "platform/AudioMixer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class MidiSynth;

class AudioDevice {
public:
    explicit AudioDevice(uint32_t outputRate = MIXER_OUTPUT_RATE);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Mixer& GetMixer() { return mixer; }
    // The MIDI synth mixed into this device's output, made on first use with the soundfont at
    // soundFontPath; null with error set when it cannot be made (it is tried again next time).
    MidiSynth* GetSynth(const std::string& soundFontPath, std::string& error);
    // The synth made already; null before (or while it cannot be made).
    MidiSynth* MadeSynth() const { return synth.get(); }

protected:
    // Derived devices stop pulling before the synth and the mixer go.
    void ReleaseSynth();

private:
    Mixer mixer;
    std::unique_ptr<MidiSynth> synth;
};

// Pulled by hand.
class FakeAudioDevice : public AudioDevice {
public:
    // A lower output rate makes each pulled frame cover more of the buffers (fuzzing).
    explicit FakeAudioDevice(uint32_t outputRate = MIXER_OUTPUT_RATE) : AudioDevice(outputRate) {}
    ~FakeAudioDevice() override;
    // Renders frames frames of interleaved stereo.
    std::vector<int16_t> Pull(size_t frames);
};

using AudioDeviceFactory =
    std::function<std::unique_ptr<AudioDevice>(AudioResult& result, std::string& error)>;

// Opens the audio output (the installed factory's, or SDL's). Null on failure: result
// NoDriver when no audio system is there at all, Allocated when the device cannot be opened;
// error holds the system's text.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioResult& result, std::string& error);
// The audio driver the last OpenAudioDevice used or tried ("installed" for a test's factory).
const std::string& LastAudioDriverName();
// Tests: replaces SDL's device (an empty function restores it).
void SetAudioDeviceFactory(AudioDeviceFactory factory);

} // namespace platform
