// anim.idx and anim.mul: a walking figure for the two person bodies (400 and 401), the worn hat
// and cape drawn over it, and a tall creature whose figure reaches far below its feet (body 20):
// per action and facing group one record of a 256-colour palette and run-length frames.
#include "Forge.h"
#include "Pictures.h"
#include "Tiles.h"

#include <algorithm>
#include <cstdlib>

namespace forge {
namespace {

enum Colour : uint8_t {
    Clear = 0,
    Skin = 1,
    Shirt = 2,
    Trousers = 3,
    Hair = 4,
    Boots = 5,
    Eye = 6,
    Belt = 7
};

constexpr int kWidth = 28;
constexpr int kHeight = 56;

struct Canvas {
    AnimFrame f;
    Canvas() {
        f.width = kWidth;
        f.height = kHeight;
        f.anchorX = kWidth / 2;
        f.anchorY = -2; // the feet end just below the anchor
        f.index.assign(static_cast<size_t>(kWidth * kHeight), Clear);
    }
    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
            f.index[static_cast<size_t>(y * kWidth + x)] = c;
        }
    }
    void Rect(int x, int y, int w, int h, uint8_t c) {
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                Set(xx, yy, c);
            }
        }
    }
    // A limb from (x, y) going down `length` rows and drifting `swing` columns by its end.
    void Limb(int x, int y, int length, int swing, int thick, uint8_t c) {
        for (int i = 0; i < length; ++i) {
            Rect(x + swing * i / length, y + i, thick, 1, c);
        }
    }
};

// Stride of frame `frame` of a ten-frame cycle, in columns.
int Stride(int frame, int amplitude) {
    static const int cycle[10] = {0, 2, 4, 4, 2, 0, -2, -4, -4, -2};
    return cycle[frame % 10] * amplitude / 4;
}

AnimFrame Standing(int group, int stride, int armSwing) {
    Canvas c;
    int cx = kWidth / 2;
    // Legs and boots.
    c.Limb(cx - 4, 34, 18, stride, 3, Trousers);
    c.Limb(cx + 1, 34, 18, -stride, 3, Trousers);
    c.Rect(cx - 5 + stride, 51, 5, 3, Boots);
    c.Rect(cx + 1 - stride, 51, 5, 3, Boots);
    // Body, belt and arms.
    c.Rect(cx - 6, 16, 12, 18, Shirt);
    c.Rect(cx - 6, 31, 12, 2, Belt);
    c.Limb(cx - 9, 17, 15, -armSwing, 3, Shirt);
    c.Limb(cx + 6, 17, 15, armSwing, 3, Shirt);
    c.Rect(cx - 9 - armSwing, 31, 3, 3, Skin);
    c.Rect(cx + 6 + armSwing, 31, 3, 3, Skin);
    // Head: the eyes move with the facing group (0 looks away, 4 looks toward the viewer).
    c.Rect(cx - 4, 4, 8, 11, Skin);
    c.Rect(cx - 4, 2, 8, 4, Hair);
    if (group > 0) {
        int shift = group - 2; // -1 .. 2
        c.Set(cx - 2 + shift, 8, Eye);
        if (group >= 2) {
            c.Set(cx + 1 + shift, 8, Eye);
        }
    } else {
        c.Rect(cx - 4, 2, 8, 9, Hair);
    }
    return c.f;
}

// Lying on the ground (the death actions): the standing figure turned on its side.
AnimFrame Fallen(int group, int step) {
    AnimFrame up = Standing(group, 0, 0);
    AnimFrame f;
    f.width = kHeight;
    f.height = kWidth;
    f.anchorX = kHeight / 2;
    f.anchorY = -2;
    f.index.assign(static_cast<size_t>(f.width * f.height), Clear);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Rows of the standing figure become columns; later steps lie flatter.
            int tx = kHeight - 1 - y;
            int ty = x + (4 - step) * (kHeight - 1 - y) / 16;
            if (ty >= 0 && ty < f.height) {
                uint8_t v = up.index[static_cast<size_t>(y * kWidth + x)];
                if (v != Clear) {
                    f.index[static_cast<size_t>(ty * f.width + tx)] = v;
                }
            }
        }
    }
    return f;
}

