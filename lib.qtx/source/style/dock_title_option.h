#pragma once

// The option the docking engine passes with CE_DockWidgetTitle: the dock
// title with the window's icon and an optional two-part caption text.

#include <QtGui/QIcon>
#include <QtWidgets/QStyleOption>

class TStyleOptionDockTitle : public QStyleOptionDockWidget
{
public:
    enum StyleOptionType { Type = SO_CustomBase + 3 }; // 0xf03
    enum StyleOptionVersion { Version = 1 };

    TStyleOptionDockTitle()
    {
        type = Type;
        version = Version;
    }

    QIcon icon;
    QString captionText;
};
