// Effect sequences replaying their records in order and time on the tick, and the weather: its
// starts, caps, decay and end, particles following the view scroll, and golden pictures of rain
// and snow over the demo scene.
#include "tests/gump/EffectsFixture.h"

#include "app/Settings.h"

#include <algorithm>

namespace {

using namespace demoscene;
using namespace effectstest;

constexpr uint16_t kFireColumn = 14089;

// The flag and the pointer are set together, because from here on effects, sounds and animations
// are added to this sequence and not played. No test deletes it: a sequence goes away by itself
// once it has played out.
void Begin() {
    pRecordingSequence = new CSequence();
    sequenceRecording = true;
}

// Ends the recording as the end packet does: the repeat count, then the first record plays.
CSequence* End(uint8_t repeat) {
    // Recording is switched off before the first record plays, otherwise that record would be
    // recorded again and not shown. A sequence whose records take no time can finish inside
    // PlayRecord, so the returned pointer may already be stale. The tests here ignore it and ask
    // LiveSequenceCount().
    CSequence* s = pRecordingSequence;
    sequenceRecording = false;
    pRecordingSequence = nullptr;
    s->repeatCount = repeat;
    s->PlayRecord(s->pFirst);
    return s;
}

class SequenceTest : public EffectsTest {
protected:
    // One line per tick: the sounds heard and the effects running.
    std::vector<std::string> Run(int ticks) {
        std::vector<std::string> log;
        // A line is written before its tick, so the first one shows the state right after End()
        // and line n the state after n ticks. Clearing the sounds makes each appear only in the
        // line where it was first heard.
        for (int t = 0; t < ticks; ++t) {
            std::string line;
            for (int s : sounds) {
                line += "sound " + std::to_string(s) + " ";
            }
            sounds.clear();
            line += "effects " + std::to_string(EffectCount());
            log.push_back(line);
            Tick();
        }
        return log;
    }
};

TEST_F(SequenceTest, SoundThenEffectTwiceThenTheSequenceIsGone) {
    Build();
    sounds.clear(); // the footsteps of the figures placed
    Begin();
    ASSERT_TRUE(RecordSoundIfSequencing(42, kStartX, kStartY, 0));
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 9, 3, 0, 0, 0, 0);
    // While recording nothing is heard or shown.
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(EffectCount(), 0);
    End(2);
    const std::vector<std::string> expected = {
        "sound 42 effects 1", "effects 1", "effects 1", "sound 42 effects 1",
        "effects 1",          "effects 1", "effects 0",
    };
    EXPECT_EQ(Run(7), expected);
    EXPECT_EQ(LiveSequenceCount(), 0);
}

TEST_F(SequenceTest, RepeatCountOnePlaysOnceAndRecordsKeepTheirOrder) {
    Scene s = Build();
    sounds.clear(); // the footsteps of the figures placed
    Begin();
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 9, 2, 0, 0, 0, 0);
    RecordSoundIfSequencing(7, 0, 0, 0);
    PlayHuedGraphicEffect(3, s.people[0], nullptr, kFireColumn, 0, 0, 0, 0, 0, 0, 9, 2, 0, 0, 0, 0, 38, 0);
    ASSERT_EQ(pRecordingSequence->RecordCount(), 3u);
    EXPECT_EQ(pRecordingSequence->pFirst->type, kRecordFixedAtLocation);
    EXPECT_EQ(pRecordingSequence->pFirst->next->type, kRecordSound);
    // A hued effect is stored as the plain type plus an offset, so the two forms share one
    // numbering.
    EXPECT_EQ(pRecordingSequence->pFirst->next->next->type, kRecordFixedOnMobile + kRecordHuedOffset);
    End(1);
    // The running effect holds a link to its sequence, which ties the end of one record to the
    // start of the next.
    EXPECT_EQ(Effects()[0]->pSequence != nullptr, true);
    const std::vector<std::string> expected = {"effects 1", "effects 1", "sound 7 effects 1", "effects 1",
                                               "effects 0"};
    EXPECT_EQ(Run(5), expected);
    EXPECT_EQ(LiveSequenceCount(), 0);
}

