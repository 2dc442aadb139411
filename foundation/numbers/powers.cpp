#include "foundation/numbers/powers.h"

#include <bit>
#include <cmath>

namespace {

constexpr double kExactPowers[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};
constexpr int kExactRange = 9;
constexpr double kLn10 = 2.302585092994046;

} // namespace

uint64_t NextPowerOfTwo(uint32_t a)
{
    if (a == 0)
        return 1;
    if (std::has_single_bit(a))
        return a;
    return uint64_t(1) << std::bit_width(a);
}

double PowerOfTen(int e)
{
    if (e >= -kExactRange && e <= kExactRange)
        return kExactPowers[e + kExactRange];
    return std::exp(e * kLn10);
}
