// Gump art and static art for the tests and the first screens: a 640 x 480 main-menu
// background, a nine-piece framed panel, buttons, check boxes, a scroll bar and a few item arts.
// Ids 0x1000-0x1FFF of the gump art ("gumpidx.mul"/"gumpart.mul") and of the item art
// ("artidx.mul"/"art.mul", at entry 0x4000 + id).
#include "Forge.h"
#include "Pictures.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Painter = std::function<uint16_t(int x, int y)>;
using forge::Rgb;

// The picture a painter gives, pixel by pixel.
forge::Picture Paint(int width, int height, const Painter& paint) {
    forge::Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.Set(x, y, paint(x, y));
        }
    }
    return picture;
}

std::vector<uint8_t> EncodeStatic(int width, int height, const Painter& paint) {
    return forge::EncodeItemArt(Paint(width, height, paint));
}

void PutGump(forge::IndexedFile& gumps, uint32_t id, int width, int height, const Painter& paint) {
    const forge::Picture picture = Paint(width, height, paint);
    gumps.Put(id, forge::EncodeGumpArt(picture), forge::GumpExtra(picture));
}

// A bevelled stone: light top-left edge, dark bottom-right edge, speckled face.
uint16_t Stone(int x, int y, int w, int h, int base) {
    if (x == 0 || y == 0) {
        return Rgb(base + 8, base + 8, base + 7);
    }
    if (x == w - 1 || y == h - 1) {
        return Rgb(base - 6, base - 6, base - 6);
    }
    const int speckle = ((x * 7 + y * 13) % 5 == 0) ? 2 : 0;
    return Rgb(base + speckle, base + speckle, base - 1 + speckle);
}

} // namespace

FORGE_WRITER(PixelArtGumps, 50) {
    forge::IndexedFile& gumps = install.Indexed("gumpidx.mul", "gumpart.mul");

    // 0x1000: main-menu background, 640 x 480: a dusk sky over dark hills with a framed centre.
    PutGump(gumps, 0x1000, 640, 480, [](int x, int y) -> uint16_t {
        const bool frame = (x >= 160 && x < 480 && (y == 120 || y == 359)) ||
                           (y >= 120 && y < 360 && (x == 160 || x == 479));
        if (frame) {
            return Rgb(28, 24, 12);
        }
        if (x > 160 && x < 479 && y > 120 && y < 359) {
            return Rgb(4, 4, 6);
        }
        const int hill = 380 + ((x / 40) % 2 == 0 ? (x % 40) : 40 - (x % 40));
        if (y >= hill) {
            return Rgb(3, 8 + (y - hill) / 40, 3);
        }
        return Rgb(2 + y / 40, 2 + y / 60, 10 + y / 32);
    });

    // 0x1010-0x1018: a framed panel in nine pieces: corners, edges, centre (row by row).
    const int sizes[9][2] = {{16, 16}, {32, 16}, {16, 16}, {16, 32}, {32, 32},
                             {16, 32}, {16, 16}, {32, 16}, {16, 16}};
    for (int piece = 0; piece < 9; ++piece) {
        const int w = sizes[piece][0];
        const int h = sizes[piece][1];
        PutGump(gumps, 0x1010 + piece, w, h, [=](int x, int y) -> uint16_t {
            if (piece == 4) {
                return Rgb(18, 15, 10);
            }
            return Stone(x, y, w, h, 12);
        });
    }

    // 0x1020-0x1022: a button, 80 x 24: normal, pressed, highlighted. The corners are
    // transparent so the pixel test sees its rounded shape.
    for (int state = 0; state < 3; ++state) {
        PutGump(gumps, 0x1020 + state, 80, 24, [=](int x, int y) -> uint16_t {
            const bool corner = (x < 2 || x >= 78) && (y < 2 || y >= 22);
            if (corner) {
                return 0;
            }
            const int base = state == 1 ? 8 : state == 2 ? 16 : 12;
            if (state == 1) {
                return Stone(79 - x, 23 - y, 80, 24, base);
            }
            return Stone(x, y, 80, 24, base);
        });
    }

    // 0x1030, 0x1031: a check box, off and on.
    for (int on = 0; on < 2; ++on) {
        PutGump(gumps, 0x1030 + on, 16, 16, [=](int x, int y) -> uint16_t {
            if (x == 0 || y == 0 || x == 15 || y == 15) {
                return Rgb(24, 22, 16);
            }
            if (on && (x == y || x == 15 - y) && x > 2 && x < 13) {
                return Rgb(30, 28, 8);
            }
            return Rgb(6, 5, 4);
        });
    }

    // 0x1040-0x1043: scroll bar: up arrow, down arrow, track, thumb (16 wide).
    for (int part = 0; part < 4; ++part) {
        const int h = part == 2 ? 32 : 16;
        PutGump(gumps, 0x1040 + part, 16, h, [=](int x, int y) -> uint16_t {
            if (part == 2) {
                return x == 0 || x == 15 ? Rgb(8, 7, 5) : Rgb(14, 12, 9);
            }
            if (part == 3) {
                return Stone(x, y, 16, 16, 20);
            }
            const int row = part == 0 ? y : 15 - y;
            const bool arrow = row >= 4 && row < 12 && x >= 8 - (row - 4) && x <= 7 + (row - 4);
            return arrow ? Rgb(28, 26, 18) : Stone(x, y, 16, 16, 10);
        });
    }

    // 0x1050: a wide strip (1200 x 2) wider than the line buffer, for the tests.
    PutGump(gumps, 0x1050, 1200, 2,
            [](int x, int) -> uint16_t { return x < 1024 ? Rgb(31, 0, 0) : Rgb(0, 0, 31); });
}

