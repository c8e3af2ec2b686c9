// Any bytes as a movie sound chunk: the first byte chooses the codec (0, 7, 10 or another) and
// the channels, the rest is the payload, decoded into a buffer of exactly its decoded length.
#include "media/MovieSound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const int codecs[4] = {MOVIE_CODEC_PCM, MOVIE_CODEC_XA_ADPCM, MOVIE_CODEC_IMA_ADPCM, 3};
    const int codec = codecs[data[0] & 3];
    const int channels = (data[0] & 4) ? 2 : 1;
    const std::span<const uint8_t> payload(data + 1, size - 1);
    const int64_t length = MovieSoundDecodedLength(codec, channels, payload);
    if (length < 0) {
        return 0;
    }
    std::vector<int16_t> out(static_cast<size_t>(length) / 2);
    ImaAdpcmState ima;
    ima.predictors = size > 2 ? static_cast<uint32_t>(data[1]) * 0x01010101u : 0;
    ima.indexes = size > 3 ? static_cast<uint32_t>(data[2]) * 0x00010001u : 0;
    DecodeMovieSound(codec, channels, payload, out.data(), ima);
    return 0;
}
