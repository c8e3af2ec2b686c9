#pragma once
// Background music: MIDI songs chosen by number from a table of 49 file names in the "music"
// folder of the installation (or of the CD), one at a time. A new song never cuts the one
// playing: that one fades out first. Songs come from the server, from game events, from the
// end of the song before, and from a periodic check that picks a random one when none plays.
#include "media/MusicDevice.h"

#include <cstdint>
#include <memory>
#include <string>

class MusicManager {
public:
    static constexpr int SONG_COUNT = 49;
    static constexpr int LOGIN_SONG = 8;
    static constexpr int DEATH_SONG = 42;
    static constexpr uint32_t SONG_MINIMUM_MS = 10000;
    static constexpr int STATUS_CHECK_CALLS = 36;
    static constexpr int FADE_STEP = 10;

    // The start: copies Music and MusicVol, seeds the random generator, keeps the output volume.
    static void CMusicManager();
    // The stop: closes the song and puts the kept output volume back.
    static void shutdown();
    // 1 when the request was carried out or is ignored by rule, 0 when refused or failed.
    static int PlaySong(int index, int closeCurrent, int force);
    // Every 100 ms of the game tick: the playing check and the fade.
    static void Update();
    // The music-notify event: the next song of the cycle.
    static void PlayNextSong();
    static void Stop();
    static void SetVolume(int volume);
    static int GetVolume();
    static void EnableMusic(bool on);
    static bool IsMusicEnabled();
    // Inner steps of PlaySong and of the fade.
    static int OpenSong(const std::string& fileName, int closeCurrent);
    static std::string BuildSongPath(const std::string& fileName);
    // The file name of song index (empty outside the table).
    static const char* SongName(int index);

    // The device songs play on (the synth unless a test set another); set before the start.
    static void SetMusicDevice(std::unique_ptr<MusicDevice> device);

    // Tests.
    static int CurrentSong();
    static int NextSong();
    static bool IsFading();
    static int FadeAmount();
    static std::string PendingSong();
    static uint32_t DeviceId();
    static int UpdateCount();
    static void ResetForTests();
};
