#include "foundation/numbers/step_rounding.h"

#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/powers.h"

#include <cmath>

double CeilToStep(double a, double step, double tolerance)
{
    if (a >= 0.0) {
        const double b = a + step - tolerance;
        return b - std::fmod(b, step);
    }
    return -(-a - std::fmod(-a, step));
}

double FloorToStep(double a, double step, double tolerance)
{
    if (a >= 0.0)
        return a - std::fmod(a, step);
    const double b = step - a - tolerance;
    return -(b - std::fmod(b, step));
}

namespace {

int64_t ToMultiple(int64_t i, int mode, int64_t m)
{
    switch (mode) {
    case kRoundNearest: {
        const int64_t h = m / 2;
        if (i >= 0)
            return i + h - (i + h) % m;
        return -((h - i) - (h - i) % m);
    }
    case kRoundDown: {
        if (i >= 0)
            return i - i % m;
        const int64_t k = m - i - 1;
        return -(k - k % m);
    }
    case kRoundUp: {
        if (i < 0)
            return -(-i - (-i) % m);
        const int64_t k = i + m - 1;
        return k - k % m;
    }
    default:
        return i;
    }
}

} // namespace

double RoundToSignificant(double value, int digits, int mode, int multiple, int64_t* mantissa, int* exponent)
{
    if (mantissa)
        *mantissa = 0;
    if (exponent)
        *exponent = 0;
    if (std::fabs(value) <= kTwoPowMinus52 || !std::isfinite(value))
        return value;

    const int d = int(std::floor(std::log10(std::fabs(value)) - digits + 1));
    double x = value * PowerOfTen(-d);
    switch (mode) {
    case kRoundNearest: x = x < 0.0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); break;
    case kRoundDown: x = std::floor(x); break;
    case kRoundUp: x = std::ceil(x); break;
    default: break;
    }
    // A multiple below 1 would divide by zero or flip signs: it means none.
    if (multiple > 1 && (mode == kRoundNearest || mode == kRoundDown || mode == kRoundUp))
        x = double(ToMultiple(TruncatedInt64(x), mode, multiple));

    if (mantissa || exponent) {
        int64_t i = TruncatedInt64(x);
        int e = d;
        while (i != 0 && i % 10 == 0) {
            i /= 10;
            ++e;
        }
        if (mantissa)
            *mantissa = i;
        if (exponent)
            *exponent = e;
    }
    return x / PowerOfTen(-d);
}
