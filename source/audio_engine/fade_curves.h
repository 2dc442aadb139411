#pragma once

// Fade and crossfade curve shapes over x in [0, 1], each clamped to [0, 1].

#include <cstdint>

enum class EFadeCurve : int32_t {
    Linear = 0,
    Sine = 1,
    SquareRoot = 2,
    SCurve = 3,
    Logarithmic = 4,
    Square = 5,
    Exponential = 6,
};

// An unknown shape is linear.
double FadeCurveValue(EFadeCurve shape, double x) noexcept;
