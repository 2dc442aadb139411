#include "lib.qtx/source/actions/ribbon/color_functions.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <algorithm>

QColor InvertColor(const QColor& color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

int MixRgb(int rgbA, int rgbB, double t)
{
    auto channel = [&](int shift) {
        const int a = (rgbA >> shift) & 0xFF;
        const int b = (rgbB >> shift) & 0xFF;
        return std::min(255, int(b * (1.0 - t) + a * t));
    };
    return int(0xFF000000u | (unsigned(channel(16)) << 16) | (unsigned(channel(8)) << 8) | unsigned(channel(0)));
}

QColor DisabledIconGray(const QColor& color, int dark, int light)
{
    const int luma = (11 * color.red() + 16 * color.green() + 5 * color.blue()) >> 5;
    const int value = (dark + luma * (light - dark) / 255) & 0xFF;
    return QColor(value, value, value);
}

QColor DisabledIconGray(const QColor& color)
{
    const int dark = RibbonNamedColor(QStringLiteral("Icon Colors"), QStringLiteral("Disabled Icons Dark")).lightness();
    const int light =
        RibbonNamedColor(QStringLiteral("Icon Colors"), QStringLiteral("Disabled Icons Light")).lightness();
    return DisabledIconGray(color, dark, light);
}
