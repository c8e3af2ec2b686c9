// The world-state, sound and effect packets from their bytes to the world: short packets dropped
// with a log line, the light levels, the weather, sounds and songs outside their tables, the
// effect packets with known and unknown serials, the sequence packet's recording and its
// messages, the season rule and its rebuild, map items, and the quest pointer's angle.
#include "handlers/WorldStatePackets.h"

#include "app/Settings.h"
#include "gump/CWaitingGump.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "tests/gump/EffectsFixture.h"
#include "tests/support/ReportLog.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace demoscene;
using namespace effectstest;

// A packet in wire order, type byte first.
struct Bytes {
    std::vector<uint8_t> b;
    // None of the packets built here has a length field, so the fields start right after the type
    // and Done has nothing to patch.
    explicit Bytes(uint8_t type) { b.push_back(type); }
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    std::vector<uint8_t> Done() const { return b; }
};

// Takes the handler as a function pointer so that a table of cases can name it. The bytes are held
// by value and outlive the call that looks at them through the span.
void Dispatch(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

// Builds the plain effect packet of 28 bytes, the full length listed for 0x70 in the short-packet
// test. Bytes that no test varies are zero.
std::vector<uint8_t> Effect(uint8_t type, uint32_t source, uint32_t target, uint16_t graphic, int sx, int sy,
                            int tx, int ty, uint8_t speed, uint8_t duration, uint8_t explode = 0) {
    return Bytes(0x70)
        .U8(type)
        .U32(source)
        .U32(target)
        .U16(graphic)
        .U16(sx)
        .U16(sy)
        .U8(0)
        .U16(tx)
        .U16(ty)
        .U8(0)
        .U8(speed)
        .U8(duration)
        .U8(0)
        .U8(0)
        .U8(0)
        .U8(explode)
        .Done();
}

// A hued effect is the plain packet under another type byte with two 32-bit values behind it: 28 +
// 8 = 36 bytes.
std::vector<uint8_t> Hued(std::vector<uint8_t> plain, uint32_t hue, uint32_t mode) {
    plain[0] = 0xC0;
    // The tail needs some type byte to be built at all, so it gets a dummy 0 that the insert below
    // skips.
    Bytes tail(0);
    tail.U32(hue).U32(mode);
    plain.insert(plain.end(), tail.b.begin() + 1, tail.b.end());
    return plain;
}

// Returns the text of the first message box found from the head of the window list, or an empty
// string when there is none. Tests clear the windows between messages so that an old box can't
// answer for a new one.
std::string LastMessageBox() {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsWaitingGump()) {
            return reinterpret_cast<const char*>(static_cast<CWaitingGump*>(g)->text.data());
        }
    }
    return "";
}

class WorldStatePacketsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // Hooks set by a test capture its locals by reference, so they are cleared again in
        // TearDown; a later call would otherwise reach variables that no longer exist.
        ResetWorldStatePacketHooks();
        // The season is a global. The season tests depend on starting from 1, and whatever they
        // leave behind must not reach the next test.
        season = 1;
    }
    void TearDown() override {
        ResetWorldStatePacketHooks();
        season = 1;
        EffectsTest::TearDown();
    }
};

