/*
 * Plays sounds through a fixed pool of mixer voices and keeps one set of file-level state for the
 * whole program. CSoundManager copies the settings first, then InitDirectSound opens the device
 * and builds the voices; until then play requests are refused with -1. PlaySoundAt turns a world
 * position into volume and pan and hands over to PlaySound, which picks a voice, looks the sound
 * up in the cached index and starts it. Update, called repeatedly, refills the voices and moves
 * the two ambient records through their cross-fade. The lock functions at the end work on a
 * separate shared busy flag.
 */
#include "media/SoundManager.h"

#include "app/ByteReader.h"
#include "app/CDHDCache.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "media/CStreamBuf.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr uint16_t NO_AMBIENT = 0;
constexpr uint16_t NO_AMBIENT_TOO = 0xFFFF;
constexpr int32_t AMBIENT_FADE_STEP = 20;
// The ambient loop never rises far: from QUIET_VOLUME (-2500) to -2200 is 300, or 15 steps of 20,
// about 1.5 seconds at 100 ms a step.
constexpr int32_t AMBIENT_LOUDEST = -2200;
constexpr int32_t CLEARED_VOLUME = -10000;
constexpr float PLACED_RANGE_TILES = 18.0f;
constexpr float PAN_LIMIT = 2500.0f;
constexpr int32_t NO_ENTRY = -1;
// A stalled loop (a blocking dialog) does not replay the missed fade steps all at once.
constexpr uint32_t FADE_CATCH_UP_MS = 1000;
// The world: x below 5120 wraps at 5120 by 4096; the part beyond does not wrap.
constexpr int WRAP_WIDTH = 5120;
constexpr int WRAP_HEIGHT = 4096;
// Far beyond PLACED_RANGE_TILES, so the volume formula in PlaySoundAt gives such a sound its full
// attenuation.
constexpr int OTHER_PART_DISTANCE = 9999;

bool soundEnabled = true;
uint8_t soundVolume = 255;
std::unique_ptr<platform::AudioDevice> pDirectSound;
bool pPrimaryBuffer = false; // the mixer's gate for the voices
std::array<std::unique_ptr<CStreamBuf>, SoundManager::NUM_VOICES> voices;
AmbientRecord ambient;
AmbientRecord previous;
uint32_t lastFadeTick = 0;
SoundManager::ListenerPosition listener;
int updateCount = 0;

bool IsNoAmbient(uint16_t id) {
    return id == NO_AMBIENT || id == NO_AMBIENT_TOO;
}

void ClearPrevious() {
    previous = AmbientRecord{NO_AMBIENT, -1, CLEARED_VOLUME};
}

// Null for -1, for any index out of range and for a voice without a buffer, so callers can pass a
// record's voice unchecked and need only test the result.
CStreamBuf* VoiceAt(int index) {
    if (index < 0 || index >= SoundManager::NUM_VOICES || !voices[static_cast<size_t>(index)] ||
        !voices[static_cast<size_t>(index)]->pBuffer) {
        return nullptr;
    }
    return voices[static_cast<size_t>(index)].get();
}

// Takes the unscaled request. The ambient records keep these requested values, so the fade runs
// the same course whatever the user's volume is.
void SetVoiceVolume(int index, int32_t requested) {
    if (CStreamBuf* voice = VoiceAt(index)) {
        voice->pBuffer->SetVolume(SoundManager::MapVolume(requested, voice->volumeScale));
    }
}

// Every voice's volume again with the present scale.
void ApplyVolumeToVoices() {
    for (int i = 0; i < SoundManager::NUM_VOICES; ++i) {
        if (CStreamBuf* voice = VoiceAt(i)) {
            voice->volumeScale = soundVolume / 255.0f;
            voice->pBuffer->SetVolume(
                SoundManager::MapVolume(voice->pBuffer->GetVolume(), voice->volumeScale));
        }
    }
}

void StopVoice(int index) {
    if (CStreamBuf* voice = VoiceAt(index)) {
        voice->pBuffer->Stop();
        voice->MakeFree();
    }
}