TEST_F(SequenceTest, RecordsOfMobilesThatWentAreSkippedAndASilentPassIsNotRepeated) {
    Scene s = Build();
    sounds.clear(); // the footsteps of the figures placed
    Begin();
    PlayGraphicEffect(3, s.people[1], nullptr, kFireColumn, 0, 0, 0, 0, 0, 0, 9, 2, 0, 0, 0, 0);
    // While recording, an animation is stored as a record too: the mobile itself does not start
    // moving, as the check below shows.
    s.people[1]->StartAnimation(5, 4, 0, 1, false, false);
    RecordSoundIfSequencing(9, 0, 0, 0);
    EXPECT_FALSE(s.people[1]->animRunning);
    // The mobile goes between recording and playing, so a record must find out at play time
    // whether its mobile still exists. The scene's own pointer is stale from here on and is not
    // used again.
    delete s.people[1];
    End(255);
    // Both mobile records are skipped; the sound plays once, not 255 times in one instant.
    EXPECT_EQ(sounds, std::vector<int>{9});
    EXPECT_EQ(LiveSequenceCount(), 0);
}

// Unlike a sound, an animation holds the sequence back: the next record waits until the mobile has
// finished moving. The mobile links to the sequence through pAnimSequence, and that link must be
// cleared when the sequence goes.
TEST_F(SequenceTest, AnAnimationRecordWaitsForTheAnimationToEnd) {
    Scene s = Build();
    sounds.clear(); // the footsteps of the figures placed
    CMobile* m = s.people[5];
    Begin();
    m->StartAnimation(5, 3, 0, 1, false, false);
    RecordSoundIfSequencing(11, 0, 0, 0);
    End(1);
    EXPECT_TRUE(m->animRunning);
    auto heard = [&] { return std::count(sounds.begin(), sounds.end(), 11); };
    EXPECT_EQ(heard(), 0);
    // The limit of 40 steps keeps an animation that never ends from hanging the test; the check
    // after the loop then fails instead.
    for (int i = 0; i < 40 && m->animRunning; ++i) {
        UpdateAnimations();
    }
    EXPECT_FALSE(m->animRunning);
    EXPECT_EQ(heard(), 1);
    EXPECT_EQ(m->pAnimSequence, nullptr);
    EXPECT_EQ(LiveSequenceCount(), 0);
}

TEST_F(SequenceTest, ClosingTheEffectsStopsThePlayingSequenceButNotTheOneRecorded) {
    Build();
    sounds.clear(); // the footsteps of the figures placed
    Begin();
    // A duration of 50 keeps the effect running when everything is closed. With a repeat count of
    // 3 this also checks that closing it does not start the next pass.
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 9, 50, 0, 0, 0, 0);
    End(3);
    Begin();
    ASSERT_EQ(LiveSequenceCount(), 2);
    CloseAllEffects();
    EXPECT_EQ(EffectCount(), 0);
    EXPECT_EQ(LiveSequenceCount(), 1);
    EXPECT_TRUE(sequenceRecording);
}

// A new world goes further than CloseAllEffects: the sequence still being recorded is dropped as
// well, and so is the weather.
TEST_F(SequenceTest, ANewWorldEndsTheRecordingTheSequencesTheEffectsAndTheWeather) {
    Build();
    Begin();
    PlayGraphicEffect(2, nullptr, nullptr, kFireColumn, kStartX, kStartY, 0, 0, 0, 0, 9, 50, 0, 0, 0, 0);
    End(3);
    Begin();
    WeatherManager::SetWeather(0, 30, 0);
    ResetEffectsForANewWorld();
    EXPECT_EQ(LiveSequenceCount(), 0);
    EXPECT_FALSE(sequenceRecording);
    EXPECT_EQ(EffectCount(), 0);
    EXPECT_EQ(WeatherManager::ParticleCount(), 0);
    EXPECT_EQ(WeatherManager::State(), WeatherManager::kNone);
}

