// The intro movie "music/intro.wve": a chunked container with a sound header, a tone in 4-bit
// block ADPCM interleaved with the frames, and frames of all four picture kinds: palette key and
// delta frames (a title and a sun rising over a landscape), transform-coded frames of the compact
// coding (a dusk sky with a moon) and of the MPEG-1 intra coding with copied macroblocks (a ball
// crossing a night field). Subtitles come from the language section "intro" (frames 0 to 149).
//
// For the decoder tests the forge also writes "music/intro-reference.bin": the source pictures
// of a few frames (count, then frame number, width, height and RGB bytes for each).
#include "Forge.h"
#include "Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace forge {
namespace {

// The size of the pictures being encoded: the intro's 320 x 240, or 640 x 480 for the
// benchmark's frames.
int kWidth = 320;
// The picture functions below read both sizes when they run, so a picture must be drawn and
// encoded under the same pair. BenchmarkMovie changes them for its own frames and sets them back
// at its end.
int kHeight = 240;
constexpr int kFrames = 150;
constexpr int kRate = 22050;
// At 22050 samples a second this makes 22050 / 15 = 1470 samples for one frame. IntroMovie rounds
// that to whole blocks of 28.
constexpr int kFramesPerSecond = 15;

// The parts are ints so that blends and differences need no casts, but they have to stay within 0
// to 255: PutReference and KeyFrame write each one as a single byte.
struct Rgb8 {
    int r, g, b;
};
using Image = std::vector<Rgb8>; // kWidth x kHeight

// The stored size counts the 8 bytes of tag and size too, so a 10-byte payload is written as 18
// and the empty closing chunk as 8.
void Chunk(Bytes& file, const char* tag, const std::vector<uint8_t>& payload) {
    file.raw(tag, 4).u32(static_cast<uint32_t>(payload.size() + 8)).append(payload);
}

// ---- Sound: a tone in the XA-filter ADPCM, mono blocks of 28 samples.

int16_t Tone(int n) {
    // The result depends on n alone, so SoundChunk can ask again for samples that belong to an
    // earlier chunk.
    const double t = static_cast<double>(n) / kRate;
    // A low chord that swells and fades every two seconds.
    const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * t / 2.0);
    const double s = std::sin(2 * M_PI * 220.0 * t) + 0.5 * std::sin(2 * M_PI * 330.0 * t);
    // The envelope runs from 0.1 to 1.0 and the two sines add up to less than 1.5, so the value
    // stays within 9000 either way and fits 16 bits without clamping.
    return static_cast<int16_t>(std::lround(6000.0 * envelope * s));
}

// Weights in 1/256 for the last decoded sample and the one before it. Filter 1 predicts 240/256 of
// the last sample; filter 2 takes 460/256 of it and subtracts 208/256 of the one before. Filter 0
// predicts zero, so there the nibble alone makes the sample.
constexpr int kLatest[4] = {0, 240, 460, 392};
constexpr int kBefore[4] = {0, 0, -208, -220};

// One block: the filter and shift with the least error, each nibble the nearest the decoder can
// reach from its history.
std::vector<uint8_t> EncodeBlock(const int16_t* samples, int& h1, int& h2) {
    // All 4 x 13 pairs of filter and shift are tried from the same starting history. h1 (the
    // latest sample) and h2 (the one before) are replaced only at the end, by the winner's decoded
    // samples, so the next block continues from what the decoder will hold.
    long bestError = -1;
    std::vector<uint8_t> best;
    int bestH1 = 0;
    int bestH2 = 0;
    for (int filter = 0; filter < 4; ++filter) {
        for (int shift = 0; shift <= 12; ++shift) {
            int a = h1;
            int b = h2;
            long error = 0;
            // One byte for filter and shift, then 28 nibbles in 14 bytes.
            std::vector<uint8_t> block(15, 0);
            block[0] = static_cast<uint8_t>((filter << 4) | shift);
            for (int i = 0; i < 28; ++i) {
                // The prediction is kept in 1/256 of a sample; the added 128 is one half, so the
                // later shift by 8 rounds to the nearest sample.
                const int predicted = kLatest[filter] * a + kBefore[filter] * b + 128;
                int bestNibble = 0;
                int bestValue = 0;
                long bestDiff = -1;
                for (int nibble = -8; nibble < 8; ++nibble) {
                    // Putting the nibble in the top four bits lets the right shift extend its
                    // sign. For -3, shift 0 gives a step of 4096 and so -12288, while shift 12
                    // gives a step of 1 and so -3. Small shifts suit loud blocks and large ones
                    // quiet blocks.
                    const int raw = static_cast<int>(static_cast<uint32_t>(nibble & 15) << 28) >> (shift + 8);
                    const int value = std::clamp((raw + predicted) >> 8, -32768, 32767);
                    const long diff = std::labs(static_cast<long>(value) - samples[i]);
                    if (bestDiff < 0 || diff < bestDiff) {
                        bestDiff = diff;
                        bestNibble = nibble & 15;
                        bestValue = value;
                    }
                }
                error += bestDiff * bestDiff;
                // The even sample takes the high half of the byte: samples 0 and 1 share byte 1,
                // samples 26 and 27 share byte 14.
                block[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? bestNibble << 4 : bestNibble);
                // The history moves on with the decoded value, not the source sample. With the
                // source here, the encoder's predictions would drift away from the decoder's.
                b = a;
                a = bestValue;
            }
            if (bestError < 0 || error < bestError) {
                bestError = error;
                best = block;
                bestH1 = a;
                bestH2 = b;
            }
        }
    }
    h1 = bestH1;
    h2 = bestH2;
    return best;
}

