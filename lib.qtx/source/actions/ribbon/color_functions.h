#pragma once

// Small colour functions of the style, the audio-file view and the colour
// preferences.

#include <QtGui/QColor>

// The opaque colour (255 - red, 255 - green, 255 - blue).
QColor InvertColor(const QColor& color);
// Per channel b * (1 - t) + a * t, truncated and capped at 255; alpha 255.
// t = 0 gives rgbB, t = 1 gives rgbA; the inputs' alpha is ignored.
int MixRgb(int rgbA, int rgbB, double t);
// The grey that stands for a colour in a disabled icon, between the
// lightness of the scheme's "Disabled Icons Dark" and "Disabled Icons Light".
QColor DisabledIconGray(const QColor& color);
// The same with the two lightness values given.
QColor DisabledIconGray(const QColor& color, int dark, int light);
