#include "lib.qtx/source/style/menus/install_menu_hooks.h"

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/style_geometry.h"

#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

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
    StyleGeometryHooks().menuItemMetrics = &TMenuItemMetricsOf;
}
