/*
 * Turns the payload of one movie sound chunk into interleaved 16-bit stereo samples, for plain
 * PCM, XA-filter block ADPCM and IMA ADPCM. DecodeMovieSound first has MovieSoundDecodedLength
 * check the payload, then reads any header and hands the rest to the matching decoder. The same
 * length tells a caller how large the output must be, so the two functions have to agree on what
 * each codec writes. XA chunks bring their own prediction history, while the IMA state belongs to
 * the caller and runs on from chunk to chunk, so IMA chunks must be decoded in order.
 */
#include "media/MovieSound.h"

#include "app/ByteReader.h"

#include <algorithm>

namespace {

// The weights of the four prediction filters, scaled by 256.
constexpr int32_t kFilterLatest[4] = {0, 240, 460, 392};
constexpr int32_t kFilterPrevious[4] = {0, 0, -208, -220};

constexpr int16_t kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kImaIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int32_t Clamp16(int32_t v) {
    return std::clamp<int32_t>(v, -32768, 32767);
}

// One nibble of the XA-filter ADPCM through filter f and shift s.
int32_t XaSample(uint32_t nibble, int filter, int shift, int32_t& latest, int32_t& previous) {
    // The left shift puts the nibble's sign bit in bit 31 and the shift back extends it. The
    // result is scaled by 256 like the filter weights: nibble 7 with shift 12 gives 0x70000000 >>
    // 20 = 1792, and without prediction (1792 + 128) >> 8 = 7, the 128 being there to round.
    const int32_t raw = static_cast<int32_t>(static_cast<uint32_t>(nibble) << 28) >> (shift + 8);
    const int32_t predicted = raw + kFilterLatest[filter] * latest + kFilterPrevious[filter] * previous + 128;
    const int32_t sample = Clamp16(predicted >> 8);
    previous = latest;
    latest = sample;
    return sample;
}

// A filter number above 3 has no weights: it is read as filter 0 (the nibbles alone).
int FilterOf(uint32_t nibble) {
    return nibble <= 3 ? static_cast<int>(nibble) : 0;
}

// Bit 3 of the nibble is the sign; bits 2, 1 and 0 add the step, its half and its quarter to a
// base of an eighth. From predictor 0 and index 0 (step 7), nibble 7 gives 0 + 7 + 3 + 1 = 11 and
// moves the index to 8. The index must be 0 to 88 on entry, and the last clamp keeps it there for
// the next call.
int16_t ImaStep(uint32_t nibble, int32_t& predictor, int32_t& index) {
    const int32_t step = kImaSteps[index];
    int32_t diff = step >> 3;
    if (nibble & 4) {
        diff += step;
    }
    if (nibble & 2) {
        diff += step >> 1;
    }
    if (nibble & 1) {
        diff += step >> 2;
    }
    predictor = Clamp16(nibble & 8 ? predictor - diff : predictor + diff);
    index = std::clamp(index + kImaIndexAdjust[nibble & 7], 0, 88);
    return static_cast<int16_t>(predictor);
}

} // namespace

// A block is one header byte (filter high, shift low) and 14 data bytes of two samples each, high
// nibble first. Only the left history is used, and it runs on across blocks. out is a reference
// and ends up just past the last sample written.
void DecodeAdpcmMonoBlock(size_t blockCount, AdpcmHistory& history, const uint8_t* blocks, int16_t*& out) {
    for (size_t b = 0; b < blockCount; ++b, blocks += ADPCM_MONO_BLOCK) {
        const int filter = FilterOf(blocks[0] >> 4);
        const int shift = blocks[0] & 15;
        for (size_t i = 1; i < ADPCM_MONO_BLOCK; ++i) {
            for (const uint32_t nibble :
                 {static_cast<uint32_t>(blocks[i] >> 4), static_cast<uint32_t>(blocks[i] & 15)}) {
                const int16_t s =
                    static_cast<int16_t>(XaSample(nibble, filter, shift, history.left1, history.left2));
                *out++ = s;
                *out++ = s;
            }
        }
    }
}

// Here the header takes two bytes, the filters and then the shifts, with the left channel in the
// high nibble of both. Each of the 28 data bytes holds one left and one right sample.
void DecodeAdpcmStereoBlock(size_t blockCount, AdpcmHistory& history, const uint8_t* blocks, int16_t*& out) {
    for (size_t b = 0; b < blockCount; ++b, blocks += ADPCM_STEREO_BLOCK) {
        const int leftFilter = FilterOf(blocks[0] >> 4);
        const int rightFilter = FilterOf(blocks[0] & 15);
        const int leftShift = blocks[1] >> 4;
        const int rightShift = blocks[1] & 15;
        for (size_t i = 2; i < ADPCM_STEREO_BLOCK; ++i) {
            *out++ = static_cast<int16_t>(
                XaSample(blocks[i] >> 4, leftFilter, leftShift, history.left1, history.left2));
            *out++ = static_cast<int16_t>(
                XaSample(blocks[i] & 15, rightFilter, rightShift, history.right1, history.right2));
        }
    }
}

