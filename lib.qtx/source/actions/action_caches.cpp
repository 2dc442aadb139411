#include "lib.qtx/source/actions/action_caches.h"

#include <QtGui/QAction>

namespace {

// An action being destroyed can no longer be asked for its data, so its
// entries are found by address.
template <typename Key>
void RemoveObject(QHash<Key, QAction*>& actions, const QObject* object)
{
    for (auto it = actions.begin(); it != actions.end();) {
        if (it.value() == object)
            it = actions.erase(it);
        else
            ++it;
    }
}

} // namespace

TActionCacheBA::~TActionCacheBA() = default;

void TActionCacheBA::add(QAction* action)
{
    if (!action)
        return;
    m_actions.insert(action->data().toByteArray(), action);
    connect(action, &QObject::destroyed, this, &TActionCacheBA::_onDeletedAction, Qt::UniqueConnection);
}

void TActionCacheBA::_onDeletedAction(QObject* object)
{
    RemoveObject(m_actions, object);
}

TActionCacheInt::~TActionCacheInt() = default;

void TActionCacheInt::add(QAction* action)
{
    if (!action)
        return;
    m_actions.insert(action->data().toInt(), action);
    connect(action, &QObject::destroyed, this, &TActionCacheInt::_onDeletedAction, Qt::UniqueConnection);
}

void TActionCacheInt::_onDeletedAction(QObject* object)
{
    RemoveObject(m_actions, object);
}
