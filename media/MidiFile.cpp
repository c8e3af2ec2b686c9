/*
 * Parses the bytes of a standard MIDI file into one list of channel messages stamped in
 * microseconds, plus a total length. Read checks the header and division, then hands each track
 * chunk to ReadTrack, which appends to a shared list of events timed in ticks. That list is sorted
 * by tick, and a single walk over it turns ticks into time while applying the tempo changes met on
 * the way. Sorting has to come first, because a tempo change in one track governs the notes of the
 * others. Bad input is logged through Refuse, and the song is then left empty.
 */
#include "media/MidiFile.h"

#include "app/ByteReader.h"
#include "app/KVReport.h"

#include <algorithm>

namespace MidiFile {
namespace {

constexpr uint32_t CHUNK_HEADER = 0x4D546864; // "MThd"
constexpr uint32_t CHUNK_TRACK = 0x4D54726B;  // "MTrk"
constexpr uint32_t HEADER_LENGTH = 6;
constexpr uint32_t DEFAULT_TEMPO_US = 500000; // 120 beats a minute
constexpr uint8_t META_EVENT = 0xFF;
constexpr uint8_t META_END_OF_TRACK = 0x2F;
constexpr uint8_t META_TEMPO = 0x51;
constexpr uint8_t SYSEX_START = 0xF0;
constexpr uint8_t SYSEX_CONTINUE = 0xF7;

// An event in ticks before the tempo map is applied; tempo changes travel as events too.
struct TickEvent {
    uint64_t tick = 0;
    uint32_t order = 0; // file order, so equal ticks keep it
    bool tempo = false;
    uint32_t tempoUs = 0;
    platform::MidiEvent message;
};

// Seven bits per byte, high bit set on all but the last: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
// False when the data ends early or a fourth byte still asks for more.
bool ReadVarLen(ByteReader& r, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = r.U8();
        if (!r.Ok()) {
            return false;
        }
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            return true;
        }
    }
    return false; // more than four bytes
}

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; the low four bits are the
// channel and are masked off.
int DataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One track's events appended to events; a text of what went wrong in error.
bool ReadTrack(ByteReader r, std::vector<TickEvent>& events, uint32_t& order, uint64_t& endTick,
               const char*& error) {
    // Deltas add up to an absolute tick from the start of the track, which is what lets events of
    // separate tracks be merged later.
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.Remaining() > 0) {
        uint32_t delta = 0;
        if (!ReadVarLen(r, delta)) {
            error = "bad delta time";
            return false;
        }
        tick += delta;
        uint8_t status = r.U8();
        if (!r.Ok()) {
            error = "event cut short";
            return false;
        }
        uint8_t first = 0;
        bool haveFirst = false;
        // Running status: a byte below 0x80 here is already the first data byte, and the last
        // channel status applies again. After 90 3C 40, the bytes 00 3E 40 mean delta 0, status
        // 0x90, data1 0x3E.
        if (status < 0x80) {
            if (running == 0) {
                error = "data byte without a status";
                return false;
            }
            first = status;
            haveFirst = true;
            status = running;
        }
        if (status == META_EVENT) {
            // Meta and system exclusive events cancel running status, so the next channel message
            // must bring its own status byte.
            running = 0;
            const uint8_t type = r.U8();
            uint32_t length = 0;
            if (!r.Ok() || !ReadVarLen(r, length) || !r.Has(length)) {
                error = "meta event cut short";
                return false;
            }
            ByteReader body = r.Sub(length);
            if (type == META_TEMPO) {
                if (length != 3) {
                    error = "bad tempo";
                    return false;
                }
                TickEvent e;
                e.tick = tick;
                e.order = order++;
                e.tempo = true;
                // Three bytes, high byte first: 07 A1 20 is 500000 microseconds per quarter note.
                e.tempoUs = (static_cast<uint32_t>(body.U8()) << 16) |
                            (static_cast<uint32_t>(body.U8()) << 8) | body.U8();
                if (e.tempoUs == 0) {
                    error = "tempo of 0";
                    return false;
                }
                events.push_back(e);
            } else if (type == META_END_OF_TRACK) {
                // The tick already includes this event's delta, so silence before the end mark
                // counts towards the song's length. Bytes after it in the chunk are ignored.
                break;
            }
        } else if (status == SYSEX_START || status == SYSEX_CONTINUE) {
            running = 0;
            uint32_t length = 0;
            if (!ReadVarLen(r, length) || !r.Has(length)) {
                error = "system exclusive event cut short";
                return false;
            }
            r.Skip(length);
        } else if (status >= 0xF0) {
            error = "a status that does not belong in a file";
            return false;
        } else {
            running = status;
            TickEvent e;
            e.tick = tick;
            e.order = order++;
            e.message.status = status;
            e.message.data1 = haveFirst ? first : r.U8();
            if (DataBytesOf(status) == 2) {
                e.message.data2 = r.U8();
            }
            if (!r.Ok()) {
                error = "channel message cut short";
                return false;
            }
            // A value with the high bit set is a status byte, so the message lacks data it needs.
            if (e.message.data1 > 0x7F || e.message.data2 > 0x7F) {
                error = "data byte above 127";
                return false;
            }
            events.push_back(e);
        }
        // The list is shared by the tracks, so the limit covers the whole file, tempo changes
        // included.
        if (events.size() > MAX_EVENTS) {
            error = "too many events";
            return false;
        }
    }
    // The song lasts as long as its longest track.
    endTick = std::max(endTick, tick);
    return true;
}

