#pragma once

// The hover fades of the application style keep one animation per widget;
// the style colours own the one animator. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QObject>

class QWidget;

class TModernAnimator : public QObject
{
public:
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool hasAnimations() const { return !m_animations.isEmpty(); }
    // Stops and drops the widget's animation; nothing when it has none.
    void forget(const QWidget* widget);
    void add(const QWidget* widget, QObject* animation);

private:
    QHash<const QWidget*, QObject*> m_animations;
    bool m_enabled = true;
};
