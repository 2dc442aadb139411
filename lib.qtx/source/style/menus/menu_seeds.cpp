#include "lib.qtx/source/style/menus/menu_seeds.h"

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"
#include "lib.qtx/source/style/menus/menu_bar.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "foundation/logging/warn_once.h"

#include <QtWidgets/QMenuBar>

#include <algorithm>

namespace {

using namespace MenuSeedFlag;

QList<TMenuSeedEntry>& MenuSeedsList()
{
    static QList<TMenuSeedEntry> list;
    return list;
}

QList<const TMenuSeed*>& MenuSeedsTables()
{
    static QList<const TMenuSeed*> tables;
    return tables;
}

std::optional<bool>& MenuSeedsDeveloperOverride()
{
    static std::optional<bool> mode;
    return mode;
}

bool IsMenuSeedEnd(const TMenuSeed& record)
{
    return record.key == nullptr && record.flags == 0;
}

// Separators alone make no menu worth showing.
bool HoldsMenuEntries(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    return std::any_of(actions.begin(), actions.end(), [](const QAction* action) { return !action->isSeparator(); });
}

enum class EMenuBuildMode {
    Build,
    Register,
    Customize,
};

// One walk of BuildMenu over the seed list from its start entry.
class TMenuSeedWalk
{
public:
    TMenuSeedWalk(const QByteArray& menuKey, QMenuBar* menuBar, QMenu* menu, EMenuBuildMode mode,
                  TActionRegistry* registry, TMenuItemNode* node, int kind, bool iconsOnly)
        : m_menuKey(menuKey)
        , m_menuBar(menuBar)
        , m_currentMenu(menu)
        , m_mode(mode)
        , m_registry(registry)
        , m_currentNode(node)
        , m_kind(kind)
        , m_iconsOnly(iconsOnly)
        , m_developerMode(MenuDeveloperMode())
    {
    }

    void run(const QList<TMenuSeedEntry>& list, qsizetype start)
    {
        qsizetype index = start;
        if (m_menuBar) {
            // The bar's own entry is level 1; its contents start after it.
            m_path.append(list[start].key);
            m_levelFlags.append(effectiveFlags(list[start]));
            m_depth = 1;
            ++index;
        }
        for (; index < list.size(); ++index) {
            const TMenuSeedEntry& entry = list[index];
            if (entry.flags & kEnd) {
                if (closeLevel(entry))
                    return;
            } else if (entry.flags & (kMenuBar | kMenu | kSubMenu)) {
                openLevel(entry);
            } else if (entry.flags & kSeparator) {
                addSeparator(entry);
            } else if (entry.flags & kInsertPoint) {
                insertPoint(entry);
            } else {
                addAction(entry);
            }
        }
    }

private:
    uint32_t effectiveFlags(const TMenuSeedEntry& entry) const
    {
        if (m_mode == EMenuBuildMode::Customize)
            return entry.flags;
        return GetMenuItemFlags(m_menuKey, entry.key, entry.flags);
    }

    // A hidden menu hides everything it holds; a hidden sub-menu only itself.
    bool contentsVisible() const
    {
        for (const uint32_t flags : m_levelFlags) {
            if ((flags & kMenu) && (flags & kHidden))
                return false;
        }
        return true;
    }

    bool innermostVisible() const
    {
        return contentsVisible() && !(m_levelFlags.isEmpty() ? 0 : m_levelFlags.last() & kHidden);
    }

    void addSeparator(const TMenuSeedEntry& entry)
    {
        if (m_mode == EMenuBuildMode::Customize) {
            if (m_currentNode)
                AddMenuItemNode(m_currentNode, entry.key, entry.flags, m_registry);
            return;
        }
        if (m_mode == EMenuBuildMode::Build && m_currentMenu && contentsVisible()
            && !(effectiveFlags(entry) & kHidden))
            AddSeparator(m_currentMenu);
    }

    void insertPoint(const TMenuSeedEntry& entry)
    {
        auto* menu = qobject_cast<TMenu*>(m_currentMenu);
        QObject* owner = m_registry ? m_registry->target() : nullptr;
        if (!menu || !owner
            || owner->metaObject()->indexOfMethod("_MenuInsertPoint(TMenuAndBarBuilderHelper*)") < 0)
            return;
        qRegisterMetaType<TMenuAndBarBuilderHelper*>("TMenuAndBarBuilderHelper*");
        TMenuAndBarBuilderHelper helper(menu, 0);
        helper.menuKey = m_menuKey;
        helper.commandKey = entry.key;
        helper.customizeNode = m_currentNode;
        int result = 0;
        QMetaObject::invokeMethod(owner, "_MenuInsertPoint", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(TMenuAndBarBuilderHelper*, &helper));
    }

