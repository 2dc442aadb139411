#pragma once

// The clipboard and editing keys of item views, as requests to the view's
// model: each model decides through the roles below what delete, cut, copy,
// paste and Ctrl+S mean for its items; a model that answers false ignores
// the command. Main thread only.

#include <QtCore/QVariant>

enum : int {
    ShortcutCopyValueRole = Qt::UserRole + 15, // data: the value copy and cut take
    ShortcutCutRole = Qt::UserRole + 16,       // setData (invalid): cut the item
    ShortcutPasteRole = Qt::UserRole + 17,     // setData (value): paste it
    ShortcutDeleteRole = Qt::UserRole + 18,    // setData (invalid): delete the item
    ShortcutCtrlSRole = Qt::UserRole + 19,     // setData (invalid): Ctrl+S
};

// The codes the item-view key filter sends; others do nothing here.
enum EItemViewShortcut : int {
    k_itemViewDelete = 1,
    k_itemViewCut = 2,
    k_itemViewCopy = 4,
    k_itemViewPaste = 8,
    k_itemViewCtrlS = 32,
    k_itemViewReturn = 64,
    k_itemViewFind = 512,
};

// Runs the command on the application's focus widget when it is an item view
// with rows.
void ExecuteItemViewShortcut(int shortcut);

// The program's own copy of the last copied item value (a string or a
// double), so that a double survives a paste into another view.
QVariant& ItemViewClipboardValue();
