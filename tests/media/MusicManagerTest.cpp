// The music manager against a recording device (the ten-second rule, fades, cycles, the end
// of a song) and against the real synth on a device pulled by hand (a forged song is heard and
// its end is posted once).
#include "app/FileManager.h"
#include "app/ShellState.h"
#include "platform/Events.h"
#include "platform/MidiSynth.h"
#include "platform/Registry.h"
#include "tests/media/SoundTestSupport.h"
#include "tests/support/TestSupport.h"
#include "world/CPlayerMobile.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Drives the music manager in two ways: through a fake device that writes down each call, and
// through the real synth rendering into a device pulled by hand. In the first group the fixture
// owns the record while the manager owns the device, so a test can end a song or read back volumes
// behind the manager's back. Time comes from a fake clock and fades from explicit Update calls, so
// nothing there waits on real playback. A test adjusts the settings first, then calls Start, then
// makes requests and compares the call list. The second group counts the notices the synth posts
// to the event queue.
struct Recording {
    std::vector<std::string> calls;
    std::map<uint32_t, bool> playing;
    std::vector<int> levels; // the left level of every volume set
    uint32_t volume = 0x12345678;
    uint32_t nextId = 1;
    std::vector<bool> lockHeld; // the sound lock at every open
};

// Holds only a reference to the record, because the device is handed to the manager as a
// unique_ptr and the test needs the results without reaching into it. The record must outlive the
// device.
class RecordingDevice : public MusicDevice {
public:
    explicit RecordingDevice(Recording& r) : rec(r) {}
    uint32_t Open(const std::string& path) override {
        rec.calls.push_back("open " + fs::path(path).filename().string());
        rec.lockHeld.push_back(timerBusy);
        // Ids count up from 1, so the first song is 1 and the second 2 in the expected call lists,
        // and 0 stays free to mean that no device is open.
        const uint32_t id = rec.nextId++;
        rec.playing[id] = false;
        return id;
    }
    bool Play(uint32_t id) override {
        rec.calls.push_back("play " + std::to_string(id));
        rec.playing[id] = true;
        return true;
    }
    void Close(uint32_t id) override {
        rec.calls.push_back("close " + std::to_string(id));
        rec.playing.erase(id);
    }
    // The count test comes first because operator[] would insert an entry for an id that was
    // closed. An id that is open but not yet played, or whose song has ended, also answers false.
    bool IsPlaying(uint32_t id) override { return rec.playing.count(id) && rec.playing[id]; }
    bool HasVolumeControl() override { return true; }
    uint32_t GetVolume() override { return rec.volume; }
    void SetVolume(uint32_t v) override {
        rec.volume = v;
        // The level is the high byte of the low word: 160 on both sides is 0xA000A000, and
        // shifting right by 8 and masking gives 160 again.
        rec.levels.push_back(static_cast<int>((v >> 8) & 0xFF));
    }

private:
    Recording& rec;
};

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        KVReport::ResetForTests();
        KVReport::start();
        KVReport::SetObserver([this](const std::string&, const std::string& text) { log += text; });
        settings = KVSettings{};
        fs::create_directories(install / "music");
        // One file for each song of the table, so that a lookup by name succeeds. The content does
        // not matter, as the recording device notes the file name and reads nothing.
        for (int i = 0; i < MusicManager::SONG_COUNT; ++i) {
            std::ofstream(install / "music" / MusicManager::SongName(i)) << "song";
        }
        ASSERT_TRUE(platform::Registry::Set("ExePath", (install / "client.exe").string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
        FileManager::startup();
        MusicManager::ResetForTests();
        MusicManager::SetMusicDevice(std::make_unique<RecordingDevice>(rec));
    }

    // Undoes the global state a test may have changed. The observer captures this fixture and the
    // clock is one of its members, so both must be detached before the fixture is destroyed. The
    // player is deleted here because tests create it with new and leave it.
    void TearDown() override {
        MusicManager::ResetForTests();
        FileManager::ResetForTests();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        shutdownSequenceStarted = false;
        KVReport::SetObserver(nullptr);
        KVReport::ResetForTests();
        platform::SetClock(nullptr);
        settings = KVSettings{};
    }

    // Settings that matter at start, such as MusicVol or Music, must be set before this call.
    // Calls and levels are cleared so that a test sees only what its own requests cause; the
    // volume is kept, since the shutdown test compares it with its starting value.
    void Start() {
        MusicManager::CMusicManager();
        rec.calls.clear();
        rec.levels.clear();
    }

    // Lets a song run out without a Close: the id stays in the map as open but silent, which is
    // the state a real device is in after the last note.
    void EndSong(uint32_t id) { rec.playing[id] = false; }

    platform::FakeClock clock{50000};
    testsupport::ScopedUserFolders folders;
    testsupport::TempDir installDir;
    fs::path install = installDir.Path() / "install";
    Recording rec;
    std::string log;
    using Calls = std::vector<std::string>;
};

