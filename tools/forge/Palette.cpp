// palette.mul: 256 colours of three bytes (red, green, blue), a 6 x 6 x 6 colour cube and a grey
// ramp.
#include "Forge.h"

namespace forge {

FORGE_WRITER(PaletteFile, 10) {
    Bytes b;
    for (int i = 0; i < 216; ++i) {
        b.u8((i / 36) * 51).u8(((i / 6) % 6) * 51).u8((i % 6) * 51);
    }
    for (int i = 0; i < 40; ++i) {
        int g = i * 255 / 39;
        b.u8(g).u8(g).u8(g);
    }
    install.File("palette.mul") = std::move(b.data);
}

} // namespace forge
