#pragma once
// The movie's sound codecs. Whatever the source, the output is interleaved 16-bit stereo
// (left, right); mono sources are written to both channels.
//   codec 0: 16-bit PCM, a 32-bit sample count and then the samples;
//   codec 7: 4-bit block ADPCM with the four two-tap prediction filters of CD-ROM XA audio;
//   codec 10: IMA ADPCM, one byte per stereo sample (left in the high nibble).
#include <cstddef>
#include <cstdint>
#include <span>

constexpr int MOVIE_CODEC_PCM = 0;
constexpr int MOVIE_CODEC_XA_ADPCM = 7;
constexpr int MOVIE_CODEC_IMA_ADPCM = 10;

constexpr size_t ADPCM_MONO_BLOCK = 15;
constexpr size_t ADPCM_STEREO_BLOCK = 30;
constexpr int ADPCM_SAMPLES_PER_BLOCK = 28;
// The chunk's own history at its start: four 16-bit samples after 4 unused bytes.
constexpr size_t ADPCM_CHUNK_HEADER = 12;

// The two last samples of a channel of the XA-filter ADPCM (1 the latest, 2 the one before).
struct AdpcmHistory {
    int32_t left1 = 0;
    int32_t left2 = 0;
    int32_t right1 = 0;
    int32_t right2 = 0;
};

// The IMA ADPCM state carried from chunk to chunk: predictors and step positions, left in the
// low half and right in the high half.
struct ImaAdpcmState {
    uint32_t predictors = 0;
    uint32_t indexes = 0;
};

// Decodes blockCount blocks of 15 (mono) or 30 (stereo) bytes from blocks into out, 28 stereo
// samples (56 int16 values) per block. The caller checks that blocks and out are large enough.
void DecodeAdpcmMonoBlock(size_t blockCount, AdpcmHistory& history, const uint8_t* blocks, int16_t*& out);
void DecodeAdpcmStereoBlock(size_t blockCount, AdpcmHistory& history, const uint8_t* blocks, int16_t*& out);
// Decodes byteCount bytes, each one stereo sample, into 2 x byteCount int16 values.
void DecodeImaAdpcmStereo(const uint8_t* payload, int16_t* out, size_t byteCount, ImaAdpcmState& state);

// The stereo bytes a sound chunk payload decodes to; -1 when the payload is malformed (a PCM
// count that does not agree with the payload, an ADPCM chunk shorter than its header). An
// unknown codec decodes to 0 bytes.
int64_t MovieSoundDecodedLength(int codec, int channels, std::span<const uint8_t> payload);
// Decodes a payload into out (at least MovieSoundDecodedLength bytes, as int16 pairs). False
// when the payload is malformed.
bool DecodeMovieSound(int codec, int channels, std::span<const uint8_t> payload, int16_t* out,
                      ImaAdpcmState& ima);
