#include "lib.qtx/source/widgets/install_widget_hooks.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/widgets/dynamic_tool_tips.h"
#include "lib.qtx/source/widgets/item_view_shortcuts.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/popup_arrow.h"
#include "lib.qtx/source/widgets/popup_text.h"
#include "lib.qtx/source/widgets/widget_hooks.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

void InstallWidgetHooks()
{
    TGuiHooks& hooks = GuiHooks();
    hooks.updateMouseActionButtons = [](Qt::MouseButtons buttons) { SweepIdleMouseActions(int(buttons)); };
    hooks.mouseActionsRunning = [] { return MouseActionCount() > 0; };
    hooks.handleItemViewShortcut = [](int shortcut) { ExecuteItemViewShortcut(shortcut); };
    hooks.bringWindowToFront = [](QWidget* widget, bool activate) -> QWidget* {
        BringWindowToFront(widget, activate);
        // The modal window that kept the widget's window behind it.
        QWidget* modal = QApplication::activeModalWidget();
        return activate && widget && modal && modal != widget->window() ? modal : nullptr;
    };
    hooks.handleToolTipEvent = [](QWidget* widget, QEvent* event) {
        return ResolveToolTipEvent(widget, static_cast<QHelpEvent*>(event)) ? 1 : 0;
    };
    hooks.closeActivePopups = [](QWidget* except) { return ClosePopupsExcept(except); };
    hooks.closePopupText = [](QObject* owner) {
        if (!owner)
            HidePopupText(nullptr);
        else if (owner->isWidgetType())
            HidePopupText(static_cast<QWidget*>(owner));
    };
    hooks.deletePopupArrows = [] { CloseAllPopupArrows(); };
    // The mouse actions' value texts: anchor and distance, no delays.
    WidgetUiHooks().showPopupText = [](const QString& text, QWidget* owner, const QPoint& globalPosition,
                                       int anchor, int distance, int flags) {
        ShowPopupTextAt(text, owner, globalPosition, anchor, distance, 0, 0, flags);
    };
}
