// MIDI files from the music folder: any bytes through the file reader; a song it takes has its
// events in time order and no time beyond its length.
#include "app/KVReport.h"
#include "fuzz/FuzzUserRoot.h"
#include "media/MidiFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        fuzzsupport::UseTemporaryUserRoot("midi_file");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    platform::MidiSong song;
    if (MidiFile::Read(std::span<const uint8_t>(data, size), "fuzz.mid", song)) {
        uint64_t last = 0;
        for (const platform::MidiEvent& e : song.events) {
            if (e.timeUs < last || e.timeUs > song.lengthUs || e.status < 0x80 || e.status > 0xEF ||
                e.data1 > 0x7F || e.data2 > 0x7F) {
                std::abort();
            }
            last = e.timeUs;
        }
    }
    return 0;
}