std::vector<uint16_t> Palette(int body) {
    std::vector<uint16_t> p(256, 0);
    // Person colours; grey shirt and trousers so hued clothing works.
    p[Skin] = Rgb(28, 21, 16);
    p[Shirt] = body == 400 ? Rgb(6, 10, 24) : Rgb(24, 6, 8);
    p[Trousers] = Rgb(12, 10, 8);
    p[Hair] = body == 400 ? Rgb(10, 6, 2) : Rgb(26, 22, 6);
    p[Boots] = Rgb(5, 4, 3);
    p[Eye] = Rgb(1, 1, 1);
    p[Belt] = Rgb(20, 16, 4);
    return p;
}

std::vector<AnimFrame> Frames(int action, int group) {
    std::vector<AnimFrame> frames;
    switch (action) {
    case 0:  // walking
    case 1:  // walking armed
    case 15: // walking in war mode
        for (int f = 0; f < 10; ++f) {
            frames.push_back(Standing(group, Stride(f, 4), Stride(f, action == 0 ? 3 : 1)));
        }
        break;
    case 2: // running
    case 3:
        for (int f = 0; f < 10; ++f) {
            frames.push_back(Standing(group, Stride(f, 6), Stride(f, 5)));
        }
        break;
    case 21: // dying; the last frame is what the corpse shows
    case 22:
        for (int f = 0; f < 6; ++f) {
            frames.push_back(Fallen(group, f));
        }
        break;
    case 5: // idle: looking around, then stretching
    case 6:
        for (int f = 0; f < 5; ++f) {
            frames.push_back(Standing(group, 0, action == 5 ? Stride(f, 2) : f % 2));
        }
        break;
    default: // standing, war stances, sitting
        frames.push_back(Standing(group, 0, action == 4 ? 0 : 1));
        break;
    }
    return frames;
}

// A worn item's frames: the same cycle and anchor as the figure, only the item's pixels.
AnimFrame Worn(const AnimFrame& body, uint16_t animId, int group) {
    AnimFrame f = body;
    std::fill(f.index.begin(), f.index.end(), Clear);
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < f.width && y < f.height) {
            f.index[static_cast<size_t>(y * f.width + x)] = 1;
        }
    };
    if (f.width != kWidth) {
        // Lying down (a corpse): a short stripe where the head lies.
        for (int x = 0; x < 6; ++x) {
            for (int y = f.height / 2 - 3; y < f.height / 2 + 2; ++y) {
                set(x + (animId == kHatAnim ? 0 : 8), y);
            }
        }
        return f;
    }
    const int cx = kWidth / 2;
    if (animId == kHatAnim) {
        for (int y = 0; y < 4; ++y) {
            for (int x = cx - 6 + y; x < cx + 6 - y; ++x) {
                set(x, y);
            }
        }
        for (int x = cx - 7; x < cx + 7; ++x) {
            set(x, 4);
        }
    } else {
        // The cape hangs behind the shoulders; seen from behind (group 0) it covers the back.
        const int width = group == 0 ? 14 : 4;
        const int left = group == 0 ? cx - 7 : (group <= 2 ? cx - 8 : cx + 4);
        for (int y = 15; y < 44; ++y) {
            for (int x = left; x < left + width; ++x) {
                set(x, y);
            }
        }
    }
    return f;
}

std::vector<uint16_t> WornPalette(uint16_t animId) {
    std::vector<uint16_t> p(256, 0);
    // The hat is brown; the cape grey (hued when worn with a hue) with a coloured rim.
    p[1] = animId == kHatAnim ? Rgb(14, 8, 3) : Rgb(18, 18, 18);
    return p;
}

