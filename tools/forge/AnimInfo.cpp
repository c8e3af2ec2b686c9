// animinfo.mul: 1,000 bodies of two signed bytes, frames per tile walking and running.
#include "Forge.h"

namespace forge {

FORGE_WRITER(AnimInfoFile, 10) {
    Bytes b;
    for (int body = 0; body < 1000; ++body) {
        // Animals (bodies below 200) take longer strides than people.
        b.u8(body < 200 ? 5 : 4).u8(body < 200 ? 3 : 2);
    }
    install.File("animinfo.mul") = std::move(b.data);
}

} // namespace forge
