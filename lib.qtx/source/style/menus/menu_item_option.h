#pragma once

// The menu-item option of the program's menus: Qt's menu-item option with
// one more flag, the text-colour flag, which makes the item text take the
// option palette's Text colour. The type stays SO_MenuItem so that every
// qstyleoption_cast to QStyleOptionMenuItem keeps working; the version tells
// the drawing code that the flag is there.

#include <QtWidgets/QStyleOption>

class TStyleOptionMenuItem : public QStyleOptionMenuItem
{
public:
    enum StyleOptionVersion { Version = 0x5304 };

    TStyleOptionMenuItem() { version = Version; }
    explicit TStyleOptionMenuItem(const QStyleOptionMenuItem& other)
        : QStyleOptionMenuItem(other)
    {
        version = Version;
    }

    bool useOptionTextColor = false;
};

// The text-colour flag of any menu-item option; false for Qt's own options.
inline bool MenuItemUsesOptionTextColor(const QStyleOptionMenuItem* option)
{
    return option && option->version == TStyleOptionMenuItem::Version
           && static_cast<const TStyleOptionMenuItem*>(option)->useOptionTextColor;
}
