// The receive decoder against a memcpy of the 64 KiB it produces, in the same run: a stream of
// zero bytes (the shortest code, four to an input byte), packets of mixed bytes as a game server
// sends them, and uniformly random bytes (the longest codes on average).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/Huffman.h"

namespace {

constexpr size_t kOutput = 64 * 1024;

// Codes `plain` as packets of `packetSize` bytes, each ended by the end-of-packet code and
// padded to a byte.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& plain, size_t packetSize) {
    std::vector<uint8_t> coded;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](const HuffmanCode& c) {
        for (int i = static_cast<int>(c.bits) - 1; i >= 0; --i) {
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
                coded.push_back(static_cast<uint8_t>(acc << (8 - bits)));
                acc = 0;
                bits = 0;
            }
        }
    }
    return coded;
}

std::vector<uint8_t> Plain(int kind) {
    std::vector<uint8_t> plain(kOutput);
    uint32_t seed = 12345;
    for (size_t i = 0; i < plain.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t random = static_cast<uint8_t>(seed >> 16);
        switch (kind) {
        case 0:
            plain[i] = 0;
            break;
        case 1: {
            // Object and status packets: serials, coordinates and flags, mostly small values.
            const size_t at = i % 19;
            plain[i] =
                at == 0 ? 0x1A : (at < 5 ? static_cast<uint8_t>(0x40 + (random & 3)) : (at % 3 ? 0 : random));
            break;
        }
        default:
            plain[i] = random;
            break;
        }
    }
    return plain;
}

void BM_Memcpy64K(benchmark::State& state) {
    std::vector<uint8_t> from(kOutput, 0x55), to(kOutput);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutput));
}
BENCHMARK(BM_Memcpy64K);

// Decodes to a full 64 KiB output buffer; bytes/s count the output.
void BM_HuffmanDecode64K(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::vector<uint8_t> coded = Encode(Plain(kind), kind == 0 ? kOutput : 19);
    std::vector<uint8_t> out(kOutput);
    size_t produced = 0;
    for (auto _ : state) {
        int bit = 0;
        size_t len = 0;
        const size_t consumed = HuffmanDecode(coded.data(), coded.size(), bit, out.data(), len, out.size());
        benchmark::DoNotOptimize(consumed);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        produced = len;
    }
    if (produced != kOutput) {
        state.SkipWithError("the stream did not decode to 64 KiB");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutput));
    state.SetLabel(kind == 0 ? "zero bytes" : (kind == 1 ? "game packets" : "random bytes"));
    state.counters["coded_bytes"] = static_cast<double>(coded.size());
}
BENCHMARK(BM_HuffmanDecode64K)->Arg(0)->Arg(1)->Arg(2);

} // namespace

BENCHMARK_MAIN();
