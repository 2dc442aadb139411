#pragma once

// a / b as the ratio of two sample rates; 1.0 when they are equal or
// either is not positive (nothing to convert).
inline double RateRatio(int a, int b) noexcept
{
    if (a == b || a <= 0 || b <= 0)
        return 1.0;
    return double(a) / double(b);
}
