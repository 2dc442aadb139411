#pragma once

// The recent files in menus. A menu for several document types gets one
// submenu per type ("Recent Audio Files" ...); a menu for one type gets
// the files directly. Each file is an action bound to its type's open
// command, with the path as its data; a right click offers to reveal or
// forget the file. After the files come the longer list, the clean-up and
// the clearing of the list.
//
// The menus are rebuilt whenever their owner asks (before they show).
// Whatever a builder adds carries a mark so that the next rebuild removes
// it: the temporary mark on actions and separators, "_cm_ContingentMenu"
// on submenus; file actions carry "_cm_ActionRepresentsPath". Main thread.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TActionRegistry;
class TFilePathHistory;
class TMetaDocument;

// The builders' mark on the actions and separators they made themselves.
inline constexpr char kTemporaryActionProperty[] = "_cm_TemporaryAction";
bool IsTemporaryMenuAction(const QAction* action);
void SetTemporaryMenuAction(QAction* action);

// --- menus of a right-click handler (the least of the program's menu class) ---
using TMenuRightClickHandler = std::function<bool(QMenu* menu, const QPoint& point, QAction* action)>;
// Called on a right-button press over an action of the menu; a handler
// that answers true takes the press. Replaces an earlier handler.
void SetMenuRightClickHandler(QMenu* menu, TMenuRightClickHandler handler);
// The outermost menu of the chain of parent menus (the menu itself).
QMenu* OutermostMenu(QMenu* menu);
// A separator unless the last action already is one; the new one or null.
QAction* AddSeparator(QMenu* menu);

// --- the builders ---
// The number of file actions added. With exactly one bit in the mask, the
// single-type form for that type.
int updateFileMenu(TFilePathHistory& history, TActionRegistry* registry, QMenu* menu, uint32_t typeMask);
int updateFileMenuForSingleDocType(TFilePathHistory& history, TActionRegistry* registry, QMenu* menu,
                                   const QByteArray& typeKey);
// Handled when the action stands for a path.
bool onMenuRightClick(TFilePathHistory& history, QMenu* menu, const QPoint& point, QAction* action);
// The pop-up of every recent file (the ribbon's), modal at the point.
void popupRecentFilesMenu(QWidget* widget, const QPoint& point);

// The file name, a tab, the project marker and the folder (elided in the
// middle past 60 characters); every "&" doubled.
QString recentMenuText(const QString& path, const TMetaDocument* type);
// The list, clean-up and clear actions after the files of a type.
void appendRecentMenuTail(TFilePathHistory& history, QMenu* menu, int shown, int available,
                          const QByteArray& typeKey);
// Opens what the application's recent-file picker returns.
void openFromRecentList(TMetaDocument* type, bool multipleSelection);