TEST_F(MusicManagerTest, OnlySongsOfTheTableAreTakenAndSongZeroIsCurrentAtStart) {
    Start();
    EXPECT_EQ(MusicManager::PlaySong(49, 1, 0), 0);
    EXPECT_EQ(MusicManager::PlaySong(-1, 1, 0), 0);
    EXPECT_EQ(MusicManager::PlaySong(0, 1, 0), 1); // the current song: nothing happens
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(MusicManager::PlaySong(48, 1, 0), 1);
    EXPECT_EQ(rec.calls, (Calls{"open theme48.mid", "play 1"}));
    EXPECT_EQ(MusicManager::CurrentSong(), 48);
}

TEST_F(MusicManagerTest, TheFirstSongPutsMusicVolOnTheOutputOnce) {
    settings.MusicVol = 160;
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    // The volume word carries the same level twice, in the high byte of each 16-bit half, one for
    // each side.
    EXPECT_EQ(rec.volume, (160u << 24) | (160u << 8));
    // Ending the first song lets the next unforced request through without waiting ten seconds.
    // The single entry in levels then shows that the second song did not set the volume again.
    EndSong(1);
    ASSERT_EQ(MusicManager::PlaySong(1, 1, 0), 1);
    EXPECT_EQ(rec.levels, (std::vector<int>{160}));
}

TEST_F(MusicManagerTest, ASongPlaysTenSecondsBeforeAnUnforcedRequestCanReplaceIt) {
    // The tick count wraps during the ten seconds: the rule still holds.
    clock.SetTick(0xFFFFF000u);
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    clock.Advance(9000);
    // A result of 1 means the request was accepted, not that its song plays: song 8 stays current
    // here.
    EXPECT_EQ(MusicManager::PlaySong(1, 1, 0), 1);
    EXPECT_EQ(MusicManager::CurrentSong(), 8);
    EXPECT_FALSE(MusicManager::IsFading());

    // Forced: the playing song fades first, the new one waits.
    EXPECT_EQ(MusicManager::PlaySong(1, 1, 1), 1);
    EXPECT_TRUE(MusicManager::IsFading());
    EXPECT_EQ(MusicManager::PendingSong(), "create1.mid");
    // The current song is already the requested one although stones2.mid is still sounding; from
    // here on the waiting song is what later requests are measured against.
    EXPECT_EQ(MusicManager::CurrentSong(), 1);
    // Unforced within ten seconds of the request that started the fade: ignored.
    clock.Advance(9000);
    EXPECT_EQ(MusicManager::PlaySong(2, 1, 0), 1);
    EXPECT_EQ(MusicManager::PendingSong(), "create1.mid");
    // A forced one replaces the waiting song.
    EXPECT_EQ(MusicManager::PlaySong(2, 1, 1), 1);
    EXPECT_EQ(MusicManager::PendingSong(), "dragflit.mid");
    EXPECT_EQ(MusicManager::CurrentSong(), 2);
    // Exactly 10000 ms after the last forced request is enough, so the limit itself counts as
    // elapsed. The fade is still pending, so the unforced song only replaces the waiting one.
    clock.Advance(10000);
    EXPECT_EQ(MusicManager::PlaySong(23, 1, 0), 1);
    EXPECT_EQ(MusicManager::PendingSong(), "wind.mid");
    // No Update ran, so the fade made no step and none of the waiting songs reached the device.
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1"}));
}

