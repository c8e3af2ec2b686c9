// credits.dat of any bytes through the credits reader: at most 32 songs, fonts 0 to 2, every
// line one screen line high, and the roll ends after its lines have scrolled past.
#include "screens/CreditsRoll.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetCreditsDefaults();
    const CreditsText text = ParseCreditsText(data, size);
    if (text.songs.size() > static_cast<size_t>(CreditsRoll::kMaxSongs)) {
        std::abort();
    }
    for (const CreditLine& l : text.lines) {
        if (l.font < 0 || l.font > 2 || l.height != CreditsRoll::kLineHeight) {
            std::abort();
        }
    }
    CreditsRoll roll;
    roll.lines = text.lines;
    const size_t bound =
        30 + (text.lines.size() + 1) * (CreditsRoll::kLineHeight + CreditsRoll::kScreenHeight);
    size_t frames = 0;
    while (!roll.done && frames <= bound && !roll.lines.empty()) {
        roll.Advance();
        ++frames;
    }
    if (!roll.lines.empty() && !roll.done) {
        std::abort();
    }
    return 0;
}
