#include "lib.qtx/source/widgets/widget_fades.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>

#include <cmath>

// ---- TWidgetMover

TWidgetMover::TWidgetMover(QObject* parent)
    : QObject(parent)
    , m_timeLine(500)
{
    m_timeLine.setFrameRange(0, 100);
    m_timeLine.setUpdateInterval(40);
    connect(&m_timeLine, &QTimeLine::finished, this, &TWidgetMover::_FinishedSliding);
    connect(&m_timeLine, &QTimeLine::valueChanged, this, &TWidgetMover::_Slide);
    connect(&m_timeLine, &QTimeLine::stateChanged, this, &TWidgetMover::_StateChanged);
}

TWidgetMover::~TWidgetMover() = default;

void TWidgetMover::slide(QWidget* widget, QWidget* widgetToFocus, const QPoint& hiddenPosition,
                         const QPoint& shownPosition, bool show)
{
    m_widget = widget;
    m_hiddenPosition = hiddenPosition;
    m_shownPosition = shownPosition;
    m_hiding = !show;
    const bool idle = m_timeLine.state() == QTimeLine::NotRunning;
    if (show && widget) {
        if (idle)
            widget->move(hiddenPosition);
        widget->show();
        widget->raise();
        if (widgetToFocus)
            widgetToFocus->setFocus();
    }
    m_timeLine.setDirection(show ? QTimeLine::Forward : QTimeLine::Backward);
    if (idle) {
        // A finished time line stands at its end; a new slide starts from
        // the side it comes from.
        m_timeLine.setCurrentTime(show ? 0 : m_timeLine.duration());
        m_timeLine.start();
    } else if (m_timeLine.state() == QTimeLine::Paused) {
        m_timeLine.resume();
    }
}

bool TWidgetMover::isShowing() const
{
    return m_widget && m_timeLine.state() == QTimeLine::Running && !m_hiding;
}

bool TWidgetMover::isHiding() const
{
    return m_widget && m_timeLine.state() == QTimeLine::Running && m_hiding;
}

void TWidgetMover::finishShowing()
{
    if (!isShowing())
        return;
    m_timeLine.stop();
    m_widget->move(m_shownPosition);
}

void TWidgetMover::_Slide(double value)
{
    if (!m_widget)
        return;
    const auto mix = [value](int hidden, int shown) {
        return int(std::lround(hidden * (1 - value) + shown * value));
    };
    m_widget->move(mix(m_hiddenPosition.x(), m_shownPosition.x()), mix(m_hiddenPosition.y(), m_shownPosition.y()));
    m_widget->update();
}

void TWidgetMover::_FinishedSliding()
{
    if (m_hiding && m_widget)
        m_widget->hide();
    if (!m_widget)
        return;
    if (m_hiding)
        emit signalEndProgressiveHide(m_widget.data());
    else
        emit signalEndProgressiveShow(m_widget.data());
}

void TWidgetMover::_StateChanged(QTimeLine::State)
{
}

// ---- TAutoTimeLine

TAutoTimeLine::TAutoTimeLine()
    : QTimeLine(600, nullptr)
{
    connect(this, &QTimeLine::finished, this, &QObject::deleteLater);
}

// ---- TBlendableWidget, TShadowWidget

TBlendableWidget::TBlendableWidget(QWidget* parent, Qt::WindowFlags flags, float blend)
    : QWidget(parent, flags)
    , m_blend(blend)
{
}

void TBlendableWidget::setBlend(float blend)
{
    m_blend = blend;
    update();
}

TShadowWidget::TShadowWidget(QWidget* parent, const QColor& color, float blend)
    : TBlendableWidget(parent, {}, blend)
    , m_color(color)
{
    if (parent)
        resize(parent->size());
    m_color.setAlphaF(blend);
}

void TShadowWidget::setBlend(float blend)
{
    m_color.setAlphaF(blend);
    TBlendableWidget::setBlend(blend);
}

void TShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(m_color, Qt::SolidPattern));
}

// ---- TPixmapWidget

TPixmapWidget::TPixmapWidget(QWidget* parent, const QPixmap& pixmap, float opacity)
    : QWidget(parent, parent ? Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                             : Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::ToolTip
                                   | Qt::WindowStaysOnTopHint)
    , m_pixmap(pixmap)
    , m_opacity(opacity)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(pixmap.deviceIndependentSize().toSize());
    if (isWindow())
        setWindowOpacity(opacity);
}

void TPixmapWidget::setOpacity(float opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    if (isWindow())
        setWindowOpacity(opacity);
    else
        update();
}

void TPixmapWidget::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    // A window shows its opacity through the window system.
    if (!isWindow() && m_opacity != 1)
        painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_pixmap);
}

// ---- TFadeDriver

TFadeDriver::TFadeDriver(QWidget* target, float from, float to, int durationMs)
    : m_target(target)
    , m_timeLine(durationMs)
    , m_from(from)
    , m_to(to)
{
    connect(&m_timeLine, &QTimeLine::finished, this, &QObject::deleteLater);
    connect(&m_timeLine, &QTimeLine::valueChanged, this, &TFadeDriver::_Fade);
    m_timeLine.start();
    if (!target)
        return;
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    apply(from);
    target->installEventFilter(this);
    target->show();
}

TFadeDriver::~TFadeDriver()
{
    if (m_deleteTarget && m_target)
        m_target->deleteLater();
}

void TFadeDriver::apply(float value)
{
    QWidget* target = m_target.data();
    if (!target)
        return;
    if (target->isWindow())
        target->setWindowOpacity(value);
    else if (auto* blendable = qobject_cast<TBlendableWidget*>(target))
        blendable->setBlend(value);
}

void TFadeDriver::_Fade(double value)
{
    apply(float((m_to - m_from) * value + m_from));
}

void TFadeDriver::_FadeEnd()
{
    deleteLater();
}

void TFadeDriver::stop()
{
    if (QWidget* target = m_target.data()) {
        if (m_deleteTarget) {
            target->hide();
            target->deleteLater();
        }
        m_target.clear();
    }
    deleteLater();
}

bool TFadeDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target.data() && event->type() == QEvent::Hide)
        deleteLater();
    return QObject::eventFilter(watched, event);
}

// ---- the common fades

TFadeDriver* FadeWidget(QWidget* widget, float from, float to, int durationMs)
{
    if (!widget)
        return nullptr;
    if (durationMs > 0 && from != to)
        return new TFadeDriver(widget, from, to, durationMs);
    if (durationMs > 0 && widget->isVisible())
        return nullptr;
    widget->setWindowOpacity(to);
    widget->show();
    return nullptr;
}

TFadeDriver* FadeWidgetQuickly(QWidget* widget, float from, float to)
{
    if (!widget)
        return nullptr;
    if (from != to)
        return new TFadeDriver(widget, from, to, 200);
    if (!widget->isVisible()) {
        widget->setWindowOpacity(to);
        widget->show();
    }
    return nullptr;
}

TFadeDriver* FadeOutAndDelete(QWidget* widget, int durationMs)
{
    if (!widget)
        return nullptr;
    if (!widget->isVisible() || durationMs <= 0) {
        widget->deleteLater();
        return nullptr;
    }
    auto* driver = new TFadeDriver(widget, float(widget->windowOpacity()), 0, durationMs);
    driver->setDeleteTarget(true);
    return driver;
}

QPropertyAnimation* AnimateWindowOpacity(QWidget* widget, float target, int durationMs)
{
    if (!widget || float(widget->windowOpacity()) == target)
        return nullptr;
    auto* animation = new QPropertyAnimation(widget, "windowOpacity");
    animation->setDuration(durationMs);
    animation->setStartValue(widget->windowOpacity());
    animation->setEndValue(double(target));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}