bool Refuse(const char* name, const char* what) {
    KVReport::error("MidiFile::Read: '%s': %s.\n", name ? name : "", what);
    return false;
}

} // namespace

bool Read(std::span<const uint8_t> bytes, const char* name, platform::MidiSong& song) {
    song = {};
    ByteReader r(bytes);
    const uint32_t magic = r.U32BE();
    const uint32_t headerLength = r.U32BE();
    // A header longer than six bytes is accepted; the extra bytes are not interpreted.
    if (!r.Ok() || magic != CHUNK_HEADER || headerLength < HEADER_LENGTH || !r.Has(headerLength)) {
        return Refuse(name, "not a standard MIDI file");
    }
    ByteReader header = r.Sub(headerLength);
    const uint16_t format = header.U16BE();
    const uint16_t trackCount = header.U16BE();
    const uint16_t division = header.U16BE();
    if (format > 1) {
        return Refuse(name, "only formats 0 and 1 are played");
    }
    if (trackCount == 0 || trackCount > MAX_TRACKS) {
        return Refuse(name, "bad track count");
    }
    // Microseconds per tick: tempo / ticksPerQuarter, or fixed for a time-code division.
    uint32_t ticksPerQuarter = 0;
    uint64_t timeCodeTicksPerSecond = 0;
    // With the high bit set, the upper byte is a negative frame rate and the lower one the ticks
    // per frame: 0xE728 gives 25 x 40 = 1000 ticks a second.
    if (division & 0x8000) {
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0) {
            return Refuse(name, "bad time-code division");
        }
        timeCodeTicksPerSecond =
            static_cast<uint64_t>(framesPerSecond) * static_cast<uint64_t>(ticksPerFrame);
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0) {
            return Refuse(name, "division of 0");
        }
    }

    std::vector<TickEvent> events;
    uint32_t order = 0;
    uint64_t endTick = 0;
    size_t tracksRead = 0;
    // A file with fewer tracks than its header declares still plays if it has at least one; chunks
    // after the declared number are not read.
    while (tracksRead < trackCount && r.Remaining() > 0) {
        const uint32_t id = r.U32BE();
        const uint32_t length = r.U32BE();
        if (!r.Ok() || !r.Has(length)) {
            return Refuse(name, "chunk cut short");
        }
        ByteReader chunk = r.Sub(length);
        if (id != CHUNK_TRACK) {
            continue; // chunks of other kinds are skipped
        }
        const char* error = "";
        if (!ReadTrack(chunk, events, order, endTick, error)) {
            return Refuse(name, error);
        }
        ++tracksRead;
    }
    if (tracksRead == 0) {
        return Refuse(name, "no track");
    }

    // Stability matters: messages on the same tick stay in the order they were read, so a tempo or
    // program change keeps its place before a note that follows it.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    // The tempo map: microseconds x ticksPerQuarter are summed exactly (in 128 bits, so no
    // delta time of a hostile file can overflow them), then divided.
    using Wide = unsigned __int128;
    uint64_t tempo = DEFAULT_TEMPO_US;
    uint64_t lastTick = 0;
    Wide scaledUs = 0;
    // Needs tick >= lastTick, or the unsigned subtraction wraps; the sort ensures it. At 480 ticks
    // per quarter and the default tempo, tick 960 is 960 x 500000 / 480 = 1000000 microseconds.
    auto timeAt = [&](uint64_t tick) -> Wide {
        if (timeCodeTicksPerSecond != 0) {
            return static_cast<Wide>(tick) * 1000000u / timeCodeTicksPerSecond;
        }
        return (scaledUs + static_cast<Wide>(tick - lastTick) * tempo) / ticksPerQuarter;
    };
    for (const TickEvent& e : events) {
        const Wide us = timeAt(e.tick);
        // Checked before the narrowing to 64 bits below. Events already stored are dropped, so a
        // refused song is not left half filled.
        if (us > MAX_LENGTH_US) {
            song = {};
            return Refuse(name, "longer than an hour");
        }
        if (e.tempo) {
            if (timeCodeTicksPerSecond == 0) {
                // Closes the stretch played at the old tempo before switching. With 480 ticks per
                // quarter and a change to 250000 at tick 480, tick 960 falls at (480 x 500000 +
                // 480 x 250000) / 480 = 750000 microseconds. Time-code files have a fixed tick
                // length, so tempo events leave them unchanged.
                scaledUs += static_cast<Wide>(e.tick - lastTick) * tempo;
                lastTick = e.tick;
                tempo = e.tempoUs;
            }
            continue;
        }
        platform::MidiEvent m = e.message;
        m.timeUs = static_cast<uint64_t>(us);
        song.events.push_back(m);
    }
    // Measured after the last tempo change and checked separately, since a track may end well
    // after its last message.
    const Wide length = timeAt(endTick);
    if (length > MAX_LENGTH_US) {
        song = {};
        return Refuse(name, "longer than an hour");
    }
    song.lengthUs = static_cast<uint64_t>(length);
    return true;
}

} // namespace MidiFile
