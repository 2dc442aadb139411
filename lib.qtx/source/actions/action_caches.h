#pragma once

// Look-up of actions by their data: a byte string (TActionCacheBA) or an int
// (TActionCacheInt). An action leaves the cache when it is destroyed. The
// caches do not own the actions. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>

class QAction;

class TActionCacheBA : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TActionCacheBA() override;

    void add(QAction* action);
    QAction* find(const QByteArray& name) const { return m_actions.value(name, nullptr); }

private slots:
    void _onDeletedAction(QObject* object);

private:
    QHash<QByteArray, QAction*> m_actions;
};

class TActionCacheInt : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TActionCacheInt() override;

    void add(QAction* action);
    QAction* find(int value) const { return m_actions.value(value, nullptr); }

private slots:
    void _onDeletedAction(QObject* object);

private:
    QHash<int, QAction*> m_actions;
};
