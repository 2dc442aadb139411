#include "foundation/curves/drawing_curves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLastStop = 9;

} // namespace

double GradientStopPosition(int step, double curvature)
{
    return LogCurve(double(step) / kLastStop, curvature);
}

double MirroredGradientStopPosition(int step, double curvature)
{
    return 1.0 - GradientStopPosition(kLastStop - step, curvature);
}

double LogCurve(double x, double curvature)
{
    const double h = (1.0 - curvature) * 0.5;
    const double k = (1.0 - 2.0 * h) / (h * h);
    return std::log(k * x + 1.0) / std::log(k + 1.0);
}

double GradientStopColorComponent(double from, double to, int step)
{
    return (step * to + (kLastStop - step) * from) / kLastStop;
}

int ScrollAccelerationStep(int a, int b)
{
    // n - 1 divides below: there is nothing to accelerate over for b <= 0.
    if (b <= 0)
        return b;
    const double n = double(b) + 1.0;
    const double logN = std::log(n);
    const double curve =
        std::log(std::exp(logN * n / (n - 1.0)) * (double(b) - a + 1.0) / n) * ((n - 1.0) * n / (logN * n)) - 1.0 + 0.5;
    // Clamped before the conversion: a past b gives minus infinity or NaN.
    const double v = std::isnan(curve) ? 0.0 : std::clamp(std::trunc(curve), 0.0, double(b));
    return b - int(v);
}