// A chunk carries its own two starting samples, and the encoder begins from exactly those, so
// decoding it needs nothing from the chunk before. They are source samples, recomputed with Tone;
// before the first sample they are 0.
std::vector<uint8_t> SoundChunk(int firstSample, int blocks) {
    Bytes b;
    b.u32(0);
    const int16_t latest = firstSample > 0 ? Tone(firstSample - 1) : 0;
    const int16_t before = firstSample > 1 ? Tone(firstSample - 2) : 0;
    b.i16(latest).i16(before).i16(0).i16(0);
    int h1 = latest;
    int h2 = before;
    // h1 and h2 pass from block to block here, so the blocks must be encoded in playing order.
    for (int k = 0; k < blocks; ++k) {
        int16_t samples[28];
        for (int i = 0; i < 28; ++i) {
            samples[i] = Tone(firstSample + k * 28 + i);
        }
        b.append(EncodeBlock(samples, h1, h2));
    }
    return b.data;
}

std::vector<uint8_t> SoundHeader() {
    Bytes b;
    // After the marker 0xFD come records of a tag, a length and that many bytes, highest byte
    // first; 0x8A closes the list and has no length. The rate bytes 00 56 22 are 0x5622 = 22050
    // written by hand, so they must change together with kRate.
    b.raw("PT\0\0", 4);
    b.u8(0x01).u8(1).u8(0x07); // a record before the marker, not used
    b.u8(0xFD);
    b.u8(0x82).u8(1).u8(1);                      // one channel
    b.u8(0x83).u8(1).u8(7);                      // codec 7
    b.u8(0x84).u8(3).u8(0x00).u8(0x56).u8(0x22); // 22,050 samples per second
    b.u8(0x81).u8(1).u8(16);
    // Ten seconds, because 150 frames at 15 a second last that long: 220500 samples.
    b.u8(0x85).u8(4).u32be(kRate * 10); // the sample count, skipped
    b.u8(0x8A);
    return b.data;
}

// ---- Palette frames (kinds 1 and 2).

struct IndexImage {
    // The size is taken when the object is made. An image made before kWidth or kHeight changes
    // keeps its old length, while At would already use the new row width.
    std::vector<uint8_t> px = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0);
    uint8_t& At(int x, int y) { return px[static_cast<size_t>(y) * kWidth + x]; }
};

// 0-63 sky from deep to pale blue, 64-127 green land, 128-159 sun yellows, 200 gold, 201 dark.
std::vector<Rgb8> LandscapePalette() {
    // Entries outside the ramps stay black. The ramps keep within a byte: the last sky blue is 120
    // + 63 * 2 = 246 and the last sun green 200 + 31 = 231.
    std::vector<Rgb8> p(256, Rgb8{0, 0, 0});
    for (int i = 0; i < 64; ++i) {
        p[i] = {24 + i * 2, 40 + i * 2, 120 + i * 2};
        p[64 + i] = {30 + i / 2, 90 + i, 30 + i / 3};
    }
    for (int i = 0; i < 32; ++i) {
        p[128 + i] = {255, 200 + i, 60 + i * 4};
    }
    p[200] = {240, 200, 64};
    p[201] = {40, 24, 8};
    return p;
}

IndexImage LandscapeFrame(int frame) {
    IndexImage img;
    // The scene is laid out in pixels and does not stretch with the picture: the horizon, the
    // sun's column and the title's row are the same at either size.
    const int horizon = 150;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Inside a 4 x 4 block the background never changes along a row, so such a block has
            // at most four colours and DeltaFrame can store it in the four-colour form. With 240
            // rows the largest land index is 64 + 30 + 89 / 4 = 116, still in the green range.
            img.At(x, y) =
                y < horizon
                    ? static_cast<uint8_t>(y * 63 / horizon)
                    : static_cast<uint8_t>(64 + ((x / 8 + y / 6) % 2 == 0 ? 10 : 30) + (y - horizon) / 4);
        }
    }
    // The sun rises two pixels a frame.
    const int cx = 240;
    const int cy = 140 - 2 * frame;
    // Stopping at the row above the horizon keeps the sun behind the land: in frame 0 its centre
    // is row 140 and it is drawn from 120 to 149 only.
    for (int y = std::max(0, cy - 20); y <= std::min(horizon - 1, cy + 20); ++y) {
        for (int x = cx - 20; x <= cx + 20; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= 400) {
                // d is at most 400 and 400 / 13 is 30, so the index runs from 128 at the centre to
                // 158 at the rim, within the sun's yellows.
                img.At(x, y) = static_cast<uint8_t>(128 + std::min(31, d / 13));
            }
        }
    }
    // The title in the block font, dark shadow then gold.
    const char* title = "KORVANE";
    const int scale = 5;
    const int tx = (kWidth - Picture::TextWidth(title, scale)) / 2;
    // The shadow has to be drawn first, two pixels right and down, so that the gold pass covers it
    // where they overlap. Both come after the sun and hide it behind the letters.
    for (int pass = 0; pass < 2; ++pass) {
        int x = tx + (pass == 0 ? 2 : 0);
        const int y0 = 40 + (pass == 0 ? 2 : 0);
        for (const char* c = title; *c; ++c) {
            // A character without a glyph draws nothing but still takes its six columns of space.
            if (const uint8_t* g = BlockGlyph(*c)) {
                for (int r = 0; r < 7; ++r) {
                    for (int col = 0; col < 5; ++col) {
                        // Bit 4 of a glyph row is its leftmost dot; each set dot becomes a square
                        // of scale x scale pixels.
                        if (g[r] & (0x10 >> col)) {
                            for (int dy = 0; dy < scale; ++dy) {
                                for (int dx = 0; dx < scale; ++dx) {
                                    img.At(x + col * scale + dx, y0 + r * scale + dy) = pass == 0 ? 201 : 200;
                                }
                            }
                        }
                    }
                }
            }
            x += 6 * scale;
        }
    }
    return img;
}

