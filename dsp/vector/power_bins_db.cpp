#include "dsp/vector/power_bins_db.h"

#include <bit>
#include <cstdint>

namespace {

constexpr double kDecibelsPerOctave = 3.0102999566398116; // 10 log10(2)
constexpr float kFloorPower = 1.880791e-37f; // 2^-122
constexpr double kFloor = -144.0;

} // namespace

void PowerSpectrumToDb(const float* bins, int32_t count, float* out, float offset)
{
    for (int32_t i = 0; i < count; ++i) {
        const float re = bins[2 * i];
        const float im = bins[2 * i + 1];
        const float power = re * re + im * im;
        double level;
        if (power == 1.0f) {
            level = 0.0;
        } else if (power < kFloorPower) {
            level = kFloor;
        } else {
            // log2 p with log2 m replaced by m - 1: the exponent field minus
            // 128 (one more than the bias, for the mantissa's leading 1) plus m.
            const uint32_t bits = std::bit_cast<uint32_t>(power);
            const int32_t exponent = int32_t((bits >> 23) & 0xFF);
            const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
            level = (double(exponent - 128) + double(mantissa)) * kDecibelsPerOctave;
            if (level < kFloor)
                level = kFloor;
        }
        out[i] = float(level) + offset;
    }
}
