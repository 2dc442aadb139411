#include "source/app/program_hooks.h"

#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"
#include "lib.qtx/source/widgets/screen_queries.h"

void InstallProgramHooks()
{
    TCommandTreeHooks& tree = CommandTreeHooks();
    tree.editShortcuts = [](QWidget* parent, const QString& titleSuffix, TActionRegistry* registry,
                            int strictConflicts, int sections, int focusSection, const TActionKey& key,
                            int foundMask) {
        int found = foundMask;
        return EditShortcuts(parent, titleSuffix, registry, strictConflicts, sections, focusSection, key,
                             foundMask != 0 ? &found : nullptr);
    };
    tree.isWorkspace = [](const QWidget* widget) {
        if (!widget)
            return false;
        for (const QPointer<QObject>& workspace : TGuiApplication::workspaces()) {
            if (workspace.data() == widget)
                return true;
        }
        return false;
    };
    // The command bars' "Customize" entry opens the dialog on the menu.
    CommandBarHooks().openCustomizeDialog = [](QWidget* parent, const QString& title, QMenuBar* menuBar,
                                               const TMenuCommandBarBuilder::TMenuReference& menu,
                                               TActionRegistry* registry, int mode, int menuContext) {
        OpenCustomizeCommandDialog(parent, title, menuBar, menu.key, registry, mode, menuContext);
    };
    BackstageHooks().desktopRect = [] { return GetVirtualDesktopGeometry(); };
}