TEST_F(SequenceTest, ARecordingIsBoundedInLength) {
    Build();
    sounds.clear(); // the footsteps of the figures placed
    Begin();
    // The ten records past the limit are dropped, while the ones already stored stay and recording
    // goes on without an error.
    for (size_t i = 0; i < CSequence::kMaxRecords + 10; ++i) {
        RecordSoundIfSequencing(1, 0, 0, 0);
    }
    EXPECT_EQ(pRecordingSequence->RecordCount(), CSequence::kMaxRecords);
}

// ---- weather ----

class WeatherTest : public EffectsTest {
protected:
    // Counts the particle windows in the gump list by their name. ParticleCount() is the weather's
    // own figure, so comparing the two finds a window left behind or a slot that is still taken.
    static int LiveParticles() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->gumpName == std::string("weather particle gump") ? 1 : 0;
        }
        return n;
    }
};

// Rain starts with at least 23 drops even if fewer are asked for, then loses one per update until
// it reaches its count: 22 after the first step, 5 after the eighteenth.
TEST_F(WeatherTest, RainStartsWithItsMessageAndTwentyThreeDropsThenFallsToItsCount) {
    WeatherManager::SetWeather(0, 5, 10);
    EXPECT_EQ(messages, std::vector<std::string>{"It begins to rain."});
    EXPECT_EQ(WeatherManager::ParticleCount(), 23);
    EXPECT_EQ(LiveParticles(), 23);
    for (int step = 1; step <= 18; ++step) {
        WeatherManager::Update();
        EXPECT_EQ(WeatherManager::ParticleCount(), std::max(23 - step, 5));
    }
    EXPECT_EQ(LiveParticles(), 5);
}

// A count between the limits is taken as it is (30), and one above them is cut to 70. Type 3 only
// announces itself: it has a message and a sound but leaves the state at kNone and makes no
// particles.
TEST_F(WeatherTest, TheStartsOfEachType) {
    struct Case {
        int type;
        int count;
        const char* message;
        uint8_t state;
        int particles;
        std::vector<int> sounds;
    } cases[] = {
        {1, 30, "A fierce storm approaches.", WeatherManager::kRain, 30, {40}},
        {2, 100, "It begins to snow.", WeatherManager::kSnow, 70, {22}},
        {3, 10, "A storm is brewing.", WeatherManager::kNone, 0, {40}},
    };
    for (const Case& c : cases) {
        // Each case begins without weather, so the message, sounds and particles compared are its
        // own.
        WeatherManager::ResetForTests();
        messages.clear();
        sounds.clear();
        WeatherManager::SetWeather(c.type, c.count, 0);
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.type;
        EXPECT_EQ(WeatherManager::State(), c.state) << c.type;
        EXPECT_EQ(WeatherManager::ParticleCount(), c.particles) << c.type;
        EXPECT_EQ(sounds, c.sounds) << c.type;
    }
    // Nothing more than 70 ever.
    for (int i = 0; i < 50; ++i) {
        WeatherManager::Update();
    }
    EXPECT_LE(LiveParticles(), WeatherManager::kMaxParticles);
}

TEST_F(WeatherTest, FilterWeatherKeepsEverythingEvenTheSeasonValues) {
    settings.FilterWeather = true;
    // Type 254 brings no weather: its second value is the season and its third the temperature.
    // With the filter on even these are ignored, so the values from before, 0 and 72, remain.
    WeatherManager::SetWeather(254, 3, -20);
    WeatherManager::SetWeather(0, 40, 0);
    EXPECT_EQ(WeatherManager::Season(), 0);
    EXPECT_EQ(WeatherManager::Temperature(), 72);
    EXPECT_EQ(WeatherManager::State(), WeatherManager::kNone);
    EXPECT_TRUE(messages.empty());
    settings.FilterWeather = false;
    WeatherManager::SetWeather(254, 3, -20);
    EXPECT_EQ(WeatherManager::Season(), 3);
    EXPECT_EQ(WeatherManager::Temperature(), -20);
}