// The LZ packing: literal runs of 4 to 112 bytes, copies of a repeated byte (distance 1), and
// the end command with the last 0 to 3 literals.
std::vector<uint8_t> PackLz(const std::vector<uint8_t>& data) {
    Bytes b;
    b.u16(0);
    // The unpacked length in three bytes, highest first, so the data must be shorter than 2^24
    // bytes. A 320 x 240 picture is 76800 = 0x012C00.
    b.u8(static_cast<uint32_t>(data.size() >> 16))
        .u8(static_cast<uint32_t>(data.size() >> 8))
        .u8(static_cast<uint32_t>(data.size()));
    size_t pos = 0;
    std::vector<uint8_t> pending; // literals not yet written
    // Writes pending literals in groups of four and leaves the last 0 to 3 for the next command to
    // carry. Ten pending bytes give command 0xE1 with eight literals and leave two. The limit of
    // 112 gives 0xFB, the last value below the end commands 0xFC to 0xFF.
    auto flushLiterals = [&](bool keepTail) {
        while (pending.size() >= 4 && (!keepTail || pending.size() > 3)) {
            const size_t n = std::min<size_t>(112, pending.size() & ~size_t{3});
            b.u8(0xE0 + static_cast<uint32_t>(n / 4 - 1));
            b.raw(pending.data(), n);
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(n));
        }
    };
    // Six equal bytes trace as follows. The first has no byte before it and becomes a literal; the
    // other five form a run, written as 0x81 (5 - 4), 0x40 (one literal), 0 and the literal
    // itself. The closing 0xFC then carries nothing.
    while (pos < data.size()) {
        // A run of the same byte as the one before: a copy from distance 1.
        size_t run = 0;
        if (pos > 0) {
            // A run stops at 67 because its length minus 4 goes into six bits; a longer one
            // continues as another copy on the next turn of the loop.
            while (pos + run < data.size() && data[pos + run] == data[pos - 1] && run < 67) {
                ++run;
            }
        }
        if (run >= 4) {
            // After this at most three literals are pending, which is what the two top bits of the
            // second command byte can count.
            flushLiterals(true);
            // 3-byte command: count = (b0 & 0x3F) + 4, literals (0-3) in b1's top bits.
            const size_t literals = pending.size();
            // The literals go first, so the copy repeats the byte just before pos.
            b.u8(0x80 + static_cast<uint32_t>(run - 4));
            b.u8(static_cast<uint32_t>(literals << 6));
            // Distance 1 is written as 0, here and in the low bits of the byte before.
            b.u8(0);
            b.raw(pending.data(), literals);
            pending.clear();
            pos += run;
            continue;
        }
        pending.push_back(data[pos++]);
        if (pending.size() == 112) {
            flushLiterals(false);
        }
    }
    flushLiterals(true);
    // The end command always appears, even for empty data, and its low two bits count the literals
    // after it.
    b.u8(0xFC + static_cast<uint32_t>(pending.size()));
    b.raw(pending.data(), pending.size());
    return b.data;
}

std::vector<uint8_t> KeyFrame(const IndexImage& img, const std::vector<Rgb8>& palette) {
    Bytes b;
    // The 256 is the number of palette entries that follow, so the palette must have exactly that
    // many. The packed indexes come straight after its 768 bytes.
    b.u16(kWidth).u16(kHeight).u16(0).u16(256).u32(0);
    for (const Rgb8& c : palette) {
        b.u8(static_cast<uint32_t>(c.r)).u8(static_cast<uint32_t>(c.g)).u8(static_cast<uint32_t>(c.b));
    }
    b.append(PackLz(img.px));
    return b.data;
}

// Bits from the lowest bit of each byte upward.
struct LowBitWriter {
    std::vector<uint8_t> bytes;
    size_t bit = 0;
    // Puts the lowest bit of value first. Put(0b101, 3) on an empty writer gives 0x05, and Put(3,
    // 2) after it makes that byte 0x1D. Unused bits of the last byte stay 0. Padding added to
    // bytes does not move bit, so the callers pad only after their last Put.
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit / 8 >= bytes.size()) {
                bytes.push_back(0);
            }
            if ((value >> i) & 1) {
                bytes[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
            }
        }
    }
};

