// The receive decoder against a memcpy of the 64 KiB it produces, in the same run: a stream of
// zero bytes (the shortest code, four to an input byte), the demo world's traffic (recorded by
// record_demo_traffic.py and repeated), uniformly random bytes (the longest codes on average),
// and made-up object packets of mostly small values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchRatios.h"
#include "net/Huffman.h"
#include "net/Packet.h"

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

enum Kind { kZeros, kDemoWorld, kRandom, kObjectPackets };

// The recorded traffic's packets, repeated until 64 KiB are taken, the last one cut short.
std::vector<std::vector<uint8_t>> DemoWorldPackets() {
    std::ifstream in(KORVANE_BENCH_DATA_DIR "/demo-world-traffic.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> recorded;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = PacketManager::TableLength(bytes[at]);
        if (length == kPacketVariable) {
            length = at + 3 <= bytes.size() ? static_cast<size_t>((bytes[at + 1] << 8) | bytes[at + 2]) : 0;
        }
        if (length == 0 || at + length > bytes.size()) {
            break;
        }
        recorded.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                              bytes.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    }
    std::vector<std::vector<uint8_t>> packets;
    size_t total = 0;
    for (size_t i = 0; !recorded.empty() && total < kOutput; ++i) {
        std::vector<uint8_t> p = recorded[i % recorded.size()];
        p.resize(std::min(p.size(), kOutput - total));
        total += p.size();
        packets.push_back(std::move(p));
    }
    return packets;
}

// Codes packets, each ended by the end-of-packet code and padded to a byte.
std::vector<uint8_t> EncodePackets(const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint8_t> coded;
    for (const auto& p : packets) {
        const std::vector<uint8_t> one = Encode(p, p.size());
        coded.insert(coded.end(), one.begin(), one.end());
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
        case kZeros:
            plain[i] = 0;
            break;
        case kObjectPackets: {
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
    benchratio::MemcpyLoop(state, kOutput);
}
BENCHMARK(BM_Memcpy64K);

// Decodes to a full 64 KiB output buffer; bytes/s count the output.
void BM_HuffmanDecode64K(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::vector<uint8_t> coded = kind == kDemoWorld
                                           ? EncodePackets(DemoWorldPackets())
                                           : Encode(Plain(kind), kind == kZeros ? kOutput : 19);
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
    static const char* const kLabels[] = {"zero bytes", "demo-world traffic", "random bytes",
                                          "object packets"};
    state.SetLabel(kLabels[kind]);
    state.counters["coded_bytes"] = static_cast<double>(coded.size());
}
BENCHMARK(BM_HuffmanDecode64K)->DenseRange(kZeros, kObjectPackets);
KORVANE_RATIO_GOAL("BM_HuffmanDecode64K/0", "BM_Memcpy64K", 50);
KORVANE_RATIO_GOAL("BM_HuffmanDecode64K/1", "BM_Memcpy64K", 80);
KORVANE_RATIO_GOAL("BM_HuffmanDecode64K/2", "BM_Memcpy64K", 120);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS()
