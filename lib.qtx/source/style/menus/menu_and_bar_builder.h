#pragma once

// TMenuAndBarBuilderHelper: turns a run-time list of paths (the presets of a
// preset box above all) into entries of a parameterised command: entries and
// sub-menus of a TMenu, buttons and drop-down menus of a tool bar, or nodes
// of the command customisation tree, with the user's menu configuration
// applied to every entry and folder. A menu's insert point hands one to the
// window that owns the menu. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <QtGui/QIcon>

#include <functional>

class APreset;
class QToolBar;
class TActionRegistry;
class TMenu;
class TPath;
struct TMenuItemNode;

// Decides which paths a builder leaves out.
class IMenuPathFilter
{
public:
    virtual ~IMenuPathFilter() = default;
    virtual bool accept(const TPath& path) const = 0;
};

struct TMenuAndBarBuilderHelper
{
    // Every entry is made whatever the configuration says.
    static constexpr int kAllEntries = 2;

    TMenuAndBarBuilderHelper(TMenu* menu, int kind);

    // A separator on the menu first, then the names (normalised as paths)
    // as entries, folders with the standard folder icon. The number of
    // entries made.
    int addPresetEntries(const APreset& presets, const QStringList& names, TActionRegistry* registry, int firstIndex,
                         bool factory);
    // Suffixes: a "|"-separated list whose suffixes the entries lose (none
    // when empty). The number of entries made.
    int addPathEntries(const QStringList& names, const QString& suffixes, const QIcon& folderIcon,
                       TActionRegistry* registry, int firstIndex, bool factory);

    int kind = 0;
    QByteArray menuKey;    // under which the entries' configuration is looked up
    QByteArray commandKey; // the parameterised command
    QIcon icon;            // given to every entry made, when not null
    TMenu* menu = nullptr;
    QToolBar* toolBar = nullptr; // used when menu is null
    TMenuItemNode* customizeNode = nullptr; // nodes are made instead of widgets
    const IMenuPathFilter* filter = nullptr;
};

Q_DECLARE_METATYPE(TMenuAndBarBuilderHelper*)

// What the builder asks of the application: whether a factory preset (a
// file) or a factory folder is available. Without: everything is.
struct TMenuBuilderHooks
{
    std::function<bool(const QString& path, bool file)> isFactoryPresetAvailable;
};
TMenuBuilderHooks& MenuBuilderHooks();
