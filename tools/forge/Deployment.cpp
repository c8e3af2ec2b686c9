// The deployment file "deployment.cfg": the login scrambler's constants, the send cipher's key
// and vector tables and the key-cycle values that a client and its servers share. The values
// are made by a fixed pseudo-random sequence, so every forge run writes the same file.
#include "Forge.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// splitmix64 from a fixed start: deterministic, well spread.
struct Sequence {
    uint64_t state = 0x6B6F7276616E6531ull;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

std::string Hex(Sequence& seq, int bytes) {
    std::string out;
    char b[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(seq.Next() & 0xFF));
        out += b;
    }
    return out;
}

void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

} // namespace

FORGE_WRITER(DeploymentFile, 10) {
    Sequence seq;
    std::string text;
    Line(text, "# Network deployment data shared by the client and its servers.");
    Line(text, "seed_masks %04x %04x %04x %04x", static_cast<unsigned>(seq.Next() & 0xFFFF),
         static_cast<unsigned>(seq.Next() & 0xFFFF), static_cast<unsigned>(seq.Next() & 0xFFFF),
         static_cast<unsigned>(seq.Next() & 0xFFFF));
    Line(text, "scrambler %08x %08x %08x", static_cast<unsigned>(seq.Next() & 0xFFFFFFFF),
         static_cast<unsigned>(seq.Next() & 0xFFFFFFFF), static_cast<unsigned>(seq.Next() & 0xFFFFFFFF));
    Line(text, "key_change_interval 4096");
    Line(text, "first_key_index 5");
    Line(text, "key_index_step 7");
    Line(text, "key_index_modulus 23");
    for (int i = 0; i < 25; ++i) {
        Line(text, "key %d %s", i, Hex(seq, 6).c_str());
    }
    for (int i = 0; i < 25; ++i) {
        Line(text, "vector1 %d %s", i, Hex(seq, 16).c_str());
    }
    for (int i = 0; i < 25; ++i) {
        Line(text, "vector2 %d %s", i, Hex(seq, 16).c_str());
    }
    std::vector<uint8_t>& file = install.File("deployment.cfg");
    file.assign(text.begin(), text.end());
}
