// soundidx.mul and sound.mul: a few short effects, each a 40-byte header (a name) and signed
// 16-bit mono samples at 22,048 per second. Ids run from 0 to 653; the others stay empty.
#include "Forge.h"

#include <string>

namespace forge {
namespace {

constexpr int kRate = 22048;

// A triangle wave of `hz` with a linear fade, or noise when hz is 0 (integer maths only, so the
// samples are the same on every machine).
std::vector<uint8_t> Effect(const std::string& name, int hz, int milliseconds, int amplitude) {
    Bytes b;
    b.text(name, 20).zeros(20);
    int count = kRate * milliseconds / 1000;
    uint32_t noise = 0x1234567u;
    for (int i = 0; i < count; ++i) {
        int fade = count - i;
        int v;
        if (hz == 0) {
            noise = noise * 1103515245u + 12345u;
            v = static_cast<int>((noise >> 16) & 0xFFFF) - 32768;
        } else {
            // Phase in 1/65536 of a cycle.
            int phase = static_cast<int>((static_cast<int64_t>(i) * hz * 65536 / kRate) & 0xFFFF);
            v = phase < 32768 ? phase * 2 - 32768 : 98303 - phase * 2;
        }
        int64_t s = static_cast<int64_t>(v) * amplitude / 100 * fade / count;
        b.i16(static_cast<int32_t>(s));
    }
    return b.data;
}

} // namespace

FORGE_WRITER(SoundsFile, 20) {
    IndexedFile& sounds = install.Indexed("soundidx.mul", "sound.mul");
    sounds.Put(1, Effect("click.wav", 0, 30, 40));
    sounds.Put(40, Effect("thunder.wav", 0, 400, 70));
    sounds.Put(81, Effect("chime.wav", 880, 150, 50));
    sounds.Put(85, Effect("page.wav", 0, 80, 25));
    sounds.Put(297, Effect("step3.wav", 0, 50, 45));
    sounds.Put(298, Effect("step4.wav", 0, 50, 40));
    sounds.Put(299, Effect("step1.wav", 110, 60, 60));
    sounds.Put(300, Effect("step2.wav", 98, 60, 60));
    // Sound 2 is an entry too short to play (the header alone).
    sounds.Put(2, Effect("short.wav", 440, 0, 50));
    if (sounds.entryCount < 654) {
        sounds.entryCount = 654;
    }
}

} // namespace forge
