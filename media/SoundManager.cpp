#include "media/SoundManager.h"

#include "app/Settings.h"
#include "app/ShellState.h"
#include "platform/Clock.h"

namespace {
bool soundOn = true;
int soundVolume = 255;
int updateCount = 0;
} // namespace

void SoundManager::CSoundManager() {
    soundOn = settings.Sound;
    soundVolume = settings.SoundVol;
}

int SoundManager::GetVolume() {
    return soundVolume;
}

void SoundManager::shutdown() {}

void SoundManager::InitDirectSound() {}

void SoundManager::Update() {
    ++updateCount;
}

void SoundManager::EnableSound(bool on) {
    soundOn = on;
}

bool SoundManager::IsSoundEnabled() {
    return soundOn;
}

int SoundManager::UpdateCount() {
    return updateCount;
}

void SoundManager::ResetForTests() {
    soundOn = true;
    soundVolume = 255;
    updateCount = 0;
}

void AcquireSoundLock() {
    std::mutex* lock = pBusyLock;
    if (!lock) {
        return;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(*lock);
            if (!timerBusy) {
                timerBusy = true;
                return;
            }
        }
        platform::GetClock().Sleep(1);
    }
}

void ReleaseSoundLock() {
    std::mutex* lock = pBusyLock;
    if (!lock) {
        return;
    }
    std::lock_guard<std::mutex> hold(*lock);
    timerBusy = false;
}
