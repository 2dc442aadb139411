// CRC-32 throughput beside zlib's own call (what ours must match: it goes
// through it), the byte-at-a-time table form and a plain copy.
#include "foundation/files/crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

uint32_t BytewiseCrc(const unsigned char* p, size_t n)
{
    static const std::array<uint32_t, 256> table = MakeTable();
    uint32_t c = 0xFFFFFFFFu;
    while (n--)
        c = (c >> 8) ^ table[(c ^ *p++) & 0xFF];
    return ~c;
}

std::vector<unsigned char> Bytes(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

void BM_Crc32(benchmark::State& state)
{
    const auto bytes = Bytes(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(bytes.data(), int64_t(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096)->Arg(10 << 20);

void BM_Crc32ZlibBaseline(benchmark::State& state)
{
    const auto bytes = Bytes(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32ZlibBaseline)->Arg(64)->Arg(4096)->Arg(10 << 20);

void BM_Crc32BytewiseBaseline(benchmark::State& state)
{
    const auto bytes = Bytes(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BytewiseCrc(bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32BytewiseBaseline)->Arg(64)->Arg(4096)->Arg(10 << 20);

void BM_Crc32CopyBaseline(benchmark::State& state)
{
    const auto bytes = Bytes(size_t(state.range(0)));
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32CopyBaseline)->Arg(64)->Arg(4096)->Arg(10 << 20);

} // namespace
