// The songs of the "music" folder: a few short Standard MIDI Files (format 1: a tempo track and
// one track of notes) at the names the music table uses, so the demo has music.
#include "Forge.h"

#include <string>
#include <vector>

namespace forge {
namespace {

constexpr int kTicksPerQuarter = 96;

struct Note {
    int key;      // MIDI key, 0 for a rest
    int quarters; // length in eighths of a quarter
};

void VarLen(Bytes& b, uint32_t v) {
    uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 4);
    while (n-- > 0) {
        b.u8(groups[n] | (n > 0 ? 0x80 : 0));
    }
}

void Chunk(Bytes& file, const char* id, const Bytes& body) {
    file.raw(id, 4).u32be(static_cast<uint32_t>(body.size())).append(body.data);
}

// A song: tempo in microseconds per quarter, a General MIDI program, and a tune whose lengths
// are in eighths of a quarter (a chord tone a fifth below sounds with every note).
std::vector<uint8_t> Song(uint32_t tempoUs, int program, const std::vector<Note>& tune) {
    Bytes tempo;
    VarLen(tempo, 0);
    tempo.u8(0xFF).u8(0x51).u8(3).u8(tempoUs >> 16).u8(tempoUs >> 8).u8(tempoUs);
    VarLen(tempo, 0);
    tempo.u8(0xFF).u8(0x2F).u8(0);

    Bytes notes;
    VarLen(notes, 0);
    notes.u8(0xC0).u8(static_cast<uint32_t>(program));
    VarLen(notes, 0);
    notes.u8(0xB0).u8(7).u8(110); // channel volume
    uint32_t rest = 0;
    for (const Note& n : tune) {
        const uint32_t length = static_cast<uint32_t>(n.quarters * kTicksPerQuarter / 8);
        if (n.key == 0) {
            rest += length;
            continue;
        }
        VarLen(notes, rest);
        notes.u8(0x90).u8(static_cast<uint32_t>(n.key)).u8(96);
        VarLen(notes, 0);
        notes.u8(static_cast<uint32_t>(n.key - 7)).u8(64); // running status
        VarLen(notes, length);
        notes.u8(0x80).u8(static_cast<uint32_t>(n.key)).u8(64);
        VarLen(notes, 0);
        notes.u8(static_cast<uint32_t>(n.key - 7)).u8(64);
        rest = 0;
    }
    VarLen(notes, rest);
    notes.u8(0xFF).u8(0x2F).u8(0);

    Bytes file;
    Bytes header;
    header.u16be(1).u16be(2).u16be(kTicksPerQuarter);
    Chunk(file, "MThd", header);
    Chunk(file, "MTrk", tempo);
    Chunk(file, "MTrk", notes);
    return file.data;
}

} // namespace

FORGE_WRITER(MusicFiles, 20) {
    // The login song: a slow rising figure on strings.
    install.File("music/stones2.mid") =
        Song(700000, 48, {{60, 8}, {64, 8}, {67, 8}, {72, 16}, {0, 4}, {71, 8}, {67, 8}, {64, 8}, {60, 16}});
    // Song 0 of the peace cycle: a town tune on the flute.
    install.File("music/town01.mid") =
        Song(500000, 73, {{67, 4}, {69, 4}, {71, 8}, {74, 8}, {71, 4}, {69, 4}, {67, 16}});
    install.File("music/create1.mid") = Song(600000, 46, {{62, 8}, {66, 8}, {69, 8}, {74, 16}});
    install.File("music/combat1.mid") =
        Song(350000, 30, {{52, 4}, {52, 4}, {55, 4}, {52, 4}, {57, 4}, {55, 4}, {52, 8}});
    install.File("music/death.mid") = Song(900000, 19, {{57, 16}, {53, 16}, {50, 24}});
}

} // namespace forge