// The larger axis difference on the wrapping part of the world; 9999 across its edge.
int WorldDistance(const SoundPosition& a, const SoundPosition& b) {
    if ((a.x >= WRAP_WIDTH) != (b.x >= WRAP_WIDTH)) {
        return OTHER_PART_DISTANCE;
    }
    // The shorter way round is taken on each axis. For x of 10 and 5110, dx is 5100 and becomes
    // 20; for y of 4090 and 6, dy is 4084 and becomes 12; the result is 20.
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    if (a.x < WRAP_WIDTH) {
        dx = std::min(dx, WRAP_WIDTH - dx);
        dy = std::min(dy, WRAP_HEIGHT - dy);
    }
    return std::max(dx, dy);
}

void StepAmbientFade() {
    if (previous.voice != -1) {
        previous.volume -= AMBIENT_FADE_STEP;
        // Reaching QUIET_VOLUME ends the fade: the voice returns to the pool and the record is
        // cleared, so later steps leave that voice alone.
        if (previous.volume <= SoundManager::QUIET_VOLUME) {
            StopVoice(previous.voice);
            ClearPrevious();
        } else {
            SetVoiceVolume(previous.voice, previous.volume);
        }
    }
    if (ambient.voice != -1) {
        // The cap lets this run at every step without harm once the loop has reached its loudest.
        ambient.volume = std::min(ambient.volume + AMBIENT_FADE_STEP, AMBIENT_LOUDEST);
        SetVoiceVolume(ambient.voice, ambient.volume);
    }
}

const char* AudioResultName(platform::AudioResult code) {
    switch (code) {
    case platform::AudioResult::InvalidParam:
        return "(DSERR_INVALIDPARAM)";
    case platform::AudioResult::InvalidCall:
        return "(DSERR_INVALIDCALL)";
    case platform::AudioResult::BadFormat:
        return "(DSERR_BADFORMAT)";
    case platform::AudioResult::OutOfMemory:
        return "(DSERR_OUTOFMEMORY)";
    case platform::AudioResult::NoDriver:
        return "(DSERR_NODRIVER)";
    case platform::AudioResult::Allocated:
        return "(DSERR_ALLOCATED)";
    case platform::AudioResult::Generic:
        return "(DSERR_GENERIC)";
    case platform::AudioResult::Ok:
        break;
    }
    return "";
}

} // namespace

// An ordinary static function, not a constructor. It must run before InitDirectSound: it drops the
// voices, and InitDirectSound does not rebuild them while a device is open.
void SoundManager::CSoundManager() {
    KVReport::message("SoundManager::CSoundManager(): begin.\n");
    soundEnabled = settings.Sound;
    // Only the low byte counts, so 255 is full volume and 256 would become 0.
    soundVolume = static_cast<uint8_t>(settings.SoundVol & 0xFF);
    ambient = AmbientRecord{NO_AMBIENT, -1, QUIET_VOLUME};
    ClearPrevious();
    for (auto& voice : voices) {
        voice.reset();
    }
}

void SoundManager::shutdown() {
    if (!pDirectSound) {
        return;
    }
    // The voices were built on the device's mixer, so they go before the device that owns it.
    for (auto& voice : voices) {
        voice.reset();
    }
    pPrimaryBuffer = false;
    pDirectSound.reset();
}

// Does nothing when a device is already open. After a failure the pointer stays null, so a later
// call tries again.
void SoundManager::InitDirectSound() {
    if (pDirectSound) {
        return;
    }
    platform::AudioResult result = platform::AudioResult::Ok;
    std::string error;
    pDirectSound = platform::OpenAudioDevice(result, error);
    const std::string& driver = platform::LastAudioDriverName();
    if (!pDirectSound) {
        // Without an audio output the program runs silently: a machine without a sound card is
        // no reason to stop the start with a box.
        KVReport::warning("SoundManager::InitDirectSound: the audio driver '%s' gave no output (%s). running "
                          "without sound.\n",
                          driver.c_str(), error.empty() ? "no reason given" : error.c_str());
        return;
    }
    KVReport::message("SoundManager::InitDirectSound: audio driver '%s'.\n", driver.c_str());
    platform::Mixer& mixer = pDirectSound->GetMixer();
    // The voices are heard only while the primary output plays.
    mixer.SetBuffersAudible(false);
    pPrimaryBuffer = true;
    for (auto& voice : voices) {
        voice = std::make_unique<CStreamBuf>(mixer);
    }
    lastFadeTick = platform::GetClock().TickCount();
    // With sound switched off the voices exist but stay inaudible until EnableSound(true) opens
    // the mixer.
    if (soundEnabled) {
        ApplyVolumeToVoices();
        mixer.SetBuffersAudible(true);
    }
}

