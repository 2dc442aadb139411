#pragma once

// What the actions ask of the layers above them: named icons and menus
// (style and menus), document types (documents), preset menus (dialogs) and
// the keyword list (style and menus). Those layers install their entries at
// start; an entry that is not installed gives the neutral answer noted
// beside it. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QIcon>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TActionRegistry;

struct TActionUiHooks
{
    // --- style and menus ---
    // The names of an icon field ("check 16", "@fade_in_linear"); the field
    // itself as the one name.
    std::function<QStringList(const QString& iconField)> parseIconNames;
    // The icon of a field and its parsed names; a null icon.
    std::function<QIcon(const QString& iconField, const QStringList& names)> composedIcon;
    // Whether two icons look the same; the same cache key, else the same
    // pixmap at 16 pixels.
    std::function<bool(const QIcon&, const QIcon&)> iconsEqual;
    // The help reference appended to a What's This text for a help topic;
    // nothing.
    std::function<QString(const char* helpTopic)> whatsThisHelpReference;
    // A menu built from the menu definition under the key, its actions
    // created through the registry; none.
    std::function<QMenu*(const TActionKey& menuKey, TActionRegistry* registry, QWidget* parent)> buildMenu;
    // Runs a menu; QMenu::exec.
    std::function<QAction*(QMenu* menu, const QPoint& globalPosition)> execMenu;
    // Whether the command now running was chosen by a mouse release in a
    // menu; false.
    std::function<bool()> chosenByMenuRelease;
    // Writes the keyword list; nothing (the program offers no keywords).
    std::function<void()> saveKeywordList;

    // --- documents ---
    // Display name (and icon) of a document type ("Script"); empty.
    std::function<QString(const QByteArray& typeKey, QIcon* icon)> documentTypeTitle;

    // --- dialogs and presets ---
    // Adds the preset entries of the preset class behind a parameterised
    // command to its menu; nothing.
    std::function<void(TActionRegistry* registry, const TActionKey& baseKey, QMenu* menu)> addPresetEntries;
};

TActionUiHooks& ActionUiHooks();

// The hooks' answers, neutral where none is installed.
QStringList ParseIconNames(const QString& iconField);
QIcon ComposedIcon(const QString& iconField, const QStringList& names);
bool IconsEqual(const QIcon& a, const QIcon& b);
