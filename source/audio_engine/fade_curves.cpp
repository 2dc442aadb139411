#include "source/audio_engine/fade_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double FadeCurveValue(EFadeCurve shape, double x) noexcept
{
    double value = x;
    switch (shape) {
    case EFadeCurve::Linear:
        break;
    case EFadeCurve::Sine:
        value = std::sin(x * std::numbers::pi / 2.0);
        break;
    case EFadeCurve::SquareRoot:
        value = x < 0.0 ? 0.0 : std::sqrt(x);
        break;
    case EFadeCurve::SCurve:
        value = (std::sin(x * std::numbers::pi - std::numbers::pi / 2.0) + 1.0) * 0.5;
        break;
    case EFadeCurve::Logarithmic:
        // ln(1000 x + 1) / ln 1001
        value = std::log(1000.0 * x + 1.0) * 0.1447438839476537;
        break;
    case EFadeCurve::Square:
        value = x * x;
        break;
    case EFadeCurve::Exponential:
        // (100^x - 1) / 99
        value = (std::pow(100.0, x) - 1.0) * 0.0101010101010101;
        break;
    }
    if (!(value > 0.0))
        return 0.0; // negative results and NaN
    return std::min(value, 1.0);
}
