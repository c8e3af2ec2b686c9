/*
 * Checks the Huffman code table and its decoder, alone and inside the socket's input path.
 * HuffmanDecode takes coded bytes and a start bit, and gives back the whole bytes used up and the
 * bit at which the next call must resume. Fixed inputs pin those results down; then a slow decoder
 * driven by kHuffmanCodes supplies the expected output, byte count and bit for random and long
 * streams. The last two tests take their input from the test server's encoder, and the final one
 * passes it through CClientSock::ProcessInput in two parts.
 */
#include "net/Huffman.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

// bitPos is both input and result: the start bit goes in, and the bit to resume at comes out,
// counted from the high end of the first byte not consumed.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& raw, int& bitPos, size_t& consumed,
                            size_t capacity = 65536) {
    std::vector<uint8_t> out(capacity);
    size_t len = 0;
    consumed = HuffmanDecode(raw.data(), raw.size(), bitPos, out.data(), len, capacity);
    out.resize(len);
    return out;
}

TEST(HuffmanTable, IsACompletePrefixCodeWithTheKnownLengths) {
    std::map<uint32_t, int> counts;
    double kraft = 0;
    // A code of n bits takes 1/2^n of all bit strings. A sum of exactly 1 leaves no bit pattern
    // without a code, which is why random bytes can serve as coded input further down. Each term
    // is a power of two, so the double holds the sum exactly and needs no tolerance.
    for (const HuffmanCode& c : kHuffmanCodes) {
        ++counts[c.bits];
        kraft += 1.0 / static_cast<double>(1u << c.bits);
        EXPECT_LT(c.code, 1u << c.bits);
    }
    EXPECT_EQ(kraft, 1.0);
    // Length to number of codes; the counts add up to 257, the 256 byte values and the
    // end-of-packet code.
    std::map<uint32_t, int> want = {{2, 1},  {4, 1},  {5, 2},   {6, 7},  {7, 19},
                                    {8, 29}, {9, 75}, {10, 97}, {11, 26}};
    EXPECT_EQ(counts, want);
    EXPECT_EQ(kHuffmanCodes[kHuffmanEndOfPacket].bits, 4u);
    EXPECT_EQ(kHuffmanCodes[kHuffmanEndOfPacket].code, 0xDu);
}

TEST(HuffmanDecode, FourZerosAndTheEndOfPacket) {
    int bit = 0;
    size_t consumed = 0;
    // The eight zero bits are four "00" codes. 0xD0 then gives "1101", the end-of-packet code,
    // which yields no output byte, and its four low bits are padding to be skipped, so both bytes
    // are consumed.
    std::vector<uint8_t> out = Decode({0x00, 0xD0}, bit, consumed);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(bit, 0);
}

TEST(HuffmanDecode, AnUnfinishedCodeWaitsAndKeepsTheBitPosition) {
    int bit = 0;
    size_t consumed = 0;
    // 0xF8 is "11111" (symbol 1), "00" (symbol 0) and one bit of a code not yet complete.
    std::vector<uint8_t> out = Decode({0xF8}, bit, consumed);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 0}));
    // Seven bits are used but the byte is not finished, so it is not counted as consumed: the
    // caller must keep it and pass it again with bit 7.
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(bit, 7);
}

TEST(HuffmanDecode, StopsWhenTheOutputIsFullAndKeepsTheRest) {
    int bit = 0;
    size_t consumed = 0;
    // 0x00 0x00: eight zero bytes; room for five.
    std::vector<uint8_t> out = Decode({0x00, 0x00}, bit, consumed, 5);
    EXPECT_EQ(out.size(), 5u);
    // Five 2-bit codes take 10 bits: one whole byte and two bits of the next.
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(bit, 2);
    // Nothing at all when the output is full on entry.
    std::vector<uint8_t> none(1);
    // len also goes in as the count of bytes already held, so 1 of 1 means no room is left.
    size_t len = 1;
    const uint8_t raw[] = {0x00};
    int b2 = 3;
    EXPECT_EQ(HuffmanDecode(raw, 1, b2, none.data(), len, 1), 0u);
    EXPECT_EQ(b2, 3);
}

