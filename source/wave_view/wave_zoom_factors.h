#pragma once

// Zoom factor arithmetic shared by the zoom wheels, keys and remote
// control. Factors are samples per pixel: above 1 zoomed out, 1/32 the
// deepest zoom (32 pixels per sample).

#include <cstdint>
#include <functional>

class IMathMap;
class QAbstractSlider;

inline constexpr double kWaveMinZoomFactor = 1.0 / 32.0;

// The general preference "horzZoomFactor": the zoom wheel's page step is
// three times this many positions.
struct TWaveZoomPreferences
{
    int32_t horzZoomFactor = 2;
};
TWaveZoomPreferences& WaveZoomPreferences();

// Rounds a factor to whole samples per pixel (above 1) or whole pixels per
// sample (at 1 or below), in the direction of the zoom; when that does not
// move past the previous factor, retries with a factor further along.
double SnapZoomFactor(bool zoomIn, double factor, double previous, double deviceRatio);
// amount in tenths (unit 0), plain (1) or five-fold (2); positive zooms in.
double StepZoomFactor(double factor, double amount, int32_t unit, double deviceRatio);
// At least 1/32, at most ceil(length / width).
double ClampZoomFactor(double factor, int64_t length, int32_t width);
// The vertical factor after a step (unit as StepZoomFactor), at least 1/32.
double VerticalZoomStep(double factor, double amount, int32_t unit);

// Moves a zoom wheel to the map position of a factor (reversed: the
// widest zoom at position 0) with its signals blocked.
void SetZoomWheelPosition(QAbstractSlider* wheel, double factor, const IMathMap& map);

// Milliseconds of a steady clock that paces held zoom keys; tests put in
// their own.
std::function<int64_t()>& WaveZoomKeyClock();
