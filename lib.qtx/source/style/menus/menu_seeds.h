#pragma once

// Menu seeds: the structure of every menu bar and of many menus, declared in
// static tables of records that name bars, menus, sub-menus, separators and
// actions by their keys. Registering a table flattens it into one
// process-wide seed list, in which bars, menus and separators carry their
// full path ("MenuBarMain/MenuFile/Sep1") and actions stay bare. BuildMenu
// walks that list to build a menu bar or a menu, to register actions without
// widgets, or to fill the command customisation tree. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class TActionRegistry;
class TMenu;
struct TMenuItemNode;

// One record of a seed table (16 bytes); a record with a null key and the
// flags 0 ends the table.
struct TMenuSeed
{
    const char* key;
    uint32_t flags;
    uint32_t reserved;
};

namespace MenuSeedFlag {
constexpr uint32_t kCannotHide = 0x2;          // read by the customisation dialog only
constexpr uint32_t kNotForCommandBars = 0x8;
constexpr uint32_t kMenuBar = 0x40;
constexpr uint32_t kMenu = 0x80;
constexpr uint32_t kSubMenu = 0x100;
constexpr uint32_t kSeparator = 0x200;
constexpr uint32_t kEnd = 0x400;               // closes the innermost bar or menu; key null
constexpr uint32_t kInsertPoint = 0x4000;      // the registry's owner inserts entries here
constexpr uint32_t kHidden = 0x20000;
constexpr uint32_t kTearOff = 0x40000;
constexpr uint32_t kDefaultEntry = 0x80000;
constexpr uint32_t kCommandBar = 0x2000000;
constexpr uint32_t kDeveloper = 0x8000000;     // built only in developer mode
constexpr uint32_t kKeepWhenEmpty = 0x10000000; // on an end record
} // namespace MenuSeedFlag

struct TMenuSeedEntry
{
    QByteArray key; // with its path for bars, menus and separators; empty for an end
    uint32_t flags = 0;
};

// Flattens the table into the seed list; a table registered before is
// left alone.
void RegisterMenuSeed(const TMenuSeed* table);
const QList<TMenuSeedEntry>& MenuSeedList();

// Builds from the seed list entry of menuKey (with the menu-bar bit exactly
// when a bar is given): with a customise node, fills the tree; with
// registerOnly, creates the actions and adds them to the registry's owner;
// otherwise fills the bar or the menu. An unknown key builds nothing.
void BuildMenu(const QByteArray& menuKey, QMenuBar* menuBar, QMenu* menu, bool registerOnly,
               TActionRegistry* registry, TMenuItemNode* customizeNode, int kind, bool iconsOnly);
void BuildMenuBar(const QByteArray& menuKey, QMenuBar* menuBar, TActionRegistry* registry,
                  TMenuItemNode* customizeNode, int kind, bool iconsOnly);
void BuildMenuInto(const QByteArray& menuKey, QMenu* menu, TActionRegistry* registry);
void RegisterMenuActions(const QByteArray& menuKey, TActionRegistry* registry, int kind);

// Where a built action sits in the menus: the key of the innermost open
// menu, its own entry key, and whether that menu is a hidden sub-menu whose
// entries went into the enclosing menu.
struct TMenuPlacement
{
    QByteArray menuKey;
    QByteArray entryKey;
    bool inHiddenSubMenu = false;
};
void SetMenuPlacement(QAction* action, const TMenuPlacement& placement);
// Empty keys when the action was never placed.
TMenuPlacement MenuPlacementOf(const QAction* action);

// The building reads the application's "DeveloperUi" switch; tests and
// tools choose the mode for a scope instead.
bool MenuDeveloperMode();
class TScopedMenuDeveloperMode
{
public:
    explicit TScopedMenuDeveloperMode(bool on);
    ~TScopedMenuDeveloperMode();
    TScopedMenuDeveloperMode(const TScopedMenuDeveloperMode&) = delete;
    TScopedMenuDeveloperMode& operator=(const TScopedMenuDeveloperMode&) = delete;

private:
    std::optional<bool> m_previous;
};

// The program's seed tables: the application's six, in the order it
// registers them, and the framework's (log and background-task windows).
QList<const TMenuSeed*> ApplicationMenuSeedTables();
const TMenuSeed* FrameworkMenuSeedTable();
// The table among those whose first record has the key; null when none.
const TMenuSeed* FindMenuSeedTable(const QByteArray& firstKey);
