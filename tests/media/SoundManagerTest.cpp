// The sound manager on a device pulled by hand: which voice a sound gets, placed sounds by
// distance, the ambient cross-fade on the clock, refills that keep a long sound whole, and the
// refusals.
#include "tests/media/SoundTestSupport.h"

namespace {

using soundtest::Entry;
using soundtest::Peak;
using soundtest::Sine;
using soundtest::SoundFixture;
using soundtest::SoundImages;
using soundtest::ZeroCrossings;

constexpr int TONE = 1;       // 440 Hz, half a second
constexpr int SHORT = 2;      // the header alone
constexpr int ONE_SAMPLE = 3; // 42 bytes
constexpr int OTHER = 4;      // 660 Hz, half a second
constexpr int LONG = 5;       // 440 Hz, three seconds: longer than a voice's buffer
constexpr int RAMP = 7;       // three samples, for exact looping
constexpr int LAST = 653;
constexpr int MISSING = 6;

class SoundManagerTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        images = std::make_unique<SoundImages>(std::map<int, std::vector<uint8_t>>{
            {TONE, Entry(Sine(440, 0.5))},
            {SHORT, Entry({})},
            {ONE_SAMPLE, Entry({5000})},
            {OTHER, Entry(Sine(660, 0.5))},
            {LONG, Entry(Sine(440, 3.0))},
            {RAMP, Entry({1000, 2000, 3000})},
            {LAST, Entry(Sine(300, 0.2))},
        });
    }
    std::unique_ptr<SoundImages> images;
};

