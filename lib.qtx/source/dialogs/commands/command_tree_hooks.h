#pragma once

// What the command tree and the customisation dialog ask of the layers
// above the dialogs: the menu item option store, the menu builder and the
// keyword list of the style and menus, the scheme colours, the widgets'
// icon treatment, the workspace test of the docking layer. Those layers
// install their entries at start; an entry that is not installed gives the
// neutral answer noted beside it. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class TActionRegistry;
struct TMenuItemNode;

struct TCommandTreeHooks
{
    // --- style and menus ---
    // The flags word of the stored option of (menu key, node key); with
    // create, a missing option is made from the node's entry flags and
    // stored. Null without an option; null always (no store).
    std::function<uint32_t*(const QByteArray& menuKey, const TMenuItemNode& node, bool create)> menuItemOption;
    // Writes the option store to "Preferences/Menus.dat"; nothing.
    std::function<void()> saveMenuItemOptions;
    // Fills the root with the entries of the menu under the key; nothing.
    std::function<void(const TActionKey& menuKey, QWidget* menuBarWidget, TActionRegistry* registry,
                       TMenuItemNode* root, int menuStyle, bool commandBarOnly)>
        buildMenu;
    // The keywords of a command; empty (the program offers no keywords).
    std::function<QString(const TActionKey& key)> keywordsText;
    // Restores a command's factory keywords, true when that changed them; false.
    std::function<bool(const TActionKey& key)> resetKeywordsToFactory;
    // A special colour of the active scheme (roles 1 to 10); an invalid colour.
    std::function<QColor(int role)> schemeColor;
    // The info-panel background of the active scheme; an invalid colour
    // (the view's own window colour stays).
    std::function<QColor()> infoPanelColor;
    // The folder icon of generated submenus, tinted for the scheme; the icon.
    std::function<QIcon(const QIcon& icon)> colorizeFolderIcon;

    // --- widgets ---
    // The theme-aware two-colour version of an icon; the icon.
    std::function<QIcon(const QIcon& icon, const QObject* owner, int option)> themeAwareIcon;

    // --- shortcuts dialog ---
    // Runs the shortcuts dialog of a command and returns the kinds it
    // changed (1 key shortcuts, 2 keywords, 4 MIDI triggers, 8 gestures); 0.
    std::function<int(QWidget* parent, const QString& titleSuffix, TActionRegistry* registry, int strictConflicts,
                      int sections, int focusSection, const TActionKey& key, int foundMask)>
        editShortcuts;

    // --- docking ---
    // Whether the widget is a workspace; false.
    std::function<bool(const QWidget* widget)> isWorkspace;
};

TCommandTreeHooks& CommandTreeHooks();

// What the application offers besides key shortcuts and mouse gestures,
// which are always offered. This program offers command-bar customisation
// and none of the others.
struct TCustomizeCapabilities
{
    bool menus = false;
    bool commandBars = true;
    bool keywords = false;
    bool midiTriggers = false;
};
TCustomizeCapabilities& CustomizeCapabilities();

// The kinds with those the application does not offer cleared.
int FilterCustomizeKinds(int kinds);

// The hooks' answers, neutral where none is installed.
uint32_t* MenuItemOption(const QByteArray& menuKey, const TMenuItemNode& node, bool create);
QString KeywordsText(const TActionKey& key);
QColor CommandSchemeColor(int role);