// A delta frame against the frame before: blocks that did not change, blocks that moved with
// the sun (two pixels up), and the rest as four-colour or raw blocks.
std::vector<uint8_t> DeltaFrame(const IndexImage& prev, const IndexImage& cur) {
    // Standing still is tried before moving, so an unchanged block gets vector 0. Comparing with
    // the source of the previous frame is enough, because palette frames are stored without loss
    // and the decoder holds the same indexes.
    const int vectors[2][2] = {{0, 0}, {0, 2}}; // (dx, dy): the source is 2 rows lower
    const int blocksX = kWidth / 4;
    const int blocksY = kHeight / 4;
    std::vector<std::array<uint8_t, 16>> raw;
    std::vector<std::array<uint8_t, 8>> quads;
    struct Choice {
        int type; // 0 vector, 1 raw, 2 quad
        int number;
    };
    // The choices are gathered first and written last: a four-colour block's final index depends
    // on how many raw blocks the whole frame has.
    std::vector<Choice> choices;
    auto blockAt = [](const IndexImage& img, int x, int y) {
        std::array<uint8_t, 16> b{};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                b[r * 4 + c] = img.px[static_cast<size_t>(y + r) * kWidth + x + c];
            }
        }
        return b;
    };
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const auto want = blockAt(cur, bx * 4, by * 4);
            int found = -1;
            for (int v = 0; v < 2 && found < 0; ++v) {
                const int sx = bx * 4 + vectors[v][0];
                const int sy = by * 4 + vectors[v][1];
                // The source block must lie wholly inside the picture. In the bottom row of blocks
                // the second vector would reach two rows below it and is refused.
                if (sx >= 0 && sy >= 0 && sx + 4 <= kWidth && sy + 4 <= kHeight &&
                    blockAt(prev, sx, sy) == want) {
                    found = v;
                }
            }
            if (found >= 0) {
                choices.push_back({0, found});
                continue;
            }
            std::vector<uint8_t> colours;
            for (uint8_t p : want) {
                if (std::find(colours.begin(), colours.end(), p) == colours.end()) {
                    colours.push_back(p);
                }
            }
            if (colours.size() <= 4) {
                // Short colour lists are filled up with their first colour. The search below
                // returns the first match, so the added entries are never chosen.
                colours.resize(4, colours[0]);
                std::array<uint8_t, 8> q{};
                uint32_t word = 0;
                for (int i = 0; i < 16; ++i) {
                    const int k = static_cast<int>(std::find(colours.begin(), colours.end(), want[i]) -
                                                   colours.begin());
                    // Two bits a pixel, the first pixel in the top two bits. The word is stored
                    // low byte first, so the byte at q[4] holds the bottom row of the block and
                    // q[7] the top row.
                    word |= static_cast<uint32_t>(k) << (30 - 2 * i);
                }
                for (int i = 0; i < 4; ++i) {
                    q[i] = colours[i];
                    q[4 + i] = static_cast<uint8_t>(word >> (8 * i));
                }
                choices.push_back({2, static_cast<int>(quads.size())});
                quads.push_back(q);
            } else {
                choices.push_back({1, static_cast<int>(raw.size())});
                raw.push_back(want);
            }
        }
    }
    const int total = 2 + static_cast<int>(raw.size() + quads.size());
    // The fewest bits that can number every vector and block, and at least one: a total of 4 needs
    // 2 bits, a total of 5 needs 3.
    int bits = 1;
    while ((1 << bits) < total) {
        ++bits;
    }
    Bytes b;
    b.u16(2)
        .u16(static_cast<uint32_t>(raw.size()))
        .u16(static_cast<uint32_t>(quads.size()))
        .u16(static_cast<uint32_t>(bits));
    b.u32(0);
    LowBitWriter fields;
    for (const auto& v : vectors) {
        fields.Put(static_cast<uint32_t>(v[0]) & 0x3FF, 10);
        fields.Put(static_cast<uint32_t>(v[1]) & 0x3FF, 10);
    }
    // The vectors take 4 x 10 = 40 bits, padded to a multiple of four bytes: (40 + 31) >> 3 is 8,
    // so 8 bytes.
    fields.bytes.resize(((20 * 2 + 31) >> 3) & ~3, 0);
    b.append(fields.bytes);
    for (const auto& r : raw) {
        b.raw(r.data(), r.size());
    }
    for (const auto& q : quads) {
        b.raw(q.data(), q.size());
    }
    LowBitWriter indexes;
    for (const Choice& c : choices) {
        // Indexes 0 and 1 are the vectors, then come the raw blocks and then the four-colour ones,
        // in the order they were written above. With 3 raw blocks, four-colour block 4 has index 2
        // + 3 + 4 = 9.
        const int index = c.type == 0   ? c.number
                          : c.type == 1 ? 2 + c.number
                                        : 2 + static_cast<int>(raw.size()) + c.number;
        indexes.Put(static_cast<uint32_t>(index), bits);
    }
    b.append(indexes.bytes);
    return b.data;
}

// ---- Transform-coded frames (kinds 3 and 4).

Image DuskFrame(int frame) {
    Image img(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double t = static_cast<double>(y) / kHeight;
            Rgb8 c{static_cast<int>(60 + 120 * t), static_cast<int>(50 + 60 * t),
                   static_cast<int>(140 - 60 * t)};
            // The ridge stays between rows 144 and 196, below the moon, which covers rows 52 to
            // 88.
            const double hill = 170 + 18 * std::sin(x / 30.0) + 8 * std::sin(x / 11.0);
            if (y > hill) {
                c = {50, static_cast<int>(80 + (y - hill) / 3), 60};
            }
            const int mx = 60 + frame * 3;
            const int my = 70;
            const double d = std::hypot(x - mx, y - my);
            if (d < 18) {
                // The blend is full up to 17 pixels from the centre and fades over the last one,
                // so the moon's edge is smooth: at a distance of 17.5 it is half moon and half
                // sky.
                const double k = std::clamp(18 - d, 0.0, 1.0);
                c = {static_cast<int>(c.r + (230 - c.r) * k), static_cast<int>(c.g + (225 - c.g) * k),
                     static_cast<int>(c.b + (200 - c.b) * k)};
            }
            img[static_cast<size_t>(y) * kWidth + x] = c;
        }
    }
    return img;
}

