#include "source/wave_view/wave_zoom_factors.h"

#include "foundation/curves/math_map.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QAbstractSlider>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kWaveZoomSnapDepth = 100;

double WaveZoomStepPower(double amount, int32_t unit)
{
    if (unit == 0)
        return amount * 0.1;
    if (unit == 2)
        return amount * 5.0;
    return amount;
}

double WaveZoomSnapOnce(bool zoomIn, double factor, double deviceRatio)
{
    if (factor > 1.0) {
        // Whole device pixels: the ratio's own rounding of the factor.
        const double ratio = deviceRatio > 0.0 && std::isfinite(deviceRatio) ? deviceRatio : 1.0;
        const double scaled = factor * ratio;
        const double whole = zoomIn ? std::floor(scaled) : std::ceil(scaled);
        return std::max(1.0, whole / ratio);
    }
    const double inverse = 1.0 / factor;
    const double whole = zoomIn ? std::ceil(inverse) : std::floor(inverse);
    return 1.0 / std::max(1.0, whole);
}

// The inverse of positionToValue over the positions 0 .. count - 1 (the
// map's own valueToPosition scales by the count).
int WaveZoomMapPosition(const IMathMap& map, double value)
{
    const int32_t last = map.positionCount() - 1;
    const double lower = map.lowerValue();
    const double upper = map.upperValue();
    if (last < 1 || !(lower > 0.0) || !(upper > lower) || !std::isfinite(value))
        return 0;
    value = std::clamp(value, lower, upper);
    const double fraction = std::log(value / lower) / std::log(upper / lower);
    return int(std::clamp<double>(std::round(fraction * last), 0.0, double(last)));
}

} // namespace

TWaveZoomPreferences& WaveZoomPreferences()
{
    static TWaveZoomPreferences preferences;
    return preferences;
}

double SnapZoomFactor(bool zoomIn, double factor, double previous, double deviceRatio)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return 1.0;
    double tried = factor;
    double snapped = WaveZoomSnapOnce(zoomIn, tried, deviceRatio);
    for (int32_t depth = 0; depth < kWaveZoomSnapDepth; ++depth) {
        const bool moved = zoomIn ? snapped < previous : snapped > previous;
        if (moved)
            break;
        tried *= zoomIn ? 0.9 : 1.1;
        snapped = WaveZoomSnapOnce(zoomIn, tried, deviceRatio);
    }
    return snapped;
}

double StepZoomFactor(double factor, double amount, int32_t unit, double deviceRatio)
{
    const double d = WaveZoomStepPower(amount, unit);
    const double base = amount > 1.0 ? 2.0 : 1.2;
    const double stepped = std::max(kWaveMinZoomFactor, factor * std::pow(base, -d));
    return SnapZoomFactor(d > 0.0, stepped, factor, deviceRatio);
}

double ClampZoomFactor(double factor, int64_t length, int32_t width)
{
    const double widest =
        std::ceil(double(std::max<int64_t>(1, length)) / double(std::max(1, width)));
    if (!std::isfinite(factor))
        factor = 1.0;
    return std::clamp(factor, kWaveMinZoomFactor, std::max(kWaveMinZoomFactor, widest));
}

double VerticalZoomStep(double factor, double amount, int32_t unit)
{
    const double p = WaveZoomStepPower(amount, unit);
    const double base = amount > 1.0 ? 1.5 : 1.2;
    return std::max(kWaveMinZoomFactor, factor * std::pow(base, p));
}

void SetZoomWheelPosition(QAbstractSlider* wheel, double factor, const IMathMap& map)
{
    if (!wheel)
        return;
    const QSignalBlocker blocker(wheel);
    wheel->setValue(wheel->maximum() - WaveZoomMapPosition(map, factor));
}

std::function<int64_t()>& WaveZoomKeyClock()
{
    static std::function<int64_t()> clock = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return int64_t(timer.elapsed());
    };
    return clock;
}
