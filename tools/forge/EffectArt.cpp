// The art of graphical effects and weather: a location explosion (static art 14001-14009), a
// smaller one on a mobile (14027-14035), a fireball that flies head first (14036-14039), a fire
// column (14089-14092), each animated through its animdata.mul record; the lightning bolts (gump
// art 20000-20009) and the snow flake pictures (gump art 6000 and 6001).
#include "Forge.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using forge::Picture;
using forge::Rgb;

constexpr uint16_t kExplosion = 14001;
constexpr uint16_t kMobileExplosion = 14027;
constexpr int kExplosionFrames = 9;
constexpr uint16_t kFireball = 14036;
constexpr int kFireballFrames = 4;
constexpr uint16_t kFireColumn = 14089;
constexpr int kFireColumnFrames = 4;
constexpr uint32_t kLightningFirst = 20000;
constexpr int kLightningFrames = 10;
constexpr uint32_t kSnowFlake = 6000;
constexpr uint32_t kSnowFlakeCheck = 6001;

constexpr size_t kAnimRecordSize = 68;
constexpr size_t kAnimGroupSize = 4 + 8 * kAnimRecordSize;

// A ball of fire growing with the frame and turning to smoke at the end.
Picture ExplosionFrame(int frame, int side) {
    Picture p(side, side);
    const int c = side / 2;
    const int radius = 3 + (c - 3) * (frame + 1) / kExplosionFrames;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int dx = x - c;
            const int dy = y - c;
            const int d2 = dx * dx + dy * dy;
            if (d2 > radius * radius) {
                continue;
            }
            const int d = static_cast<int>(std::sqrt(static_cast<double>(d2)));
            const bool speck = forge::Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(frame)) %
                                   7 ==
                               0;
            if (frame >= kExplosionFrames - 2) {
                // Smoke: a grey ring with holes.
                if (d >= radius - 3 && !speck) {
                    p.Set(x, y, Rgb(12, 11, 10));
                }
                continue;
            }
            if (d < radius / 3) {
                p.Set(x, y, Rgb(31, 31, 22));
            } else if (d < (2 * radius) / 3) {
                p.Set(x, y, speck ? Rgb(31, 31, 12) : Rgb(31, 24, 4));
            } else {
                p.Set(x, y, speck ? Rgb(31, 16, 2) : Rgb(28, 8, 2));
            }
        }
    }
    return p;
}

// The fireball: a bright head at the left, its tail streaming to the right; the tail flickers.
Picture FireballFrame(int frame) {
    constexpr int kSide = 24;
    Picture p(kSide, kSide);
    const int cy = kSide / 2;
    for (int x = 6; x < kSide - 1; ++x) {
        const int half = std::max(1, 5 - (x - 6) / 4 - ((x + frame) % 3 == 0 ? 1 : 0));
        for (int y = cy - half; y <= cy + half; ++y) {
            const uint16_t colour = x < 12 ? Rgb(31, 20, 4) : x < 18 ? Rgb(29, 10, 2) : Rgb(20, 4, 2);
            p.Set(x, y, colour);
        }
    }
    p.FillCircle(7, cy, 5, Rgb(31, 26, 8));
    p.FillCircle(6, cy, 3, Rgb(31, 31, 24));
    return p;
}

// Flames standing on the ground: tongues of fire whose tips move with the frame.
Picture FireColumnFrame(int frame) {
    constexpr int kWidth = 22;
    constexpr int kHeight = 40;
    Picture p(kWidth, kHeight);
    for (int x = 2; x < kWidth - 2; ++x) {
        const int wave = static_cast<int>(6 * std::sin((x + frame * 3) * 0.7));
        const int top = 8 + std::abs(x - kWidth / 2) * 2 + wave;
        for (int y = std::max(top, 0); y < kHeight; ++y) {
            const int depth = y - top;
            const uint16_t colour = depth < 4 ? Rgb(28, 6, 2) : depth < 12 ? Rgb(31, 16, 3) : Rgb(31, 27, 10);
            p.Set(x, y, colour);
        }
    }
    return p;
}

