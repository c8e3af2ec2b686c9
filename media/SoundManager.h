#pragma once
// Sound effects and streamed voices. So far: the start and stop, the sound flag, the update the
// main loop calls, and the sound lock the audio code shares with the cursor timer.

class SoundManager {
public:
    // The start: copies the Sound and SoundVol settings.
    static void CSoundManager();
    static int GetVolume();
    static void shutdown();
    // Opens the audio device once the main window exists.
    static void InitDirectSound();
    // Refills the streamed voices.
    static void Update();
    static void EnableSound(bool on);
    static bool IsSoundEnabled();

    static int UpdateCount(); // tests
    static void ResetForTests();
};

// Enters the busy flag: waits, 1 ms between tries, until the cursor timer is not in its tick.
void AcquireSoundLock();
void ReleaseSoundLock();
