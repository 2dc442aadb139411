#include "lib.qtx/source/actions/action_map.h"

#include "lib.qtx/source/actions/action_registry.h"

TActionMap::TActionMap(TActionRegistry* registry, QObject* source, const char* signal)
    : QObject(registry)
    , m_source(source)
    , m_signal(signal)
{
}

void TActionMap::addKey(const QByteArray& key)
{
    if (!m_keys.contains(key))
        m_keys.append(key);
}

void TActionMap::deactivate(bool disconnect)
{
    if (m_source && disconnect)
        QObject::disconnect(m_source, m_signal.constData(), this, SLOT(_UpdateActions()));
    m_source = nullptr;
    m_signal.clear();
    m_keys.clear();
    m_active = false;
}

void TActionMap::activate(QObject* source, const char* signal)
{
    m_source = source;
    m_signal = signal;
    m_keys.clear();
    m_active = true;
}

void TActionMap::_UpdateActions()
{
    auto* registry = qobject_cast<TActionRegistry*>(parent());
    if (!m_active || !registry)
        return;
    // A map unlinked with its connection kept and then reused for another
    // object still hears the old one; only its current source counts.
    if (sender() && sender() != m_source)
        return;
    // An update may link or unlink maps; the keys of this pass stay fixed.
    const QList<QByteArray> keys = m_keys;
    for (const QByteArray& key : keys)
        registry->updateAction(key);
}
