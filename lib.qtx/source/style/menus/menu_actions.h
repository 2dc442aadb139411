#pragma once

// Small functions that add actions, separators and sub-menus to any widget,
// look entries up in menus and pop menus up. Each adding function returns
// the action it made. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class QObject;
class QWidget;
class TAction;
class TMenu;

QAction* AddActionToWidget(QWidget* widget, QAction* action);
TAction* AddTextAction(QWidget* widget, const QString& text);
TAction* AddTextActionWithData(QWidget* widget, const QString& text, unsigned data);
TAction* AddIconAction(QWidget* widget, const QIcon& icon, const QString& text);
TAction* AddIconActionWithData(QWidget* widget, const QIcon& icon, const QString& text, unsigned data);
TAction* AddTextActionWithHandler(QWidget* widget, const QString& text, std::function<void()> handler,
                                  QObject* context);
TAction* AddIconActionWithHandler(QWidget* widget, const QIcon& icon, const QString& text,
                                  std::function<void()> handler, QObject* context);
// Null (and nothing added) when the widget's last action is a separator.
TAction* AddSeparator(QWidget* widget);
// A section title; always added.
TAction* AddTextSeparator(QWidget* widget, const QString& text);
TAction* InsertTextSeparator(QWidget* widget, QAction* before, const QString& text);
// A separator added nowhere.
QAction* NewSeparatorAction(QObject* parent);
QAction* AddSubMenuAction(QWidget* widget, QMenu* menu);
TAction* AddPasteAction(QWidget* widget, const QString& text, const char* objectName);

// Depth first through the TMenu sub-menus, each compared before its own.
TMenu* FindSubMenuByName(QWidget* widget, const QString& name);
// The first action whose data is valid and equal; with recursive, the
// entries of a TMenu sub-menu are searched where its entry stands.
QAction* FindActionByIntData(QWidget* widget, int value, bool recursive);
QAction* FindActionByKeyData(QWidget* widget, const QByteArray& value, bool recursive);
QAction* NextActionOf(QWidget* widget, QAction* action);

// The widget's bottom-left corner, global; the cursor without a widget.
QPoint MenuPopupPosition(QWidget* widget);
void PopupOnPrimaryScreen(QMenu* menu);
// Shows the menus of the widget's actions from a click at pos on the owner
// (a tool window's title area); false for a null widget.
bool ShowWidgetMenusPopup(QWidget* widget, QWidget* owner, const QPoint& pos);
QWidget* CurrentMenusOwner();
// The standard edit entries that line-edit context menus pass on.
int StandardEditEntries(bool full);
