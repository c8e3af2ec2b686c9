// The movie's sound codecs against samples worked out by hand from their formulas, and the
// container's tag table and sound header values.
#include "media/MovieSound.h"
#include "media/MoviePlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The header byte holds the filter in its high nibble and the shift in its low one. A sample is
// its signed nibble shifted left by 20 - shift, plus the filter's taps times the two samples
// before, plus 128, all shifted right by 8. With filter 1 after 1,000, a nibble of 0 gives (240 x
// 1,000 + 128) >> 8 = 938.
TEST(MovieSoundTest, AdpcmMonoBlocksDecodeToTheFilterFormula) {
    struct Case {
        const char* what;
        uint8_t header;
        std::vector<uint8_t> data; // the first data bytes (the rest of the block 0)
        // The two samples that come before the block, latest first. For filter 2 the taps are 460
        // and -208: (1 << 20) + 460 x 100 - 208 x 50 + 128, shifted right by 8, is 4,235.
        int latest;
        int previous;
        std::vector<int16_t> want; // the first samples
    } cases[] = {
        {"filter 0, shift 12: the nibbles themselves",
         0x0C,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         0,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, -8, -7, -6, -5, -4, -3, -2, -1}},
        {"filter 1 adds 240/256 of the latest sample", 0x1C, {0x00, 0x10}, 1000, 0, {938, 879, 825, 773}},
        {"filter 2, shift 0, with both taps", 0x20, {0x10}, 100, 50, {4235}},
        {"the sum is clamped to 16 bits", 0x10, {0x70}, 32767, 0, {32767}},
        {"a filter above 3 is read as filter 0", 0x7C, {0x12}, 500, 400, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One header byte and 14 data bytes with two nibbles each give 28 samples, written to both
        // channels: 56 values.
        std::vector<uint8_t> block(15, 0);
        block[0] = c.header;
        std::copy(c.data.begin(), c.data.end(), block.begin() + 1);
        AdpcmHistory history;
        history.left1 = c.latest;
        history.left2 = c.previous;
        // Filled with a value that no case expects, so a sample left unwritten shows up.
        std::vector<int16_t> out(56, 0x7777);
        int16_t* write = out.data();
        DecodeAdpcmMonoBlock(1, history, block.data(), write);
        // The decoder moves the write pointer past what it wrote, so blocks can follow each other
        // in one buffer.
        EXPECT_EQ(write, out.data() + 56);
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(out[2 * i], c.want[i]) << "sample " << i;
            EXPECT_EQ(out[2 * i + 1], c.want[i]) << "mono goes to both channels";
        }
    }
}

// The first byte holds both filters and the second both shifts, left in the high nibble. Each data
// byte is one sample pair in the same order: 0x71 is 7 for the left and 1 for the right, and 0xF0
// is -1 and 0.
TEST(MovieSoundTest, AdpcmStereoBlocksKeepTheChannelsApart) {
    std::vector<uint8_t> block(30, 0);
    block[0] = 0x01; // left filter 0, right filter 1
    block[1] = 0xC0; // left shift 12, right shift 0
    block[2] = 0x71;
    block[3] = 0xF0;
    AdpcmHistory history;
    std::vector<int16_t> out(56);
    int16_t* write = out.data();
    DecodeAdpcmStereoBlock(1, history, block.data(), write);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 4096); // (1 << 20) + 128 >> 8
    EXPECT_EQ(out[2], -1);
    // The right channel goes on from its own 4,096 and gives 3,840. Had the left's 7 got into its
    // history, the result would be far off.
    EXPECT_EQ(out[3], (240 * 4096 + 128) >> 8);
}

// Each byte is one stereo pair, the left nibble high. The state starts at zero, so the first step
// is 7.
TEST(MovieSoundTest, ImaAdpcmStepsFromTheFirstByte) {
    const uint8_t bytes[] = {0x70, 0x70, 0x08};
    std::vector<int16_t> out(6);
    ImaAdpcmState state;
    DecodeImaAdpcmStereo(bytes, out.data(), 3, state);
    // Left: step 7 with nibble 7 gives 0 + 7 + 3 + 1, position 8; step 16 gives 2 + 16 + 8 + 4,
    // position 16; nibble 0 with step 34 adds 4, position 15. Right: nibble 0 and then 8 at step
    // 7 add nothing, and the position stays at 0.
    EXPECT_EQ(out, (std::vector<int16_t>{11, 0, 41, 0, 45, 0}));
    // The left channel's last sample and step position stay in the state; the right channel's are
    // 0 and add nothing to either number.
    EXPECT_EQ(state.predictors, 45u);
    EXPECT_EQ(state.indexes, 15u);
}

