#include "lib.qtx/source/docking/tab_group_factory.h"

#include "lib.qtx/source/docking/popup_widget_handler.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/style/widgets/tool_menu_button.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

QMenu* TabGroupFactoryDockMenu(const QByteArray& kind, QWidget* target, QWidget* parent)
{
    const auto& hook = TabGroupHooks().dockMenu;
    return hook ? hook(kind, target, parent) : nullptr;
}

void TabGroupFactoryRunMenu(QMenu* menu, const QPoint& position)
{
    if (const auto& run = TabGroupHooks().runMenu)
        run(menu, position);
    else
        menu->exec(position);
}

} // namespace

TTabGroupContextMenuHandler* TTabGroupContextMenuHandler::instance()
{
    static TTabGroupContextMenuHandler handler;
    return &handler;
}

void TTabGroupContextMenuHandler::showTabMenu(QWidget* parent, TTabBar* tabBar, int index,
                                              const QPoint& globalPosition, TPopupWidgetHandler* popupHandler)
{
    if (tabBar == nullptr)
        return;
    if (index < 0) {
        std::unique_ptr<QMenu> menu(TabGroupFactoryDockMenu("TabGroup", tabBar, parent));
        if (menu)
            TabGroupFactoryRunMenu(menu.get(), globalPosition);
        return;
    }
    TTabGroup* group = tabBar->group();
    APanel* panel = group != nullptr ? group->tg_panelAt(index) : nullptr;
    if (panel == nullptr || panel->dockWidget() == nullptr)
        return;
    std::unique_ptr<QMenu> menu(TabGroupFactoryDockMenu("Panel", panel->dockWidget(), parent));
    if (!menu)
        return;
    // A group without a visible bar: the menu says which panel it is for.
    if (tabBar->isHidden()) {
        QAction* first = menu->actions().value(0);
        menu->insertSection(first, tabBar->tabText(index));
        menu->insertSeparator(first);
    }
    if (popupHandler != nullptr && popupHandler->popupWidget() != nullptr)
        popupHandler->setAttachedMenu(menu.get());
    TabGroupFactoryRunMenu(menu.get(), globalPosition);
}

ATabGroup* TTabGroupFactory::create(QWidget* parent, const QByteArray& areaKey, const QByteArray&)
{
    auto* group = new TTabGroup(parent != nullptr ? parent->window() : nullptr,
                                TTabGroupContextMenuHandler::instance(), false, areaKey);
    auto* button = new TToolMenuButton(group);
    button->setToolTip(QCoreApplication::translate("UI", "Tool Window Tab Group Options"));
    if (QMenu* menu = TabGroupFactoryDockMenu("TabGroup", group, button))
        button->setMenu(menu);
    group->setCornerWidget(button);
    return group;
}
