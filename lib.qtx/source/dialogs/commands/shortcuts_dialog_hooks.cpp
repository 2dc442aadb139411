#include "lib.qtx/source/dialogs/commands/shortcuts_dialog_hooks.h"

TShortcutsDialogHooks& ShortcutsDialogHooks()
{
    static TShortcutsDialogHooks hooks;
    return hooks;
}

QColor CatcherFocusBackground()
{
    const auto& hook = ShortcutsDialogHooks().focusBackground;
    return hook ? hook() : QColor(255, 255, 200);
}

QColor ShortcutConflictColour(int which)
{
    const auto& hook = ShortcutsDialogHooks().conflictColour;
    if (hook)
        return hook(which);
    return which == 1 ? QColor(200, 0, 0) : QColor(200, 110, 0);
}