    void addAction(const TMenuSeedEntry& entry)
    {
        if (m_mode == EMenuBuildMode::Customize) {
            if (m_iconsOnly && ((entry.flags & kNotForCommandBars) || !ActionHasIconNames(entry.key)))
                return;
            if (m_currentNode)
                AddMenuItemNode(m_currentNode, entry.key, entry.flags, m_registry);
            return;
        }
        const uint32_t flags = effectiveFlags(entry);
        if (!contentsVisible() || ((flags & kDeveloper) && !m_developerMode) || !m_registry)
            return;
        TAction* action = m_registry->createAction(entry.key);
        if (!action)
            return;
        if (!m_path.isEmpty()) {
            const uint32_t innermost = m_levelFlags.last();
            SetMenuPlacement(action, {m_path.last(), entry.key,
                                      (innermost & kSubMenu) && (innermost & kHidden)});
        }
        if (flags & kHidden)
            return;
        if (m_mode == EMenuBuildMode::Register) {
            m_registry->addActionToTarget(action);
        } else if (m_currentMenu) {
            AddActionToWidget(m_currentMenu, action);
            if (flags & kDefaultEntry)
                m_currentMenu->setDefaultAction(action);
        }
    }

    void openLevel(const TMenuSeedEntry& entry)
    {
        const uint32_t flags = effectiveFlags(entry);
        m_path.append(entry.key);
        m_levelFlags.append(flags);
        if (m_depth > 0 && innermostVisible()) {
            if (m_mode == EMenuBuildMode::Customize) {
                m_nodeStack.append(m_currentNode);
                if (m_currentNode)
                    m_currentNode = AddMenuItemNode(m_currentNode, entry.key, entry.flags, m_registry);
            } else if (m_mode == EMenuBuildMode::Build) {
                m_menuStack.append(m_currentMenu);
                if (!(flags & kDeveloper) || m_developerMode)
                    createMenu(entry, flags);
            }
        }
        ++m_depth;
    }

    void createMenu(const TMenuSeedEntry& entry, uint32_t flags)
    {
        const bool barMenu = m_depth == 1 && m_menuBar;
        QWidget* parent = barMenu ? static_cast<QWidget*>(m_menuBar)
                                  : (m_currentMenu ? static_cast<QWidget*>(m_currentMenu) : m_menuBar.data());
        if (!parent)
            return;
        auto* menu = new TMenu(m_kind, parent);
        menu->setObjectName(QString::fromLatin1(entry.key));
        menu->setTitle(ActionText(entry.key, false, m_registry));
        if (barMenu) {
            if (auto* bar = qobject_cast<TMenuBar*>(m_menuBar))
                AddMenuToMenuBar(bar, menu, entry.key);
            else
                m_menuBar->addMenu(menu)->setMenuRole(QAction::NoRole);
        } else if (m_currentMenu) {
            AddSubMenuAction(m_currentMenu, menu)->setData(entry.key);
        } else if (m_menuBar) {
            AddSubMenuAction(m_menuBar, menu)->setData(entry.key);
        }
        if (flags & kTearOff)
            menu->setTearOffEnabled(true);
        if (QIcon icon; ActionIcon(entry.key, icon, m_registry, 16) && !icon.isNull())
            menu->setIcon(icon);
        m_currentMenu = menu;
    }

    // True when the walk is over.
    bool closeLevel(const TMenuSeedEntry& entry)
    {
        const bool barsOwnEnd = m_menuBar && m_depth == 1;
        if (innermostVisible() && !barsOwnEnd && m_depth > 1) {
            if (m_mode == EMenuBuildMode::Customize) {
                if (!m_nodeStack.isEmpty())
                    m_currentNode = m_nodeStack.takeLast();
            } else if (m_mode == EMenuBuildMode::Build && !m_menuStack.isEmpty()) {
                QMenu* closed = m_currentMenu;
                m_currentMenu = m_menuStack.takeLast();
                if (closed && closed != m_currentMenu && !HoldsMenuEntries(closed)
                    && !(entry.flags & kKeepWhenEmpty)) {
                    QWidget* holder = m_currentMenu ? static_cast<QWidget*>(m_currentMenu) : m_menuBar.data();
                    if (holder)
                        holder->removeAction(closed->menuAction());
                }
            }
        }
        --m_depth;
        if (m_depth <= 0)
            return true;
        m_path.removeLast();
        m_levelFlags.removeLast();
        return false;
    }