// A jagged bolt from the top to the bottom, a different path in each frame.
Picture LightningFrame(int frame) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 180;
    Picture p(kWidth, kHeight);
    int x = kWidth / 2;
    for (int y = 0; y < kHeight; y += 6) {
        const int step =
            static_cast<int>(forge::Noise(static_cast<uint32_t>(y), 7u, static_cast<uint32_t>(frame)) % 13) -
            6;
        const int nx = std::max(3, std::min(kWidth - 4, x + step));
        p.Line(x, y, nx, std::min(y + 6, kHeight - 1), Rgb(31, 31, 31));
        p.Line(x + 1, y, nx + 1, std::min(y + 6, kHeight - 1), Rgb(20, 24, 31));
        x = nx;
    }
    return p;
}

void PutArt(forge::IndexedFile& art, uint16_t graphic, const Picture& picture) {
    art.Put(0x4000u + graphic, forge::EncodeItemArt(picture));
}

void PutGump(forge::IndexedFile& gumps, uint32_t id, const Picture& picture) {
    gumps.Put(id, forge::EncodeGumpArt(picture), forge::GumpExtra(picture));
}

// The animdata.mul record of a graphic: frames first + 0, 1, ... count - 1, `interval` ticks each.
void PutAnimRecord(std::vector<uint8_t>& animdata, uint16_t graphic, int count, int interval) {
    const size_t at = (graphic / 8u) * kAnimGroupSize + 4 + (graphic % 8u) * kAnimRecordSize;
    if (at + kAnimRecordSize > animdata.size()) {
        return;
    }
    for (int f = 0; f < 64; ++f) {
        animdata[at + static_cast<size_t>(f)] = static_cast<uint8_t>(f < count ? f : 0);
    }
    animdata[at + 64] = 0;
    animdata[at + 65] = static_cast<uint8_t>(count);
    animdata[at + 66] = static_cast<uint8_t>(interval);
    animdata[at + 67] = 0;
}

} // namespace

FORGE_WRITER(EffectArtFiles, 55) {
    forge::IndexedFile& art = install.Indexed("artidx.mul", "art.mul");
    for (int f = 0; f < kExplosionFrames; ++f) {
        PutArt(art, static_cast<uint16_t>(kExplosion + f), ExplosionFrame(f, 44));
        PutArt(art, static_cast<uint16_t>(kMobileExplosion + f), ExplosionFrame(f, 30));
    }
    for (int f = 0; f < kFireballFrames; ++f) {
        PutArt(art, static_cast<uint16_t>(kFireball + f), FireballFrame(f));
    }
    for (int f = 0; f < kFireColumnFrames; ++f) {
        PutArt(art, static_cast<uint16_t>(kFireColumn + f), FireColumnFrame(f));
    }

    std::vector<uint8_t>& animdata = install.File("animdata.mul");
    PutAnimRecord(animdata, kExplosion, kExplosionFrames, 1);
    PutAnimRecord(animdata, kMobileExplosion, kExplosionFrames, 1);
    PutAnimRecord(animdata, kFireball, kFireballFrames, 1);
    PutAnimRecord(animdata, kFireColumn, kFireColumnFrames, 2);

    forge::IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");
    for (int f = 0; f < kLightningFrames; ++f) {
        PutGump(gumps, kLightningFirst + static_cast<uint32_t>(f), LightningFrame(f));
    }
    Picture flake(3, 3);
    flake.Set(1, 0, Rgb(31, 31, 31));
    flake.Set(0, 1, Rgb(31, 31, 31));
    flake.Set(1, 1, Rgb(28, 28, 31));
    flake.Set(2, 1, Rgb(31, 31, 31));
    flake.Set(1, 2, Rgb(31, 31, 31));
    PutGump(gumps, kSnowFlake, flake);
    PutGump(gumps, kSnowFlakeCheck, flake);
}
