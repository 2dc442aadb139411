#include "lib.qtx/source/style/schemes/modern_animator.h"

#include "lib.qtx/source/widgets/widget_animation.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QWidget>

namespace {

constexpr int kAnimatorTickMs = 40;

} // namespace

TModernAnimator::TModernAnimator() = default;

TModernAnimator::~TModernAnimator()
{
    qDeleteAll(m_animations);
}

void TModernAnimator::addAnimation(TWidgetAnimation* animation)
{
    if (!animation)
        return;
    removeAnimation(animation->target());
    // The older fades finish at the next tick: one runs at a time.
    for (TWidgetAnimation* older : std::as_const(m_animations))
        older->setRunning(false);
    m_animations.append(animation);
    if (!m_timer.isActive())
        m_timer.start(kAnimatorTickMs, this);
}

void TModernAnimator::removeAnimation(const QWidget* widget)
{
    if (!widget)
        return;
    for (qsizetype i = 0; i < m_animations.size(); ++i) {
        if (m_animations[i]->target() == widget) {
            delete m_animations.takeAt(i);
            return;
        }
    }
}

TWidgetAnimation* TModernAnimator::findAnimation(const QWidget* widget) const
{
    if (!widget)
        return nullptr;
    for (TWidgetAnimation* animation : m_animations) {
        if (animation->target() && animation->target() == widget)
            return animation;
    }
    return nullptr;
}

void TModernAnimator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    for (qsizetype i = m_animations.size() - 1; i >= 0; --i) {
        TWidgetAnimation* animation = m_animations[i];
        QWidget* widget = animation->target();
        if (widget)
            widget->update();
        const bool keep = widget && widget->isEnabled() && widget->isVisible()
                          && !widget->window()->isMinimized() && animation->isRunning();
        // A dropped fade's widget has just been asked for its last repaint,
        // which draws the plain element.
        if (!keep)
            delete m_animations.takeAt(i);
    }
    if (m_animations.isEmpty())
        m_timer.stop();
}
