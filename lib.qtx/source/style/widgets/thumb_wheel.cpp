#include "lib.qtx/source/style/widgets/thumb_wheel.h"

#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

struct TWheelGradientColors
{
    QColor dark;
    QColor light;
    QColor between; // invalid: none
};

QLinearGradient WheelGradient(const QRect& rect, const TWheelGradientColors& colors)
{
    const qreal middle = rect.top() + rect.height() / 2.0;
    QLinearGradient gradient(QPointF(rect.left(), middle), QPointF(rect.right(), middle));
    gradient.setColorAt(0, colors.dark);
    if (colors.between.isValid())
        gradient.setColorAt(0.05, colors.between);
    gradient.setColorAt(0.57, colors.light);
    if (colors.between.isValid())
        gradient.setColorAt(0.95, colors.between);
    gradient.setColorAt(1, colors.dark);
    return gradient;
}

QColor WheelColor(EStyleColor role)
{
    return CurrentStyleColors()->color(role);
}

TWheelGradientColors WheelBackgroundColors()
{
    return {WheelColor(EStyleColor::ThumbWheel_BackgroundGradientDark),
            WheelColor(EStyleColor::ThumbWheel_BackgroundGradientLight),
            WheelColor(EStyleColor::ThumbWheel_BackgroundGradientBetween)};
}

TWheelGradientColors WheelBorderColors()
{
    return {WheelColor(EStyleColor::ThumbWheel_WheelBorderGradientDark),
            WheelColor(EStyleColor::ThumbWheel_WheelBorderGradientLight),
            WheelColor(EStyleColor::ThumbWheel_WheelBorderGradientBetween)};
}

// Paints the gradient where the mask is opaque.
QImage MaskedLayer(const QSize& size, const QRect& rect, const QLinearGradient& gradient, const QImage& mask)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.fillRect(rect, gradient);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return layer;
}

} // namespace

QtThumbWheel::QtThumbWheel(QWidget* parent)
    : QAbstractSlider(parent)
{
    setUp();
}

QtThumbWheel::QtThumbWheel(int value, QWidget* parent)
    : QAbstractSlider(parent)
{
    setUp();
    setRange(0, 359);
    setValue(value);
    setSingleStep(1);
    setPageStep(10);
}

QtThumbWheel::~QtThumbWheel() = default;

void QtThumbWheel::setUp()
{
    setOrientation(Qt::Horizontal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::WheelFocus);
    setCursor(Qt::PointingHandCursor);
    setWhatsThis(tr("Click and drag, or use the mouse wheel while the cursor is over this controller.\n\n"
                    "Double-click to reset its position."));
}

void QtThumbWheel::setCogCount(int count)
{
    if (count >= 1)
        m_cogCount = count;
    update();
}

void QtThumbWheel::SetStatusPredicate(std::function<bool()> predicate)
{
    m_statusPredicate = std::move(predicate);
    update();
}

void QtThumbWheel::ResetValue()
{
    setValue(0);
    m_valueAtPress = 0;
}

QSize QtThumbWheel::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(130, 20) : QSize(20, 130);
}

int QtThumbWheel::coordinate(const QPoint& point) const
{
    // Moving up turns a vertical wheel forwards.
    return orientation() == Qt::Horizontal ? point.x() : contentsRect().top() - point.y();
}

int QtThumbWheel::draggedValue(int valueAtPress, int offset) const
{
    const int64_t low = minimum();
    const int64_t high = maximum();
    int64_t turned = int64_t(valueAtPress) + offset;
    const int64_t span = high - low;
    // With no span there is nothing to wrap over.
    if (!m_wrapsAround || span <= 0)
        return int(std::clamp(turned, low, high));
    if (turned > high)
        turned -= (turned - high + span - 1) / span * span;
    else if (turned < low)
        turned += (low - turned + span - 1) / span * span;
    return int(turned);
}

void QtThumbWheel::mousePressEvent(QMouseEvent* event)
{
    emit signalPressed();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressCoordinate = coordinate(event->position().toPoint());
    m_valueAtPress = value();
    setSliderDown(true);
}

void QtThumbWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !hasTracking())
        return;
    setValue(draggedValue(m_valueAtPress, coordinate(event->position().toPoint()) - m_pressCoordinate));
}

void QtThumbWheel::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    setSliderDown(false);
}

void QtThumbWheel::mouseDoubleClickEvent(QMouseEvent*)
{
    emit signalDoubleClick();
}

