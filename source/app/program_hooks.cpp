#include "source/app/program_hooks.h"

#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"
#include "lib.qtx/source/docking/command_bar.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/file_overwrite.h"
#include "lib.qtx/source/docking/rename_dialog.h"
#include "lib.qtx/source/docking/ribbon_section.h"
#include "lib.qtx/source/widgets/screen_queries.h"
#include "platform/files/reveal_in_file_manager.h"

#include <QtGui/QGuiApplication>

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
    // Dock spaces and panel frames reach their dock site; what the window
    // manager and the workspaces answer comes with them.
    InstallDockSiteHooks();
    // Window command bars, the ribbon's sections, the overwrite questions
    // and the rename dialog come from the docking library.
    InstallCommandBarHooks();
    InstallRibbonSectionHooks();
    InstallFileOverwriteHooks();
    InstallRenameDialogHooks();
    // The choice of another file manager waits for the general preferences.
    TRevealHooks& reveal = RevealHooks();
    reveal.copyText = [](const QString& text) { (void)CopyTextToClipboard(text); };
    reveal.showBusy = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
}

void InstallApplicationEventFilters(QCoreApplication* application)
{
    if (application)
        application->installEventFilter(new TDockSiteEventFilter(application));
}