TEST_F(WeatherTest, RainOfIntensityTwentyThreeEndsAfterTwelveDecays) {
    WeatherManager::SetWeather(0, 23, 0);
    int steps = 0;
    while (WeatherManager::State() != WeatherManager::kNone && steps < 10000) {
        WeatherManager::Update();
        ++steps;
    }
    // Each decay takes 361 updates, so twelve need 4332. The limit of 10000 in the loop only stops
    // a rain that would never end.
    EXPECT_EQ(steps, 12 * 361);
    // One more update is allowed after the state has turned to kNone before the drops must all be
    // gone.
    WeatherManager::Update();
    EXPECT_EQ(WeatherManager::ParticleCount(), 0);
    EXPECT_EQ(LiveParticles(), 0);
}

// Type 255 takes the flakes away inside the call, without an update and without the slow decay.
// When there is no weather it stays silent.
TEST_F(WeatherTest, EndingTypeRemovesEveryFlakeAtOnceAndDoesNothingWithoutWeather) {
    WeatherManager::SetWeather(255, 0, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(WeatherManager::State(), WeatherManager::kNone);
    WeatherManager::SetWeather(2, 40, 0);
    EXPECT_EQ(LiveParticles(), 40);
    WeatherManager::SetWeather(255, 0, 0);
    EXPECT_EQ(LiveParticles(), 0);
    EXPECT_EQ(WeatherManager::State(), WeatherManager::kNone);
}

TEST_F(WeatherTest, ClearDuringAStormAndTheNextPacketStartsAgain) {
    WeatherManager::SetWeather(1, 30, 0);
    WeatherManager::Clear();
    EXPECT_EQ(LiveParticles(), 0);
    messages.clear();
    // The message and the 23 drops, more than the 10 asked for, are those of a fresh start:
    // nothing of the storm may outlive Clear().
    WeatherManager::SetWeather(0, 10, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"It begins to rain."});
    EXPECT_EQ(LiveParticles(), 23);
}

TEST_F(WeatherTest, AParticleWhoseWindowWentElsewhereFreesItsSlot) {
    WeatherManager::SetWeather(0, 23, 0);
    // This closes the particle windows without going through the weather, whose slots do not know
    // of it yet. The next update only frees them, and the one after makes a single new drop, so
    // the rain fills up again one drop per step.
    CGumpManager::CloseGameGumps();
    EXPECT_EQ(LiveParticles(), 0);
    WeatherManager::Update();
    EXPECT_EQ(WeatherManager::ParticleCount(), 0);
    // The slots are free again: the next steps make drops towards the count.
    WeatherManager::Update();
    EXPECT_EQ(WeatherManager::ParticleCount(), 1);
    EXPECT_EQ(LiveParticles(), 1);
}

TEST_F(WeatherTest, ParticlesFollowTheViewScroll) {
    WeatherManager::SetWeather(2, 10, 0);
    std::vector<std::pair<int, int>> before;
    for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
        if (const CWeatherParticleGump* p = WeatherManager::Particle(i)) {
            before.emplace_back(p->x, p->y);
        }
    }
    WeatherManager::ShiftParticles(-22, 11);
    // k counts only the slots in use, in the same order as the first loop, so it pairs each
    // particle with its old place. This works because the shift neither frees nor reorders slots.
    // The final check for 10 also shows that snow, unlike rain, has no larger starting number.
    size_t k = 0;
    for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
        if (const CWeatherParticleGump* p = WeatherManager::Particle(i)) {
            EXPECT_EQ(p->x, before[k].first - 22);
            EXPECT_EQ(p->y, before[k].second + 11);
            ++k;
        }
    }
    EXPECT_EQ(k, 10u);
}

