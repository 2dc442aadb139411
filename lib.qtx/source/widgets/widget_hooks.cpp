#include "lib.qtx/source/widgets/widget_hooks.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

TWidgetUiHooks& WidgetUiHooks()
{
    static TWidgetUiHooks hooks;
    return hooks;
}

QMenu* NewApplicationMenu(QWidget* parent)
{
    const auto& create = WidgetUiHooks().createMenu;
    return create ? create(parent) : new QMenu(parent);
}

QAction* ExecApplicationMenu(QMenu* menu, const QPoint& globalPosition)
{
    if (!menu)
        return nullptr;
    const auto& exec = WidgetUiHooks().execMenu;
    return exec ? exec(menu, globalPosition) : menu->exec(globalPosition);
}

void SetMenuTitleBand(QMenu* menu, const QString& title)
{
    if (const auto& set = WidgetUiHooks().setMenuTitleBand; set && menu)
        set(menu, title);
}

void ShowPopupText(const QString& text, QWidget* anchor, const QPoint& globalPosition, int first, int second,
                   int flags)
{
    if (text.isEmpty())
        return;
    if (const auto& show = WidgetUiHooks().showPopupText)
        show(text, anchor, globalPosition, first, second, flags);
}

void ClosePopupText(QObject* owner)
{
    if (const auto& close = GuiHooks().closePopupText)
        close(owner);
}

QString RichToolTipWithWhatsThis(const QString& toolTip, const QString& whatsThis, int mode)
{
    const auto& rich = WidgetUiHooks().richToolTipWithWhatsThis;
    return rich ? rich(toolTip, whatsThis, mode) : toolTip;
}

bool CallApplicationEnterLeaveHook(bool entering)
{
    const auto& hook = WidgetUiHooks().applicationEnterLeave;
    return hook ? hook(entering) : false;
}

QWidget* ApplicationMainWindow()
{
    if (const auto& main = WidgetUiHooks().mainWindow)
        return main();
    const TGuiApplication* application = TheGuiApplication();
    return application ? application->mainWindow() : nullptr;
}

QWidget* CurrentWorkspace()
{
    const auto& workspace = WidgetUiHooks().currentWorkspace;
    return workspace ? workspace() : nullptr;
}
