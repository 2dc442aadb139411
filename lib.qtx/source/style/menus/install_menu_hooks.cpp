#include "lib.qtx/source/style/menus/install_menu_hooks.h"

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_bar.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "lib.qtx/source/style/style_geometry.h"

#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "foundation/logging/warn_once.h"

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>

#include <memory>

namespace {

TMenuItemMetrics TMenuItemMetricsOf(const QWidget* widget)
{
    TMenuItemMetrics metrics;
    const auto* menu = qobject_cast<const TMenu*>(widget);
    if (!menu) {
        if (const QVariant kind = widget ? widget->property("menuKind") : QVariant(); kind.isValid())
            metrics.kind = kind.toInt();
        return metrics;
    }
    metrics.kind = menu->kind();
    metrics.iconColumnWidth = menu->iconColumnWidth;
    metrics.inlineItemHeight = menu->inlineItemHeight;
    metrics.extraItemHeight = menu->extraItemHeight;
    metrics.captionText = menu->caption.text();
    metrics.captionKind = menu->caption.orientation();
    metrics.captionWidth = menu->caption.captionSize().width();
    return metrics;
}

// The application names its seed tables by their first menu bar; the
// tables themselves live with the menus.
void RegisterMenuSeedOfRows(const TMenuTableRow* rows)
{
    const TMenuSeed* table = rows && rows->text ? FindMenuSeedTable(QByteArray(rows->text)) : nullptr;
    if (!table) {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "RegisterMenuSeedOfRows", __LINE__);
        return;
    }
    RegisterMenuSeed(table);
}

bool IsMenuBarSeedKey(const QByteArray& key)
{
    for (const TMenuSeedEntry& entry : MenuSeedList()) {
        if (entry.key == key && (entry.flags & MenuSeedFlag::kMenuBar))
            return true;
    }
    return false;
}

} // namespace

void InstallMenuHooks()
{
    TCommandTreeHooks& tree = CommandTreeHooks();
    tree.menuItemOption = [](const QByteArray& menuKey, const TMenuItemNode& node, bool create) -> uint32_t* {
        TMenuItemOption* option = nullptr;
        if (create)
            option = FindOrAddMenuItemOption(menuKey, node);
        else
            option = MenuItemOptions().find(TMenuItemOption(menuKey, node.key, 0));
        // The dialog edits the bits in place; int and uint32_t may alias.
        return option ? reinterpret_cast<uint32_t*>(&option->flags) : nullptr;
    };
    tree.saveMenuItemOptions = &SaveMenuConfiguration;
    tree.buildMenu = [](const TActionKey& menuKey, QWidget* menuBarWidget, TActionRegistry* registry,
                        TMenuItemNode* root, int menuStyle, bool commandBarOnly) {
        // Filling the tree makes no widgets; a bar key only needs a bar to
        // be named.
        std::unique_ptr<QMenuBar> standIn;
        auto* bar = qobject_cast<QMenuBar*>(menuBarWidget);
        if (!bar && IsMenuBarSeedKey(menuKey)) {
            standIn = std::make_unique<QMenuBar>();
            bar = standIn.get();
        }
        BuildMenu(menuKey, bar, nullptr, false, registry, root, menuStyle, commandBarOnly);
    };
    StyleGeometryHooks().menuItemMetrics = &TMenuItemMetricsOf;

    GuiHooks().registerMenuTable = &RegisterMenuSeedOfRows;
    ActionUiHooks().buildMenu = [](const TActionKey& menuKey, TActionRegistry* registry, QWidget* parent) -> QMenu* {
        auto* menu = new TMenu(TMenu::PopupMenu, parent);
        BuildMenuInto(menuKey, menu, registry);
        return menu;
    };
    TCommandBarHooks& bars = CommandBarHooks();
    bars.createMenuBar = [](QMainWindow* window, bool mainMenuBar) -> QMenuBar* {
        return new TMenuBar(window, mainMenuBar);
    };
    bars.buildMenuBar = [](const TActionKey& menuKey, QMenuBar* bar, TActionRegistry* registry, int menuContext) {
        BuildMenuBar(menuKey, bar, registry, nullptr, menuContext, false);
    };
    bars.rebuildMenu = [](const TActionKey& menuKey, TActionRegistry* registry, int menuContext) {
        RegisterMenuActions(menuKey, registry, menuContext);
    };
}