FORGE_WRITER(PixelArtStatics, 50) {
    forge::IndexedFile& art = install.Indexed("artidx.mul", "art.mul");

    // 0x1000: a crate, 30 x 26, with a transparent notch at the top right.
    art.Put(0x4000 + 0x1000, EncodeStatic(30, 26, [](int x, int y) -> uint16_t {
                if (y < 4 && x >= 26) {
                    return 0;
                }
                if (x == 0 || y == 0 || x == 29 || y == 25 || x == y || x == 29 - y) {
                    return Rgb(12, 8, 3);
                }
                return Rgb(20, 14, 6);
            }));
    // 0x1001: a tree, 44 x 80: a grey crown (hued art) on a brown trunk, transparent around.
    art.Put(0x4000 + 0x1001, EncodeStatic(44, 80, [](int x, int y) -> uint16_t {
                const int dx = x - 22;
                const int dy = y - 24;
                if (dx * dx + dy * dy < 20 * 20) {
                    const int g = 10 + (x + y) % 12;
                    return Rgb(g, g, g);
                }
                if (y >= 40 && x >= 19 && x < 25) {
                    return Rgb(14, 9, 4);
                }
                return 0;
            }));
    // 0x1002: a lamp post, 8 x 60.
    art.Put(0x4000 + 0x1002, EncodeStatic(8, 60, [](int x, int y) -> uint16_t {
                if (y < 8) {
                    return Rgb(31, 28, 12);
                }
                return x >= 3 && x < 5 ? Rgb(6, 6, 7) : 0;
            }));
    // 0x1003: a wall piece, 44 x 64: a diagonal band of bricks.
    art.Put(0x4000 + 0x1003, EncodeStatic(44, 64, [](int x, int y) -> uint16_t {
                const int top = 22 - x / 2;
                if (y < top || y > top + 42) {
                    return 0;
                }
                return ((y - top) % 8 == 0 || (x + (y - top) / 8 * 4) % 11 == 0) ? Rgb(10, 9, 8)
                                                                                 : Rgb(19, 8, 5);
            }));
}