void QtThumbWheel::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    bool forward = false;
    const int steps = m_wheel.step(delta, forward, 30);
    if (steps != 0) {
        const int step = event->modifiers().testFlag(Qt::AltModifier) ? pageStep() : singleStep();
        const int64_t change = int64_t(steps) * step;
        const int64_t turned = int64_t(value()) + (forward ? change : -change);
        setValue(int(std::clamp<int64_t>(turned, INT32_MIN, INT32_MAX)));
    }
    event->accept();
}

void QtThumbWheel::keyPressEvent(QKeyEvent* event)
{
    const bool horizontal = orientation() == Qt::Horizontal;
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(minimum());
        return;
    case Qt::Key_End:
        setValue(maximum());
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool along = horizontal == (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
        if (!along)
            break;
        const bool down = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        triggerAction(down ? SliderSingleStepSub : SliderSingleStepAdd);
        return;
    }
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        return;
    default:
        break;
    }
    event->ignore();
}

void QtThumbWheel::resizeEvent(QResizeEvent* event)
{
    m_backgroundInvalid = true;
    QAbstractSlider::resizeEvent(event);
}

void QtThumbWheel::changeEvent(QEvent* event)
{
    m_backgroundInvalid = true;
    QAbstractSlider::changeEvent(event);
}

void QtThumbWheel::rebuildBackground(const QSize& size)
{
    m_background = QPixmap(size);
    m_background.fill(WheelColor(EStyleColor::ThumbWheel_Frame));
    QPainter painter(&m_background);
    QRect rect = m_background.rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect, WheelGradient(rect, WheelBackgroundColors()));
    rect.adjust(1, 1, -1, -1);
    painter.fillRect(rect, WheelGradient(rect, WheelBorderColors()));
    rect.adjust(1, 1, -1, -1);
    painter.fillRect(rect, WheelGradient(rect, {WheelColor(EStyleColor::ThumbWheel_WheelBackgroundGradientDark),
                                                WheelColor(EStyleColor::ThumbWheel_WheelBackgroundGradientLight),
                                                QColor()}));
    m_backgroundInvalid = false;
}

void QtThumbWheel::paintEvent(QPaintEvent*)
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // Drawn lying down; a vertical wheel is turned at the end.
    const QSize lying = horizontal ? size() : size().transposed();
    if (lying.isEmpty())
        return;
    if (m_backgroundInvalid || m_background.size() != lying)
        rebuildBackground(lying);

    const QRect inner(3, 3, lying.width() - 6, lying.height() - 6);
    QImage ridges(lying, QImage::Format_ARGB32_Premultiplied);
    ridges.fill(Qt::transparent);
    QImage shadows = ridges;
    if (inner.width() > 0 && inner.height() > 0) {
        const int cogs = m_cogCount;
        const double step = M_PI / cogs;
        const double span = double(maximum()) - minimum();
        const double turn = span > 0 ? std::fmod((double(value()) - minimum()) * 2 * M_PI / span, step) : 0.0;
        QPainter ridgePainter(&ridges);
        QPainter shadowPainter(&shadows);
        for (int k = 0; k <= cogs; ++k) {
            const double angle = (k - 1) * step + turn;
            const int edge = k == 0 ? inner.left()
                                    : inner.left() + int((1 - std::cos(angle)) * inner.width() / 2);
            ridgePainter.fillRect(QRect(edge, inner.top(), 1, inner.height()), Qt::white);
            shadowPainter.fillRect(QRect(edge + 1, inner.top(), 1, inner.height()), Qt::white);
        }
    }

    QImage composed = m_background.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&composed);
        painter.drawImage(0, 0, MaskedLayer(lying, inner, WheelGradient(inner, WheelBorderColors()), ridges));
        const TWheelGradientColors shadowColors{WheelColor(EStyleColor::ThumbWheel_WheelBorderShadowGradientDark),
                                                WheelColor(EStyleColor::ThumbWheel_WheelBorderShadowGradientLight),
                                                QColor()};
        painter.drawImage(0, 0, MaskedLayer(lying, inner, WheelGradient(inner, shadowColors), shadows));
    }

    QPainter painter(this);
    if (!horizontal) {
        painter.translate(width(), 0);
        painter.rotate(90);
    }
    painter.drawImage(0, 0, composed);
    painter.resetTransform();

    if (m_statusPredicate) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPoint centre = rect().center();
        painter.setPen(QPen(QColor(40, 40, 40), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(m_statusPredicate() ? QBrush(QColor(0, 240, 0)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QRect(centre - QPoint(2, 2), centre + QPoint(3, 3)));
    }
}