TEST_F(SoundManagerTest, IdsOutsideTheTableAndShortEntriesAreRefused) {
    Start();
    struct Case {
        int id;
        bool plays;
        const char* logged;
    };
    const Case cases[] = {
        {-1, false, "SoundManager::PlaySound: sound id -1 is outside the sound table.\n"},
        {654, false, "SoundManager::PlaySound: sound id 654 is outside the sound table.\n"},
        {SHORT, false, "SoundManager::PlaySound: sound 2 has no samples.\n"},
        {MISSING, false, "SoundManager::PlaySound: sound 6 has no samples.\n"},
        {LAST, true, ""},
        {ONE_SAMPLE, true, ""},
    };
    for (const Case& c : cases) {
        log.clear();
        const int voice = SoundManager::PlaySound(c.id, 0, 0, 0, 0, 0);
        EXPECT_EQ(voice >= 0, c.plays) << c.id;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.id << ": " << log;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SoundManagerTest, ASoundAskedTwiceKeepsItsVoiceUnlessDuplicatesAreAllowed) {
    Start();
    const int first = SoundManager::PlaySound(TONE, 0, -500, 0, 0, 0);
    ASSERT_EQ(first, 0);
    Play(0.1);
    uint32_t playBefore = 0;
    uint32_t write = 0;
    VoiceAt(first).pBuffer->GetCurrentPosition(playBefore, write);
    const uint32_t positionBefore = VoiceAt(first).position;
    EXPECT_EQ(SoundManager::PlaySound(TONE, 2000, 0, 0, 0, 0), first);
    EXPECT_EQ(VoiceAt(first).pBuffer->GetPan(), 0); // not restarted, not changed
    EXPECT_EQ(VoiceAt(first).position, positionBefore);
    EXPECT_EQ(SoundManager::PlaySound(TONE, 0, 0, 0, 0, 1), 1);
}

TEST_F(SoundManagerTest, ANinthSoundTakesTheQuietestVoiceButNeverTheAmbient) {
    Start();
    // The ambient takes voice 0 at -2,500, the quietest of all; voices 3 and 6 are the next
    // quietest, and of those the higher index loses its sound.
    SoundManager::SetAmbientSound(TONE);
    ASSERT_EQ(SoundManager::Ambient().voice, 0);
    const int volumes[] = {0, 0, -2000, 0, 0, -2000, 0};
    for (int v : volumes) {
        SoundManager::PlaySound(OTHER, 0, v, 0, 0, 1);
    }
    for (int i = 0; i < SoundManager::NUM_VOICES; ++i) {
        ASSERT_NE(VoiceAt(i).soundId, CStreamBuf::FREE_SOUND) << i;
    }
    EXPECT_EQ(SoundManager::PlaySound(LONG, 0, 0, 0, 0, 0), 6);
    EXPECT_EQ(VoiceAt(6).soundId, static_cast<uint32_t>(LONG));
    EXPECT_EQ(VoiceAt(0).soundId, static_cast<uint32_t>(TONE));
}

TEST_F(SoundManagerTest, PlacedSoundsTakeVolumeFromDistanceAndPanFromTheScreenSide) {
    struct Case {
        uint16_t x;
        uint16_t y;
        bool reverse;
        int volumeSetting;
        int32_t volume;
        int32_t pan;
    };
    // The player stands at (1000, 1000).
    const Case cases[] = {
        {1000, 1000, false, 255, 0, 0},        // on the player's tile: full level, centred
        {1010, 1000, false, 255, -1388, 694},  // 10 tiles east: right of the screen
        {1000, 1010, false, 255, -1388, -694}, // 10 tiles south: left of the screen
        {1010, 1000, true, 255, -1388, -694},  // ReverseSpeakers mirrors the pan
        {1030, 1000, false, 255, -2500, 2083}, // beyond 18 tiles: -2,500
        {1040, 960, false, 255, -2500, 2500},  // far to one side: the pan stops at 2,500
        {5200, 1000, false, 255, -2500, 2500}, // across x = 5120: never near
        {1000, 1000, false, 0, -2500, 0},      // volume 0: -2,500 whatever the distance
        {1005, 1000, false, 128, -1593, 347},  // half volume scales the gain
    };
    for (const Case& c : cases) {
        SoundManager::ResetForTests();
        settings.ReverseSpeakers = c.reverse;
        settings.SoundVol = c.volumeSetting;
        Start();
        SoundManager::SetListenerPosition([](SoundPosition& p) {
            p = SoundPosition{1000, 1000};
            return true;
        });
        const int voice = SoundManager::PlaySoundAt(TONE, SoundPosition{c.x, c.y}, 1.0f, 0, 0, 0);
        ASSERT_GE(voice, 0);
        EXPECT_EQ(VoiceAt(voice).pBuffer->GetVolume(), c.volume) << c.x << "," << c.y;
        EXPECT_EQ(VoiceAt(voice).pBuffer->GetPan(), c.pan) << c.x << "," << c.y;
    }
}

TEST_F(SoundManagerTest, PlacedSoundsWithoutAPlayerAreRefused) {
    Start();
    EXPECT_EQ(SoundManager::PlaySoundAt(TONE, SoundPosition{1, 1}, 1.0f, 0, 0, 0), -1);
}

TEST_F(SoundManagerTest, TheAmbientFadesInAndOutOnTheClock) {
    Start();
    SoundManager::SetAmbientSound(TONE);
    const int a = SoundManager::Ambient().voice;
    ASSERT_EQ(a, 0);
    EXPECT_EQ(VoiceAt(a).pBuffer->GetVolume(), -2500);
    // Passes of the loop without time passing do not step the fade.
    for (int i = 0; i < 50; ++i) {
        SoundManager::Update();
    }
    EXPECT_EQ(SoundManager::Ambient().volume, -2500);
    clock.Advance(100);
    SoundManager::Update();
    EXPECT_EQ(SoundManager::Ambient().volume, -2480);
    EXPECT_EQ(VoiceAt(a).pBuffer->GetVolume(), -2480);
    clock.Advance(2000); // a stall of the loop is not replayed: one step
    SoundManager::Update();
    EXPECT_EQ(SoundManager::Ambient().volume, -2460);
    for (int i = 0; i < 15; ++i) {
        clock.Advance(100);
        SoundManager::Update();
    }
    EXPECT_EQ(SoundManager::Ambient().volume, -2200); // never louder

    SoundManager::SetAmbientSound(OTHER);
    const int b = SoundManager::Ambient().voice;
    EXPECT_EQ(b, 1);
    EXPECT_EQ(SoundManager::PreviousAmbient().voice, a);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(100);
        SoundManager::Update();
    }
    EXPECT_EQ(SoundManager::PreviousAmbient().volume, -2300);
    EXPECT_EQ(SoundManager::Ambient().volume, -2400);

    // Back to the first before it has faded out: it fades in again from where it was.
    SoundManager::SetAmbientSound(TONE);
    EXPECT_EQ(SoundManager::Ambient().voice, a);
    EXPECT_EQ(SoundManager::Ambient().volume, -2300);
    EXPECT_EQ(SoundManager::PreviousAmbient().voice, b);
    for (int i = 0; i < 10; ++i) {
        clock.Advance(100);
        SoundManager::Update();
    }
    // The one fading out reached -2,500: stopped, freed and forgotten.
    EXPECT_EQ(SoundManager::PreviousAmbient().voice, -1);
    EXPECT_EQ(SoundManager::PreviousAmbient().volume, -10000);
    EXPECT_EQ(VoiceAt(b).soundId, CStreamBuf::FREE_SOUND);
    EXPECT_EQ(VoiceAt(b).pBuffer->GetStatus(), 0u);

    // None: the current one fades out and nothing fades in.
    SoundManager::SetAmbientSound(0);
    EXPECT_EQ(SoundManager::Ambient().voice, -1);
    EXPECT_EQ(SoundManager::PreviousAmbient().voice, a);
}