TEST_F(MusicManagerTest, AFadeTakesTwentySixStepsThenOpensTheWaitingSong) {
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    ASSERT_EQ(MusicManager::PlaySong(1, 1, 1), 1);
    // Drops the volume set made by the first song, leaving only the levels of the fade.
    rec.levels.clear();
    for (int i = 0; i < 25; ++i) {
        MusicManager::Update();
    }
    // Each step takes 10 off the level: 255 - 10 = 245 after the first and 255 - 250 = 5 after the
    // twenty-fifth. The next would go below zero, so the twenty-sixth closes the old song, opens
    // the waiting one and restores the full level.
    EXPECT_EQ(rec.levels.size(), 25u);
    EXPECT_EQ(rec.levels.front(), 245);
    EXPECT_EQ(rec.levels.back(), 5);
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1"}));
    // SetVolume during the fade takes off what the fade has reached.
    MusicManager::SetVolume(255);
    EXPECT_EQ(rec.levels.back(), 5);
    MusicManager::Update();
    EXPECT_FALSE(MusicManager::IsFading());
    EXPECT_EQ(MusicManager::FadeAmount(), 0);
    EXPECT_EQ(rec.levels.back(), 255);
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1", "close 1", "open create1.mid", "play 2"}));
    EXPECT_EQ(MusicManager::PendingSong(), "");
}

TEST_F(MusicManagerTest, ASongThatStoppedByItselfEndsTheFadeAtOnce) {
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    ASSERT_EQ(MusicManager::PlaySong(1, 1, 1), 1);
    // One step leaves the fade far from its end, so the change on the next Update can only come
    // from the song having stopped.
    MusicManager::Update();
    EndSong(1);
    MusicManager::Update();
    EXPECT_FALSE(MusicManager::IsFading());
    EXPECT_EQ(rec.calls.back(), "play 2");
}

TEST_F(MusicManagerTest, AnEndedSongKeepsItsDeviceUntilARequestClosesIt) {
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    EndSong(1);
    // The end notice asks for the next song without closing: refused, the cycle stays.
    MusicManager::PlayNextSong();
    EXPECT_EQ(MusicManager::NextSong(), 0);
    EXPECT_EQ(MusicManager::DeviceId(), 1u);
    // The second argument decides what happens to an ended song that is still open: with 0 the
    // request is refused, with 1 the old device is closed first and the new song opens.
    EXPECT_EQ(MusicManager::PlaySong(1, 0, 0), 0);
    EXPECT_EQ(MusicManager::PlaySong(1, 1, 0), 1);
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1", "close 1", "open create1.mid", "play 2"}));
}

// The clock stands still throughout, so song 8 stays inside its ten seconds and the notices move
// only the cycle position, not the device.
TEST_F(MusicManagerTest, TheEndNoticesWalkTheCycleOfTheMode) {
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    // While the song plays within its ten seconds every notice is taken and ignored.
    std::vector<int> seen;
    for (int i = 0; i < 50; ++i) {
        MusicManager::PlayNextSong();
        seen.push_back(MusicManager::NextSong());
    }
    // The position moves on before it is read, so the first notice gives 1, the forty-eighth gives
    // 48 and the forty-ninth wraps to 0.
    EXPECT_EQ(seen[47], 48); // without a player the whole table
    EXPECT_EQ(seen[48], 0);

    pPlayerObject = new CPlayerMobile(1, 400, 0);
    // The fifty notices above left the position at 1. Seven more reach 8, the eighth wraps to 0
    // and the ninth gives 1.
    for (int i = 0; i < 9; ++i) {
        MusicManager::PlayNextSong();
    }
    EXPECT_EQ(MusicManager::NextSong(), 1); // 0 to 8, round again
    pPlayerObject->warMode = 1;
    for (int i = 0; i < 40; ++i) {
        MusicManager::PlayNextSong();
    }
    EXPECT_EQ(MusicManager::NextSong(), 38); // 41 became 38
    // The war cycle is 38 to 40, so three notices go through 39 and 40 and come back to 38.
    MusicManager::PlayNextSong();
    MusicManager::PlayNextSong();
    MusicManager::PlayNextSong();
    EXPECT_EQ(MusicManager::NextSong(), 38);
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1"}));
}

