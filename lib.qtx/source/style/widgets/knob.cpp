#include "lib.qtx/source/style/widgets/knob.h"

#include "lib.qtx/source/actions/modifier_keys.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The knob is drawn in this square of logical units, centred on 0.
const QRect kKnobWindow(QPoint(-66, -66), QPoint(65, 65));
const QColor kKnobDisabledGrey = QColor::fromRgba(0xff424242);

QRect CentredSquare(const QRect& rect)
{
    const int side = std::min(rect.width(), rect.height());
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
}

} // namespace

TKnob::TKnob(QWidget* parent)
    : QAbstractSlider(parent)
    , m_tickColor(CurrentStyleColors()->color(EStyleColor::Controls_KnobTicks))
    , m_bodyColor(CurrentStyleColors()->color(EStyleColor::Controls_KnobGeneral))
    , m_valueAtPress(minimum())
{
}

TKnob::~TKnob() = default;

TMasterSectionKnob::TMasterSectionKnob(QWidget* parent)
    : TKnob(parent)
{
    const TStyleColors* colors = CurrentStyleColors();
    setFixedColors(colors->color(EStyleColor::MasterSection_LevelTextColor),
                   colors->color(EStyleColor::MasterSection_SlotIcons));
}

TMasterSectionKnob::~TMasterSectionKnob() = default;

QSize TKnob::sizeHint() const
{
    return QSize(40, 40);
}

QSize TKnob::minimumSizeHint() const
{
    return QSize(20, 20);
}

void TKnob::setFixedColors(const QColor& tickColor, const QColor& bodyColor)
{
    m_fixedColors = true;
    m_tickColor = tickColor;
    m_bodyColor = bodyColor;
    update();
}

int TKnob::needleAngle() const
{
    if (maximum() == minimum())
        return 0;
    return (value() - minimum()) * 270 / (maximum() - minimum());
}

QPixmap TKnob::staticPixmap() const
{
    QStyleOption option;
    option.initFrom(this);
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = size() * ratio;
    const QString key = QStringLiteral("tknob-%1-%2-%3-%4x%5-%6-%7")
                            .arg(int(option.state))
                            .arg(int(option.direction))
                            .arg(option.palette.cacheKey())
                            .arg(deviceSize.width())
                            .arg(deviceSize.height())
                            .arg(m_tickColor.rgba())
                            .arg(m_bodyColor.rgba());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    pixmap = QPixmap(deviceSize);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setViewport(CentredSquare(rect()));
    painter.setWindow(kKnobWindow);

    const bool enabled = isEnabled();
    const QPalette& colors = option.palette;
    auto stop = [enabled](const QColor& color) { return enabled ? color : kKnobDisabledGrey; };

    QRadialGradient outer(QPointF(-33, -20), 80);
    outer.setColorAt(0, stop(colors.color(QPalette::Window)));
    outer.setColorAt(1, stop(colors.color(QPalette::Shadow)));
    painter.setBrush(outer);
    painter.setPen(QPen(m_bodyColor.darker(120), 1));
    painter.drawEllipse(QRect(QPoint(-48, -48), QPoint(47, 47)));

    QRadialGradient inner(QPointF(-33, -20), 50);
    inner.setColorAt(0, stop(colors.color(QPalette::Light)));
    inner.setColorAt(1, stop(colors.color(QPalette::Window)));
    painter.setBrush(inner);
    painter.setPen(QPen(m_bodyColor, 5));
    painter.drawEllipse(QRect(QPoint(-33, -33), QPoint(32, 32)));

    const QColor ticks = enabled ? m_tickColor : kKnobDisabledGrey;
    painter.setPen(QPen(ticks, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.save();
    for (int i = 0; i < 7; ++i) {
        painter.drawLine(-45, 45, -40, 40);
        painter.rotate(45);
    }
    painter.restore();
    painter.setPen(QPen(ticks, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < 19; ++i) {
        painter.drawLine(-42, 42, -40, 40);
        painter.rotate(15);
    }
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void TKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, staticPixmap());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setViewport(CentredSquare(rect()));
    painter.setWindow(kKnobWindow);
    // At -360 (the same as 0) the needle points to the lower left.
    painter.rotate(maximum() == minimum() ? 0 : needleAngle() - 360);
    painter.setPen(QPen(m_bodyColor, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(-22, 22, 0, 0);
}

int TKnob::dragModeAt(const QPoint& point) const
{
    if (!m_canEditTurn)
        return 1;
    const int side = std::min(width(), height());
    const int outerRadius = side * 33 / 66;
    const int innerRadius = outerRadius / 2;
    const QPoint offset = point - rect().center();
    const int distance = int(std::sqrt(double(offset.x()) * offset.x() + double(offset.y()) * offset.y()));
    if (distance <= innerRadius)
        return 1;
    if (distance < outerRadius)
        return 2;
    return 0;
}

void TKnob::turnTo(const QPoint& point)
{
    const double degrees = std::atan2(double(point.x() - width() / 2), double(height() / 2 - point.y())) * 180.0 / M_PI;
    const double angle = std::clamp(degrees, -135.0, 135.0);
    const int turned = int(minimum() + double(maximum() - minimum()) * (angle + 135.0) / 270.0);
    setSliderPosition(std::clamp(turned, minimum(), maximum()));
}

void TKnob::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint point = event->position().toPoint();
    m_dragMode = dragModeAt(point);
    if (m_dragMode == 0)
        return;
    if (event->modifiers().testFlag(Qt::ControlModifier))
        emit signalResetRequested();
    setSliderDown(true);
    if (m_dragMode == 2) {
        turnTo(point);
        return;
    }
    m_pressPoint = point;
    m_valueAtPress = value();
}

void TKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    if (minimum() >= maximum() || m_dragMode == 0)
        return;
    const QPoint point = event->position().toPoint();
    if (m_dragMode == 2) {
        turnTo(point);
        return;
    }
    const int delta = (point.x() - m_pressPoint.x()) + (m_pressPoint.y() - point.y());
    const double pixelsPerRange = IsShiftPressed() ? 2000.0 : 200.0;
    const int change = int(delta / pixelsPerRange * (double(maximum()) - minimum() + 1));
    setSliderPosition(int(std::clamp<int64_t>(int64_t(m_valueAtPress) + change, minimum(), maximum())));
}

void TKnob::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_dragMode = 0;
    setSliderDown(false);
    update();
}

void TKnob::changeEvent(QEvent* event)
{
    if (!m_fixedColors && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        m_bodyColor = CurrentStyleColors()->color(EStyleColor::Controls_KnobGeneral);
    QAbstractSlider::changeEvent(event);
}

bool TKnob::event(QEvent* event)
{
    if (!m_fixedColors && event->type() == QEvent::Polish)
        m_bodyColor = CurrentStyleColors()->color(EStyleColor::Controls_KnobGeneral);
    return QAbstractSlider::event(event);
}
