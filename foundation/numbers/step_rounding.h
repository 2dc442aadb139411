#pragma once

// Rounding of the rulers, grids and number texts: to multiples of a step
// and to a number of significant digits.

#include <cstdint>

// The next multiple of step at or above a; for a >= 0, values within
// tolerance above a multiple stay on it.
double CeilToStep(double a, double step, double tolerance);
// The multiple of step at or below a; for a < 0, values within tolerance
// below a multiple stay on it.
double FloorToStep(double a, double step, double tolerance);

// Rounding modes of RoundToSignificant.
constexpr int kRoundNearest = 1;
constexpr int kRoundDown = 2;
constexpr int kRoundUp = 3;

// The value rounded to the given number of significant digits by the mode
// (any other mode: digits cut to the scale without rounding); with a
// multiple above 1 the last digits go to a multiple of it. The outs receive
// the result as mantissa * 10^exponent with the trailing zeros moved into
// the exponent. Values of magnitude at most 2^-52, and infinities and NaN,
// come back unchanged with both outs 0.
double RoundToSignificant(double value, int digits, int mode, int multiple, int64_t* mantissa = nullptr,
                          int* exponent = nullptr);
