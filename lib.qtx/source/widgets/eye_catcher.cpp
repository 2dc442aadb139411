#include "lib.qtx/source/widgets/eye_catcher.h"

#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

constexpr double kOverlayOpacity = 0.2;
constexpr int kFrameWidth = 3;

} // namespace

TEyeCatcher::TEyeCatcher(QWidget* target, bool withFrame, int durationMs)
    : m_target(target)
    , m_timeLine(durationMs)
    , m_durationMs(durationMs)
{
    if (target)
        m_startRect = MapRectToGlobal(target, target->contentsRect());
    const Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint;

    m_overlay = std::make_unique<QWidget>(nullptr, flags);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAutoFillBackground(true);
    QPalette palette = QApplication::palette();
    palette.setColor(m_overlay->backgroundRole(), Qt::yellow);
    m_overlay->setPalette(palette);
    m_overlay->setWindowOpacity(kOverlayOpacity);
    m_overlay->setGeometry(m_startRect);
    m_overlay->show();

    if (withFrame) {
        m_frame = std::make_unique<QFrame>(nullptr, flags);
        m_frame->setFrameShape(QFrame::Box);
        m_frame->setFrameShadow(QFrame::Plain);
        m_frame->setLineWidth(kFrameWidth);
        m_frame->setAttribute(Qt::WA_TranslucentBackground);
        m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_frame->setAutoFillBackground(true);
        QPalette framePalette = m_frame->palette();
        framePalette.setColor(QPalette::WindowText, Qt::magenta);
        m_frame->setPalette(framePalette);
        m_frame->setGeometry(m_startRect.adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth));
        m_frame->show();
        m_overlay->installEventFilter(this);
    }

    connect(&m_timeLine, &QTimeLine::valueChanged, this, &TEyeCatcher::_Flash);
    connect(&m_timeLine, &QTimeLine::finished, this, &QObject::deleteLater);
    m_timeLine.setEasingCurve(QEasingCurve::InCurve);
    m_timeLine.start();
    if (target)
        target->installEventFilter(this);
}

TEyeCatcher::~TEyeCatcher()
{
    if (m_target)
        m_target->removeEventFilter(this);
    if (m_overlay)
        m_overlay->removeEventFilter(this);
    // The follow animations are children of the catcher; they stop before
    // the overlay goes.
    delete m_positionAnimation.data();
    delete m_sizeAnimation.data();
    m_overlay.reset();
    m_frame.reset();
}

int TEyeCatcher::followDuration() const
{
    return std::min(m_durationMs, std::max(300, m_durationMs / 2));
}

void TEyeCatcher::_Flash(double value)
{
    if (m_overlay)
        m_overlay->setWindowOpacity((1 - value) * kOverlayOpacity);
}

QPropertyAnimation* TEyeCatcher::follow(QPointer<QPropertyAnimation>& running, const char* property,
                                        const QVariant& start, const QVariant& goal)
{
    if (running && running->state() == QAbstractAnimation::Running) {
        running->setEndValue(goal);
        return running.data();
    }
    if (!m_target || !m_target->isVisible())
        return nullptr;
    auto* animation = new QPropertyAnimation(m_overlay.get(), property, this);
    animation->setStartValue(start);
    animation->setEndValue(goal);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    animation->setDuration(followDuration());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    running = animation;
    return animation;
}

bool TEyeCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target.data() && m_target) {
        if (event->type() == QEvent::Resize)
            follow(m_sizeAnimation, "size", m_startRect.size(), static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::Move)
            follow(m_positionAnimation, "pos", m_startRect.topLeft(), m_target->mapToGlobal(QPoint(0, 0)));
    } else if (m_frame && watched == m_overlay.get()
               && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        m_frame->setGeometry(
            m_overlay->frameGeometry().adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth));
    }
    return QObject::eventFilter(watched, event);
}

TEyeCatcher* FlashWidget(QWidget* widget, bool withFrame, int durationMs)
{
    if (!widget)
        return nullptr;
    return new TEyeCatcher(widget, withFrame, durationMs);
}