Image NightFrame(int frame) {
    Image img(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Rgb8 c = y < 120 ? Rgb8{20, 24, 60 + y / 3} : Rgb8{30 + (x / 32) * 6, 70 + (y - 120) / 2, 40};
            img[static_cast<size_t>(y) * kWidth + x] = c;
        }
    }
    // A ball crossing the field, 16 pixels a frame, aligned to the macroblocks so that the rest of
    // the picture stays as it was.
    const int bx = (frame * 16) % kWidth;
    // Rows 160 to 191 are exactly two rows of macroblocks. The old and new places of the ball
    // together touch at most three columns, so at most six macroblocks differ between neighbouring
    // frames.
    for (int y = 160; y < 192; ++y) {
        for (int x = bx; x < bx + 32 && x < kWidth; ++x) {
            const double d = std::hypot(x - bx - 15.5, y - 175.5);
            if (d < 15) {
                img[static_cast<size_t>(y) * kWidth + x] = {200, static_cast<int>(60 + 8 * (15 - d)), 50};
            }
        }
    }
    return img;
}

std::array<int, 64> ScanOrder() {
    std::array<int, 64> scan{};
    int n = 0;
    // s is row plus column, one diagonal per turn, and lo and hi keep both inside 0 to 7. Even
    // diagonals run downward and odd ones upward, so the order begins 0, 8, 1, 2, 9, 16. Both
    // transform coders must use this same order.
    for (int s = 0; s <= 14; ++s) {
        const int lo = std::max(0, s - 7);
        const int hi = std::min(7, s);
        if (s % 2 == 0) {
            for (int r = lo; r <= hi; ++r) {
                scan[n++] = r * 8 + (s - r);
            }
        } else {
            for (int r = hi; r >= lo; --r) {
                scan[n++] = r * 8 + (s - r);
            }
        }
    }
    return scan;
}

// The forward transform of 8 x 8 values: coefficient [v * 8 + u], v vertical.
std::array<double, 64> ForwardDct(const double* t) {
    // The cosines are computed on the first call and kept, as they are the same for every block
    // and serve both directions.
    static const auto basis = [] {
        std::array<double, 64> b{};
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u) {
                b[x * 8 + u] = std::cos((2 * x + 1) * u * M_PI / 16);
            }
        }
        return b;
    }();
    std::array<double, 64> f{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    sum += t[y * 8 + x] * basis[x * 8 + u] * basis[y * 8 + v];
                }
            }
            const double cu = u == 0 ? M_SQRT1_2 : 1.0;
            const double cv = v == 0 ? M_SQRT1_2 : 1.0;
            // With this scaling a block of one constant value c gives 8 * c in the first
            // coefficient and 0, apart from rounding, elsewhere. MpegDctFrame relies on that when
            // it divides the first coefficient by 8.
            f[v * 8 + u] = 0.25 * cu * cv * sum;
        }
    }
    return f;
}

// The six blocks of a macroblock as values twice the decoder's samples: luminance and the two
// colour differences, in the compact form (grey 129 at 0, colour differences centred on 1) or
// the video-range form (luminance 16 to 235, colour differences centred on 128).
void MacroblockValues(const Image& img, int mbx, int mby, bool videoRange, double blocks[6][64]) {
    // Reads a full 16 x 16 square without a bounds check, so mbx and mby must count whole
    // macroblocks inside the picture. Both picture sizes used here are multiples of 16.
    double Y[16][16];
    double Cb[16][16];
    double Cr[16][16];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Rgb8 c = img[static_cast<size_t>(mby * 16 + y) * kWidth + mbx * 16 + x];
            const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            const double cb = -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
            const double cr = 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
            if (videoRange) {
                Y[y][x] = 16 + luma * 219 / 255 - 1;
                Cb[y][x] = 128 + cb * 224 / 255;
                Cr[y][x] = 128 + cr * 224 / 255;
            } else {
                Y[y][x] = luma - 129;
                Cb[y][x] = cb - 1;
                Cr[y][x] = cr - 1;
            }
        }
    }
    for (int b = 0; b < 4; ++b) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Blocks 0 to 3 are the top left, top right, bottom left and bottom right
                // quarters.
                blocks[b][y * 8 + x] = Y[(b / 2) * 8 + y][(b % 2) * 8 + x];
            }
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double cb = 0;
            double cr = 0;
            // Colour has half the resolution each way: one value is the mean of a 2 x 2 square of
            // pixels.
            for (int k = 0; k < 4; ++k) {
                cb += Cb[2 * y + k / 2][2 * x + k % 2];
                cr += Cr[2 * y + k / 2][2 * x + k % 2];
            }
            blocks[4][y * 8 + x] = cb / 4;
            blocks[5][y * 8 + x] = cr / 4;
        }
    }
}

