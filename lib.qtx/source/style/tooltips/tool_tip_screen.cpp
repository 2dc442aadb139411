#include "lib.qtx/source/style/tooltips/tool_tip_screen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

int ToolTipScreenIndex(const QPoint& globalPos, const QWidget* widget)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return -1;
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* found = nullptr;
    if (primary && primary->virtualSiblings().size() > 1)
        found = QGuiApplication::screenAt(globalPos);
    else if (widget)
        found = QGuiApplication::screenAt(widget->mapToGlobal(widget->rect().center()));
    const qsizetype index = found ? screens.indexOf(found) : 0;
    return index < 0 ? 0 : int(index);
}

QRect ToolTipScreenGeometry(const QPoint& globalPos, const QWidget* widget)
{
    const int index = ToolTipScreenIndex(globalPos, widget);
    return index < 0 ? QRect() : QGuiApplication::screens().at(index)->geometry();
}
