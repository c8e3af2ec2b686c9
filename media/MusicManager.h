#pragma once
// Songs. So far: the start and stop, the music flag and the calls the shell makes; there is no
// music device yet, so no song plays and PlaySong says so.

class MusicManager {
public:
    // The start: copies the Music and MusicVol settings.
    static void CMusicManager();
    static int GetVolume();
    static void shutdown();
    // Non-zero when the song plays or may keep playing.
    static int PlaySong(int index, int openArgument, int force);
    static void PlayNextSong();
    // Every 100 ms.
    static void Update();
    static void EnableMusic(bool on);
    static bool IsMusicEnabled();

    static int UpdateCount(); // tests
    static void ResetForTests();
};