double CompactQuantiser(int quality, int v, int u) {
    // All divisions are in whole numbers. At quality 85, e is 3 + 8 = 11 and f is 7 + 10 - 11 = 6,
    // so the step grows from 11 at the first coefficient to 17 at the last.
    const int e = (100 - quality) * 22 / 100 + 8;
    const int f = (100 - quality) * 50 / 100 + 10 - e;
    return (v + u) * f / 14 + e;
}

// The default intra matrix of MPEG-1 video, row by row.
constexpr int kIntra[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                            19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                            22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                            26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

double MpegQuantiser(int quality, int k) {
    // k is the place in the 8 x 8 block, not the position in the scan. At quality 90 the last
    // place has a step of 83 * 17 / 16, about 88; quality 100 uses 8 throughout.
    if (quality == 100 || k == 0) {
        return 8;
    }
    return kIntra[k] * (107 - quality) / 16.0;
}

// One kind 3 block's codes after its DC, until all 63 positions are filled.
void CompactBlockCodes(LowBitWriter& w, const std::array<int, 64>& levels, const std::array<int, 64>& scan) {
    // There is no end code in this coding, so zeros are counted up and written too, including
    // those after the last level.
    int zeros = 0;
    auto flushZeros = [&] {
        while (zeros > 0) {
            if (zeros == 1) {
                w.Put(0b000, 3);
                zeros = 0;
            } else if (zeros == 2) {
                w.Put(0b100, 3);
                // Happens only when all 63 positions are zero: 31 pairs and the odd one make 63.
                zeros = 0;
            } else if (zeros >= 63) {
                w.Put(0b101u | (31u << 3), 8);
                zeros -= 63;
            } else {
                // The five bits count pairs and the low three bits tell odd from even: 5 zeros are
                // 0b101 with 2 pairs (0x15), 6 zeros are 0b001 with 3 pairs (0x19).
                const bool odd = zeros % 2 == 1;
                w.Put((odd ? 0b101u : 0b001u) | static_cast<uint32_t>((zeros / 2) << 3), 8);
                zeros = 0;
            }
        }
    };
    for (int i = 1; i < 64; ++i) {
        const int level = levels[scan[i]];
        if (level == 0) {
            ++zeros;
            continue;
        }
        flushZeros();
        if (level == 1) {
            w.Put(0b010, 3);
        } else if (level == -1) {
            w.Put(0b110, 3);
        } else if (level >= -32 && level <= 31) {
            // The level goes in six bits as two's complement above the code 11, so 5 becomes 0x17.
            // A level of -1 would come out as 0xFF, but it has its own short code above, which
            // leaves 0xFF free as the escape for larger levels.
            w.Put(3u | (static_cast<uint32_t>(level & 63) << 2), 8);
        } else {
            w.Put(0xFF, 8);
            w.Put(static_cast<uint32_t>(level) & 0xFF, 8);
        }
    }
    flushZeros();
}

std::vector<uint8_t> CompactDctFrame(const Image& img, int quality) {
    Bytes b;
    b.i16(kWidth).i16(kHeight).u8(static_cast<uint32_t>(quality)).u8(0).u8(0).u8(0);
    const auto scan = ScanOrder();
    for (int mby = 0; mby < kHeight / 16; ++mby) {
        for (int mbx = 0; mbx < kWidth / 16; ++mbx) {
            double values[6][64];
            MacroblockValues(img, mbx, mby, false, values);
            std::array<std::array<int, 64>, 6> levels{};
            bool anyAc = false;
            for (int k = 0; k < 6; ++k) {
                const auto f = ForwardDct(values[k]);
                for (int i = 0; i < 64; ++i) {
                    const double q = CompactQuantiser(quality, i / 8, i % 8);
                    // The limits are those of one signed byte, the form used for the first level
                    // and for escaped ones.
                    levels[k][i] = std::clamp(static_cast<int>(std::lround(f[i] / q)), -128, 127);
                    anyAc = anyAc || (i > 0 && levels[k][i] != 0);
                }
            }
            // A flat macroblock is just the length 6 and its six first levels. A coded one is
            // padded to at least 13 bytes, so its length is never 6.
            if (!anyAc) {
                b.u8(6);
                for (int k = 0; k < 6; ++k) {
                    b.u8(static_cast<uint32_t>(levels[k][0]) & 0xFF);
                }
                continue;
            }
            // Encodes the macroblock anew after each cut, since dropping a level also changes the
            // zero runs around it. The loop must end: a failed try removes at least one scan
            // position, and with only first levels left the six blocks take 12 bytes.
            for (;;) {
                LowBitWriter w;
                for (int k = 0; k < 6; ++k) {
                    w.Put(static_cast<uint32_t>(levels[k][0]) & 0xFF, 8);
                    CompactBlockCodes(w, levels[k], scan);
                }
                if (w.bytes.size() <= 255) {
                    w.bytes.resize(std::max<size_t>(13, w.bytes.size()), 0);
                    b.u8(static_cast<uint32_t>(w.bytes.size()));
                    b.append(w.bytes);
                    break;
                }
                // Too long for the length byte: the highest frequency still coded goes.
                for (int i = 63; i > 0; --i) {
                    bool cut = false;
                    // The position is cleared in all six blocks at once, then the size is tried
                    // again.
                    for (auto& block : levels) {
                        if (block[scan[i]] != 0) {
                            block[scan[i]] = 0;
                            cut = true;
                        }
                    }
                    if (cut) {
                        break;
                    }
                }
            }
        }
    }
    return b.data;
}

// Bits of 32-bit little-endian words, most significant first.
struct WordBitWriter {
    std::vector<uint32_t> words;
    size_t bit = 0;
    // Puts the highest bit of value first, starting at bit 31 of the word. Put(0b011, 3) on an
    // empty writer gives 0x60000000, stored later as the bytes 00 00 00 60.
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i, ++bit) {
            if (bit / 32 >= words.size()) {
                words.push_back(0);
            }
            if ((value >> i) & 1) {
                words[bit / 32] |= 1u << (31 - bit % 32);
            }
        }
    }
};