TEST(MovieSoundTest, ChunkLengthsByCodec) {
    // A little-endian count of 3 samples, then three 16-bit samples.
    std::vector<uint8_t> pcm = {3, 0, 0, 0, 1, 0, 2, 0, 3, 0};
    std::vector<int16_t> out(6);
    ImaAdpcmState ima;
    // Lengths are in bytes of 16-bit stereo output: 3 samples x 2 channels x 2 bytes.
    EXPECT_EQ(MovieSoundDecodedLength(MOVIE_CODEC_PCM, 1, pcm), 12);
    ASSERT_TRUE(DecodeMovieSound(MOVIE_CODEC_PCM, 1, pcm, out.data(), ima));
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 2, 2, 3, 3}));
    // A count that does not agree with the payload is refused.
    pcm[0] = 4;
    EXPECT_EQ(MovieSoundDecodedLength(MOVIE_CODEC_PCM, 1, pcm), -1);
    EXPECT_FALSE(DecodeMovieSound(MOVIE_CODEC_PCM, 1, pcm, out.data(), ima));
    // Codec 7 stereo: 12 + 30 x 2 bytes and a partial block give 56 stereo samples.
    EXPECT_EQ(MovieSoundDecodedLength(MOVIE_CODEC_XA_ADPCM, 2, std::vector<uint8_t>(12 + 60 + 7)), 224);
    // 11 bytes cannot hold the 12 that precede the blocks.
    EXPECT_EQ(MovieSoundDecodedLength(MOVIE_CODEC_XA_ADPCM, 1, std::vector<uint8_t>(11)), -1);
    // No header here: 5 bytes are 5 stereo pairs of 4 bytes each.
    EXPECT_EQ(MovieSoundDecodedLength(MOVIE_CODEC_IMA_ADPCM, 2, std::vector<uint8_t>(5)), 20);
    // An unknown codec gives 0, apart from the -1 of a malformed payload.
    EXPECT_EQ(MovieSoundDecodedLength(99, 2, std::vector<uint8_t>(5)), 0);
}

// The roles are 0 for a sound header, 1 for a frame, 2 for sound data, 4 for a chunk to skip, -1
// for the end and -2 for an unknown tag. The kind is other than 0 for frames only. Many tags are
// also taken with their bytes reversed, as "lHCS" for "SCHl", but case counts: "schl" is unknown.
TEST(MovieContainerTest, TagTable) {
    struct Case {
        const char* tag;
        int role;
        int kind;
    } cases[] = {
        {"SCHl", 0, 0}, {"1SNh", 0, 0}, {"lHCS", 0, 0},  {"SEAD", 0, 0},  {"SCDl", 2, 0},
        {"1SNd", 2, 0}, {"SNDC", 2, 0}, {"CDNS", 2, 0},  {"SCCl", 4, 0},  {"SCLl", 4, 0},
        {"lCCS", 4, 0}, {"lLCS", 4, 0}, {"SCEl", -1, 0}, {"1SNe", -1, 0}, {"SEND", -1, 0},
        {"TGVk", 1, 1}, {"kVGT", 1, 1}, {"TGVf", 1, 2},  {"fVGT", 1, 2},  {"MZKf", 1, 3},
        {"pQGT", 1, 3}, {"ZK2f", 1, 4}, {"pIQT", 1, 4},  {"XXXX", -2, 0}, {"schl", -2, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1, so the expected 0 proves that kind is set even for an unknown tag.
        int kind = -1;
        EXPECT_EQ(MovieTagRole(c.tag, kind), c.role) << c.tag;
        EXPECT_EQ(kind, c.kind) << c.tag;
    }
}

// A record is an id, a length and that many bytes, highest first; 0x8A closes the list and has no
// length. Values of one to three bytes are extended from their own top bit: 0xAC 0x44 alone is
// 44,100 - 65,536 = -21,436, and with a zero byte before it 44,100.
TEST(MovieContainerTest, SoundHeaderValuesAreSignedBigEndian) {
    struct Case {
        const char* what;
        std::vector<uint8_t> records; // after the 0xFD marker
        MovieSoundHeader want;
    } cases[] = {
        {"no records: the defaults", {0x8A}, {16, 1, 0, 22050}},
        {"the four values",
         {0x81, 1, 8, 0x82, 1, 2, 0x83, 1, 7, 0x84, 2, 0x56, 0x22, 0x8A},
         {8, 2, 7, 22050}},
        {"a byte above 0x7F is negative", {0x82, 1, 0x80, 0x8A}, {16, -128, 0, 22050}},
        {"two bytes above 0x7FFF", {0x84, 2, 0xAC, 0x44, 0x8A}, {16, 1, 0, 0xAC44 - 65536}},
        {"three bytes above 0x7FFFFF", {0x84, 3, 0xFF, 0xFF, 0xFF, 0x8A}, {16, 1, 0, -1}},
        {"four bytes stay as they are", {0x84, 4, 0x00, 0x00, 0xAC, 0x44, 0x8A}, {16, 1, 0, 44100}},
        {"three bytes under the limit", {0x84, 3, 0x00, 0xAC, 0x44, 0x8A}, {16, 1, 0, 44100}},
        {"other records are skipped", {0x85, 4, 1, 2, 3, 4, 0x83, 1, 10, 0x8A}, {16, 1, 10, 22050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The early record's data looks like the start of a codec record (0x83). It must be passed
        // over by its length, or the records after the marker would be misread.
        std::vector<uint8_t> payload = {0, 0, 0, 0, 0x01, 2, 0x83, 9, 0xFD}; // a record before the marker
        payload.insert(payload.end(), c.records.begin(), c.records.end());
        // New for each case, so a value without a record shows its default.
        MovieSoundHeader h;
        EXPECT_TRUE(MovieParseSoundHeader(payload.data(), payload.size(), h));
        EXPECT_EQ(h.bitsPerSample, c.want.bitsPerSample);
        EXPECT_EQ(h.channels, c.want.channels);
        EXPECT_EQ(h.soundCodec, c.want.soundCodec);
        EXPECT_EQ(h.sampleRate, c.want.sampleRate);
    }
    // The record claims 3 bytes and one is left, so the header is refused.
    const std::vector<uint8_t> cut = {0, 0, 0, 0, 0xFD, 0x84, 3, 0x00};
    MovieSoundHeader h;
    EXPECT_FALSE(MovieParseSoundHeader(cut.data(), cut.size(), h));
}

} // namespace