TEST_F(SoundManagerTest, AnAmbientSetWhileSoundIsOffStartsWhenItComesOn) {
    settings.Sound = false;
    Start();
    SoundManager::SetAmbientSound(TONE);
    EXPECT_EQ(SoundManager::Ambient().voice, -1);
    EXPECT_EQ(SoundManager::PlaySound(OTHER, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(Peak(Play(0.2)), 0);
    SoundManager::EnableSound(true);
    EXPECT_EQ(SoundManager::Ambient().voice, 0);
    EXPECT_EQ(SoundManager::Ambient().volume, -2500);
    EXPECT_GT(Peak(Play(0.5)), 0);
}

TEST_F(SoundManagerTest, SwitchingSoundOffSilencesAndOnGoesOnWhereItStopped) {
    Start();
    ASSERT_EQ(SoundManager::PlaySound(LONG, 0, 0, 1, 0, 0), 0);
    EXPECT_GT(Peak(Play(0.3)), 5000);
    SoundManager::EnableSound(false);
    const uint32_t position = VoiceAt(0).position;
    EXPECT_EQ(Peak(Play(0.3)), 0);
    EXPECT_EQ(VoiceAt(0).position, position);
    EXPECT_EQ(VoiceAt(0).soundId, static_cast<uint32_t>(LONG));
    SoundManager::EnableSound(true);
    EXPECT_GT(Peak(Play(0.3)), 5000);
}

TEST_F(SoundManagerTest, ALongSoundIsHeardWholeAtItsPitch) {
    Start();
    // Let the free voices run a while, so the sound starts with the play position well into
    // the first half: a start that filled all the way round would lose the wrapped tail.
    Play(0.3);
    ASSERT_EQ(SoundManager::PlaySound(LONG, 0, 0, 0, 0, 0), 0);
    std::vector<int16_t> out = Play(5.0);
    size_t first = out.size();
    size_t last = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        if (out[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last);
    const double seconds = static_cast<double>(last - first) / 2.0 / 48000.0;
    EXPECT_NEAR(seconds, 3.0, 0.01);
    EXPECT_NEAR(ZeroCrossings(out, 0), 2 * 440 * 3, 4);
    // Two silent refills later the voice is free again.
    EXPECT_EQ(VoiceAt(0).soundId, CStreamBuf::FREE_SOUND);
}

TEST_F(SoundManagerTest, ALoopingSoundShorterThanTheBufferRepeats) {
    Start();
    ASSERT_EQ(SoundManager::PlaySound(TONE, 0, 0, 1, 0, 0), 0);
    std::vector<int16_t> out = Play(3.0);
    EXPECT_NEAR(ZeroCrossings(out, 0), 2 * 440 * 3, 20);
    std::vector<int16_t> tail(out.end() - 9600, out.end());
    EXPECT_GT(Peak(tail), 5000);
    EXPECT_EQ(VoiceAt(0).soundId, static_cast<uint32_t>(TONE));
}

// The voice's ring as samples (read through a whole-buffer lock).
std::vector<int16_t> RingOf(const CStreamBuf& voice) {
    platform::LockedSpans spans;
    EXPECT_EQ(voice.pBuffer->Lock(0, CStreamBuf::BUFFER_BYTES, spans), platform::AudioResult::Ok);
    std::vector<int16_t> ring(CStreamBuf::BUFFER_BYTES / 2);
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i] = static_cast<int16_t>(spans.first[2 * i] | (spans.first[2 * i + 1] << 8));
    }
    voice.pBuffer->Unlock(spans);
    return ring;
}

TEST_F(SoundManagerTest, AShortLoopFillsItsRegionInOrderAcrossRefills) {
    Start();
    ASSERT_EQ(SoundManager::PlaySound(RAMP, 0, 0, 1, 0, 0), 0);
    auto checkCycle = [](const std::vector<int16_t>& ring, size_t from, size_t count) {
        for (size_t k = 0; k + 1 < count; ++k) {
            const int16_t a = ring[(from + k) % ring.size()];
            const int16_t b = ring[(from + k + 1) % ring.size()];
            ASSERT_EQ(b, a == 3000 ? 1000 : a + 1000) << "at " << (from + k);
        }
    };
    // A fresh voice starts just ahead of position 0 and fills to the end of the second half.
    std::vector<int16_t> ring = RingOf(VoiceAt(0));
    size_t start = 0;
    while (ring[start] == 0) {
        ++start;
    }
    EXPECT_LT(start, 1000u);
    checkCycle(ring, start, ring.size() - start);
    // Once the play position is in the second half, the first half follows on from its end;
    // once it is back in the first half, the second half follows on from that.
    Play(0.9);
    checkCycle(RingOf(VoiceAt(0)), ring.size() / 2, ring.size());
    Play(0.8);
    checkCycle(RingOf(VoiceAt(0)), 0, ring.size());
}

TEST_F(SoundManagerTest, TheSpreadMovesTheFrequencyAndAFreedVoiceReturnsToItsRate) {
    Start();
    std::srand(7);
    bool moved = false;
    for (int i = 0; i < 8; ++i) {
        const int voice = SoundManager::PlaySound(TONE, 0, 0, 0, 14, 1);
        const uint32_t f = VoiceAt(voice).pBuffer->GetFrequency();
        EXPECT_GE(f, 22048u - 22048u * 13 / 100 - 1);
        EXPECT_LE(f, 22048u + 22048u * 13 / 100 + 1);
        moved = moved || f != 22048u;
    }
    EXPECT_TRUE(moved);
    Play(3.0);
    for (int i = 0; i < SoundManager::NUM_VOICES; ++i) {
        EXPECT_EQ(VoiceAt(i).soundId, CStreamBuf::FREE_SOUND);
        EXPECT_EQ(VoiceAt(i).pBuffer->GetFrequency(), 22048u);
    }
}

TEST_F(SoundManagerTest, SetVolumeRescalesThePlayingVoices) {
    Start();
    ASSERT_EQ(SoundManager::PlaySound(LONG, 0, 0, 0, 0, 0), 0);
    SoundManager::SetVolume(0);
    EXPECT_EQ(VoiceAt(0).pBuffer->GetVolume(), -2500);
    EXPECT_EQ(SoundManager::GetVolume(), 0);
    EXPECT_EQ(SoundManager::MapVolume(0, 1.0f), 0);
    EXPECT_EQ(SoundManager::MapVolume(-2500, 1.0f), -2500);
    EXPECT_EQ(SoundManager::MapVolume(-1000, 0.5f), -1750);
    EXPECT_EQ(SoundManager::MapVolume(-10000, 1.0f), -10000);
}

TEST_F(SoundManagerTest, AnAudioOutputThatCannotOpenLeavesTheProgramSilentWithoutABox) {
    // A device that is there but cannot be opened, and no audio system at all: both only log.
    const platform::AudioResult failures[] = {platform::AudioResult::Allocated,
                                              platform::AudioResult::NoDriver};
    for (platform::AudioResult failure : failures) {
        platform::SetAudioDeviceFactory([failure](platform::AudioResult& result, std::string& error) {
            result = failure;
            error = "no such device";
            return std::unique_ptr<platform::AudioDevice>();
        });
        log.clear();
        SoundManager::CSoundManager();
        SoundManager::InitDirectSound();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_NE(
            log.find("SoundManager::InitDirectSound: the audio driver 'installed' gave no output (no such "
                     "device). running without sound.\n"),
            std::string::npos)
            << log;
        EXPECT_EQ(SoundManager::PlaySound(TONE, 0, 0, 0, 0, 0), -1);
        SoundManager::Update();
        SoundManager::SetVolume(10);
        SoundManager::EnableSound(false);
        SoundManager::EnableSound(true);
        SoundManager::SetAmbientSound(TONE);
        SoundManager::shutdown();
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(SoundManagerTest, SdlsDiskDriverThatCannotWriteItsFileGivesNoBox) {
    // The real output: SDL's disk driver starts, but its device cannot open a file in a folder
    // that does not exist, as a sound card's driver that finds no card.
    testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const std::string missing = (folders.Root() / "missing" / "out.raw").string();
    testsupport::ScopedEnv file("SDL_DISKAUDIOFILE", missing.c_str());
    platform::SetAudioDeviceFactory(nullptr);
    SoundManager::CSoundManager();
    SoundManager::InitDirectSound();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(platform::LastAudioDriverName(), "disk");
    EXPECT_NE(log.find("SoundManager::InitDirectSound: the audio driver 'disk' gave no output ("),
              std::string::npos)
        << log;
    EXPECT_EQ(SoundManager::PlaySound(TONE, 0, 0, 0, 0, 0), -1);
    SoundManager::shutdown();
}

TEST_F(SoundManagerTest, TheReportNamesTheAudioDriverInUse) {
    Start();
    EXPECT_NE(log.find("SoundManager::InitDirectSound: audio driver 'installed'.\n"), std::string::npos)
        << log;
}

} // namespace
