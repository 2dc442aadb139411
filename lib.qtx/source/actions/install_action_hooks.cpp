#include "lib.qtx/source/actions/install_action_hooks.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtGui/QKeySequence>

namespace {

// The registry whose commands the object carries out: the main window's
// when the object is its target, else the last one registered for it.
TActionRegistry* RegistryOfTarget(QObject* target)
{
    if (!target)
        return nullptr;
    if (TActionRegistry* main = MainWindowRegistry(); main && main->target() == target)
        return main;
    TActionRegistry* found = nullptr;
    for (TActionRegistry* registry : AllActionRegistries()) {
        if (registry->target() == target)
            found = registry;
    }
    return found;
}

} // namespace

void InstallActionHooks()
{
    TGuiHooks& hooks = GuiHooks();
    // The framework's commands are the sixth table.
    hooks.registerFrameworkActions = [] { RegisterActionDescriptors(kCommandTable6); };
    hooks.triggerShortcutInWindow = [](const QKeySequence& sequence, QWidget* window) {
        return TriggerShortcutInWindow(sequence, window);
    };
    hooks.postRemappedKeyEvent = &PostRemappedKeyEvent;

    // The commands of a window, reached by the window itself.
    hooks.reportActionState = [](QObject* owner, bool enabled, uint8_t checked) {
        return TActionRegistry::reportActionState(RegistryOfTarget(owner), enabled, checked);
    };
    hooks.windowAction = [](QObject* window, const QByteArray& key) -> QAction* {
        const TActionRegistry* registry = RegistryOfTarget(window);
        return registry ? registry->action(key) : nullptr;
    };
    hooks.updateWindowActions = [](QObject* window) {
        if (TActionRegistry* registry = RegistryOfTarget(window)) {
            registry->updateActions(registry->actions().keys());
            registry->_updateAllActions();
        }
    };
    hooks.updateWindowAction = [](QObject* window, const QByteArray& key) {
        if (TActionRegistry* registry = RegistryOfTarget(window))
            registry->updateAction(key);
    };
    hooks.updateActionOnSignal = [](QObject* window, QObject* sender, const char* signal, const QByteArray& key) {
        if (TActionRegistry* registry = RegistryOfTarget(window))
            registry->addUpdateTrigger(sender, signal, key, true, false);
    };
}
