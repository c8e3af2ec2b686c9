#include "media/MusicManager.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"

namespace {
bool musicOn = true;
int musicVolume = 255;
int updateCount = 0;
} // namespace

void MusicManager::CMusicManager() {
    musicOn = settings.Music;
    musicVolume = settings.MusicVol;
}

int MusicManager::GetVolume() {
    return musicVolume;
}

void MusicManager::shutdown() {}

int MusicManager::PlaySong(int index, int, int) {
    if (shutdownSequenceStarted) {
        KVReport::error("MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash "
                        "if we did not 'return FALSE'!");
        return 0;
    }
    if (index > 48) {
        return 0;
    }
    if (!musicOn) {
        return 1;
    }
    return 0; // no music device: nothing plays
}

void MusicManager::PlayNextSong() {}

void MusicManager::Update() {
    ++updateCount;
}

void MusicManager::EnableMusic(bool on) {
    musicOn = on;
}

bool MusicManager::IsMusicEnabled() {
    return musicOn;
}

int MusicManager::UpdateCount() {
    return updateCount;
}

void MusicManager::ResetForTests() {
    musicOn = true;
    musicVolume = 255;
    updateCount = 0;
}
