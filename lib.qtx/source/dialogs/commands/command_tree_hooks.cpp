#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"

TCommandTreeHooks& CommandTreeHooks()
{
    static TCommandTreeHooks hooks;
    return hooks;
}

TCustomizeCapabilities& CustomizeCapabilities()
{
    static TCustomizeCapabilities capabilities;
    return capabilities;
}

int FilterCustomizeKinds(int kinds)
{
    const TCustomizeCapabilities& offered = CustomizeCapabilities();
    if (!offered.midiTriggers)
        kinds &= ~0x10;
    if (!offered.keywords)
        kinds &= ~0x08;
    if (!offered.menus)
        kinds &= ~0x01;
    if (!offered.commandBars)
        kinds &= ~0x02;
    return kinds;
}

uint32_t* MenuItemOption(const QByteArray& menuKey, const TMenuItemNode& node, bool create)
{
    const auto& hook = CommandTreeHooks().menuItemOption;
    return hook ? hook(menuKey, node, create) : nullptr;
}

QString KeywordsText(const TActionKey& key)
{
    const auto& hook = CommandTreeHooks().keywordsText;
    return hook ? hook(key) : QString();
}

QColor CommandSchemeColor(int role)
{
    const auto& hook = CommandTreeHooks().schemeColor;
    return hook ? hook(role) : QColor();
}
