#pragma once
// Standard MIDI Files (format 0 or 1, any division) read into the synth's timed song. The
// tracks are merged, the tempo map applied, and everything but the channel messages dropped.
// A file that breaks the format anywhere is refused whole with a log line.
#include "platform/MidiSynth.h"

#include <cstdint>
#include <span>

namespace MidiFile {

// Bounds that keep a hostile file from costing more than a real song would.
constexpr size_t MAX_TRACKS = 256;
constexpr size_t MAX_EVENTS = 500000;
constexpr uint64_t MAX_LENGTH_US = 3600ull * 1000000ull; // one hour

// False (and a log line naming the file) when the bytes are not a song we can play.
bool Read(std::span<const uint8_t> bytes, const char* name, platform::MidiSong& song);

} // namespace MidiFile