    QByteArray m_menuKey;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QMenu> m_currentMenu;
    EMenuBuildMode m_mode;
    TActionRegistry* m_registry;
    TMenuItemNode* m_currentNode;
    int m_kind;
    bool m_iconsOnly;
    bool m_developerMode;
    int m_depth = 0;
    QList<QByteArray> m_path;
    QList<uint32_t> m_levelFlags;
    QList<QPointer<QMenu>> m_menuStack;
    QList<TMenuItemNode*> m_nodeStack;
};

} // namespace

void RegisterMenuSeed(const TMenuSeed* table)
{
    if (!table || MenuSeedsTables().contains(table))
        return;
    MenuSeedsTables().append(table);
    QList<TMenuSeedEntry>& list = MenuSeedsList();
    QList<QByteArray> open;
    for (const TMenuSeed* record = table; !IsMenuSeedEnd(*record); ++record) {
        QByteArray path;
        for (const QByteArray& key : open)
            path += key + '/';
        if (record->flags & kEnd) {
            if (!open.isEmpty())
                open.removeLast();
            list.append({QByteArray(), record->flags});
        } else if (record->flags & (kMenuBar | kMenu | kSubMenu)) {
            list.append({path + record->key, record->flags});
            open.append(QByteArray(record->key));
        } else if (record->flags & kSeparator) {
            list.append({path + record->key, record->flags});
        } else {
            list.append({QByteArray(record->key), record->flags});
        }
    }
}

const QList<TMenuSeedEntry>& MenuSeedList()
{
    return MenuSeedsList();
}

void BuildMenu(const QByteArray& menuKey, QMenuBar* menuBar, QMenu* menu, bool registerOnly,
               TActionRegistry* registry, TMenuItemNode* customizeNode, int kind, bool iconsOnly)
{
    const QList<TMenuSeedEntry>& list = MenuSeedsList();
    qsizetype start = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].key == menuKey && bool(list[i].flags & kMenuBar) == (menuBar != nullptr)) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "BuildMenu", __LINE__);
        return;
    }
    const EMenuBuildMode mode = customizeNode ? EMenuBuildMode::Customize
                                : registerOnly ? EMenuBuildMode::Register
                                               : EMenuBuildMode::Build;
    TMenuSeedWalk(menuKey, menuBar, menu, mode, registry, customizeNode, kind, iconsOnly).run(list, start);
}

void BuildMenuBar(const QByteArray& menuKey, QMenuBar* menuBar, TActionRegistry* registry,
                  TMenuItemNode* customizeNode, int kind, bool iconsOnly)
{
    BuildMenu(menuKey, menuBar, nullptr, false, registry, customizeNode, kind, iconsOnly);
}

void BuildMenuInto(const QByteArray& menuKey, QMenu* menu, TActionRegistry* registry)
{
    BuildMenu(menuKey, nullptr, menu, false, registry, nullptr, TMenu::PopupMenu, false);
}

void RegisterMenuActions(const QByteArray& menuKey, TActionRegistry* registry, int kind)
{
    BuildMenu(menuKey, nullptr, nullptr, true, registry, nullptr, kind, false);
}

// The placement travels as dynamic properties: the action class below
// this layer has no field for it.
void SetMenuPlacement(QAction* action, const TMenuPlacement& placement)
{
    if (!action)
        return;
    action->setProperty("_cm_MenuKey", placement.menuKey);
    action->setProperty("_cm_MenuEntryKey", placement.entryKey);
    action->setProperty("_cm_InHiddenSubMenu", placement.inHiddenSubMenu);
}

TMenuPlacement MenuPlacementOf(const QAction* action)
{
    if (!action)
        return {};
    return {action->property("_cm_MenuKey").toByteArray(), action->property("_cm_MenuEntryKey").toByteArray(),
            action->property("_cm_InHiddenSubMenu").toBool()};
}

bool MenuDeveloperMode()
{
    const std::optional<bool>& mode = MenuSeedsDeveloperOverride();
    return mode ? *mode : DeveloperUi();
}

TScopedMenuDeveloperMode::TScopedMenuDeveloperMode(bool on)
    : m_previous(MenuSeedsDeveloperOverride())
{
    MenuSeedsDeveloperOverride() = on;
}

TScopedMenuDeveloperMode::~TScopedMenuDeveloperMode()
{
    MenuSeedsDeveloperOverride() = m_previous;
}
