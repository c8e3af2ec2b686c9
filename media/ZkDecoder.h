#pragma once
// The Zk video decoder: four frame kinds, chosen by the chunk tag. Kinds 1 and 2 are 8-bit
// palette frames (an LZ-packed key frame and a delta frame of 4 x 4 blocks moved from the
// previous frame or given explicitly); kinds 3 and 4 are transform-coded frames of 16 x 16
// macroblocks (ZkTransform.cpp). Every frame is decoded into the current 16-bit frame while the
// previous one stays readable; the player then shows it and the two change roles.
#include "render/PixelFormat.h"

#include <cstdint>
#include <span>
#include <vector>

constexpr int ZK_KIND_KEY = 1;
constexpr int ZK_KIND_DELTA = 2;
constexpr int ZK_KIND_COMPACT_DCT = 3;
constexpr int ZK_KIND_MPEG_DCT = 4;

constexpr int ZK_KEY_HEADER = 12;
constexpr int ZK_DELTA_HEADER = 12;
constexpr int ZK_DCT_HEADER = 8;

// A 16-bit frame: pitch in pixels. With width doubling every frame pixel is two pixels wide.
struct ZkFrame {
    uint16_t* pixels = nullptr;
    int pitch = 0;
};

// The colour conversion of the transform-coded kinds. Compact tables: a pixel is the sum of the
// three entries (contributions are signed and borrow from the fields above). Range tables: three
// clamp tables of 512 entries (the upper 16 bits hold the copy raised by half a step, for the
// second pixel of a doubled pair) and four colour-difference tables in clamp-table entries.
struct ZkColorTables {
    int32_t lumaToPixel[128] = {};
    int32_t cbToPixel[128] = {};
    int32_t crToPixel[128] = {};
    uint32_t clampRed[512] = {};
    uint32_t clampGreen[512] = {};
    uint32_t clampBlue[512] = {};
    int32_t blueOfCb[256] = {};
    int32_t redOfCr[256] = {};
    int32_t greenOfCb[256] = {};
    int32_t greenOfCr[256] = {};
    // The three clamp tables again, for every luminance sample kept within lumaLow to lumaHigh
    // plus any colour-difference offset into them, so that a pixel needs one clamp, not three:
    // entry rangeBias + v is the clamp table's entry at v clamped to 0 to 511.
    static constexpr int kRangeSpan = 1664;
    int32_t lumaLow = 0;
    int32_t lumaHigh = 0;
    int32_t rangeBias = 0;
    uint32_t rangeRed[kRangeSpan] = {};
    uint32_t rangeGreen[kRangeSpan] = {};
    uint32_t rangeBlue[kRangeSpan] = {};
};

struct ZkDecoder {
    bool decoderOpen = false;
    PixelLayout layout = PixelLayout::RGB555;
    bool doubleWidth = false;
    int brightness = 100;
    // The largest frame the stream may have (the screen); the first frame fixes the size.
    int maxWidth = 640;
    int maxHeight = 480;
    int frameWidth = 0;
    int frameHeight = 0;

    int quantFlag = 0;
    int noSkipFlags = 0;
    int quality = 0;
    int paletteCount = 0;
    int vectorCount = 0;
    int rawBlockCount = 0;
    int quadBlockCount = 0;
    int blockIndexBits = 0;
    bool haveKeyFrame = false;

    // The 8-bit frames, padded to whole 4 x 4 blocks.
    int indexPitch = 0;
    int indexRows = 0;
    std::vector<uint8_t> indexFrame;
    std::vector<uint8_t> prevIndexFrame;
    std::vector<uint8_t> unpacked;
    std::vector<uint32_t> blockIndexes;
    std::vector<uint8_t> blockList;
    std::vector<int32_t> vectorFields;

    uint8_t palette[256][3] = {};
    uint16_t paletteToPixel[256] = {};
    // Two palette indexes (the first in the low byte) to their two pixels, made from
    // paletteToPixel when it changes (pairFor is the table it was made from).
    std::vector<uint32_t> pairToPixels;
    uint16_t pairFor[256] = {};

    ZkColorTables tables;
    int32_t dequant[64] = {};
    float transformScale[64] = {};
    // dequant x transformScale: a level times this is the transform's input.
    float levelScale[64] = {};
};

// Prepares the decoder for a movie on a screen of the given layout.
void ZkOpen(ZkDecoder& zk, PixelLayout layout, bool doubleWidth, int brightness, int maxWidth, int maxHeight);
void ZkClose(ZkDecoder& zk);
// The colour tables of the transform-coded kinds for the decoder's layout and brightness.
void ZkBuildColorTables(ZkDecoder& zk);

// Reads a frame's size from its header without decoding it; false when the header is short.
bool ZkFrameSize(int kind, std::span<const uint8_t> payload, int& width, int& height);

// Decodes a frame into current (frameWidth x frameHeight pixels, twice as wide when doubling);
// previous is the last frame (skipped macroblocks and, for kind 2, nothing: the decoder keeps its
// own 8-bit reference). False, with a log line, when the frame is malformed or its size does not
// fit the stream: current then holds the previous picture or a partly decoded one.
bool ZkDecodeFrame(ZkDecoder& zk, int kind, std::span<const uint8_t> payload, ZkFrame current,
                   ZkFrame previous);

// The transform-coded kinds (ZkTransform.cpp), called by ZkDecodeFrame with the header read.
bool ZkDecodeCompactDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current);
bool ZkDecodeMpegDct(ZkDecoder& zk, std::span<const uint8_t> data, ZkFrame current, ZkFrame previous);
// The dequantisation table of a kind 3 or 4 frame at the decoder's quality.
void ZkBuildDequantTable(ZkDecoder& zk, int kind);
// The 8 x 8 inverse transform of coefficients already scaled for it (ZkDecoder::transformScale)
// into samples.
void ZkInverseTransform(float coefficients[64], int32_t samples[64]);