// The decoder as the rules state it, one bit at a time: the reference for the table decoder.
size_t ReferenceDecode(const std::vector<uint8_t>& raw, int& bitPos, std::vector<uint8_t>& out,
                       size_t capacity) {
    // Positions count bits from the start of raw, high bit of each byte first. done trails pos and
    // moves only when a code is complete, so the bits of an unfinished code are handed back to the
    // caller.
    size_t pos = static_cast<size_t>(bitPos & 7);
    size_t done = pos;
    uint32_t code = 0;
    uint32_t bits = 0;
    // Room is tested before each code, so once the output is full even an end-of-packet code that
    // comes next stays unread.
    while (out.size() < capacity && pos < raw.size() * 8) {
        code = (code << 1) | ((raw[pos >> 3] >> (7 - (pos & 7))) & 1);
        ++bits;
        ++pos;
        for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
            // Length and value must both match, since codes of different lengths can have the same
            // value with more leading zeros.
            if (kHuffmanCodes[symbol].bits == bits && kHuffmanCodes[symbol].code == code) {
                if (symbol == kHuffmanEndOfPacket) {
                    // Skips the padding up to the next byte boundary: a code that ends at bit 12
                    // moves pos to 16, and one that ends at 16 stays there.
                    pos = (pos + 7) & ~size_t{7};
                } else {
                    out.push_back(static_cast<uint8_t>(symbol));
                }
                done = pos;
                code = 0;
                bits = 0;
                break;
            }
        }
    }
    // done = 10 gives bit 2 and one consumed byte. With no complete code, the start bit comes back
    // with 0 consumed.
    bitPos = static_cast<int>(done & 7);
    return done >> 3;
}

TEST(HuffmanDecode, MatchesABitByBitDecodeForEveryStartBitAndOutputRoom) {
    // Random bytes with a zero-heavy stretch, so that look-ups take one code and several, and
    // end-of-packet codes wherever the byte after them is 0xD0 or above.
    std::vector<uint8_t> raw(96);
    uint32_t seed = 7;
    for (size_t i = 0; i < raw.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift by 30 leaves values 0 to 3, whose six high bits are zero; this is the
        // zero-heavy stretch.
        raw[i] = (i >= 30 && i < 50) ? static_cast<uint8_t>(seed >> 30) : static_cast<uint8_t>(seed >> 16);
    }
    for (size_t length : {size_t{0}, size_t{7}, size_t{8}, size_t{9}, size_t{40}, raw.size()}) {
        const std::vector<uint8_t> input(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(length));
        for (int start = 0; start < 8; ++start) {
            for (size_t capacity : {size_t{0}, size_t{1}, size_t{5}, size_t{23}, size_t{24}, size_t{25},
                                    size_t{60}, size_t{400}}) {
                int wantBit = start;
                std::vector<uint8_t> want;
                const size_t wantConsumed = ReferenceDecode(input, wantBit, want, capacity);
                int gotBit = start;
                // With length or room 0 these vectors are empty and data() may be null, so the
                // decoder must not read or write through it.
                std::vector<uint8_t> got(capacity);
                size_t len = 0;
                const size_t gotConsumed =
                    HuffmanDecode(input.data(), input.size(), gotBit, got.data(), len, capacity);
                got.resize(len);
                EXPECT_EQ(got, want) << "length " << length << " start " << start << " room " << capacity;
                EXPECT_EQ(gotConsumed, wantConsumed)
                    << "length " << length << " start " << start << " room " << capacity;
                EXPECT_EQ(gotBit, wantBit)
                    << "length " << length << " start " << start << " room " << capacity;
            }
        }
    }
}

