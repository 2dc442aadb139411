#include "lib.qtx/source/style/widgets/slider.h"

#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyleOptionSlider>

TSlider::TSlider(QWidget* parent)
    : QSlider(parent)
{
    QPalette ownPalette = palette();
    ownPalette.setColor(QPalette::WindowText, CurrentStyleColors()->color(EStyleColor::Slider_GrooveRect));
    setPalette(ownPalette);
}

TSlider::~TSlider()
{
    m_overrideCursors.releaseAll();
}

QStyle::SubControl TSlider::hitTest(const QPoint& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_Slider, &option, point, this);
}

QRect TSlider::activeStrip() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Vertical) {
        const int half = handle.height() / 2;
        return QRect(QPoint(handle.left(), groove.top() + half), QPoint(handle.right(), groove.bottom() - half));
    }
    const int half = handle.width() / 2;
    return QRect(QPoint(groove.left() + half, handle.top()), QPoint(groove.right() - half, handle.bottom()));
}

void TSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier))) {
        event->accept();
        emit signalResetValueRequest();
        return;
    }
    const QPoint point = event->position().toPoint();
    if (hitTest(point) == QStyle::SC_SliderHandle) {
        // No jump under the pointer: the handle moves from where it was
        // grabbed. The application style reads these two hints.
        TStyleColors* colors = CurrentStyleColors();
        const int absoluteButtons = colors->sliderAbsoluteSetButtons;
        const int pageButtons = colors->sliderPageSetButtons;
        colors->sliderAbsoluteSetButtons = Qt::NoButton;
        colors->sliderPageSetButtons = Qt::LeftButton;
        QSlider::mousePressEvent(event);
        colors->sliderAbsoluteSetButtons = absoluteButtons;
        colors->sliderPageSetButtons = pageButtons;
        return;
    }
    if (activeStrip().contains(point))
        QSlider::mousePressEvent(event);
    else
        event->ignore();
}

void TSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (hitTest(event->position().toPoint()) == QStyle::SC_SliderHandle) {
        event->accept();
        emit signalResetValueRequest();
    }
}
