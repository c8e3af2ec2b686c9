// Any bytes as a movie file: chunks read, sound decoded into the ring, frames of every kind
// decoded, as the player does, without pacing or output.
#include "media/MoviePlayer.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint16_t> a(640 * 480);
    static std::vector<uint16_t> b(640 * 480);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    MovieParams params;
    params.flags = MOVIE_CALLER_MEMORY | MOVIE_CALLER_FILE | MOVIE_SOUND |
                   (size > 0 && (data[0] & 1) ? MOVIE_DOUBLE_WIDTH : 0);
    params.hmmio = &in;
    params.pFrameMemory = a.data();
    params.pPrevFrameMemory = b.data();
    params.screenWidth = 320;
    params.screenHeight = 240;
    MovieDecodeAll("", params);
    return 0;
}
