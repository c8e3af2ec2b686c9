// Standard MIDI Files into timed songs: the tempo map, running status, time-code division,
// the forge's songs, and a file broken in each way refused whole.
#include "media/MidiFile.h"
#include "app/KVReport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v with its most significant byte first, as the format wants for chunk lengths: 6 becomes
// 0, 0, 0, 6.
void Be32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<uint8_t>(v >> s));
    }
}

// Builds a whole file in memory: a header of 14 bytes (tag, length 6, then format, track count and
// division as big-endian 16-bit values), then one MTrk chunk for each body. The track count is
// written as given and not checked against bodies, so a case can make the two disagree.
Bytes File(uint16_t format, uint16_t tracks, uint16_t division, const std::vector<Bytes>& bodies) {
    Bytes f = {'M', 'T', 'h', 'd'};
    Be32(f, 6);
    for (uint16_t v : {format, tracks, division}) {
        f.push_back(static_cast<uint8_t>(v >> 8));
        f.push_back(static_cast<uint8_t>(v));
    }
    for (const Bytes& body : bodies) {
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        // The length is that of the body as it stands, so a body without an end-of-track event
        // still makes a well-formed chunk and the fault stays inside the events.
        Be32(f, static_cast<uint32_t>(body.size()));
        f.insert(f.end(), body.begin(), body.end());
    }
    return f;
}

// Delta time 0, then the end-of-track meta event with no data.
const Bytes END = {0x00, 0xFF, 0x2F, 0x00};

// Closes a track's events with END. Cases in which an event must run off its chunk pass plain
// Bytes to File instead, since END's four bytes would otherwise be read as the missing data.
Bytes Track(Bytes events) {
    events.insert(events.end(), END.begin(), END.end());
    return events;
}

// Collects the report's text in log, so that a refusal can be compared word for word and a failed
// read explains itself.
class MidiFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        KVReport::start();
        // Set after start(), so log holds only what is reported from here on.
        KVReport::SetObserver([this](const std::string&, const std::string& text) { log += text; });
    }
    void TearDown() override {
        // The observer captures this, so it has to go before the fixture does.
        KVReport::SetObserver(nullptr);
        KVReport::ResetForTests();
    }
    testsupport::ScopedUserFolders folders;
    std::string log;
};

// Checks that a tempo set in one track times the notes of another. Note 2 is at tick 192: 96 ticks
// at 500,000 us a quarter and 96 at 250,000 make 750,000 us. The note off at tick 288 adds another
// 250,000.
TEST_F(MidiFileTest, TracksAreMergedOnTheTempoMap) {
    // Track 0: the tempo halves at one quarter. Track 1: a note on at 0 and at two quarters
    // (running status), and its note off at three quarters.
    const Bytes tempo = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // 500,000 us a quarter
                               0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}); // 250,000 from tick 96
    // The delta 0x81 0x40 holds seven bits a byte: 1 x 128 + 64 = 192. The bytes 0x40 0x50 after
    // it have no status of their own and take 0x90 from the note before.
    const Bytes notes = Track({0x00, 0xC0, 0x05,                           // program 5
                               0x00, 0x90, 0x3C, 0x40,                     // note on at 0
                               0x81, 0x40, 0x40, 0x50,                     // 192 ticks later, running status
                               0x60, 0x80, 0x3C, 0x00});                   // off 96 later
    platform::MidiSong song;
    ASSERT_TRUE(MidiFile::Read(File(1, 2, 96, {tempo, notes}), "song.mid", song)) << log;
    // The program change, two notes on and the note off; the tempo and end-of-track events leave
    // nothing in the list.
    ASSERT_EQ(song.events.size(), 4u);
    EXPECT_EQ(song.events[0].status, 0xC0);
    EXPECT_EQ(song.events[0].data1, 5);
    EXPECT_EQ(song.events[1].timeUs, 0u);
    EXPECT_EQ(song.events[2].status, 0x90);
    EXPECT_EQ(song.events[2].data1, 0x40);
    EXPECT_EQ(song.events[2].data2, 0x50);
    EXPECT_EQ(song.events[2].timeUs, 750000u); // 500 ms for the first quarter, 250 for the second
    EXPECT_EQ(song.events[3].timeUs, 1000000u);
    EXPECT_EQ(song.lengthUs, 1000000u);
}

// The division 0xE728 has its top bit set, so it is time code: the high byte is -25 as a signed
// value, the low byte 40 ticks a frame. The delta 0x83 0x74 is 3 x 128 + 116 = 500 ticks, half a
// second whatever the tempo.
TEST_F(MidiFileTest, TimeCodeDivisionCountsTicksPerSecond) {
    // 25 frames of 40 ticks: 1,000 ticks a second.
    const Bytes notes = Track({0x83, 0x74, 0x90, 0x40, 0x40}); // tick 500
    platform::MidiSong song;
    ASSERT_TRUE(MidiFile::Read(File(0, 1, 0xE728, {notes}), "tc.mid", song)) << log;
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_EQ(song.events[0].timeUs, 500000u);
}

