#pragma once
// Sound effects: eight voices on the audio device's mixer, one-shot sounds placed relative to
// the player, window sounds and footsteps, and one looping ambient sound that cross-fades when
// the server changes it. Volumes are attenuations in hundredths of a decibel (0 full, -10,000
// silent); this manager works between -2,500 and 0.
#include "platform/AudioMixer.h"

#include <cstdint>
#include <functional>

class CStreamBuf;

namespace platform {
class AudioDevice;
}

// A world position (x, y) of a placed sound.
struct SoundPosition {
    uint16_t x = 0;
    uint16_t y = 0;
};

// The ambient sound playing or fading in, and the one fading out.
struct AmbientRecord {
    uint16_t id = 0; // 0 and 0xFFFF: none
    int voice = -1;
    int32_t volume = 0;
};

class SoundManager {
public:
    static constexpr int NUM_VOICES = 8;
    static constexpr int SOUND_COUNT = 654; // ids 0 to 653
    static constexpr int32_t QUIET_VOLUME = -2500;
    static constexpr uint32_t FADE_STEP_MS = 100;

    // The start: copies the Sound and SoundVol settings.
    static void CSoundManager();
    // The stop: releases the voices, then the device.
    static void shutdown();
    // Opens the audio device and makes the voices once the main window exists.
    static void InitDirectSound();

    // A voice index 0 to 7, or -1 when refused.
    static int PlaySound(int soundId, int pan, int volume, int loop, int spreadPercent, int allowDuplicate);
    static int PlaySoundAt(int soundId, const SoundPosition& position, float distanceFactor, int loop,
                           int spreadPercent, int allowDuplicate);
    static void PlayIfEnabled(int soundId, int pan, int volume);
    static void SetAmbientSound(int soundId);
    // Refills the voices and steps the ambient cross-fade (once per 100 ms of the clock).
    static void Update();
    static void SetVolume(int volume);
    static int GetVolume();
    static void EnableSound(bool on);
    static bool IsSoundEnabled();
    // The "DirectSound Error" box, with the name of the failure.
    static void ReportDSError(const char* text, platform::AudioResult code, const char* detail);

    // The one mapping of a requested attenuation and a volume scale to the attenuation set.
    static int32_t MapVolume(int32_t requested, float scale);

    // Where the player stands, for placed sounds; the shell wires it to the world. False when
    // there is no player.
    using ListenerPosition = std::function<bool(SoundPosition& position)>;
    static void SetListenerPosition(ListenerPosition listener);

    // The device (null without one); the music plays through it too.
    static platform::AudioDevice* GetAudioDevice();

    // Tests.
    static const CStreamBuf* Voice(int index);
    static AmbientRecord Ambient();
    static AmbientRecord PreviousAmbient();
    static int UpdateCount();
    static void ResetForTests();
};

// The sound lock, shared with the music and the cursor timer: waits, 1 ms between tries,
// until the busy flag is free and takes it.
void AcquireSoundLock();
void ReleaseSoundLock();