// Treats -2500 to 0 as a linear gain of 0 to 1, multiplies by the scale and converts back. A
// request of -1250 at scale 0.5 gives gain 0.5, then 0.25, so -1875. A request of -2500 stays
// -2500 at any scale, and scale 0 turns any request into -2500.
int32_t SoundManager::MapVolume(int32_t requested, float scale) {
    const double gain = 1.0 + requested / 2500.0;
    const double attenuation = -2500.0 * (1.0 - gain * scale);
    const double bounded = std::clamp(attenuation, static_cast<double>(platform::AUDIO_VOLUME_MIN),
                                      static_cast<double>(platform::AUDIO_VOLUME_MAX));
    return static_cast<int32_t>(std::trunc(bounded));
}

int SoundManager::PlaySound(int soundId, int pan, int volume, int loop, int spreadPercent,
                            int allowDuplicate) {
    if (!soundEnabled) {
        return -1;
    }
    if (soundId < 0 || soundId >= SOUND_COUNT) {
        KVReport::warning("SoundManager::PlaySound: sound id %d is outside the sound table.\n", soundId);
        return -1;
    }
    if (!pPrimaryBuffer) {
        return -1;
    }
    // A sound that already holds a voice is left as it is: its index is returned and the new pan,
    // volume and loop are ignored.
    if (!allowDuplicate) {
        for (int i = 0; i < NUM_VOICES; ++i) {
            CStreamBuf* voice = VoiceAt(i);
            if (voice && voice->soundId == static_cast<uint32_t>(soundId)) {
                return i;
            }
        }
    }
    int chosen = -1;
    for (int i = 0; i < NUM_VOICES && chosen == -1; ++i) {
        CStreamBuf* voice = VoiceAt(i);
        if (voice && voice->soundId == CStreamBuf::FREE_SOUND) {
            chosen = i;
        }
    }
    // With no free voice, the quietest one is taken over, the later one on a tie: of -500, -1200
    // and -1200 the third goes. The current ambient loop is exempt, since nothing would start it
    // again while its id stays the same.
    if (chosen == -1) {
        int32_t quietest = 0;
        for (int i = 0; i < NUM_VOICES; ++i) {
            CStreamBuf* voice = VoiceAt(i);
            if (!voice || i == ambient.voice) {
                continue;
            }
            const int32_t v = voice->pBuffer->GetVolume();
            if (chosen == -1 || v <= quietest) {
                chosen = i;
                quietest = v;
            }
        }
    }
    if (chosen == -1) {
        return -1;
    }

    // The index is checked before the chosen voice is touched, so a sound without data cannot cut
    // off one that is playing. A record is two little-endian 32-bit values, offset then length; a
    // length no greater than the header leaves no samples.
    const uint8_t* record = CDHDCache::GetRecord(CDHDCache::SOUNDIDX, soundId);
    if (!record) {
        return -1;
    }
    ByteReader index(record, 8);
    const int32_t offset = index.I32LE();
    const int32_t length = index.I32LE();
    if (offset == NO_ENTRY || length <= static_cast<int32_t>(CStreamBuf::HEADER_BYTES)) {
        KVReport::warning("SoundManager::PlaySound: sound %d has no samples.\n", soundId);
        return -1;
    }

    int frequency = 0;
    if (spreadPercent > 0) {
        // The remainder is below spreadPercent, so a spread of 10 shifts the rate by 0 to 9
        // percent, up or down with equal chance. Without a spread, frequency stays 0.
        const int r = std::rand() % spreadPercent;
        int delta = static_cast<int>(std::trunc(r * 0.01 * CStreamBuf::SAMPLE_RATE));
        if ((std::rand() & 1) == 0) {
            delta = -delta;
        }
        frequency = static_cast<int>(CStreamBuf::SAMPLE_RATE) + delta;
    }
    voices[static_cast<size_t>(chosen)]->Play(soundId, pan, volume, loop, frequency);
    return chosen;
}