TEST_F(WorldStatePacketsTest, ShortPacketsAreDroppedWithALogLine) {
    // The length is the shortest packet each handler accepts; the loop sends one byte less. The
    // method name is what the log line has to contain.
    const struct {
        void (*handler)(PacketSpan);
        uint8_t type;
        size_t length;
        const char* method;
    } cases[] = {
        {HandlePersonalLightPacket, 0x4E, 6, "HandlePersonalLightPacket"},
        {HandleGlobalLightPacket, 0x4F, 2, "HandleGlobalLightPacket"},
        {HandleGameTimePacket, 0x5B, 4, "HandleGameTimePacket"},
        {HandleWeatherPacket, 0x65, 4, "HandleWeatherPacket"},
        {HandleSoundPacket, 0x54, 12, "HandleSoundPacket"},
        {HandleMusicPacket, 0x6D, 3, "HandleMusicPacket"},
        {HandleEffectPacket, 0x70, 28, "HandleEffectPacket"},
        {HandleHuedEffectPacket, 0xC0, 36, "HandleHuedEffectPacket"},
        {HandleSequencePacket, 0x7B, 2, "HandleSequencePacket"},
        {HandleRegionPacket, 0x57, 110, "HandleRegionPacket"},
        {HandleMapPlotPacket, 0x56, 11, "HandleMapPlotPacket"},
        {HandleMapGumpPacket, 0x90, 19, "HandleMapGumpPacket"},
        {HandleSeasonPacket, 0xBC, 3, "HandleSeasonPacket"},
        {HandleQuestArrowPacket, 0xBA, 6, "HandleQuestArrowPacket"},
    };
    Build();
    for (const auto& c : cases) {
        // A new log for each case, so the count of one belongs to this packet alone.
        testsupport::ReportLog log;
        std::vector<uint8_t> bytes(c.length - 1, 0x01);
        bytes[0] = c.type;
        Dispatch(c.handler, bytes);
        EXPECT_EQ(log.Count(c.method), 1) << c.method;
        EXPECT_EQ(EffectCount(), 0);
        EXPECT_FALSE(sequenceRecording);
    }
    // Still at its starting level: the cut 0x4F packet held only its type byte.
    EXPECT_EQ(globalLightLevel, 0);
}

TEST_F(WorldStatePacketsTest, LightsAndTheGameClock) {
    Scene s = Build();
    int redraws = 0;
    GetWorldHooks().RenderRadar = [&] { ++redraws; };
    Dispatch(HandleGlobalLightPacket, Bytes(0x4F).U8(12).Done());
    EXPECT_EQ(globalLightLevel, 12);
    EXPECT_EQ(redraws, 1);
    Dispatch(HandleGlobalLightPacket, Bytes(0x4F).U8(12).Done());
    EXPECT_EQ(redraws, 1); // the same level redraws nothing
    Dispatch(HandlePersonalLightPacket, Bytes(0x4E).U32(s.player->serial).U8(5).Done());
    EXPECT_EQ(s.player->personalLight, 5);
    Dispatch(HandlePersonalLightPacket, Bytes(0x4E).U32(0x7777).U8(9).Done()); // unknown: nothing
    // No byte in the packet can give -1, so the values checked below prove that the hook was
    // called.
    int hour = -1, minute = -1, second = -1;
    GetWorldStatePacketHooks().setGameTime = [&](int h, int m, int sec) {
        hour = h;
        minute = m;
        second = sec;
    };
    Dispatch(HandleGameTimePacket, Bytes(0x5B).U8(13).U8(45).U8(7).Done());
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 45);
    EXPECT_EQ(second, 7);
}

TEST_F(WorldStatePacketsTest, WeatherPacketStartsTheWeather) {
    // 0xF6 is -10 as a signed byte (246 - 256). The packet asks for 100 particles and 70 are
    // expected.
    Dispatch(HandleWeatherPacket, Bytes(0x65).U8(2).U8(100).U8(0xF6).Done());
    EXPECT_EQ(WeatherManager::State(), WeatherManager::kSnow);
    EXPECT_EQ(WeatherManager::ParticleCount(), 70);
    Dispatch(HandleWeatherPacket, Bytes(0x65).U8(254).U8(3).U8(0xF6).Done());
    EXPECT_EQ(WeatherManager::Temperature(), -10);
}