// Loose bounds on the fixture songs: more than four events, and a length between 1 and 20 seconds.
TEST_F(MidiFileTest, TheForgedSongsRead) {
    for (const char* name : {"stones2.mid", "town01.mid", "create1.mid", "combat1.mid", "death.mid"}) {
        const Bytes bytes = testsupport::ReadFileBytes(testsupport::FixtureDir() / "music" / name);
        platform::MidiSong song;
        ASSERT_TRUE(MidiFile::Read(bytes, name, song)) << name << ": " << log;
        EXPECT_GT(song.events.size(), 4u) << name;
        EXPECT_GT(song.lengthUs, 1000000u) << name;
        EXPECT_LT(song.lengthUs, 20000000u) << name;
    }
}

TEST_F(MidiFileTest, BrokenFilesAreRefusedWithALogLine) {
    const Bytes note = {0x00, 0x90, 0x40, 0x40};
    Bytes longHeader = File(0, 1, 96, {Track(note)});
    // Byte 7 is the low byte of the header's length: 200 in place of 6, in a file of 30 bytes.
    longHeader[7] = 200; // a header that runs past the file
    Bytes cutTrack = File(0, 1, 96, {Track(note)});
    // The chunk still states 8 bytes and only 6 are left.
    cutTrack.resize(cutTrack.size() - 2);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Each file has one fault, and the reason is the middle of the log line it must give. Where
    // the order of checks matters, the rest is kept valid: the time-code case has 25 frames but 0
    // ticks, and the note cut short has no END behind it.
    const Case cases[] = {
        {"empty", {}, "not a standard MIDI file"},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
         "not a standard MIDI file"},
        {"header past the end", longHeader, "not a standard MIDI file"},
        {"format 2", File(2, 1, 96, {Track(note)}), "only formats 0 and 1 are played"},
        {"no tracks", File(0, 0, 96, {}), "bad track count"},
        {"division 0", File(0, 1, 0, {Track(note)}), "division of 0"},
        {"time code without ticks", File(0, 1, 0xE700, {Track(note)}), "bad time-code division"},
        {"track past the end", cutTrack, "chunk cut short"},
        {"five-byte delta", File(0, 1, 96, {Track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x40, 0x40})}),
         "bad delta time"},
        {"data without status", File(0, 1, 96, {Track({0x00, 0x40, 0x40})}), "data byte without a status"},
        {"data above 127", File(0, 1, 96, {Track({0x00, 0x90, 0x40, 0xC0})}), "data byte above 127"},
        {"short tempo", File(0, 1, 96, {Track({0x00, 0xFF, 0x51, 0x02, 0x01, 0x02})}), "bad tempo"},
        {"tempo 0", File(0, 1, 96, {Track({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00})}), "tempo of 0"},
        {"real-time status", File(0, 1, 96, {Track({0x00, 0xF3, 0x01})}),
         "a status that does not belong in a file"},
        {"meta past the track", File(0, 1, 96, {Bytes{0x00, 0xFF, 0x01, 0x10, 'a'}}), "meta event cut short"},
        {"sysex past the track", File(0, 1, 96, {Bytes{0x00, 0xF0, 0x10, 0x01}}),
         "system exclusive event cut short"},
        {"note cut short", File(0, 1, 96, {Bytes{0x00, 0x90, 0x40}}), "channel message cut short"},
        {"only other chunks", File(0, 1, 96, {}), "no track"},
        // 0x0FFFFFFF ticks at 16.7 s a quarter and one tick a quarter: far beyond an hour.
        {"longer than an hour",
         File(0, 1, 1,
              {Track({0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x40, 0x40})}),
         "longer than an hour"},
    };
    for (const Case& c : cases) {
        // The comparison below is with the whole log, so each case needs an empty one; this also
        // proves that a refusal writes exactly one line.
        log.clear();
        platform::MidiSong song;
        song.lengthUs = 7;
        EXPECT_FALSE(MidiFile::Read(c.bytes, "bad.mid", song)) << c.what;
        EXPECT_EQ(log, std::string("MidiFile::Read: 'bad.mid': ") + c.reason + ".\n") << c.what;
        EXPECT_TRUE(song.events.empty()) << c.what;
    }
}

TEST_F(MidiFileTest, SystemExclusiveAndOtherMetaEventsAreSkipped) {
    // The system exclusive event states 3 bytes after its length and the track name 2. A wrong
    // skip of either would put the reader in the middle of an event. The note then comes at tick
    // 16.
    const Bytes events = Track({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, // sysex
                                0x00, 0xFF, 0x03, 0x02, 'h', 'i',   // track name
                                0x10, 0x90, 0x40, 0x40});
    Bytes file = File(0, 1, 96, {events});
    // An unknown chunk before the track is passed over.
    Bytes withOther(file.begin(), file.begin() + 14);
    // The new chunk goes between the 14 header bytes and the track, with its length of 2 and two
    // bytes of data. The header's track count stays 1, so the chunk must not be counted as the
    // track.
    withOther.insert(withOther.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
    withOther.insert(withOther.end(), file.begin() + 14, file.end());
    platform::MidiSong song;
    ASSERT_TRUE(MidiFile::Read(withOther, "ok.mid", song)) << log;
    ASSERT_EQ(song.events.size(), 1u);
    // No tempo is given, so the standard's 500,000 us a quarter holds: 16 x 500,000 / 96, cut to
    // 83,333.
    EXPECT_EQ(song.events[0].timeUs, 16u * 500000u / 96u);
}

} // namespace