int SoundManager::PlaySoundAt(int soundId, const SoundPosition& position, float distanceFactor, int loop,
                              int spreadPercent, int allowDuplicate) {
    SoundPosition player;
    // Without a listener, or when it reports no player, there is nothing to measure from and the
    // sound is refused.
    if (!listener || !listener(player)) {
        return -1;
    }
    // The distance is cut off at 18 tiles: at 9 tiles and factor 1 the volume is -1250, from 18 on
    // it is -2500. A distant sound is still started and takes a voice.
    const float d = static_cast<float>(WorldDistance(position, player));
    const int volume =
        static_cast<int>(std::trunc(std::min(d / PLACED_RANGE_TILES, 1.0f) * distanceFactor * -2500.0f));
    // Pan follows the change in x minus y, so moving equally along both axes does not shift it. A
    // difference of 18 gives 18 * 0.5 / 18 = 0.5 and a pan of 1250; 36 or more reaches the limit.
    const int h = (position.x - position.y) - (player.x - player.y);
    int pan =
        static_cast<int>(std::trunc(std::clamp(h * 0.5f / PLACED_RANGE_TILES, -1.0f, 1.0f) * PAN_LIMIT));
    if (settings.ReverseSpeakers) {
        pan = -pan;
    }
    return PlaySound(soundId, pan, volume, loop, spreadPercent, allowDuplicate);
}

// Plays once, without spread or duplicates, so a repeated call while the sound still holds a voice
// starts nothing new.
void SoundManager::PlayIfEnabled(int soundId, int pan, int volume) {
    if (soundEnabled) {
        PlaySound(soundId, pan, volume, 0, 0, 0);
    }
}

void SoundManager::SetAmbientSound(int soundId) {
    // The cast makes -1 into 0xFFFF, which counts as no ambient sound.
    const uint16_t id = static_cast<uint16_t>(soundId);
    // Asking again for the current id does not restart the loop, nor does it retry one that failed
    // to get a voice.
    if (id == ambient.id) {
        return;
    }
    // Going back to the sound that is still fading out swaps the roles: each continues from its
    // present volume, with no restart.
    if (id == previous.id && !IsNoAmbient(id) && previous.voice != -1) {
        std::swap(ambient, previous);
        return;
    }
    previous = ambient;
    ambient.id = id;
    ambient.volume = QUIET_VOLUME;
    if (IsNoAmbient(id)) {
        ambient.voice = -1;
        return;
    }
    // During this call ambient.voice still holds the outgoing loop's index, so PlaySound cannot
    // take that voice over and the old loop can fade out.
    ambient.voice = PlaySound(id, 0, QUIET_VOLUME, 1, 0, 0);
    // If both records named one voice, the fade-out would silence and finally stop the new loop,
    // so the old record is dropped.
    if (ambient.voice != -1 && ambient.voice == previous.voice) {
        ClearPrevious();
    }
}

void SoundManager::Update() {
    // Counted before the early return, so it also advances while sound is off.
    ++updateCount;
    if (!soundEnabled || !pPrimaryBuffer) {
        return;
    }
    for (auto& voice : voices) {
        if (voice) {
            voice->Update();
        }
    }
    // The cross-fade steps on the clock now that the main loop waits between passes.
    const uint32_t now = platform::GetClock().TickCount();
    // After a gap of more than a second just one step runs, which also covers the time sound was
    // disabled. The unsigned difference stays right when the tick counter wraps.
    if (static_cast<uint32_t>(now - lastFadeTick) > FADE_CATCH_UP_MS) {
        lastFadeTick = now - FADE_STEP_MS;
    }
    // Time left over is kept for the next call: 250 ms behind runs two steps and leaves 50 ms.
    while (static_cast<uint32_t>(now - lastFadeTick) >= FADE_STEP_MS) {
        lastFadeTick += FADE_STEP_MS;
        StepAmbientFade();
    }
}

