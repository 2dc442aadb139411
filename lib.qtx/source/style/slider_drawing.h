#pragma once

// The parts of a slider the application style draws: the groove line (with
// the pan bar), the tick marks and the handle image. A style stacked on the
// application style (the audio slider style) reuses them with its own
// metrics and rectangles. Main thread only.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyle>

class QPainter;
class QStyleOptionSlider;
class QWidget;

// The colour grey of a disabled control: its luminance mapped into the
// scheme's disabled range, alpha kept.
QColor SliderDisabledGray(const QColor& color);
// The application style's disabled look of a pixmap.
QPixmap SliderDisabledPixmap(const QPixmap& pixmap);

// Offsets of the tick marks along the slider, from the option rectangle's
// start; the thumb length is asked of the drawing style.
QList<int> SliderTickPositions(const QStyle* style, const QStyleOptionSlider& option, const QWidget* widget);

void DrawSliderGroove(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                      const QWidget* widget);
void DrawSliderTicks(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                     const QWidget* widget);
void DrawSliderHandle(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                      const QWidget* widget);
