#pragma once

// The recent files in menus. A menu for several document types gets one
// submenu per type ("Recent Audio Files" ...); a menu for one type gets
// the files directly. Each file is an action bound to its type's open
// command, with the path as its data; a right click offers to reveal or
// forget the file. After the files come the longer list, the clean-up and
// the clearing of the list. The menus are the program's TMenu.
//
// The menus are rebuilt whenever their owner asks (before they show).
// Whatever a builder adds carries a mark so that the next rebuild removes
// it: the temporary mark on actions and separators, "_cm_ContingentMenu"
// on submenus; file actions carry "_cm_ActionRepresentsPath". Main thread.

#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <cstdint>

class QAction;
class QWidget;
class TActionRegistry;
class TFilePathHistory;
class TMetaDocument;

// What the owner of a recent-file menu lets the user take. The builders
// take it with the owner's flag and pass both on unchanged: neither
// changes what they build.
enum class ESelectionCap : int32_t {
    Single = 0,
    Multiple = 1,
};

// The builders' mark on the actions and separators they made themselves.
inline constexpr char kTemporaryActionProperty[] = "_cm_TemporaryAction";
bool IsTemporaryMenuAction(const QAction* action);
void SetTemporaryMenuAction(QAction* action);

// --- the builders ---
// The number of file actions added. With exactly one bit in the mask, the
// single-type form for that type.
int updateFileMenu(TFilePathHistory& history, TActionRegistry* registry, TMenu* menu, uint32_t typeMask,
                   ESelectionCap selection, bool ownerFlag);
int updateFileMenuForSingleDocType(TFilePathHistory& history, TActionRegistry* registry, TMenu* menu,
                                   const QByteArray& typeKey, ESelectionCap selection, bool ownerFlag);
// The right-button handler of the builders' menus; the point is in the
// menu's coordinates. Handled when the action stands for a path.
EEventProcessing onMenuRightClick(TFilePathHistory& history, TMenu* menu, const QPoint& point, QAction* action);
// The pop-up of every recent file (the ribbon's), modal at the global point.
void popupRecentFilesMenu(QWidget* widget, const QPoint& point);

// The file name, a tab, the project marker and the folder (elided in the
// middle past 60 characters); every "&" doubled.
QString recentMenuText(const QString& path, const TMetaDocument* type);
// The list, clean-up and clear actions after the files of a type.
void appendRecentMenuTail(TFilePathHistory& history, TMenu* menu, int shown, int available,
                          const QByteArray& typeKey);
// Opens what the application's recent-file picker returns.
void openFromRecentList(TMetaDocument* type, bool multipleSelection);