TEST_F(WorldStatePacketsTest, SoundsOutsideTheTableAreIgnoredAndAmbientSoundsAreSet) {
    testsupport::ReportLog log;
    // The first byte selects the kind of sound: 1 is played and checked against the table, while 0
    // sets the ambient sound. That is why 655 is refused here and 700 is accepted below.
    Dispatch(HandleSoundPacket, Bytes(0x54).U8(1).U16(655).U16(0).U16(1).U16(2).U16(0).Done());
    EXPECT_EQ(log.Count("HandleSoundPacket: sound id 655 is outside the sound table"), 1);
    Dispatch(HandleSoundPacket, Bytes(0x54).U8(0).U16(700).U16(0).U16(1).U16(2).U16(0).Done());
    EXPECT_EQ(SoundManager::Ambient().id, 700);
    // Recorded while a sequence is built.
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(0).Done());
    Dispatch(HandleSoundPacket, Bytes(0x54).U8(1).U16(30).U16(0).U16(1).U16(2).U16(3).Done());
    ASSERT_NE(pRecordingSequence, nullptr);
    ASSERT_EQ(pRecordingSequence->RecordCount(), 1u);
    EXPECT_EQ(pRecordingSequence->pFirst->type, kRecordSound);
    EXPECT_EQ(pRecordingSequence->pFirst->data.soundId, 30);
    EXPECT_EQ(pRecordingSequence->pFirst->data.sourceZ, 3);
    // The ambient id set above is shared state in SoundManager and would carry over into later
    // tests.
    SoundManager::ResetForTests();
}

TEST_F(WorldStatePacketsTest, SongsOutsideTheTableAreIgnored) {
    testsupport::ReportLog log;
    // All 3 bytes are present, so the packet passes the length check and is stopped by the song
    // number alone.
    Dispatch(HandleMusicPacket, Bytes(0x6D).U16(49).Done());
    EXPECT_EQ(log.Count("HandleMusicPacket: song 49 is outside the song table"), 1);
}

TEST_F(WorldStatePacketsTest, EffectPacketsNameMobilesOnlyByKnownSerials) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    const uint32_t player = s.player->serial;
    const uint32_t other = s.people[0]->serial;
    struct Case {
        std::vector<uint8_t> packet;
        bool homing;
        bool onMobile;
        // Read the cases as two known serials, which give a homing effect; two unknown ones, which
        // fall back to the coordinates; an effect attached to a mobile; and a hued effect at a
        // fixed place. Where serials are known the coordinates are zero, so the result can't come
        // from them.
        uint32_t hue;
    } cases[] = {
        {Effect(0, player, other, 14036, 0, 0, 0, 0, 3, 0), true, false, 0},
        {Effect(0, 0x5555, 0x6666, 14036, kStartX, kStartY, kStartX + 3, kStartY, 3, 0), false, false, 0},
        {Effect(3, other, 0, 14089, 0, 0, 0, 0, 9, 10), false, true, 0},
        {Hued(Effect(2, 0, 0, 14089, kStartX, kStartY, 0, 0, 9, 10), 38, 3), false, false, 38},
    };
    for (const Case& c : cases) {
        // Effects live in the window list, so clearing it removes the previous case's effect and
        // the count of one below holds for each case.
        CGumpManager::ResetForTests();
        // The type byte that Hued rewrote decides which handler gets the packet.
        if (c.packet[0] == 0xC0) {
            Dispatch(HandleHuedEffectPacket, c.packet);
        } else {
            Dispatch(HandleEffectPacket, c.packet);
        }
        const auto effects = Effects();
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->pTargetObj != nullptr, c.homing);
        EXPECT_EQ(effects[0]->pOnMobile != nullptr, c.onMobile);
        EXPECT_EQ(effects[0]->hue, c.hue);
    }
    // Type 1 with an unknown source serial shows nothing.
    CGumpManager::ResetForTests();
    Dispatch(HandleEffectPacket, Effect(1, 0x5555, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(EffectCount(), 0);
}

TEST_F(WorldStatePacketsTest, SequencePacketsRecordThenPlayAndSayWhatIsWrong) {
    Build();
    Centre(kStartX, kStartY);
    // Command 3 needs an open recording. Here none has been started, so it only brings up the
    // message.
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(3).Done());
    EXPECT_EQ(LastMessageBox(), "not sequencing!");
    CGumpManager::ResetForTests();
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(0).Done());
    EXPECT_TRUE(sequenceRecording);
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(0).Done());
    EXPECT_EQ(LastMessageBox(), "already sequencing!");
    CGumpManager::ResetForTests();
    // Both effects last 2 ticks. While recording they are stored in order and nothing is shown.
    Dispatch(HandleEffectPacket, Effect(2, 0, 0, 14089, kStartX, kStartY, 0, 0, 9, 2));
    Dispatch(HandleHuedEffectPacket, Hued(Effect(2, 0, 0, 14089, kStartX, kStartY, 0, 0, 9, 2), 38, 0));
    EXPECT_EQ(EffectCount(), 0);
    ASSERT_EQ(pRecordingSequence->RecordCount(), 2u);
    // A hued record's type is the plain type plus a fixed offset, so a single number tells both
    // the kind of effect and whether it has a hue.
    EXPECT_EQ(pRecordingSequence->pFirst->next->type, kRecordFixedAtLocation + kRecordHuedOffset);
    // Command 1 closes the recording and starts playing, with the first record shown at once.
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(1).Done());
    EXPECT_FALSE(sequenceRecording);
    EXPECT_EQ(EffectCount(), 1);
    EXPECT_EQ(Effects()[0]->hue, 0u);
    // The records play one after the other: the plain effect ends after its 2 ticks and the one
    // with hue 38 takes its place. After 2 more ticks that one ends too, and the finished sequence
    // is freed.
    Tick(2);
    ASSERT_EQ(EffectCount(), 1);
    EXPECT_EQ(Effects()[0]->hue, 38u);
    Tick(2);
    EXPECT_EQ(EffectCount(), 0);
    EXPECT_EQ(LiveSequenceCount(), 0);
    // A sequence without records is deleted when it ends.
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(0).Done());
    // Command 2 also ends a recording; with nothing recorded, no sequence may stay alive.
    Dispatch(HandleSequencePacket, Bytes(0x7B).U8(2).Done());
    EXPECT_EQ(LiveSequenceCount(), 0);
}

