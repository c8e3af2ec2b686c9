#pragma once
// The sequencer device the music manager drives: open a song file, play it with an end notice
// to the main thread, ask whether it plays, close it, and the output volume. The program's own
// is the synth on the audio device (SynthMusicDevice); tests put a recording one in its place.
#include <cstdint>
#include <memory>
#include <string>

// Codes of the music-notify event: the song played to its end, or it was closed before.
constexpr int32_t MUSIC_NOTIFY_SUCCESSFUL = 1;
constexpr int32_t MUSIC_NOTIFY_ABORTED = 4;

class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    // Opens the song at path; a device id, or 0 when it cannot be opened.
    virtual uint32_t Open(const std::string& path) = 0;
    // Starts it; one music-notify event is posted when it ends or is closed while playing.
    virtual bool Play(uint32_t deviceId) = 0;
    virtual void Close(uint32_t deviceId) = 0;
    // False for id 0 and for a song that has ended.
    virtual bool IsPlaying(uint32_t deviceId) = 0;
    virtual bool HasVolumeControl() = 0;
    // The volume as the old MIDI output kept it: left level in the low 16 bits, right in the high.
    virtual uint32_t GetVolume() = 0;
    virtual void SetVolume(uint32_t volume) = 0;
};

// The synth on the sound manager's audio device.
std::unique_ptr<MusicDevice> MakeSynthMusicDevice();
