/*
 * Keeps one song playing on the music device and moves from song to song through a fade. PlaySong
 * filters a request by number and passes the file name to OpenSong, which starts it at once when
 * the device is silent or else leaves it in pendingSong and begins a fade. Update lowers the
 * volume call by call, then closes the old song and opens the pending one; it also checks at
 * intervals that the music suits the player's war mode. All state is in the file-level variables
 * below, which the static methods share.
 */
#include "media/MusicManager.h"

#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "media/SoundManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "world/CPlayerMobile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace {

constexpr int PEACE_SONGS = 9; // 0 to 8
constexpr int WAR_FIRST = 38;  // 38 to 40
constexpr int WAR_SONGS = 3;
constexpr const char* MUSIC_FOLDER = "music";

// Songs 1, 2, 8, 23 and 25 to 43 and 46 keep their old names; the others are our town and
// region themes.
constexpr std::array<const char*, MusicManager::SONG_COUNT> SONG_NAMES = {
    "town01.mid",   "create1.mid",  "dragflit.mid", "town02.mid",   "town03.mid",   "region01.mid",
    "region02.mid", "region03.mid", "stones2.mid",  "theme09.mid",  "theme10.mid",  "theme11.mid",
    "theme12.mid",  "theme13.mid",  "theme14.mid",  "theme15.mid",  "theme16.mid",  "theme17.mid",
    "theme18.mid",  "theme19.mid",  "theme20.mid",  "theme21.mid",  "theme22.mid",  "wind.mid",
    "theme24.mid",  "cave01.mid",   "dungeon9.mid", "forest_a.mid", "intown01.mid", "jungle_a.mid",
    "mountn_a.mid", "plains_a.mid", "sailing.mid",  "swamp_a.mid",  "tavern01.mid", "tavern02.mid",
    "tavern03.mid", "tavern04.mid", "combat1.mid",  "combat2.mid",  "combat3.mid",  "approach.mid",
    "death.mid",    "victory.mid",  "theme44.mid",  "theme45.mid",  "dungeon2.mid", "theme47.mid",
    "theme48.mid",
};

// Created by Device() on first use unless SetMusicDevice has put another one in place.
std::unique_ptr<MusicDevice> device;
bool musicEnabled = true;
int musicVolume = 255;
// 0 means nothing is open. A song that has ended keeps its id until CloseDevice.
uint32_t deviceId = 0;
// The number last accepted by PlaySong. It is set even while that song still waits for a fade, and
// it stays after the song ends.
uint16_t currentSong = 0;
uint16_t nextSong = 0;
uint32_t lastStartTick = 0;
bool fading = false;
// How far the fade has lowered the output below musicVolume, which itself keeps the level to
// return to.
int fadeAmount = 0;
std::string pendingSong;
int statusCountdown = 0;
bool volumeApplied = false;
uint32_t savedMidiVolume = 0;
int updateCount = 0;
// Songs reported missing: the periodic check asks again every few seconds, the log says it once.
std::set<std::string> reportedMissing;

MusicDevice& Device() {
    if (!device) {
        device = MakeSynthMusicDevice();
    }
    return *device;
}

// Both channels at level (0 to 255), as the old MIDI output took it.
void SetMidiVolume(int level) {
    if (!Device().HasVolumeControl()) {
        return;
    }
    const uint32_t v = static_cast<uint32_t>(std::clamp(level, 0, 255));
    // Each 16-bit channel takes the level in its upper byte, so level 255 becomes 0xFF00FF00.
    Device().SetVolume((v << 24) | (v << 8));
}

bool DevicePlays() {
    return deviceId != 0 && Device().IsPlaying(deviceId);
}

void CloseDevice() {
    if (deviceId != 0) {
        Device().Close(deviceId);
        deviceId = 0;
    }
}

} // namespace

void MusicManager::CMusicManager() {
    KVReport::message("MusicManager::CMusicManager(): begin.\n");
    musicEnabled = settings.Music;
    musicVolume = settings.MusicVol;
    deviceId = 0;
    currentSong = 0;
    nextSong = 0;
    lastStartTick = 0;
    fading = false;
    fadeAmount = 0;
    pendingSong.clear();
    statusCountdown = 0;
    volumeApplied = false;
    std::srand(platform::GetClock().TickCount());
    // The output volume has to be read before the first song changes it, since shutdown puts this
    // value back.
    if (Device().HasVolumeControl()) {
        savedMidiVolume = Device().GetVolume();
    }
}

