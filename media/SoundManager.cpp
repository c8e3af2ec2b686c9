#include "media/SoundManager.h"

#include "app/ShellState.h"
#include "platform/Clock.h"

namespace {
bool soundOn = true;
int updateCount = 0;
} // namespace

void SoundManager::CSoundManager(bool soundSetting) {
    soundOn = soundSetting;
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