// Codes `plain` in packets of `packetSize` bytes, each ended by the end-of-packet code and
// padded to a byte.
std::vector<uint8_t> EncodePackets(const std::vector<uint8_t>& plain, size_t packetSize) {
    std::vector<uint8_t> coded;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](const HuffmanCode& c) {
        for (int i = static_cast<int>(c.bits) - 1; i >= 0; --i) {
            // Bits go in from the high end of the code and gather in acc until a byte is full, the
            // same order in which ReferenceDecode reads them.
            acc = (acc << 1) | ((c.code >> i) & 1);
            if (++bits == 8) {
                coded.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    for (size_t i = 0; i < plain.size(); ++i) {
        put(kHuffmanCodes[plain[i]]);
        if ((i + 1) % packetSize == 0 || i + 1 == plain.size()) {
            put(kHuffmanCodes[kHuffmanEndOfPacket]);
            if (bits != 0) {
                // Moves the pending bits to the top of the byte and fills up with zeros. A lone 0
                // byte is "00" and then "1101": 001101 shifted by 2 gives 0x34.
                coded.push_back(static_cast<uint8_t>(acc << (8 - bits)));
                acc = 0;
                bits = 0;
            }
        }
    }
    return coded;
}

TEST(HuffmanDecode, LongStreamsMatchABitByBitDecodeWhereverTheyStartAndStop) {
    // Long inputs are decoded from their start and their middle at once: the joined bytes, the
    // bytes consumed and the bit position must be those of one decode from the start, whether
    // the middle byte begins a code or not, and wherever the output room ends.
    uint32_t seed = 11;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs;
    std::vector<uint8_t> bytes(6000);
    for (uint8_t& b : bytes) {
        b = random();
    }
    inputs.emplace_back("random bytes as they come", bytes);
    inputs.emplace_back("random packets of 19 bytes", EncodePackets(bytes, 19));
    inputs.emplace_back("random packets of 600 bytes", EncodePackets(bytes, 600));
    std::vector<uint8_t> mixed(12000);
    for (size_t i = 0; i < mixed.size(); ++i) {
        // Runs of 700 bytes take turns, random first, so both dense 2-bit codes and longer ones
        // occur in one stream.
        mixed[i] = (i / 700) % 2 ? 0 : random();
    }
    inputs.emplace_back("stretches of zeros and random bytes", EncodePackets(mixed, 250));
    inputs.emplace_back("zeros", std::vector<uint8_t>(4096, 0));
    for (const auto& [what, input] : inputs) {
        // In the all-zero input every code is 2 bits long, so from start 3 or 7 codes begin on odd
        // bits and no byte after the first begins a code.
        for (int start : {0, 3, 7}) {
            int fullBit = start;
            std::vector<uint8_t> full;
            // The shortest code has 2 bits, so a coded byte gives at most four bytes. This room is
            // far above that for these inputs, and full holds the whole decode.
            ReferenceDecode(input, fullBit, full, 1 << 20);
            // Room for exactly full.size() stops before a closing end-of-packet code, while 100
            // more lets it be read: the output is the same but the consumed count can differ.
            for (size_t capacity :
                 {size_t{0}, size_t{30}, full.size() / 2, full.size() - 1, full.size(), full.size() + 100}) {
                int wantBit = start;
                std::vector<uint8_t> want;
                const size_t wantConsumed = ReferenceDecode(input, wantBit, want, capacity);
                int gotBit = start;
                // One byte beyond the stated room holds a marker, which shows a write past the
                // end.
                std::vector<uint8_t> got(capacity + 1, 0xA5);
                size_t len = 0;
                const size_t gotConsumed =
                    HuffmanDecode(input.data(), input.size(), gotBit, got.data(), len, capacity);
                ASSERT_EQ(got[capacity], 0xA5) << what << ": written past the room";
                got.resize(len);
                EXPECT_EQ(got, want) << what << " start " << start << " room " << capacity;
                EXPECT_EQ(gotConsumed, wantConsumed) << what << " start " << start << " room " << capacity;
                EXPECT_EQ(gotBit, wantBit) << what << " start " << start << " room " << capacity;
            }
        }
    }
}

class HuffmanRoundTrip : public nettest::NetTest {};

// EncodePackets and ReferenceDecode both read kHuffmanCodes, so a wrong entry would agree with
// itself there. Here the coded bytes come from the test server's encoder instead.
TEST_F(HuffmanRoundTrip, EverySymbolThroughTheServersEncoder) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> encoded = nettest::ServerHuffmanEncode(all);
    ASSERT_FALSE(encoded.empty()) << "the test server's encoder did not run";
    int bit = 0;
    size_t consumed = 0;
    EXPECT_EQ(Decode(encoded, bit, consumed), all);
    EXPECT_EQ(consumed, encoded.size());
    EXPECT_EQ(bit, 0);
}

TEST_F(HuffmanRoundTrip, AStreamCutAnywhereAcrossTwoPollsDecodesTheSame) {
    // Several packets, coded as the game server codes them, each ending on a byte boundary.
    std::vector<uint8_t> plain;
    std::vector<uint8_t> stream;
    const std::vector<std::vector<uint8_t>> packets = {
        {0x55},
        {0x73, 0x00},
        {0xA9, 0x00, 0x10, 0xFF, 0x80, 0x7F, 0x01, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    for (const auto& p : packets) {
        plain.insert(plain.end(), p.begin(), p.end());
        std::vector<uint8_t> e = nettest::ServerHuffmanEncode(p);
        ASSERT_FALSE(e.empty());
        stream.insert(stream.end(), e.begin(), e.end());
    }
    // A longer packet so that codes end at every bit position of a byte.
    std::vector<uint8_t> longer(300);
    longer[0] = 0x9E;
    // The length field is high byte first and must match the packet's real size: 300 is stored as
    // 0x01, 0x2C.
    longer[1] = 300 >> 8;
    longer[2] = 300 & 0xFF;
    for (size_t i = 3; i < longer.size(); ++i) {
        longer[i] = static_cast<uint8_t>((i * 167 + 13) ^ (i >> 3));
    }
    {
        std::vector<uint8_t> e = nettest::ServerHuffmanEncode(longer);
        ASSERT_FALSE(e.empty());
        plain.insert(plain.end(), longer.begin(), longer.end());
        stream.insert(stream.end(), e.begin(), e.end());
    }
    UseFakeSockets();
    std::set<int> bitPositions;
    // Both ends are included: at cut 0 the first poll gets nothing, and at stream.size() the
    // second adds nothing.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        auto sock = std::make_unique<CClientSock>();
        sock->gameMode = 1;
        sock->dispatchPaused = 1; // hold everything so the decoded bytes stay in the buffer
        std::memcpy(sock->rawBuf, stream.data(), cut);
        sock->rawLen = static_cast<int>(cut);
        sock->ProcessInput();
        EXPECT_GE(sock->huffBitPos, 0);
        EXPECT_LT(sock->huffBitPos, 8);
        bitPositions.insert(sock->huffBitPos);
        // rawLen now counts only the bytes the first poll could not finish, so the rest is added
        // behind them and huffBitPos still points into the first one.
        std::memcpy(sock->rawBuf + sock->rawLen, stream.data() + cut, stream.size() - cut);
        sock->rawLen += static_cast<int>(stream.size() - cut);
        sock->ProcessInput();
        ASSERT_EQ(sock->inLen, static_cast<int>(plain.size())) << "cut at " << cut;
        // The packets start at 0, 1, 3 and 19 in plain. The last two carry a length, at 4 and 5
        // and at 20 and 21, so those four bytes are taken from plain before comparing.
        std::vector<uint8_t> got(sock->inBuf, sock->inBuf + sock->inLen);
        // The variable packets' length bytes are in host order once complete.
        got[4] = plain[4];
        got[5] = plain[5];
        got[20] = plain[20];
        got[21] = plain[21];
        EXPECT_EQ(got, plain) << "cut at " << cut;
        EXPECT_EQ(sock->rawLen, 0);
        EXPECT_EQ(sock->huffBitPos, 0);
    }
    EXPECT_EQ(bitPositions.size(), 8u); // the first poll stopped at every bit position
}

} // namespace
