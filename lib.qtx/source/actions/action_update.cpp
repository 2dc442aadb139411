#include "lib.qtx/source/actions/action_registry.h"

#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_map.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QMenu>

namespace {

// Pops the update stack however the handler leaves.
class TUpdateScope
{
public:
    TUpdateScope(QList<TAction*>& stack, TAction* action)
        : m_stack(stack)
    {
        m_stack.append(action);
    }
    ~TUpdateScope() { m_stack.removeLast(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    QList<TAction*>& m_stack;
};

// Whether the action shows an icon text of its own rather than the one Qt
// derives from its text.
bool HasOwnIconText(const QAction* action)
{
    QString derived = action->text();
    derived.remove(QLatin1String("..."));
    derived.remove(u'&');
    return !action->iconText().isEmpty() && action->iconText() != derived.trimmed();
}

template <typename Visit>
void ForEachMenuAction(QWidget* widget, Visit visit, QList<QWidget*>& visited)
{
    if (!widget || visited.contains(widget))
        return;
    visited.append(widget);
    const QList<QAction*> entries = widget->actions();
    for (QAction* entry : entries) {
        if (auto* own = qobject_cast<TAction*>(entry); own && own->descriptor())
            visit(own);
    }
    for (QAction* entry : entries)
        ForEachMenuAction(entry->menu<QMenu*>(), visit, visited);
}

} // namespace

bool TActionRegistry::reportActionState(const TActionRegistry* registry, bool enabled, uint8_t checked,
                                        const QString* text, const QIcon* icon)
{
    if (!registry)
        return enabled;
    // Handlers hold their registry as const; the report is its bookkeeping.
    auto* self = const_cast<TActionRegistry*>(registry);
    self->m_answered = true;
    if (self->m_updateStack.isEmpty())
        return enabled;
    self->applyReportedState(self->m_updateStack.last(), enabled, checked, text, icon);
    return false;
}

void TActionRegistry::applyReportedState(TAction* action, bool enabled, uint8_t checked, const QString* text,
                                         const QIcon* icon)
{
    QAbstractButton* button = action->boundButton();
    const QSignalBlocker blocker(button);
    if (text && !text->isEmpty()) {
        const bool ownIconText = HasOwnIconText(action);
        action->setText(*text);
        if (ownIconText)
            action->setIconText(*text);
        if (button)
            button->setText(*text);
    }
    if (icon && !IconsEqual(*icon, action->icon())) {
        action->setIcon(*icon);
        if (button)
            button->setIcon(*icon);
    }
    action->setEnabled(enabled);
    if (button)
        button->setEnabled(enabled);
    constexpr uint64_t checkable = ActionOption::Checkable | ActionOption::CheckableWithState;
    if (checked != 255 && (action->options() & checkable)) {
        action->setChecked(checked == 1);
        if (button)
            button->setChecked(checked == 1);
    }
}

bool TActionRegistry::isExecuting(const TActionRegistry* registry)
{
    if (!registry)
        return true;
    auto* self = const_cast<TActionRegistry*>(registry);
    self->m_answered = true;
    return self->m_updateStack.isEmpty();
}

bool TActionRegistry::isExecutingOutsideKeySetup(const TActionRegistry* registry)
{
    return isExecuting(registry) && (!registry || registry->m_keyStack.isEmpty());
}

TAction* TActionRegistry::currentUpdatingAction(const TActionRegistry* registry)
{
    return registry && !registry->m_updateStack.isEmpty() ? registry->m_updateStack.last() : nullptr;
}

void TActionRegistry::updateOneAction(TAction* action)
{
    if (!action)
        return;
    const QPointer<TAction> guard(action);
    bool answered = false;
    {
        const TUpdateScope scope(m_updateStack, action);
        m_answered = false;
        try {
            emit action->signalUpdateRequest();
        } catch (...) {
            // The handler's failure ends this update only.
        }
        answered = m_answered;
    }
    if (!guard || !action->isConnected())
        return;
    if (!answered) {
        action->setEnabled(false);
        return;
    }
    const uint64_t options = action->options();
    if (options & ActionOption::NotifyUpdatedAtOnce) {
        emit action->signalUpdated();
    } else if (options & ActionOption::NotifyUpdatedLater) {
        m_pendingNotifications.append(action->key());
        scheduleUpdatedNotification();
    }
}

void TActionRegistry::scheduleUpdatedNotification()
{
    if (m_notificationQueued)
        return;
    m_notificationQueued = true;
    QMetaObject::invokeMethod(this, "_notifyUpdatedActions", Qt::QueuedConnection);
}

TAction* TActionRegistry::updateAction(const TActionKey& key)
{
    TAction* found = action(key);
    if (!found)
        return nullptr;
    const TCommandDescriptor* descriptor = found->descriptor();
    if (!descriptor || ActionInformer().isContextAvailable(descriptor->context))
        updateOneAction(found);
    else
        found->setEnabled(false);
    return found;
}

void TActionRegistry::updateActions(const QList<TActionKey>& keys)
{
    for (const TActionKey& key : keys)
        updateAction(key);
}

void TActionRegistry::updateActions(std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        updateAction(QByteArray(key));
}

void TActionRegistry::updateActionsForKey(const TActionKey& key)
{
    const QList<TActionMap*> maps = m_actionMaps;
    for (const TActionMap* map : maps) {
        if (map->isActive() && map->containsKey(key))
            updateAction(key);
    }
}

void TActionRegistry::UpdateMenuActions(QWidget* widget)
{
    QList<QWidget*> visited;
    ForEachMenuAction(widget, [this](TAction* action) { updateOneAction(action); }, visited);
}

void TActionRegistry::UpdateCheckableActions(QWidget* widget)
{
    QList<QWidget*> visited;
    ForEachMenuAction(
        widget,
        [this](TAction* action) {
            if (action->registry() == this && (action->options() & ActionOption::Checkable))
                updateOneAction(action);
        },
        visited);
}

void TActionRegistry::_updateAllActions()
{
    const QList<TActionMap*> maps = m_actionMaps;
    for (TActionMap* map : maps)
        map->_UpdateActions();
    TActionRegistry* main = MainWindowRegistry();
    if ((m_kind & UsesMainRegistry) && main && main != this)
        main->_updateAllActions();
}

void TActionRegistry::_notifyUpdatedActions()
{
    m_notificationQueued = false;
    while (!m_pendingNotifications.isEmpty()) {
        const TActionKey key = m_pendingNotifications.takeLast();
        if (TAction* found = action(key))
            emit found->signalUpdated();
    }
}

void TActionRegistry::_resetActionIcon(const TActionKey& key)
{
    TAction::TGerm* germ = GetGerm(key);
    if (!germ)
        return;
    germ->ReloadIconNames();
    TAction* found = action(key);
    QIcon icon;
    if (found && germ->BuildIcon(icon, 0))
        found->setIcon(icon);
}