void PutDcSize(WordBitWriter& w, int size, bool chroma) {
    static const struct {
        uint32_t code;
        int length;
    } luma[9] = {{0b100, 3},  {0b00, 2},    {0b01, 2},     {0b101, 3},    {0b110, 3},
                 {0b1110, 4}, {0b11110, 5}, {0b111110, 6}, {0b1111110, 7}},
      chromaCodes[9] = {{0b00, 2},    {0b01, 2},     {0b10, 2},      {0b110, 3},     {0b1110, 4},
                        {0b11110, 5}, {0b111110, 6}, {0b1111110, 7}, {0b11111110, 8}};
    // The tables end at size 8, which is why the caller limits its differences to 255.
    const auto& c = chroma ? chromaCodes[size] : luma[size];
    w.Put(c.code, c.length);
}

void PutCoefficient(WordBitWriter& w, int run, int level) {
    // run is the number of zero levels skipped before this one, and level is never 0. The short
    // codes below cover the magnitude only.
    const int magnitude = std::abs(level);
    const uint32_t sign = level < 0 ? 1 : 0;
    // A few of the shortest codes, the rest escaped.
    if (run == 0 && magnitude == 1) {
        w.Put(0b11, 2);
    } else if (run == 1 && magnitude == 1) {
        w.Put(0b011, 3);
    } else if (run == 0 && magnitude == 2) {
        w.Put(0b0100, 4);
    } else if (run == 2 && magnitude == 1) {
        w.Put(0b0101, 4);
    } else if (run == 0 && magnitude == 3) {
        w.Put(0b00101, 5);
    } else {
        w.Put(0b000001, 6);
        w.Put(static_cast<uint32_t>(run), 6);
        // An escaped level has 8 bits if it lies within 127 either way. Otherwise a marker byte
        // comes first: 200 is written as 0 and 200, -200 as 128 and 56. That is why -128 needs the
        // long form, as its single byte would equal the negative marker.
        if (level > 127) {
            w.Put(0, 8);
            w.Put(static_cast<uint32_t>(level), 8);
        } else if (level < -127) {
            w.Put(128, 8);
            w.Put(static_cast<uint32_t>(level + 256), 8);
        } else {
            w.Put(static_cast<uint32_t>(level) & 0xFF, 8);
        }
        return;
    }
    // The sign follows a short code only; escaped levels carry their own and have returned
    // already.
    w.Put(sign, 1);
}

// A kind 4 frame; with a previous source picture, macroblocks equal to it are copied.
std::vector<uint8_t> MpegDctFrame(const Image& img, const Image* previous, int quality, bool videoRange) {
    const bool noSkip = previous == nullptr;
    Bytes b;
    b.i16(kWidth).i16(kHeight).u8(static_cast<uint32_t>(quality)).u8(0).u8(0);
    b.u8((noSkip ? 1u : 0u) | (videoRange ? 2u : 0u));
    const auto scan = ScanOrder();
    WordBitWriter w;
    // One running value for luminance and one for each colour difference, from 0 at the start of
    // the frame to its end. Copied macroblocks leave them as they are.
    int predictors[3] = {0, 0, 0};
    for (int mby = 0; mby < kHeight / 16; ++mby) {
        for (int mbx = 0; mbx < kWidth / 16; ++mbx) {
            if (!noSkip) {
                bool same = true;
                for (int y = 0; y < 16 && same; ++y) {
                    for (int x = 0; x < 16 && same; ++x) {
                        const size_t at = static_cast<size_t>(mby * 16 + y) * kWidth + mbx * 16 + x;
                        // The source pictures are compared, not the decoded ones, so a copied
                        // macroblock simply keeps what the decoder got for it when it was last
                        // encoded.
                        same = img[at].r == (*previous)[at].r && img[at].g == (*previous)[at].g &&
                               img[at].b == (*previous)[at].b;
                    }
                }
                // This bit is written only when there is a previous picture; the flag in the
                // header says whether to expect it. The two zero fields go with a copy from the
                // same place.
                w.Put(same ? 1 : 0, 1);
                if (same) {
                    w.Put(0, 4);
                    w.Put(0, 4);
                    continue;
                }
            }
            double values[6][64];
            MacroblockValues(img, mbx, mby, videoRange, values);
            for (int k = 0; k < 6; ++k) {
                const auto f = ForwardDct(values[k]);
                const bool chroma = k >= 4;
                int& predictor = predictors[chroma ? k - 3 : 0];
                const int dc = static_cast<int>(std::lround(f[0] / 8));
                const int diff = std::clamp(dc - predictor, -255, 255);
                // Adds the limited difference rather than taking dc itself, so that after a clamp
                // the encoder still predicts from the decoder's value and the next block can catch
                // up.
                predictor += diff;
                int size = 0;
                while ((1 << size) <= std::abs(diff)) {
                    ++size;
                }
                PutDcSize(w, size, chroma);
                if (size > 0) {
                    // Negative differences are shifted so that their first bit is 0: with size 3,
                    // 5 is written as 101 and -5 as -5 + 8 - 1 = 2, or 010.
                    w.Put(static_cast<uint32_t>(diff > 0 ? diff : diff + (1 << size) - 1), size);
                }
                int run = 0;
                for (int i = 1; i < 64; ++i) {
                    const int level = std::clamp(
                        static_cast<int>(std::lround(f[scan[i]] / MpegQuantiser(quality, scan[i]))), -255,
                        255);
                    if (level == 0) {
                        ++run;
                        continue;
                    }
                    PutCoefficient(w, run, level);
                    run = 0;
                }
                // The end code stands for all remaining zeros and is written for every block, even
                // one with no levels after the first.
                w.Put(0b10, 2);
            }
        }
    }
    for (uint32_t word : w.words) {
        b.u32(word);
    }
    return b.data;
}

