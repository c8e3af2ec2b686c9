// Cutting and dispatching received packets: a full 64 KiB buffer of the smallest (1-byte)
// packets, dispatched at once or held and released, against a plain copy of the same bytes; and
// decoding 64 KiB of coded bytes.
#include "bench/BenchRatios.h"
#include "net/ClientSock.h"
#include "net/Huffman.h"
#include "platform/UserFolders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

void BM_Memcpy(benchmark::State& state) {
    benchratio::MemcpyLoop(state, static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_Memcpy)->RangeMultiplier(4)->Range(4096, 65536);

// Splitting and dispatching n one-byte packets (the full buffer at 65536): linear in n.
void BM_SplitAndDispatchOneBytePackets(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    // The connection's start-up reports go to a folder of the benchmark's own.
    platform::SetUserFoldersRoot(std::filesystem::temp_directory_path() / "korvane-bench-net");
    auto sock = std::make_unique<CClientSock>();
    for (auto _ : state) {
        std::memset(sock->rawBuf, 0x55, n);
        sock->rawLen = static_cast<int>(n);
        sock->ProcessInput();
        benchmark::DoNotOptimize(sock->rawLen);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_SplitAndDispatchOneBytePackets)->RangeMultiplier(4)->Range(4096, 65536);

KORVANE_RATIO_GOAL("BM_SplitAndDispatchOneBytePackets/65536", "BM_Memcpy/65536", 130);
KORVANE_RATIO_GOAL("BM_SplitAndDispatchOneBytePackets/16384", "BM_SplitAndDispatchOneBytePackets/4096", 4.5);
KORVANE_RATIO_GOAL("BM_SplitAndDispatchOneBytePackets/65536", "BM_SplitAndDispatchOneBytePackets/16384", 4.5);

// The same with dispatch paused: a pause, n - 4 one-byte packets held, and the resume that
// releases them in arrival order. The socket keeps its held list between passes, as a
// connection does between polls. Linear in n, like the unpaused path.
void BM_SplitHoldAndReleaseOneBytePackets(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    platform::SetUserFoldersRoot(std::filesystem::temp_directory_path() / "korvane-bench-net");
    auto sock = std::make_unique<CClientSock>();
    for (auto _ : state) {
        std::memset(sock->rawBuf, 0x55, n);
        sock->rawBuf[0] = 0x33;
        sock->rawBuf[1] = 0x01;
        sock->rawBuf[n - 2] = 0x33;
        sock->rawBuf[n - 1] = 0x00;
        sock->rawLen = static_cast<int>(n);
        sock->ProcessInput();
        benchmark::DoNotOptimize(sock->rawLen);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_SplitHoldAndReleaseOneBytePackets)->RangeMultiplier(4)->Range(4096, 65536);
KORVANE_RATIO_GOAL("BM_SplitHoldAndReleaseOneBytePackets/16384", "BM_SplitHoldAndReleaseOneBytePackets/4096",
                   4.5);
KORVANE_RATIO_GOAL("BM_SplitHoldAndReleaseOneBytePackets/65536", "BM_SplitHoldAndReleaseOneBytePackets/16384",
                   4.5);

void BM_HuffmanDecodeTo64K(benchmark::State& state) {
    // Zero bytes code as "00": 16 KiB of coded bytes decode to a full 64 KiB buffer.
    std::vector<uint8_t> raw(CClientSock::kBufferSize, 0x00);
    std::vector<uint8_t> out(CClientSock::kBufferSize);
    for (auto _ : state) {
        int bit = 0;
        size_t len = 0;
        size_t consumed = HuffmanDecode(raw.data(), raw.size() / 4, bit, out.data(), len, out.size());
        benchmark::DoNotOptimize(consumed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size() / 4));
}
BENCHMARK(BM_HuffmanDecodeTo64K);

} // namespace

KORVANE_BENCHMARK_MAIN_WITH_RATIOS()