TEST_F(WeatherTest, DropsFallDownAndLeftAndStartAgainInsideTheGameArea) {
    // A fixed random number makes the first place of the drop known: x is 300.
    GetWorldActionHooks().Random = [] { return 300u; };
    WeatherManager::SetWeather(0, 23, 0);
    const CWeatherParticleGump* p = WeatherManager::Particle(0);
    ASSERT_NE(p, nullptr);
    const int x = p->x;
    const int y = p->y;
    EXPECT_EQ(x, 300);
    EXPECT_EQ(p->life, 10);
    WeatherManager::Update();
    EXPECT_EQ(p->x, x - 16);
    EXPECT_EQ(p->y, y + 16);
    // The drop is followed through its restarts by one pointer, so slot 0 must keep the same
    // window all the time. That holds because 23 drops were asked for, which leaves none to
    // remove, and 101 updates are fewer than the 361 of the first decay.
    for (int i = 0; i < 100; ++i) {
        WeatherManager::Update();
        ASSERT_GE(p->x, 0);
        ASSERT_LT(p->x, GraphicManager::getGameplayWindowPixelWidth());
    }
}

// Draws the demo scene with each particle's picture at its place in the game area.
class WeatherPictureTest : public WeatherTest {
protected:
    // The scene is drawn first because the particles are written over its pixels. Each picture is
    // copied as a full rectangle, pixels of value 0 included.
    void DrawWithParticles() {
        Draw();
        for (int i = 0; i < WeatherManager::kMaxParticles; ++i) {
            const CWeatherParticleGump* p = WeatherManager::Particle(i);
            // An empty slot and a particle without a picture are both passed over here.
            const Bitmap16* picture = p ? p->Frame(0) : nullptr;
            if (!picture) {
                continue;
            }
            for (int y = 0; y < picture->height; ++y) {
                for (int x = 0; x < picture->width; ++x) {
                    const int px = p->x + x;
                    const int py = p->y + y;
                    // Particles may lie partly outside the view. Without this test a px past the
                    // right edge would land at the start of the next row, and a negative place
                    // could write before the buffer.
                    if (px >= 0 && py >= 0 && px < kWidth && py < kHeight) {
                        pixels[static_cast<size_t>(py * kWidth + px)] =
                            picture->Pixels()[y * picture->width + x];
                    }
                }
            }
        }
    }
};

TEST_F(WeatherPictureTest, GoldenRainAndSnowOverTheDemoScene) {
    uint32_t seed = 12345;
    // The test brings its own generator so that the pictures are the same on every run. The seed
    // wraps at 32 bits: 12345 becomes 3554416254, and the shift returns 13884438. The shift drops
    // the low bits, which repeat quickly in a generator of this kind. The hook is set before
    // Build() so that numbers drawn there come from it as well.
    GetWorldActionHooks().Random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    Build();
    Centre(kStartX, kStartY);
    WeatherManager::SetWeather(0, 40, 0);
    for (int i = 0; i < 20; ++i) {
        WeatherManager::Update();
    }
    DrawWithParticles();
    fonttest::ExpectGolden("weather_rain.txt", CropText(pixels, 200, 150, 400, 300));
    // The rain is ended first so that the snow starts from no weather. The seed runs on, so the
    // snow picture also depends on how many numbers the rain has drawn: changing the rain steps
    // changes both golden files.
    WeatherManager::SetWeather(255, 0, 0);
    WeatherManager::SetWeather(2, 50, 0);
    for (int i = 0; i < 20; ++i) {
        WeatherManager::Update();
    }
    DrawWithParticles();
    fonttest::ExpectGolden("weather_snow.txt", CropText(pixels, 200, 150, 400, 300));
}

} // namespace
