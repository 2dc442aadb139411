#pragma once

// Tool-window tab groups and the menus of their tabs: the menu-handler
// interface every tab bar calls, its tool-window implementation on the
// window manager's dock menus, and the factory that makes tool-window
// groups with their "Tool Window Tab Group Options" corner button. Main
// thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>

class ATabGroup;
class QWidget;
class TPopupWidgetHandler;
class TTabBar;

class TContextMenuHandler
{
public:
    virtual ~TContextMenuHandler() = default;
    // index -1: empty bar space (then without pop-up handler).
    virtual void showTabMenu(QWidget* parent, TTabBar* tabBar, int index, const QPoint& globalPosition,
                             TPopupWidgetHandler* popupHandler) = 0;
};

class TTabGroupContextMenuHandler : public TContextMenuHandler
{
public:
    // The one shared instance, for the whole run.
    static TTabGroupContextMenuHandler* instance();

    void showTabMenu(QWidget* parent, TTabBar* tabBar, int index, const QPoint& globalPosition,
                     TPopupWidgetHandler* popupHandler) override;
};

class TTabGroupFactory
{
public:
    // An immediate group in the parent's window; the custom data is not used.
    ATabGroup* create(QWidget* parent, const QByteArray& areaKey, const QByteArray& customData);
};