// The tall creature: a column 16 wide and 140 high whose foot reaches 100 pixels below the
// anchor, so that it is drawn in slices.
std::vector<AnimFrame> GiantFrames(int action, int group) {
    const int count = action == 0 ? 10 : (action == 2 || action == 3) ? 4 : 1;
    std::vector<AnimFrame> frames;
    for (int n = 0; n < count; ++n) {
        AnimFrame f;
        f.width = 16 + group;
        f.height = 140;
        f.anchorX = f.width / 2;
        f.anchorY = -100;
        f.index.assign(static_cast<size_t>(f.width * f.height), 1);
        for (int y = 0; y < f.height; y += 11) {
            for (int x = 0; x < f.width; ++x) {
                f.index[static_cast<size_t>(y * f.width + x)] = 2;
            }
        }
        f.index[static_cast<size_t>((10 + n) * f.width + f.width / 2)] = 3;
        frames.push_back(f);
    }
    return frames;
}

} // namespace

FORGE_WRITER(AnimFile, 20) {
    IndexedFile& anim = install.Indexed("anim.idx", "anim.mul");
    static const int actions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 21, 22, 25};
    for (int body : {400, 401}) {
        std::vector<uint16_t> palette = Palette(body);
        for (int action : actions) {
            for (int group = 0; group < 5; ++group) {
                uint32_t item = static_cast<uint32_t>(35000 + 175 * (body - 400) + 5 * action + group);
                anim.Put(item, EncodeAnimation(palette, Frames(action, group)));
            }
        }
    }
    for (uint16_t animId : {kHatAnim, kCapeAnim}) {
        std::vector<uint16_t> palette = WornPalette(animId);
        for (int action : actions) {
            for (int group = 0; group < 5; ++group) {
                std::vector<AnimFrame> frames;
                for (const AnimFrame& body : Frames(action, group)) {
                    frames.push_back(Worn(body, animId, group));
                }
                uint32_t item = static_cast<uint32_t>(35000 + 175 * (animId - 400) + 5 * action + group);
                anim.Put(item, EncodeAnimation(palette, frames));
            }
        }
    }
    // The horse standing under its rider (action 25): a body, four legs and a head, per group.
    std::vector<uint16_t> horse(256, 0);
    horse[1] = Rgb(18, 11, 5);
    horse[2] = Rgb(6, 4, 2);
    for (int group = 0; group < 5; ++group) {
        AnimFrame f;
        f.width = 44;
        f.height = 30;
        f.anchorX = 22;
        f.anchorY = -2;
        f.index.assign(static_cast<size_t>(f.width * f.height), Clear);
        auto set = [&](int x, int y, uint8_t c) { f.index[static_cast<size_t>(y * f.width + x)] = c; };
        for (int y = 6; y < 18; ++y) {
            for (int x = 6; x < 38; ++x) {
                set(x, y, 1);
            }
        }
        for (int leg : {8, 14, 28, 34}) {
            for (int y = 18; y < 30; ++y) {
                set(leg, y, 2);
                set(leg + 1, y, 2);
            }
        }
        const int head = group < 2 ? 2 : 36;
        for (int y = 0; y < 8; ++y) {
            for (int x = head; x < head + 6; ++x) {
                set(x, y, 1);
            }
        }
        uint32_t item = static_cast<uint32_t>(35000 + 175 * (kHorseAnim - 400) + 5 * 25 + group);
        anim.Put(item, EncodeAnimation(horse, {f}));
    }
    std::vector<uint16_t> giant(256, 0);
    giant[1] = Rgb(16, 6, 20);
    giant[2] = Rgb(24, 14, 28);
    giant[3] = Rgb(31, 31, 0);
    for (int action : {0, 1, 2, 3}) {
        for (int group = 0; group < 5; ++group) {
            uint32_t item = static_cast<uint32_t>(110 * kGiantBody + 5 * action + group);
            anim.Put(item, EncodeAnimation(giant, GiantFrames(action, group)));
        }
    }
}

} // namespace forge
