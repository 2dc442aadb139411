#include "lib.qtx/source/actions/action_registry.h"

#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/application_services.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWhatsThis>
#include <QtWidgets/QWidget>

namespace {

// Pops the execution stack when the registry outlives the command.
class TExecutionScope
{
public:
    TExecutionScope(TActionRegistry* registry, QList<TAction*>& stack, TAction* action)
        : m_registry(registry)
        , m_stack(stack)
    {
        m_stack.append(action);
    }
    ~TExecutionScope()
    {
        if (m_registry && !m_stack.isEmpty())
            m_stack.removeLast();
    }
    TExecutionScope(const TExecutionScope&) = delete;
    TExecutionScope& operator=(const TExecutionScope&) = delete;

    bool registryAlive() const { return !m_registry.isNull(); }

private:
    QPointer<TActionRegistry> m_registry;
    QList<TAction*>& m_stack;
};

QByteArray CommandKeyOf(const TAction* action)
{
    return action->descriptor() ? QByteArray(action->descriptor()->key) : action->key();
}

bool IsInside(const QObject* target, const QWidget* widget)
{
    if (!target || !target->isWidgetType())
        return false;
    const auto* targetWidget = static_cast<const QWidget*>(target);
    return targetWidget == widget || widget->isAncestorOf(targetWidget);
}

void ConnectMenuActionsOf(TActionRegistry* registry, QWidget* widget, QList<QWidget*>& visited)
{
    if (!widget || visited.contains(widget))
        return;
    visited.append(widget);
    for (QAction* entry : widget->actions()) {
        auto* own = qobject_cast<TAction*>(entry);
        if (!own || !own->descriptor())
            continue;
        registry->connectAction(own, QByteArray(own->descriptor()->key), false);
        ConnectMenuActionsOf(registry, own->menu<QMenu*>(), visited);
    }
}

} // namespace

// ---------------------------------------------------------------- connection

QByteArray TActionRegistry::HandlerSlotName(const TActionKey& key, bool withState)
{
    return QByteArrayLiteral("1_") + key + (withState ? QByteArrayLiteral("(bool)") : QByteArrayLiteral("()"));
}

bool TActionRegistry::connectAction(TAction* action, const TActionKey& key, bool hasParameter)
{
    if (!action)
        return false;
    if (action->isConnected())
        return true;
    const uint64_t options = action->options();
    QObject* target = targetOf(action);
    QByteArray slot;
    if (action->isForwardSimple())
        slot = QByteArrayLiteral("1_ForwardActionSimple()");
    else if (options & ActionOption::Forwarded)
        slot = QByteArrayLiteral("1_ForwardAction()");
    else // every variant of a command runs through the command's one handler
        slot = HandlerSlotName(ActionKeyVariantBase(key), options & ActionOption::CheckableWithState);
    bool connected = false;
    if (target) {
        const Qt::ConnectionType type = (options & ActionOption::QueuedHandler) ? Qt::QueuedConnection
                                                                                 : Qt::AutoConnection;
        if (options & ActionOption::CheckableWithState) {
            connected = bool(connect(action, SIGNAL(triggered(bool)), target, slot.constData(), type));
        } else {
            connect(action, SIGNAL(triggered()), target, slot.constData(), type);
            // An update is answered while it lasts; queued, the handler would
            // run after it and take the call for a trigger.
            connected = bool(connect(action, SIGNAL(signalUpdateRequest()), target, slot.constData(),
                                     Qt::DirectConnection));
        }
    }
    action->setConnected(true);
    action->setRegistry(this);
    if (options & ActionOption::ActiveDocUpdate)
        addUpdateTrigger(this, "2signalActiveDocChange()", key, false, hasParameter);
    if (options & ActionOption::NewDocTypeUpdate)
        addUpdateTrigger(this, "2signalNewDocType()", key, false, hasParameter);
    return connected;
}

void TActionRegistry::connectActions()
{
    // Connecting never adds actions, but keep the pass independent of the map.
    const QList<TAction*> actions = m_actions.values();
    for (TAction* entry : actions) {
        if (entry->isConnected() || entry->isTemplate())
            continue;
        const TActionKey& key = entry->key();
        const bool hasParameter = ActionKeyHasParameter(key);
        connectAction(entry, hasParameter ? ActionKeyBase(key) : key, hasParameter);
    }
    TActionRegistry* main = MainWindowRegistry();
    if ((m_kind & UsesMainRegistry) && main && main != this)
        main->connectActions();
}

void TActionRegistry::connectMenuActions(QWidget* widget)
{
    QList<QWidget*> visited;
    ConnectMenuActionsOf(this, widget, visited);
}

// ---------------------------------------------------------------- execution

