#pragma once
// The MIDI synth: FluidSynth with a General MIDI soundfont, played by our own sequencer and
// rendered inside the mixer on the audio thread. A song is a list of channel messages already
// timed in microseconds (the file reader above this layer resolves tempo and division). When
// the last event of a song has passed, the song's end callback runs once, on the audio thread.
#include "platform/AudioMixer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Debian's timgm6mb-soundfont.
constexpr const char* DEFAULT_SOUNDFONT_PATH = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The installation record's value that names another soundfont.
constexpr const char* SOUNDFONT_SETTING = "SoundFont";

// One channel message: status 0x80 to 0xEF and its data bytes (data2 0 for the one-byte ones).
struct MidiEvent {
    uint64_t timeUs = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiSong {
    std::vector<MidiEvent> events; // in time order
    uint64_t lengthUs = 0;         // the song ends here (at the last event at the earliest)
};

// The soundfont to load: the installation record's "SoundFont" value, else the Debian path.
std::string SoundFontPath();

class MidiSynth : public MixerSource {
public:
    // Null with error set when FluidSynth or the soundfont cannot be loaded.
    static std::unique_ptr<MidiSynth> Create(const std::string& soundFontPath, uint32_t outputRate,
                                             std::string& error);
    ~MidiSynth() override;

    // Starts song from its beginning with every channel reset; a song that was playing is
    // silenced without its end callback.
    void Play(MidiSong song, std::function<void()> onEnd);
    // Silences the song at once. True when it was still playing (its end callback will not
    // run); false when it had already ended or none was playing.
    bool Stop();
    bool IsPlaying() const;
    // Linear output gain, 0 to 1.
    void SetGain(float gain);

    void Render(float* mix, size_t frames) override;
    // No song plays and the last notes' tail has been rendered.
    bool IsResting() const override { return resting.load(); }

private:
    struct Impl;
    explicit MidiSynth(std::unique_ptr<Impl> impl);
    void Dispatch(const MidiEvent& event);

    std::unique_ptr<Impl> impl;
    mutable std::mutex lock;
    MidiSong song;
    size_t nextEvent = 0;
    uint64_t playedFrames = 0;
    uint64_t quietFrames = 0; // rendered since the last note ended with no song playing
    bool playing = false;
    std::function<void()> onEnd;
    std::atomic<float> gain{1.0f};
    std::atomic<bool> resting{false};
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace platform
