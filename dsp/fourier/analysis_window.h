#pragma once

// The analysis and synthesis windows of the spectral tools, by type number:
// 0 rectangular, 1 Bartlett, 2 Hann, 3 Hamming, 4 Blackman, 5 four-term
// Blackman-Harris, 6 its square root, 7 a triangle over Blackman-Harris in
// the middle half, 8 to 11 Kaiser (beta 7.5, 2 pi, 3.5 pi, 5 pi), 12 Parzen,
// 13 Welch, 14 sine, 15 Nuttall, 16 Blackman-Nuttall, 17 flat top,
// 18 Gaussian of one sample's deviation, 19 Bartlett-Hann, 20 Tukey 0.5.
// Every formula is the symmetric window over N points (M = N - 1); the
// tools use the first N of N + 1 values, the periodic form.

#include <cstdint>

namespace Halvorn::Spectral {

inline constexpr int32_t kWindowTypeCount = 21;

// destination[n] = w(n) x source[n]; source and destination may be the same
// array. A type above 20 leaves the destination as it was, and so do types
// 1 to 4 for fewer than 3 points. One point is left at weight 1.
void ApplyWindow(const double* source, double* destination, int32_t length, int32_t type);

// The window of a type over length points, periodic: length + 1 ones
// windowed, the first length kept.
void MakePeriodicWindow(double* window, int32_t length, int32_t type);

} // namespace Halvorn::Spectral
