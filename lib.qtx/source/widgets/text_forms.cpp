#include "lib.qtx/source/widgets/text_forms.h"

#include <algorithm>
#include <cstdio>

QColor ParseRgbText(const QByteArray& text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    // A null array's data() is still a valid empty C string.
    std::sscanf(text.constData(), "rgb(%d, %d, %d)", &red, &green, &blue);
    // Out-of-range numbers would make an invalid colour.
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255), 255);
}

QSize ParsePixelSizeText(const QByteArray& text)
{
    int width = 0;
    int height = 0;
    std::sscanf(text.constData(), "%dpx, %dpx", &width, &height);
    return QSize(width, height);
}
