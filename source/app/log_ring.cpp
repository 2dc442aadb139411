#include "source/app/log_ring.h"

#include <cstring>

namespace {

const double* DoubleOf(const TAny& value)
{
    return value.get<double>();
}

} // namespace

bool LogValuesEqual(const TAny& a, const TAny& b)
{
    const double* x = DoubleOf(a);
    const double* y = DoubleOf(b);
    return x && y && *x == *y;
}

bool LogValueLess(const TAny& a, const TAny& b)
{
    const double* x = DoubleOf(a);
    const double* y = DoubleOf(b);
    return x && y && *x < *y;
}

uint64_t LogValueHash(const TAny& value)
{
    const double* x = DoubleOf(value);
    if (!x)
        return 0;
    const double hashed = *x == 0.0 ? 0.0 : *x; // -0.0 hashes as 0.0
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, &hashed, sizeof bytes);
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}
