#include "lib.qtx/source/dialogs/dialog_hooks.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/dialogs/settings/dialog_settings.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

TDialogUiHooks& DialogUiHooks()
{
    static TDialogUiHooks hooks;
    return hooks;
}

QIcon NamedIcon(const QString& name)
{
    const auto& lookUp = DialogUiHooks().namedIcon;
    return lookUp ? lookUp(name) : QIcon();
}

QIcon ThemedIcon(const QString& name)
{
    const auto& lookUp = DialogUiHooks().themedIcon;
    return lookUp ? lookUp(name) : NamedIcon(name);
}

QPixmap NamedPixmap(const QString& name)
{
    const auto& lookUp = DialogUiHooks().namedPixmap;
    return lookUp ? lookUp(name) : QPixmap();
}

QCursor NamedCursor(const QString& name, int hotX, int hotY)
{
    const auto& lookUp = DialogUiHooks().namedCursor;
    return lookUp ? lookUp(name, hotX, hotY) : QCursor(Qt::ArrowCursor);
}

TDialogLayerState& DialogLayerState()
{
    static TDialogLayerState state;
    return state;
}

void InstallDialogHooks()
{
    TGuiHooks& hooks = GuiHooks();
    hooks.createStandardCursors = []() -> std::unique_ptr<QObject> { return std::make_unique<TStandardCursors>(); };
    hooks.refreshStandardCursors = [](QObject* cursors) {
        if (auto* record = qobject_cast<TStandardCursors*>(cursors))
            record->load();
    };
    RegisterDialogSettingsGroups();
    // Presets are saved through the program's own dialog, not the system's.
    InstallSavePresetDialog();
}
