// chardata.mul (speech and emote hues of the five character slots) and ignore.lst (34-byte
// records of a 30-byte name and a serial).
#include "Forge.h"

namespace forge {

FORGE_WRITER(CharDataFile, 10) {
    Bytes b;
    static const uint16_t speech[5] = {690, 53, 690, 1153, 690};
    static const uint16_t emote[5] = {549, 549, 33, 549, 549};
    for (uint16_t h : speech) {
        b.u16(h);
    }
    for (uint16_t h : emote) {
        b.u16(h);
    }
    install.File("chardata.mul") = std::move(b.data);
}

FORGE_WRITER(IgnoreListFile, 10) {
    Bytes b;
    b.text("Loud Larry", 30).u32(0x00012345);
    b.text("Spammy Sam", 30).u32(0x00054321);
    install.File("ignore.lst") = std::move(b.data);
}

} // namespace forge