// The interval is counted in Update calls, not in clock time, which does not move here.
TEST_F(MusicManagerTest, WarModeIsCheckedEveryThirtySixTicks) {
    Start();
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    pPlayerObject->warMode = 1;
    MusicManager::Update(); // the first call checks at once
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].substr(0, 11), "open combat");
    const int war = MusicManager::CurrentSong();
    // Which combat song is picked is left open, so only the range is checked.
    EXPECT_GE(war, 38);
    EXPECT_LE(war, 40);
    pPlayerObject->warMode = 0;
    for (int i = 0; i < 35; ++i) {
        MusicManager::Update();
    }
    EXPECT_FALSE(MusicManager::IsFading());
    // The thirty-sixth call since the first check. The war song has played for no time on the
    // clock, yet it is replaced: the ten-second rule does not hold back a change of mode.
    MusicManager::Update();
    // Leaving war mode: a peace song replaces the war song, after a fade.
    EXPECT_TRUE(MusicManager::IsFading());
    EXPECT_LE(MusicManager::CurrentSong(), 8);
}

TEST_F(MusicManagerTest, WhenNothingPlaysThePeriodicCheckPicksAPeaceSong) {
    Start();
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    // A fixed seed keeps the pick repeatable. Song 0 is already current at start, and a request
    // for the current song opens nothing, so a pick of 0 could leave the call list empty.
    std::srand(3);
    MusicManager::Update();
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_LE(MusicManager::CurrentSong(), 8);
}

TEST_F(MusicManagerTest, MusicOffTakesEveryRequestAndPlaysNothing) {
    settings.Music = false;
    Start();
    EXPECT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    // Even a forced request is only acknowledged while music is off, and song 42 is not kept for
    // later: it does not appear in the calls once music is on.
    EXPECT_EQ(MusicManager::PlaySong(42, 1, 1), 1);
    EXPECT_TRUE(rec.calls.empty());
    MusicManager::EnableMusic(true);
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    // Off closes at once, without a fade.
    MusicManager::EnableMusic(false);
    EXPECT_EQ(rec.calls, (Calls{"open stones2.mid", "play 1", "close 1"}));
    EXPECT_EQ(MusicManager::DeviceId(), 0u);
}

TEST_F(MusicManagerTest, ARequestOpensItsSongUnderTheSoundLockButTheFadeDoesNot) {
    std::mutex busyLock;
    pBusyLock = &busyLock;
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    EXPECT_FALSE(timerBusy);
    ASSERT_EQ(MusicManager::PlaySong(1, 1, 1), 1);
    // Twenty-six updates run the whole fade, so the second open comes from Update rather than from
    // a request. That is why the recorded lock states are true, then false.
    for (int i = 0; i < 26; ++i) {
        MusicManager::Update();
    }
    EXPECT_EQ(rec.lockHeld, (std::vector<bool>{true, false}));
    // The global points at a mutex local to this test, so it must be cleared before the mutex goes
    // out of scope.
    pBusyLock = nullptr;
}

