#include "lib.qtx/source/widgets/install_widget_hooks.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

void InstallWidgetHooks()
{
    TGuiHooks& hooks = GuiHooks();
    hooks.updateMouseActionButtons = [](Qt::MouseButtons buttons) { SweepIdleMouseActions(int(buttons)); };
    hooks.mouseActionsRunning = [] { return MouseActionCount() > 0; };
    hooks.bringWindowToFront = [](QWidget* widget, bool activate) -> QWidget* {
        BringWindowToFront(widget, activate);
        // The modal window that kept the widget's window behind it.
        QWidget* modal = QApplication::activeModalWidget();
        return activate && widget && modal && modal != widget->window() ? modal : nullptr;
    };
    hooks.closeActivePopups = [](QWidget* except) { return ClosePopupsExcept(except); };
}