TEST_F(WorldStatePacketsTest, TheSeasonRule) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    struct Case {
        int before;
        bool desolation;
        uint8_t value;
        uint8_t flag;
        int after;
    } cases[] = {
        {1, true, 3, 1, 3}, {1, false, 4, 1, 1}, {1, true, 4, 1, 4}, {2, true, 7, 1, 0},
        {4, true, 1, 0, 4}, {4, true, 1, 1, 1},  {0, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        season = c.before;
        settings.Desolation = c.desolation;
        Dispatch(HandleSeasonPacket, Bytes(0xBC).U8(c.value).U8(c.flag).Done());
        EXPECT_EQ(season, c.after) << "from " << c.before << " byte " << int(c.value);
    }
    // The setting is global and the second case turns it off, so it is left on for the tests that
    // follow.
    settings.Desolation = true;
    (void)s;
}

TEST_F(WorldStatePacketsTest, ANewSeasonRebuildsTheViewAndTheSameSeasonDoesNot) {
    Scene s = Build();
    Centre(kStartX, kStartY);
    // Fills the view first; without it there would be no land to count before the season changes.
    MapManager::Update();
    // A marker for the rebuild, which sets the level back to 0: as long as 9 is still there,
    // nothing was rebuilt.
    globalLightLevel = 9;
    auto landCount = [] {
        int n = 0;
        DrawGrid::ForEach([&](CDrawItem* i) { n += i->IsLand() ? 1 : 0; });
        return n;
    };
    const int land = landCount();
    // With no land at all, the comparison after the rebuild would hold as 0 == 0 and prove
    // nothing.
    ASSERT_GT(land, 0);
    Dispatch(HandleSeasonPacket, Bytes(0xBC).U8(1).U8(1).Done());
    EXPECT_EQ(globalLightLevel, 9); // the season in force: nothing rebuilt
    Dispatch(HandleSeasonPacket, Bytes(0xBC).U8(3).U8(1).Done());
    EXPECT_EQ(season, 3);
    EXPECT_EQ(globalLightLevel, 0);
    EXPECT_TRUE(s.player->IsInWorld());
    EXPECT_TRUE(s.player->inDrawList);
    // The land comes back around the player (in its winter look) and the people stay listed.
    EXPECT_EQ(landCount(), land);
    EXPECT_TRUE(s.people[0]->inDrawList);
}