void SoundManager::SetVolume(int volume) {
    soundVolume = static_cast<uint8_t>(volume & 0xFF);
    if (pPrimaryBuffer) {
        ApplyVolumeToVoices();
    }
}

int SoundManager::GetVolume() {
    return soundVolume;
}

void SoundManager::EnableSound(bool on) {
    if (on) {
        // Set before the PlaySound call below, which would otherwise refuse.
        soundEnabled = true;
        if (pPrimaryBuffer) {
            ApplyVolumeToVoices();
            pDirectSound->GetMixer().SetBuffersAudible(true);
        }
        // Starts an ambient sound that was chosen while sound was off or no device was open:
        // SetAmbientSound kept its id but got no voice.
        if (!IsNoAmbient(ambient.id) && ambient.voice == -1) {
            ambient.voice = PlaySound(ambient.id, 0, ambient.volume, 1, 0, 0);
        }
        return;
    }
    soundEnabled = false;
    // The fade-out is finished here because Update does no fading while sound is off. The ambient
    // id is kept, so the choice survives.
    if (pPrimaryBuffer && previous.voice != -1) {
        StopVoice(previous.voice);
    }
    ClearPrevious();
    ambient.volume = QUIET_VOLUME;
    if (pPrimaryBuffer) {
        for (int i = 0; i < NUM_VOICES; ++i) {
            if (CStreamBuf* voice = VoiceAt(i)) {
                voice->pBuffer->Stop();
            }
        }
        pDirectSound->GetMixer().SetBuffersAudible(false);
    }
}

bool SoundManager::IsSoundEnabled() {
    return soundEnabled;
}

// Null text or detail counts as empty, and a code of Ok adds no name. The log entry is written
// before the box is shown.
void SoundManager::ReportDSError(const char* text, platform::AudioResult code, const char* detail) {
    const std::string message =
        std::string(text ? text : "") + " " + AudioResultName(code) + " " + (detail ? detail : "");
    KVReport::error("SoundManager::ReportDSError: %s\n", message.c_str());
    platform::ShowMessageBox("DirectSound Error", message);
}

// The callback is kept and called at each PlaySoundAt, so whatever it captures must outlive it or
// be replaced here. An empty one turns placed sounds off.
void SoundManager::SetListenerPosition(ListenerPosition newListener) {
    listener = std::move(newListener);
}

// The pointer is borrowed and ends with shutdown, so callers should fetch it anew rather than keep
// it.
platform::AudioDevice* SoundManager::GetAudioDevice() {
    return pDirectSound.get();
}

// Unlike VoiceAt, this also returns a voice that has no buffer.
const CStreamBuf* SoundManager::Voice(int index) {
    if (index < 0 || index >= NUM_VOICES) {
        return nullptr;
    }
    return voices[static_cast<size_t>(index)].get();
}

AmbientRecord SoundManager::Ambient() {
    return ambient;
}

AmbientRecord SoundManager::PreviousAmbient() {
    return previous;
}

int SoundManager::UpdateCount() {
    return updateCount;
}

// Returns to fixed defaults rather than the settings, so one test's state does not reach the next.
void SoundManager::ResetForTests() {
    for (auto& voice : voices) {
        voice.reset();
    }
    pPrimaryBuffer = false;
    pDirectSound.reset();
    soundEnabled = true;
    soundVolume = 255;
    ambient = AmbientRecord{NO_AMBIENT, -1, QUIET_VOLUME};
    ClearPrevious();
    lastFadeTick = 0;
    listener = nullptr;
    updateCount = 0;
}

// The mutex guards only the flag; timerBusy is the real lock and stays set after this returns. It
// is not recursive: a second call by the holder would wait for ever. Without a mutex both
// functions do nothing.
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
        // The sleep is outside the guarded block, so that the holder can take the mutex and clear
        // the flag.
        platform::GetClock().Sleep(1);
    }
}

// Does not check who set the flag, so call it only after a matching AcquireSoundLock.
void ReleaseSoundLock() {
    std::mutex* lock = pBusyLock;
    if (!lock) {
        return;
    }
    std::lock_guard<std::mutex> hold(*lock);
    timerBusy = false;
}
