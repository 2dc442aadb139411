#pragma once

// TActionMap: one signal of one object bound to a set of command keys;
// whenever the signal fires, the actions of those keys are brought up to
// date at once. The registry that creates a map is its parent; it keeps
// deactivated maps for reuse. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>

class TActionRegistry;

class TActionMap : public QObject
{
    Q_OBJECT

public:
    // The registry makes the connection.
    TActionMap(TActionRegistry* registry, QObject* source, const char* signal);

    QObject* source() const { return m_source; }
    const QByteArray& signal() const { return m_signal; }
    // In the order they were added, each once.
    const QList<QByteArray>& keys() const { return m_keys; }
    bool isActive() const { return m_active; }
    bool containsKey(const QByteArray& key) const { return m_keys.contains(key); }

    void addKey(const QByteArray& key);
    void addKey(const char* key) { addKey(QByteArray(key)); }
    // Cuts the connection when asked; clears source, signal and keys.
    void deactivate(bool disconnect);
    // Binds an inactive map again (the registry connects it).
    void activate(QObject* source, const char* signal);

public slots:
    void _UpdateActions();

private:
    QObject* m_source = nullptr;
    QByteArray m_signal;
    QList<QByteArray> m_keys;
    bool m_active = true;
};
