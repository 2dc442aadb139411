#pragma once

// What the ribbon hands to the style when it paints its background, its
// title row and the quick-access bar. The title-bar and tool-bar options
// keep the standard option type, so a style without ribbon support still
// draws them; their version marks the ribbon's extra fields.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyleOption>

class TContextHeader;

struct TRibbonStyleOption : public QStyleOption
{
    enum StyleOptionType { Type = SO_CustomBase + 2 }; // 0xf02
    enum StyleOptionVersion { Version = 1 };

    TRibbonStyleOption() : QStyleOption(Version, Type) {}

    QRect tabBarRect;
    bool folded = false;
    QPixmap background;
    int titleHeight = 0;
    QPixmap logo;
    QRect logoRect;
};

struct TRibbonTitleBarStyleOption : public QStyleOptionTitleBar
{
    enum StyleOptionVersion { Version = 0x5202 };

    TRibbonTitleBarStyleOption() { version = Version; }

    bool mainButtonVisible = false;
    QRect tabBarRect;
    QRect ribbonRect;
    // The ribbon's headers; valid while the option is drawn.
    QList<TContextHeader*> contextHeaders;
    int visibleQuickActions = 0;
    bool quickAccessBarOnTop = false;
    bool quickAccessBarShown = false;  // shown and not empty
    QRect quickAccessRect;
    bool ribbonTitle = true;
    bool hasMainButton = false;
};

struct TQuickAccessBarStyleOption : public QStyleOptionToolBar
{
    enum StyleOptionVersion { Version = 0x5203 };

    TQuickAccessBarStyleOption() { version = Version; }

    int position = 0;  // "qap": 0 top right, 1 bottom left, 2 top left
};