void TActionRegistry::triggerAction(const TActionKey& key, int mode)
{
    if (mode == 1) {
        QMetaObject::invokeMethod(this, "_triggerAction", Qt::QueuedConnection, Q_ARG(QByteArray, key));
        return;
    }
    TriggerAction(this, action(key));
}

void TActionRegistry::_triggerAction(QByteArray actionKeyName)
{
    TriggerAction(this, action(actionKeyName));
}

void TriggerAction(TActionRegistry* registry, QAction* action)
{
    if (!action)
        return;
    if (!registry) {
        action->trigger();
        return;
    }
    const TExecutionScope scope(registry, registry->m_executionStack, qobject_cast<TAction*>(action));
    action->trigger();
}

void ExecAction(TActionRegistry* registry, TAction* action, QObject* target)
{
    if (!registry || !action)
        return;
    const bool updating = !registry->m_updateStack.isEmpty();
    if (!target) {
        if (updating)
            action->setEnabled(false);
        return;
    }
    if (!updating && QWhatsThis::inWhatsThisMode()) {
        if (!action->whatsThis().isEmpty())
            QWhatsThis::showText(QCursor::pos(), action->whatsThis());
        QWhatsThis::leaveWhatsThisMode();
        return;
    }
    const QByteArray commandKey = CommandKeyOf(action);
    if (!updating)
        qCInfo(LogFlow).noquote() << "ExecAction" << commandKey;

    const QByteArray slot = '_' + commandKey;
    const QVariant data = action->data();
    {
        const TExecutionScope scope(registry, registry->m_executionStack, action);
        if (!updating)
            registry->m_repeated = commandKey == registry->m_lastExecutedKey;
        if (action->isForwardSimple()) {
            QMetaObject::invokeMethod(target, slot.constData(), Qt::DirectConnection);
        } else if (data.isValid()) {
            QMetaObject::invokeMethod(target, slot.constData(), Qt::DirectConnection,
                                      Q_ARG(const TActionRegistry*, registry), Q_ARG(QVariant, data));
        } else {
            QMetaObject::invokeMethod(target, slot.constData(), Qt::DirectConnection,
                                      Q_ARG(const TActionRegistry*, registry));
        }
        if (!scope.registryAlive())
            return;
        if (!updating)
            registry->m_lastExecutedKey = commandKey;
    }
    if (updating)
        return;
    constexpr uint64_t updatedAfterwards =
        ActionOption::Checkable | ActionOption::CheckableWithState | ActionOption::UpdateAfterExecution;
    if (action->options() & updatedAfterwards)
        registry->updateAction(action->key());
    const auto& chosenByMenuRelease = ActionUiHooks().chosenByMenuRelease;
    if (ActionServices::ToolTipDelay() > 0 && chosenByMenuRelease && chosenByMenuRelease()
        && (action->options() & ActionOption::ToggleMessage))
        ActionServices::ShowTempOption(action->isChecked());
}

bool ExecuteActionByKey(const TActionKey& key, QWidget* widget)
{
    TAction* fallback = nullptr;
    for (TActionRegistry* registry : AllActionRegistries()) {
        TAction* candidate = registry->action(key);
        if (!candidate)
            continue;
        if (!widget || !IsInside(registry->targetOf(candidate), widget)) {
            fallback = candidate;
            continue;
        }
        if (candidate->isEnabled()) {
            TriggerAction(registry, candidate);
            return true;
        }
    }
    if (fallback && fallback->isEnabled()) {
        fallback->trigger();
        return true;
    }
    ActionServices::ShowTempInfo(
        QCoreApplication::translate("TAction", "The command can not be executed in the current context."), 2000);
    return false;
}

void ForwardAction(TActionRegistry* windowRegistry, QObject* sender, bool simple,
                   const std::function<QObject*(TAction*, const QVariant&)>& forwardTarget)
{
    if (!windowRegistry)
        return;
    TAction* action = windowRegistry->actionOf(sender);
    if (!action)
        return;
    TActionRegistry* registry = action->registry() ? action->registry() : windowRegistry;
    QObject* target = nullptr;
    if (simple) {
        target = registry->targetOf(action);
        // A window without a handler of its own hands the command on where
        // its forwarded commands of that context go (the focused editor).
        const QByteArray handler = '_' + CommandKeyOf(action) + "()";
        if (target && forwardTarget && target->metaObject()->indexOfMethod(handler.constData()) < 0)
            target = forwardTarget(action, registry->forwardData());
    } else if (action->options() & ActionOption::MainWindowTarget)
        target = ActionsMainWindow();
    else if (forwardTarget)
        target = forwardTarget(action, registry->forwardData());
    else
        target = windowRegistry->target();
    ExecAction(registry, action, target);
}
