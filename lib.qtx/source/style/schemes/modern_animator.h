#pragma once

// The running hover fades of the application style. At most one fade runs
// at a time; its widget is repainted every 40 ms until the fade is over.
// The style colours own the one animator. Main thread only.

#include <QtCore/QBasicTimer>
#include <QtCore/QList>
#include <QtCore/QObject>

class QWidget;
class TWidgetAnimation;

class TModernAnimator : public QObject
{
public:
    TModernAnimator();
    ~TModernAnimator() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool hasAnimations() const { return !m_animations.isEmpty(); }
    bool isTicking() const { return m_timer.isActive(); }

    // Takes ownership; replaces the widget's fade and ends every older one
    // at the next tick.
    void addAnimation(TWidgetAnimation* animation);
    // Deletes the widget's fade, if any.
    void removeAnimation(const QWidget* widget);
    void forget(const QWidget* widget) { removeAnimation(widget); }
    // The first listed fade whose widget is alive and is that widget.
    TWidgetAnimation* findAnimation(const QWidget* widget) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QList<TWidgetAnimation*> m_animations;
    QBasicTimer m_timer;
    bool m_enabled = true;
};