void MusicManager::shutdown() {
    CloseDevice();
    // Tests device itself rather than calling Device(), which would create a synth only to set its
    // volume.
    if (device && device->HasVolumeControl()) {
        device->SetVolume(savedMidiVolume);
    }
}

int MusicManager::PlaySong(int index, int closeCurrent, int force) {
    if (shutdownSequenceStarted) {
        KVReport::error("MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash "
                        "if we did not 'return FALSE'!");
        return 0;
    }
    const uint32_t now = platform::GetClock().TickCount();
    // Unless forced, a song is left to play for at least SONG_MINIMUM_MS, and the request counts
    // as handled. The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ms.
    if (DevicePlays() && !force && static_cast<uint32_t>(now - lastStartTick) < SONG_MINIMUM_MS) {
        return 1;
    }
    if (index < 0 || index >= SONG_COUNT) {
        return 0;
    }
    if (!musicEnabled) {
        return 1;
    }
    if (index == currentSong) {
        return 1;
    }
    AcquireSoundLock();
    const int r = OpenSong(SONG_NAMES[static_cast<size_t>(index)], closeCurrent);
    ReleaseSoundLock();
    if (r == 0) {
        return 0;
    }
    // The first accepted song brings the level from the settings to the device; later changes go
    // through SetVolume and the fade.
    if (!volumeApplied) {
        musicVolume = settings.MusicVol & 0xFF;
        SetMidiVolume(musicVolume - fadeAmount);
        volumeApplied = true;
    }
    // Also reached when OpenSong has only queued the song. Update then already sees the new number
    // during the fade and does not ask for another combat song at each check.
    currentSong = static_cast<uint16_t>(index);
    lastStartTick = platform::GetClock().TickCount();
    return r;
}

int MusicManager::OpenSong(const std::string& fileName, int closeCurrent) {
    // Tested here as well as in PlaySong, because the end of a fade calls this method directly and
    // music may have been turned off meanwhile.
    if (!musicEnabled) {
        return 1;
    }
    // A request during a fade replaces the pending song, so the last one wins, and the fade goes
    // on from where it is. The 1 returned means accepted, not yet playing.
    if (DevicePlays() || fading) {
        fading = true;
        pendingSong = fileName;
        return 1;
    }
    // The open song has ended but still holds its id. Without closeCurrent the request is refused.
    if (deviceId != 0) {
        if (!closeCurrent) {
            return 0;
        }
        CloseDevice();
    }
    const std::string path = BuildSongPath(fileName);
    if (path.empty()) {
        if (reportedMissing.insert(fileName).second) {
            KVReport::error("MusicManager::OpenSong: '%s' is in neither the install nor the CD folder.\n",
                            fileName.c_str());
        }
        return 0;
    }
    deviceId = Device().Open(path);
    if (deviceId == 0) {
        return 0;
    }
    if (!Device().Play(deviceId)) {
        // Puts deviceId back to 0, so that the failed song does not count as open at the next
        // request.
        CloseDevice();
        return 0;
    }
    return 1;
}

std::string MusicManager::BuildSongPath(const std::string& fileName) {
    if (fileName.empty()) {
        return {};
    }
    const std::string relative = std::string(MUSIC_FOLDER) + "\\" + fileName;
    // The installation folder comes first, so its copy of a song wins over the one on the CD.
    for (const char* folder : {FileManager::getHDPath(), FileManager::getCDPath()}) {
        // No CD path is simply no second place to look.
        if (!folder || !*folder) {
            continue;
        }
        std::optional<std::filesystem::path> found = platform::FindPathNoCase(folder, relative);
        if (found && platform::IsRegularFile(*found)) {
            return found->string();
        }
    }
    return {};
}

