#include "lib.qtx/source/style/widgets/range_slider.h"

#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSlider>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRangeHandleLength = 10;
constexpr int kRangeBarInset = 5;

} // namespace

TRangeSlider::TRangeSlider(QWidget* parent)
    : QWidget(parent)
    , m_lower(new QAbstractSlider(this))
    , m_upper(new QAbstractSlider(this))
{
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
    m_lower->hide();
    m_upper->hide();
    connect(m_lower, &QAbstractSlider::valueChanged, this, &TRangeSlider::signalMinValueChanged);
    connect(m_upper, &QAbstractSlider::valueChanged, this, &TRangeSlider::signalMaxValueChanged);
    setAttribute(Qt::WA_Hover);
    setOrientation(Qt::Horizontal);
}

TRangeSlider::~TRangeSlider() = default;

void TRangeSlider::setMinimum(int minimum)
{
    m_lower->setMinimum(minimum);
    m_upper->setMinimum(minimum);
    m_minimum = minimum;
    update();
}

void TRangeSlider::setMaximum(int maximum)
{
    m_lower->setMaximum(maximum);
    m_upper->setMaximum(maximum);
    m_maximum = maximum;
    update();
}

int TRangeSlider::stepSize() const
{
    return m_lower->singleStep();
}

void TRangeSlider::setStepSize(int step)
{
    m_lower->setSingleStep(step);
    m_upper->setSingleStep(step);
}

int TRangeSlider::minValue() const
{
    return m_lower->value();
}

void TRangeSlider::setMinValue(int value)
{
    m_lower->setValue(std::min(value, maxValue() - m_minRange));
    update();
}

int TRangeSlider::maxValue() const
{
    return m_upper->value();
}

void TRangeSlider::setMaxValue(int value)
{
    m_upper->setValue(std::max(value, minValue() + m_minRange));
    update();
}

void TRangeSlider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    m_lower->setOrientation(orientation);
    m_upper->setOrientation(orientation);
    if (orientation == Qt::Horizontal) {
        setMinimumSize(60, 17);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    } else {
        setMinimumSize(17, 60);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    }
    update();
}

void TRangeSlider::SetDefaultRange(int lower, int upper)
{
    m_defaultLower = lower;
    m_defaultUpper = upper;
}

int TRangeSlider::length() const
{
    return m_orientation == Qt::Horizontal ? width() : height();
}

int TRangeSlider::along(const QPoint& point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

int TRangeSlider::positionOfValue(int value) const
{
    if (m_maximum == m_minimum)
        return 0;
    const float fraction = float(value - m_minimum) / float(m_maximum - m_minimum);
    return std::max(0, int(std::lround(float(length()) * fraction)) - 1);
}

int TRangeSlider::valueAt(int coordinate) const
{
    const int extent = length();
    if (extent == 0)
        return m_minimum;
    return m_minimum + int(std::lround(float(coordinate) / float(extent) * float(m_maximum - m_minimum)));
}

QRect TRangeSlider::alongRect(int first, int last) const
{
    if (m_orientation == Qt::Horizontal)
        return QRect(first, 0, last - first + 1, height() - 1);
    return QRect(0, first, width() - 1, last - first + 1);
}

QRect TRangeSlider::lowerHandleRect() const
{
    const int start = positionOfValue(minValue());
    return alongRect(start, start + kRangeHandleLength);
}

QRect TRangeSlider::upperHandleRect() const
{
    const int end = positionOfValue(maxValue());
    return alongRect(end - kRangeHandleLength, end);
}

QRect TRangeSlider::barRect() const
{
    return alongRect(positionOfValue(minValue()) + kRangeBarInset, positionOfValue(maxValue()) - kRangeBarInset);
}

TRangeSlider::EPart TRangeSlider::hitTest(const QPoint& point) const
{
    // Overlapping handles give the lower one.
    if (lowerHandleRect().contains(point))
        return LowerHandle;
    if (upperHandleRect().contains(point))
        return UpperHandle;
    if (barRect().contains(point))
        return Bar;
    return NoPart;
}

int TRangeSlider::partStart(EPart part) const
{
    const QRect rect = part == LowerHandle ? lowerHandleRect() : part == UpperHandle ? upperHandleRect() : barRect();
    return along(rect.topLeft());
}

void TRangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TStyleColors* colors = CurrentStyleColors();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRect groove = horizontal ? rect().adjusted(0, 1, 0, -2) : rect().adjusted(1, 0, -2, 0);
    painter.fillRect(groove, colors->color(EStyleColor::Slider_RangeSliderGrooveRect));
    const QRect bar = barRect();
    const QRect filled = horizontal ? QRect(bar.left(), 3, bar.width(), height() - 7)
                                    : QRect(3, bar.top(), width() - 7, bar.height());
    painter.fillRect(filled, colors->color(EStyleColor::Slider_RangeSliderMiddleHandle));
    const QPixmap thumb = GetStyleImage(horizontal ? "controls/range_slider/thumb_horz" : "controls/range_slider/thumb_vert");
    if (!thumb.isNull()) {
        painter.drawPixmap(lowerHandleRect(), thumb);
        painter.drawPixmap(upperHandleRect(), thumb);
    }
}

void TRangeSlider::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint point = event->position().toPoint();
    const int coordinate = along(point);
    m_dragPart = hitTest(point);
    if (m_dragPart == NoPart) {
        if (coordinate < along(lowerHandleRect().topLeft())) {
            setMinValue(valueAt(coordinate));
            m_dragPart = LowerHandle;
        } else if (coordinate > along(upperHandleRect().topLeft())) {
            setMaxValue(valueAt(coordinate));
            m_dragPart = UpperHandle;
        } else {
            return;
        }
    } else if (m_dragPart == Bar) {
        m_rangeAtPress = maxValue() - minValue();
    }
    m_grabOffset = coordinate - partStart(m_dragPart);
}

void TRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_dragPart == NoPart)
        return;
    const int value = valueAt(along(event->position().toPoint()) - m_grabOffset);
    switch (m_dragPart) {
    case LowerHandle:
        setMinValue(value);
        break;
    case UpperHandle:
        setMaxValue(value);
        break;
    case Bar:
        // Pushed against an end, the range shrinks down to minRange.
        m_upper->setValue(std::max(value + std::max(m_rangeAtPress, m_minRange), m_minimum + m_minRange));
        m_lower->setValue(std::min(value, m_maximum - m_minRange));
        update();
        break;
    case NoPart:
        break;
    }
}

void TRangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier) {
        const int lower = m_defaultLower.value_or(m_minimum);
        const int upper = m_defaultUpper.value_or(m_maximum);
        // An upper value below the default lower one would hold the lower
        // value back; move it out of the way first.
        if (lower > maxValue() - m_minRange) {
            setMaxValue(upper);
            setMinValue(lower);
        } else {
            setMinValue(lower);
            setMaxValue(upper);
        }
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        setMinValue(m_minimum);
        setMaxValue(m_maximum);
    }
    m_dragPart = NoPart;
    m_rangeAtPress = 0;
    m_grabOffset = 0;
}

void TRangeSlider::updateHoverCursor(const QPoint& point)
{
    const EPart part = hitTest(point);
    if (part == LowerHandle || part == UpperHandle || m_dragPart == LowerHandle || m_dragPart == UpperHandle)
        setCursor(m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        unsetCursor();
}

bool TRangeSlider::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        updateHoverCursor(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
