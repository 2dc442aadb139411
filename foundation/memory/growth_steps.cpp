#include "foundation/memory/growth_steps.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::array<uint64_t, 93> MakeFibonacciTable()
{
    std::array<uint64_t, 93> table{};
    table[1] = 1;
    for (std::size_t i = 2; i < table.size(); ++i)
        table[i] = table[i - 1] + table[i - 2];
    return table;
}

constexpr std::array<uint64_t, 93> kFibonacci = MakeFibonacciTable();
static_assert(kFibonacci[92] == 7540113804746346429ULL);

} // namespace

uint64_t GrowByGoldenRatio(uint64_t n) noexcept
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double product = double(n) * 1.61803398874989;
    if (product < kTwoTo63)
        return uint64_t(int64_t(product));
    if (product >= 2.0 * kTwoTo63)
        return UINT64_MAX;
    // The signed conversion only reaches 2^63 - 1: convert the remainder and
    // put the top bit back.
    return uint64_t(int64_t(product - kTwoTo63)) | (uint64_t(1) << 63);
}

uint64_t NextFibonacci(uint64_t n) noexcept
{
    const auto it = std::upper_bound(kFibonacci.begin(), kFibonacci.end(), n);
    return it == kFibonacci.end() ? kFibonacci.back() : *it;
}