void MusicManager::Update() {
    ++updateCount;
    // The countdown starts at 0, so the first call checks at once and after that every 36th call
    // does.
    if (--statusCountdown <= 0) {
        statusCountdown = STATUS_CHECK_CALLS;
        if (musicEnabled && pPlayerObject) {
            const bool warPlaying =
                DevicePlays() && currentSong >= WAR_FIRST && currentSong < WAR_FIRST + WAR_SONGS;
            if (pPlayerObject->warMode) {
                if (!warPlaying) {
                    // A change between war and peace is forced past the minimum playing time; the
                    // old song still fades out first.
                    PlaySong(WAR_FIRST + std::rand() % WAR_SONGS, 1, 1);
                }
            } else if (warPlaying) {
                PlaySong(std::rand() % PEACE_SONGS, 1, 1);
            } else if (!DevicePlays()) {
                PlaySong(std::rand() % PEACE_SONGS, 0, 0);
            }
        }
    }
    if (!fading) {
        return;
    }
    // At volume 255 the 25th step reaches 250 and leaves level 5; the 26th would go below 0 and
    // ends the fade. A song that stops by itself ends it early.
    fadeAmount += FADE_STEP;
    if (musicVolume - fadeAmount >= 0 && DevicePlays()) {
        musicVolume &= 0xFF;
        SetMidiVolume(musicVolume - fadeAmount);
        return;
    }
    musicVolume &= 0xFF;
    fadeAmount = 0;
    SetMidiVolume(musicVolume);
    // The flag must be cleared and the old song closed before OpenSong runs, or it would see a
    // song in progress and queue the new one again.
    fading = false;
    CloseDevice();
    // A copy is needed because OpenSong takes its name by reference and pendingSong is emptied
    // first.
    const std::string song = pendingSong;
    pendingSong.clear();
    OpenSong(song, 1);
}

void MusicManager::PlayNextSong() {
    const int r = PlaySong(nextSong, 0, 0);
    if (r == 0) {
        return;
    }
    // The number moves on only after an accepted request, then wraps within the range for the
    // player's state: 40 goes to 38 in war mode, 8 to 0 in peace, and 48 to 0 when there is no
    // player.
    ++nextSong;
    if (pPlayerObject) {
        if (pPlayerObject->warMode) {
            if (nextSong >= WAR_FIRST + WAR_SONGS) {
                nextSong = WAR_FIRST;
            }
        } else if (nextSong >= PEACE_SONGS) {
            nextSong = 0;
        }
    } else if (nextSong >= SONG_COUNT) {
        nextSong = 0;
    }
}

void MusicManager::Stop() {
    CloseDevice();
}

void MusicManager::SetVolume(int volume) {
    musicVolume = volume & 0xFF;
    // Subtracting fadeAmount lets a running fade continue from the new volume: 200 set at a fade
    // of 50 sends 150.
    SetMidiVolume(musicVolume - fadeAmount);
}

int MusicManager::GetVolume() {
    return musicVolume;
}

void MusicManager::EnableMusic(bool on) {
    musicEnabled = on;
    // Turning music on starts nothing here; a later request or the check in Update does.
    if (!on) {
        CloseDevice();
    }
}

bool MusicManager::IsMusicEnabled() {
    return musicEnabled;
}

const char* MusicManager::SongName(int index) {
    if (index < 0 || index >= SONG_COUNT) {
        return "";
    }
    return SONG_NAMES[static_cast<size_t>(index)];
}

void MusicManager::SetMusicDevice(std::unique_ptr<MusicDevice> newDevice) {
    // The open id belongs to the old device, so it must be closed there before the exchange.
    CloseDevice();
    device = std::move(newDevice);
}

int MusicManager::CurrentSong() {
    return currentSong;
}

int MusicManager::NextSong() {
    return nextSong;
}

bool MusicManager::IsFading() {
    return fading;
}

int MusicManager::FadeAmount() {
    return fadeAmount;
}

std::string MusicManager::PendingSong() {
    return pendingSong;
}

uint32_t MusicManager::DeviceId() {
    return deviceId;
}

int MusicManager::UpdateCount() {
    return updateCount;
}

void MusicManager::ResetForTests() {
    // Without a device, the next use builds the synth unless a test sets its own first.
    device.reset();
    musicEnabled = true;
    musicVolume = 255;
    deviceId = 0;
    currentSong = 0;
    nextSong = 0;
    lastStartTick = 0;
    fading = false;
    fadeAmount = 0;
    pendingSong.clear();
    statusCountdown = 0;
    volumeApplied = false;
    savedMidiVolume = 0;
    updateCount = 0;
    reportedMissing.clear();
}