TEST_F(MusicManagerTest, AMissingSongIsAFailedOpenWithALogLine) {
    fs::remove(install / "music" / "stones2.mid");
    Start();
    EXPECT_EQ(MusicManager::PlaySong(8, 1, 0), 0);
    EXPECT_NE(
        log.find("MusicManager::OpenSong: 'stones2.mid' is in neither the install nor the CD folder.\n"),
        std::string::npos);
    EXPECT_TRUE(rec.calls.empty());
    // A failed open leaves the current song as it was, so asking for song 8 again is a new attempt
    // and not a request for the song already playing.
    EXPECT_EQ(MusicManager::CurrentSong(), 0);
    // Asked again (the periodic check does): refused again, but said only once.
    log.clear();
    EXPECT_EQ(MusicManager::PlaySong(8, 1, 0), 0);
    EXPECT_EQ(log.find("stones2.mid"), std::string::npos);
}

TEST_F(MusicManagerTest, TheStopPutsTheKeptVolumeBackAndShutdownRefusesSongs) {
    Start();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1);
    shutdownSequenceStarted = true;
    // The shutdown flag refuses even a forced request, with 0 and a log line, and leaves the
    // playing song open for shutdown to close.
    EXPECT_EQ(MusicManager::PlaySong(1, 1, 1), 0);
    EXPECT_NE(log.find("MusicManager::PlaySong: 'shutdownSequenceStarted'."), std::string::npos);
    MusicManager::shutdown();
    EXPECT_EQ(rec.calls.back(), "close 1");
    // The value the recording device started with, replaced by MusicVol when the first song
    // played.
    EXPECT_EQ(rec.volume, 0x12345678u);
}

// The real synth: the forged login song on a device pulled by hand.
class MusicSynthTest : public soundtest::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        if (!fs::exists(platform::DEFAULT_SOUNDFONT_PATH)) {
            // The skip returns from SetUp, so the lines below and the test body do not run, but
            // TearDown still does and must cope with a setup that stopped here.
            GTEST_SKIP() << "no soundfont at " << platform::DEFAULT_SOUNDFONT_PATH;
        }
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "client.exe").string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
        FileManager::startup();
        // The tests count notices, so events left from earlier work must not be in the queue.
        platform::ResetEventsForTests();
    }
    void TearDown() override {
        FileManager::ResetForTests();
        platform::ResetEventsForTests();
        SoundFixture::TearDown();
    }
};

TEST_F(MusicSynthTest, AForgedSongIsHeardAndItsEndIsPostedOnce) {
    Start();
    MusicManager::CMusicManager();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1) << log;
    int peak = 0;
    int notices = 0;
    int32_t code = 0;
    // Sound is pulled a second at a time and the queue is emptied after each, so the song is
    // followed past its end and a repeated notice would be counted too.
    for (int second = 0; second < 15; ++second) {
        peak = std::max(peak, soundtest::Peak(Play(1.0)));
        platform::Event e;
        while (platform::PollEvent(e)) {
            if (e.kind == platform::EventKind::MusicNotify) {
                ++notices;
                code = e.code;
            }
        }
    }
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(code, MUSIC_NOTIFY_SUCCESSFUL);
    EXPECT_NE(MusicManager::DeviceId(), 0u); // ended, still open
    // Closing an ended song posts nothing more.
    MusicManager::Stop();
    platform::Event e;
    EXPECT_FALSE(platform::PollEvent(e));
}

TEST_F(MusicSynthTest, ClosingAPlayingSongPostsOneAbortedNotice) {
    Start();
    MusicManager::CMusicManager();
    ASSERT_EQ(MusicManager::PlaySong(8, 1, 0), 1) << log;
    Play(0.5);
    // Switching music off closes the song without a fade while it still plays, so its notice
    // carries the aborted code instead of the successful one. Pulling another half second gives a
    // second notice the chance to show up.
    MusicManager::EnableMusic(false);
    Play(0.5);
    int notices = 0;
    platform::Event e;
    while (platform::PollEvent(e)) {
        if (e.kind == platform::EventKind::MusicNotify) {
            ++notices;
            EXPECT_EQ(e.code, MUSIC_NOTIFY_ABORTED);
        }
    }
    EXPECT_EQ(notices, 1);
}

} // namespace