void DecodeImaAdpcmStereo(const uint8_t* payload, int16_t* out, size_t byteCount, ImaAdpcmState& state) {
    int32_t leftPredictor = static_cast<int16_t>(state.predictors & 0xFFFF);
    int32_t rightPredictor = static_cast<int16_t>(state.predictors >> 16);
    // The indexes come from the caller's state and go straight into the 89-entry step table, so
    // they are limited before the first lookup.
    int32_t leftIndex = std::clamp<int32_t>(static_cast<int16_t>(state.indexes & 0xFFFF), 0, 88);
    int32_t rightIndex = std::clamp<int32_t>(static_cast<int16_t>(state.indexes >> 16), 0, 88);
    for (size_t i = 0; i < byteCount; ++i) {
        *out++ = ImaStep(payload[i] >> 4, leftPredictor, leftIndex);
        *out++ = ImaStep(payload[i] & 15, rightPredictor, rightIndex);
    }
    // A negative left predictor has its upper 16 bits set and must be masked, or it would
    // overwrite the right half. The indexes are 0 to 88 and need no mask.
    state.predictors =
        (static_cast<uint32_t>(leftPredictor) & 0xFFFF) | (static_cast<uint32_t>(rightPredictor) << 16);
    state.indexes = static_cast<uint32_t>(leftIndex) | (static_cast<uint32_t>(rightIndex) << 16);
}

int64_t MovieSoundDecodedLength(int codec, int channels, std::span<const uint8_t> payload) {
    const bool stereo = channels == 2;
    switch (codec) {
    case MOVIE_CODEC_PCM: {
        ByteReader r(payload);
        const uint32_t count = r.U32LE();
        // The product is taken in 64 bits: in 32 bits a stereo count of 0x40000000 would wrap to 0
        // and agree with an empty payload.
        if (!r.Ok() || static_cast<uint64_t>(count) * (stereo ? 4 : 2) != r.Remaining()) {
            return -1;
        }
        return static_cast<int64_t>(count) * 4;
    }
    case MOVIE_CODEC_XA_ADPCM: {
        if (payload.size() < ADPCM_CHUNK_HEADER) {
            return -1;
        }
        // The division drops an incomplete block at the end. A mono payload of 12 + 31 bytes holds
        // 2 blocks, which decode to 2 * 28 * 4 = 224 bytes.
        const size_t blocks =
            (payload.size() - ADPCM_CHUNK_HEADER) / (stereo ? ADPCM_STEREO_BLOCK : ADPCM_MONO_BLOCK);
        return static_cast<int64_t>(blocks) * ADPCM_SAMPLES_PER_BLOCK * 4;
    }
    case MOVIE_CODEC_IMA_ADPCM:
        return static_cast<int64_t>(payload.size()) * 4;
    default:
        return 0;
    }
}

bool DecodeMovieSound(int codec, int channels, std::span<const uint8_t> payload, int16_t* out,
                      ImaAdpcmState& ima) {
    // With malformed payloads turned away here, the cases below can read the header and the
    // counted samples without checking sizes again.
    const int64_t length = MovieSoundDecodedLength(codec, channels, payload);
    if (length < 0) {
        return false;
    }
    const bool stereo = channels == 2;
    ByteReader r(payload);
    switch (codec) {
    case MOVIE_CODEC_PCM: {
        const uint32_t count = r.U32LE();
        for (uint32_t i = 0; i < count; ++i) {
            const int16_t left = r.I16LE();
            const int16_t right = stereo ? r.I16LE() : left;
            *out++ = left;
            *out++ = right;
        }
        return r.Ok();
    }
    case MOVIE_CODEC_XA_ADPCM: {
        r.Skip(4);
        AdpcmHistory history;
        history.left1 = r.I16LE();
        history.left2 = r.I16LE();
        history.right1 = r.I16LE();
        history.right2 = r.I16LE();
        // Going back from the decoded length (112 bytes a block) gives the same block count that
        // the output was sized for.
        const size_t blockCount = static_cast<size_t>(length) / (ADPCM_SAMPLES_PER_BLOCK * 4);
        if (stereo) {
            DecodeAdpcmStereoBlock(blockCount, history, r.Current(), out);
        } else {
            DecodeAdpcmMonoBlock(blockCount, history, r.Current(), out);
        }
        return r.Ok();
    }
    case MOVIE_CODEC_IMA_ADPCM:
        DecodeImaAdpcmStereo(payload.data(), out, payload.size(), ima);
        return true;
    default:
        return true;
    }
}
