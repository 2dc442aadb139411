#include "lib.qtx/source/style/schemes/modern_animator.h"

void TModernAnimator::forget(const QWidget* widget)
{
    if (QObject* animation = m_animations.take(widget))
        delete animation;
}

void TModernAnimator::add(const QWidget* widget, QObject* animation)
{
    forget(widget);
    animation->setParent(this);
    m_animations.insert(widget, animation);
}
