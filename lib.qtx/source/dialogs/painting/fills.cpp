#include "lib.qtx/source/dialogs/painting/fills.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/gui_utilities.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The logarithmic easing of the curved gradient shapes: with b = (1 - x) / 2
// and k = (1 - 2b) / b^2, ln(k a + 1) / ln(k + 1).
double LogEasing(double a, double shape)
{
    const double b = (1.0 - shape) / 2.0;
    if (b <= 0.0)
        return a;
    const double k = (1.0 - 2.0 * b) / (b * b);
    const double denominator = std::log(k + 1.0);
    // A flat curve (k near 0) or a shape beyond the curve's range is linear.
    if (!(k > -1.0) || std::fabs(denominator) < 1e-12 || !std::isfinite(denominator))
        return a;
    return std::log(k * a + 1.0) / denominator;
}

QColor MixedStopColor(const QColor& first, const QColor& second, int i)
{
    const auto mix = [i](int a, int b) { return (i * b + (9 - i) * a) / 9; };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()), mix(first.blue(), second.blue()),
                  mix(first.alpha(), second.alpha()));
}

QRect BoxRect(const TIntRect& box)
{
    return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

} // namespace

QBrush MakeShadeBrush(double strength)
{
    const double t = 0.7 * strength;
    const int grey = int(std::lround((1.0 - t) * 255.0));
    const int alpha = int(std::lround(t * 255.0));
    return QBrush(QColor(grey, grey, grey, alpha));
}

void TGradientStop::write(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeDouble(position, "pos");
    WriteColorSetting(color, writer, "col");
}

bool TGradientStop::read(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    position = reader.readDouble(0.0, "pos");
    ReadColorSetting(color, reader, "col");
    return true;
}

QLinearGradient MakeStopsGradient(bool horizontal, bool reversed, const QRect& rect, const TValueColorStops& stops)
{
    QLinearGradient gradient = horizontal ? QLinearGradient(rect.left(), 0, rect.right(), 0)
                                          : QLinearGradient(0, rect.top(), 0, rect.bottom());
    if (stops.isEmpty())
        return gradient;
    double low = stops.first().first;
    double high = low;
    for (const auto& stop : stops) {
        low = std::min(low, stop.first);
        high = std::max(high, stop.first);
    }
    // One value (or several equal ones) has no extent: the stops sit at the start.
    const double range = high - low;
    for (const auto& stop : stops) {
        double position = range > 0.0 ? (stop.first - low) / range : 0.0;
        if (reversed)
            position = 1.0 - position;
        gradient.setColorAt(std::clamp(position, 0.0, 1.0), stop.second);
    }
    return gradient;
}

QImage MakeStopsGradientImage(bool horizontal, const QSize& size, const TValueColorStops& stops)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size), QBrush(MakeStopsGradient(horizontal, false, QRect(QPoint(0, 0), size), stops)));
    return image;
}

void FillGradientBox(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box, bool vertical,
                     int shape, float parameter)
{
    if (!painter)
        return;
    const QRect rect = BoxRect(box);
    if (first == second || shape == 0) {
        painter->fillRect(rect, QBrush(first, Qt::SolidPattern));
        return;
    }
    QLinearGradient gradient = vertical ? QLinearGradient(box.left, box.top, box.left, box.bottom - 1)
                                        : QLinearGradient(box.left, box.top, box.right - 1, box.top);
    const double curve = parameter == 0.0f ? 0.3 : double(parameter);
    switch (shape) {
    case 2:
    case 3:
        for (int i = 0; i < 10; ++i) {
            const double position = shape == 2 ? LogEasing(i / 9.0, curve) : 1.0 - LogEasing((9 - i) / 9.0, curve);
            gradient.setColorAt(std::clamp(position, 0.0, 1.0), MixedStopColor(first, second, i));
        }
        break;
    case 4:
        gradient.setColorAt(0.0, first);
        gradient.setColorAt(0.5, second);
        gradient.setColorAt(1.0, first);
        break;
    default:
        gradient.setColorAt(0.0, first);
        gradient.setColorAt(1.0, second);
        break;
    }
    painter->fillRect(rect, QBrush(gradient));
}

void FillGradientBoxHorizontal(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                               int shape, float parameter)
{
    FillGradientBox(painter, first, second, box, false, shape, parameter);
}

void FillGradientBoxClipped(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                            const QRect& clip, int shape, float parameter)
{
    const QRect rect = BoxRect(box);
    if (rect.isEmpty() || !rect.intersects(clip))
        return;
    FillGradientBox(painter, first, second, box, true, shape, parameter);
}

void FillBlendedBoxClipped(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                           const QRect& clip, int shape, float parameter)
{
    if (shape != 0) {
        FillGradientBoxClipped(painter, first, second, box, clip, shape, parameter);
        return;
    }
    const auto brightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
    const bool firstBrighter = brightness(first) >= brightness(second);
    const QColor& bright = firstBrighter ? first : second;
    const QColor& dark = firstBrighter ? second : first;
    const auto mix = [](int b, int d) { return (2 * b + d) / 3; };
    const QColor blend(mix(bright.red(), dark.red()), mix(bright.green(), dark.green()), mix(bright.blue(), dark.blue()));
    FillGradientBoxClipped(painter, blend, blend, box, clip, 0, parameter);
}

QBrush MakeVerticalGradientBrush(const QRect& rect, const QColor& first, const QColor& second)
{
    QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
    gradient.setColorAt(0.0, first);
    gradient.setColorAt(1.0, second);
    return QBrush(gradient);
}
