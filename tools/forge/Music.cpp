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
    // The rest of the peace cycle (songs 0 to 7): one short tune played on a different
    // instrument and in a different key by each.
    const std::vector<Note> tune = {{67, 4}, {69, 4}, {71, 8}, {74, 8}, {71, 4}, {69, 4}, {67, 16}};
    const char* const peace[] = {"town01.mid", "create1.mid",  "dragflit.mid", "town02.mid",
                                 "town03.mid", "region01.mid", "region02.mid", "region03.mid"};
    const int programs[] = {73, 46, 71, 24, 0, 68, 11, 40};
    for (int i = 0; i < 8; ++i) {
        std::vector<Note> shifted = tune;
        for (Note& n : shifted) {
            n.key += (i % 4) * 2 - 3;
        }
        install.File(std::string("music/") + peace[i]) =
            Song(500000 + 25000 * static_cast<uint32_t>(i), programs[i], shifted);
    }
    // The war cycle and the death song.
    const std::vector<Note> march = {{52, 4}, {52, 4}, {55, 4}, {52, 4}, {57, 4}, {55, 4}, {52, 8}};
    const char* const war[] = {"combat1.mid", "combat2.mid", "combat3.mid"};
    for (int i = 0; i < 3; ++i) {
        std::vector<Note> shifted = march;
        for (Note& n : shifted) {
            n.key += i * 2;
        }
        install.File(std::string("music/") + war[i]) = Song(350000, 30 + i, shifted);
    }
    install.File("music/death.mid") = Song(900000, 19, {{57, 16}, {53, 16}, {50, 24}});
}

} // namespace forge
