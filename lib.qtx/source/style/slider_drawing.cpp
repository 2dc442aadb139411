#include "lib.qtx/source/style/slider_drawing.h"

#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cstdint>

namespace {

bool SliderHint(const QWidget* widget, const char* name)
{
    return widget && widget->property(name).toBool();
}

void DrawSliderTick(QPainter* painter, const QStyleOptionSlider& option, const QRect& groove, int position,
                    int offset, int length)
{
    const bool horizontal = option.orientation == Qt::Horizontal;
    const int reference = horizontal ? groove.center().y() + groove.height() / 2
                                     : groove.center().x() + groove.width() / 2;
    const int along = (horizontal ? option.rect.left() : option.rect.top()) + position;
    auto line = [&](int from, int to) {
        if (horizontal)
            painter->drawLine(along, from, along, to);
        else
            painter->drawLine(from, along, to, along);
    };
    if (option.tickPosition & QSlider::TicksAbove)
        line(reference - offset, reference - offset - (length - 1));
    if (option.tickPosition & QSlider::TicksBelow)
        line(reference + offset, reference + offset + (length - 1));
}

} // namespace

QColor SliderDisabledGray(const QColor& color)
{
    const TStyleColors* colors = CurrentStyleColors();
    const int dark = colors ? colors->disabledIconDark : 0;
    const int light = colors ? colors->disabledIconLight : 255;
    const int lightness = (11 * color.red() + 16 * color.green() + 5 * color.blue()) / 32;
    const int grey = dark + lightness * (light - dark) / 255;
    return QColor(grey, grey, grey, color.alpha());
}

QPixmap SliderDisabledPixmap(const QPixmap& pixmap)
{
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
}

QList<int> SliderTickPositions(const QStyle* style, const QStyleOptionSlider& option, const QWidget* widget)
{
    const int space = style->proxy()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, widget);
    int interval = option.tickInterval;
    if (interval <= 0) {
        interval = option.singleStep;
        // Steps closer than 3 pixels would run together: tick the pages instead.
        if (QStyle::sliderPositionFromValue(option.minimum, option.maximum, option.singleStep, space)
                - QStyle::sliderPositionFromValue(option.minimum, option.maximum, 0, space)
            < 3)
            interval = option.pageStep;
    }
    if (interval <= 0)
        interval = 1;
    const int length = (option.orientation == Qt::Horizontal ? option.rect.width() : option.rect.height()) - 1;
    const int thumb = style->pixelMetric(QStyle::PM_SliderLength, &option, widget);
    QList<int> positions;
    const int64_t last = int64_t(option.maximum) + 1;
    for (int64_t value = option.minimum; value <= last; value += interval) {
        if (value == last && interval == 1)
            break;
        const int clamped = int(std::min<int64_t>(value, option.maximum));
        positions.append(QStyle::sliderPositionFromValue(option.minimum, option.maximum, clamped,
                                                         length - thumb + 1, option.upsideDown)
                         + thumb / 2);
    }
    return positions;
}

void DrawSliderGroove(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                      const QWidget* widget)
{
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, widget);
    const int space = style->proxy()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, widget);
    QRect line = groove;
    if (option.orientation == Qt::Horizontal)
        line.setWidth(space);
    else
        line.setHeight(space);
    line.moveCenter(groove.center());

    QColor color = option.palette.color(QPalette::WindowText);
    const bool enabled = option.state & QStyle::State_Enabled;
    if (!enabled) {
        if (SliderHint(widget, "_cm_DarkBackground")) {
            const int level = CurrentStyleColors() ? CurrentStyleColors()->disabledIconDark : 0;
            color = QColor(level, level, level);
        } else {
            color = SliderDisabledGray(color);
        }
    }
    painter->fillRect(line, color);

    const auto* slider = qobject_cast<const QSlider*>(widget);
    if (enabled && slider && SliderHint(widget, "_cm_SliderPanGroove") && slider->minimum() != slider->maximum()) {
        // Measured from the minimum, so that a range around zero has its centre at zero.
        const int offset = qRound((double(slider->value() - slider->minimum()) / (slider->maximum() - slider->minimum())
                                   - 0.5)
                                  * line.width());
        if (offset != 0) {
            const int centre = line.center().x();
            const QRect bar(std::min(centre, centre + offset), line.top(), std::abs(offset), line.height());
            painter->fillRect(bar, QColor(0, 255, 255));
        }
    }
}

void DrawSliderTicks(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                     const QWidget* widget)
{
    const TStyleColors* colors = CurrentStyleColors();
    if (colors)
        painter->setPen(colors->color(SliderHint(widget, "_cm_DarkBackground") ? EStyleColor::MasterSection_SliderTicks
                                                                                : EStyleColor::Slider_Ticks));
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, widget);
    const int offset = style->proxy()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, widget);
    const int length = style->proxy()->pixelMetric(PM_SliderTickLength, &option, widget);
    for (const int position : SliderTickPositions(style, option, widget))
        DrawSliderTick(painter, option, groove, position, offset, length);
}

void DrawSliderHandle(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                      const QWidget* widget)
{
    QPixmap thumb = GetStyleImage(option.orientation == Qt::Horizontal ? "controls/slider/thumb_horz"
                                                                       : "controls/slider/thumb_vert");
    if (thumb.isNull())
        return;
    if (!(option.state & QStyle::State_Enabled))
        thumb = SliderDisabledPixmap(thumb);
    painter->drawPixmap(style->proxy()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget),
                        thumb);
}