void PutReference(Bytes& ref, int frame, const Image& img) {
    ref.u32(static_cast<uint32_t>(frame)).u16(kWidth).u16(kHeight);
    for (const Rgb8& c : img) {
        ref.u8(static_cast<uint32_t>(c.r)).u8(static_cast<uint32_t>(c.g)).u8(static_cast<uint32_t>(c.b));
    }
}

Image FromIndexes(const IndexImage& img, const std::vector<Rgb8>& palette) {
    Image out(kWidth * kHeight);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = palette[img.px[i]];
    }
    return out;
}

} // namespace

FORGE_WRITER(IntroMovie, 30) {
    Bytes file;
    Chunk(file, "SCHl", SoundHeader());
    Bytes reference;
    // The count is written before the frames, so these numbers must be distinct and below kFrames.
    // They take in a key frame, a delta frame, a compact frame and complete and copying frames of
    // the last kind; the records follow in playing order.
    const std::vector<int> referenceFrames = {0, 1, 60, 100, 101, 130};
    reference.u32(static_cast<uint32_t>(referenceFrames.size()));
    auto wantReference = [&](int frame) {
        return std::find(referenceFrames.begin(), referenceFrames.end(), frame) != referenceFrames.end();
    };

    const std::vector<Rgb8> palette = LandscapePalette();
    IndexImage previousIndexes;
    Image previousNight;
    int samplesWritten = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame < 50) {
            const IndexImage img = LandscapeFrame(frame);
            // Frames 0 and 25 stand alone, so the blank previousIndexes is never compared with
            // anything.
            if (frame % 25 == 0) {
                Chunk(file, "TGVk", KeyFrame(img, palette));
            } else {
                Chunk(file, "TGVf", DeltaFrame(previousIndexes, img));
            }
            if (wantReference(frame)) {
                PutReference(reference, frame, FromIndexes(img, palette));
            }
            previousIndexes = img;
        } else if (frame < 100) {
            const Image img = DuskFrame(frame - 50);
            Chunk(file, "MZKf", CompactDctFrame(img, 85));
            if (wantReference(frame)) {
                PutReference(reference, frame, img);
            }
        } else {
            const Image img = NightFrame(frame - 100);
            const bool videoRange = frame < 125;
            // Complete frames open both halves, because at 125 the sample range changes and a copy
            // would carry over macroblocks coded in the other range.
            const bool intra = frame == 100 || frame == 125;
            Chunk(file, "ZK2f",
                  MpegDctFrame(img, intra ? nullptr : &previousNight, frame == 100 ? 100 : 90, videoRange));
            if (wantReference(frame)) {
                PutReference(reference, frame, img);
            }
            previousNight = img;
        }
        // The sound up to the end of this frame, in whole blocks.
        const int target = (frame + 1) * kRate / kFramesPerSecond;
        const int blocks = (target - samplesWritten + 27) / 28;
        Chunk(file, "SCDl", SoundChunk(samplesWritten, blocks));
        samplesWritten += blocks * 28;
    }
    Chunk(file, "SCEl", {});
    install.File("music/intro.wve") = file.data;
    install.File("music/intro-reference.bin") = reference.data;
}

// For the decoder's benchmark: one frame of each kind at 640 x 480 (and a kind 4 frame with
// copied macroblocks), no sound.
FORGE_WRITER(BenchmarkMovie, 31) {
    // Has to come before the first picture is made, since images take their size from these when
    // they are created.
    kWidth = 640;
    kHeight = 480;
    Bytes file;
    const std::vector<Rgb8> palette = LandscapePalette();
    const IndexImage first = LandscapeFrame(0);
    Chunk(file, "TGVk", KeyFrame(first, palette));
    Chunk(file, "TGVf", DeltaFrame(first, LandscapeFrame(1)));
    Chunk(file, "MZKf", CompactDctFrame(DuskFrame(0), 85));
    const Image night = NightFrame(0);
    Chunk(file, "ZK2f", MpegDctFrame(night, nullptr, 90, true));
    // Encoded against frame 0, which must be the picture in the chunk just before it; only the
    // macroblocks around the ball are coded again.
    Chunk(file, "ZK2f", MpegDctFrame(NightFrame(1), &night, 90, true));
    Chunk(file, "SCEl", {});
    install.File("music/bench640.wve") = file.data;
    // Puts back the intro's size for whatever draws next. A return before this point would leave
    // the larger size in force.
    kWidth = 320;
    kHeight = 240;
}

} // namespace forge
