// The music device on FluidSynth: songs are read by our own MIDI file reader and played by the
// synth inside the audio device's mixer. A song's end is posted to the main thread as the
// music-notify event.
#include "app/KVReport.h"
#include "media/MidiFile.h"
#include "media/MusicDevice.h"
#include "media/SoundManager.h"
#include "platform/AudioDevice.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MidiSynth.h"

namespace {

// A song file larger than this is not a song.
constexpr size_t MAX_SONG_BYTES = 4 * 1024 * 1024;
constexpr uint32_t FULL_VOLUME = 0xFFFFFFFF;

class SynthMusicDevice : public MusicDevice {
public:
    uint32_t Open(const std::string& path) override {
        platform::MidiSynth* synth = Synth();
        if (!synth || path.empty()) {
            return 0;
        }
        std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path, MAX_SONG_BYTES);
        if (!bytes) {
            KVReport::error("MusicManager::OpenSong: '%s' cannot be read.\n", path.c_str());
            return 0;
        }
        platform::MidiSong song;
        if (!MidiFile::Read(*bytes, path.c_str(), song)) {
            return 0;
        }
        Close(current);
        pending = std::move(song);
        current = ++lastId;
        started = false;
        return current;
    }

    bool Play(uint32_t deviceId) override {
        platform::MidiSynth* synth = Synth();
        if (!synth || deviceId == 0 || deviceId != current || started) {
            return false;
        }
        synth->Play(std::move(pending), [] { platform::PostMusicNotify(MUSIC_NOTIFY_SUCCESSFUL); });
        pending = {};
        started = true;
        return true;
    }

    void Close(uint32_t deviceId) override {
        if (deviceId == 0 || deviceId != current) {
            return;
        }
        platform::MidiSynth* synth = Synth();
        if (started && synth && synth->Stop()) {
            platform::PostMusicNotify(MUSIC_NOTIFY_ABORTED);
        }
        current = 0;
        started = false;
        pending = {};
    }

    bool IsPlaying(uint32_t deviceId) override {
        if (deviceId == 0 || deviceId != current || !started) {
            return false;
        }
        platform::MidiSynth* synth = Synth();
        return synth && synth->IsPlaying();
    }

    bool HasVolumeControl() override { return true; }
    uint32_t GetVolume() override { return volume; }
    void SetVolume(uint32_t newVolume) override {
        volume = newVolume;
        if (platform::MidiSynth* synth = Synth()) {
            synth->SetGain(static_cast<float>(volume & 0xFFFF) / 65535.0f);
        }
    }

private:
    // The synth of the audio device now open (there is none without a device).
    platform::MidiSynth* Synth() {
        platform::AudioDevice* device = SoundManager::GetAudioDevice();
        if (!device) {
            return nullptr;
        }
        // The soundfont's setting is read only while the synth is still to be made.
        platform::MidiSynth* synth = device->MadeSynth();
        std::string error;
        if (!synth) {
            synth = device->GetSynth(platform::SoundFontPath(), error);
        }
        if (!synth && !reported) {
            KVReport::error("MusicManager: no MIDI synth: %s.\n", error.c_str());
            reported = true;
        }
        if (synth && synth != lastSynth) {
            // A new device: it starts at the volume last set.
            synth->SetGain(static_cast<float>(volume & 0xFFFF) / 65535.0f);
            lastSynth = synth;
        }
        return synth;
    }

    uint32_t current = 0;
    uint32_t lastId = 0;
    bool started = false;
    bool reported = false;
    platform::MidiSong pending;
    uint32_t volume = FULL_VOLUME;
    platform::MidiSynth* lastSynth = nullptr;
};

} // namespace

std::unique_ptr<MusicDevice> MakeSynthMusicDevice() {
    return std::make_unique<SynthMusicDevice>();
}