TEST_F(WorldStatePacketsTest, MapItemsNeedTheirWindowAndTheCourseArt) {
    Build();
    auto* chart = new CMapObj(0x40000900, 0x14EB, 0);
    ASSERT_TRUE(chart->IsMapItem());
    chart->AddToWorld(kStartX + 1, kStartY, 0);
    int opened = 0;
    GetWorldStatePacketHooks().openCourseMap = [&](const CourseMapRequest& r) {
        ++opened;
        EXPECT_EQ(r.mapItem, chart);
        EXPECT_EQ(r.width, 200);
    };
    // Only the art number varies: 5021 opens the course map and 5020 does not. The last two fields
    // are the window size, which the hook checks as width 200.
    auto mapGump = [&](uint16_t art) {
        return Bytes(0x90)
            .U32(chart->serial)
            .U16(art)
            .U16(0)
            .U16(0)
            .U16(100)
            .U16(100)
            .U16(200)
            .U16(200)
            .Done();
    };
    Dispatch(HandleMapGumpPacket, mapGump(5020));
    EXPECT_EQ(opened, 0);
    Dispatch(HandleMapGumpPacket, mapGump(5021));
    EXPECT_EQ(opened, 1);
    // Pins only while the window is open, moved into it, and never without end.
    auto plot = [&](int command, int value, int x, int y) {
        return Bytes(0x56).U32(chart->serial).U8(command).U8(value).U16(x).U16(y).Done();
    };
    // The map item has no window yet, so the pin is dropped.
    Dispatch(HandleMapPlotPacket, plot(1, 0, 10, 10));
    EXPECT_EQ(chart->pinCount, 0);
    // The window lives on the stack and the map item only borrows its address. The pointer has to
    // be cleared at the end of the test, or the item would point at a window that is gone.
    CGump window;
    chart->pCourseGump = &window;
    int renders = 0;
    GetWorldStatePacketHooks().renderCourseMap = [&](CGump* w) { renders += w == &window; };
    Dispatch(HandleMapPlotPacket, plot(1, 0, 10, 10));
    ASSERT_EQ(chart->pinCount, 1);
    // Pins are shifted from packet coordinates into the window by 24 across and 31 down: 10 + 24 =
    // 34 and 10 + 31 = 41.
    EXPECT_EQ(chart->PinAt(0)->x, 34);
    EXPECT_EQ(chart->PinAt(0)->y, 41);
    EXPECT_EQ(renders, 1);
    // One pin is there already and 100 more are sent, yet the list stops at 50.
    for (int i = 0; i < 100; ++i) {
        Dispatch(HandleMapPlotPacket, plot(1, 0, i, i));
    }
    EXPECT_EQ(chart->pinCount, 50);
    chart->pCourseGump = nullptr;
}

TEST_F(WorldStatePacketsTest, QuestArrowAndItsAngle) {
    int shown = 0;
    GetWorldStatePacketHooks().showQuestPointer = [&](int x, int y, bool show) {
        // Counts a call only if the pointer is switched on and both coordinates arrive unchanged,
        // so swapped or misread fields leave it at 0.
        shown += show && x == 1000 && y == 2000;
    };
    Dispatch(HandleQuestArrowPacket, Bytes(0xBA).U8(1).U16(1000).U16(2000).Done());
    EXPECT_EQ(shown, 1);
    // A full turn is 256 steps, so a quarter is 64. Zero points towards smaller y, which is up on
    // a screen where y grows downwards, and the angle grows clockwise: right 64, down 128, left
    // 192.
    EXPECT_EQ(CalcAngle256(0, 0, 10, 0), 64);
    EXPECT_EQ(CalcAngle256(0, 0, 0, 10), 128);
    EXPECT_EQ(CalcAngle256(0, 0, -10, 0), 192);
    EXPECT_EQ(CalcAngle256(0, 0, 0, -10), 0);
}

} // namespace
