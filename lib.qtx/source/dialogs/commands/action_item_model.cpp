#include "lib.qtx/source/dialogs/commands/action_item_model.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"
#include "lib.qtx/source/dialogs/commands/menu_item_tree_view.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QBrush>

using namespace MenuEntryFlag;

namespace {

constexpr uint32_t kVisibilityBits = kHiddenInMenu | kShownInBar;

// A menu whose hiding hides its contents: 0x80 without 0x100.
bool IsHidingMenu(uint32_t flags)
{
    return (flags & kMenu) && !(flags & kSubMenu);
}

bool HiddenMenuAtOrAbove(const QByteArray& menuKey, const TMenuItemNode& node)
{
    for (const TMenuItemNode* at = &node; at; at = at->parent) {
        const uint32_t flags = GetMenuItemFlags(menuKey, *at);
        if (IsHidingMenu(flags) && (flags & kHiddenInMenu))
            return true;
    }
    return false;
}

// The flags of the nearest ancestor that is not a generated submenu, when
// that ancestor has a parent itself; 0 otherwise.
uint32_t OwnerFlags(const QByteArray& menuKey, const TMenuItemNode& node)
{
    const TMenuItemNode* owner = node.parent;
    while (owner && (owner->flags & kGeneratedSubMenu))
        owner = owner->parent;
    return owner && owner->parent ? GetMenuItemFlags(menuKey, *owner) : 0;
}

void SetBit(uint32_t& word, uint32_t bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

} // namespace

int MenuItemCheckState(const QByteArray& menuKey, const TMenuItemNode& node, int column)
{
    const uint32_t f = GetMenuItemFlags(menuKey, node);
    if (column == TActionItemModel::kColumnMenu) {
        if (f & kCannotHide)
            return 6;
        if (IsHidingMenu(f) || !HiddenMenuAtOrAbove(menuKey, node))
            return (f & kHiddenInMenu) ? 1 : 4;
        return 3;
    }
    if (column == TActionItemModel::kColumnBar) {
        // Generated entries follow their menu's visibility on the bar.
        if (node.isGenerated() && (OwnerFlags(menuKey, node) & kShownInBar))
            return (f & kHiddenInMenu) ? 3 : 6;
        if ((f & kNoIcon) || IsHidingMenu(f))
            return 0;
        return (f & kShownInBar) ? 4 : 1;
    }
    return 0;
}

TActionItemModel::TActionItemModel(QObject* owner, const QByteArray& menuKey, TMenuItemNode* root, int kinds)
    : QAbstractItemModel(owner)
    , m_menuKey(menuKey)
    , m_root(root)
    , m_kinds(kinds)
    , m_owner(owner)
{
}

TActionItemModel::~TActionItemModel() = default;

void TActionItemModel::setRoot(TMenuItemNode* root)
{
    beginResetModel();
    m_root = root;
    endResetModel();
}

TMenuItemNode* TActionItemModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TMenuItemNode*>(index.internalPointer()) : m_root;
}

QModelIndex TActionItemModel::indexOf(const TMenuItemNode* node, int column) const
{
    if (!node || node == m_root || !node->parent)
        return {};
    return createIndex(node->row(), column, const_cast<TMenuItemNode*>(node));
}

QModelIndex TActionItemModel::index(int row, int column, const QModelIndex& parent) const
{
    const TMenuItemNode* node = nodeOf(parent);
    if (!node || row < 0 || row >= node->children.size() || column < 0 || column >= m_columnCount)
        return {};
    return createIndex(row, column, node->children[row]);
}

QModelIndex TActionItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const TMenuItemNode* up = nodeOf(index)->parent;
    if (!up || !up->parent)
        return {};
    return createIndex(up->row(), 0, const_cast<TMenuItemNode*>(up));
}

int TActionItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TMenuItemNode* node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int TActionItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : m_columnCount;
}

QVariant TActionItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columnCount) {
        static const char* const kTitles[] = {
            QT_TRANSLATE_NOOP("Customize menu", "Command Name"),
            QT_TRANSLATE_NOOP("Customize menu", "Menu"),
            QT_TRANSLATE_NOOP("Customize menu", "Bar"),
            QT_TRANSLATE_NOOP("Customize menu", "Key Sequence"),
            QT_TRANSLATE_NOOP("Customize menu", "Keyword"),
            QT_TRANSLATE_NOOP("Customize menu", "MIDI Trigger"),
            QT_TRANSLATE_NOOP("Customize menu", "Mouse Gesture"),
        };
        return QCoreApplication::translate("Customize menu", kTitles[section]);
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && (section == 1 || section == 2))
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags TActionItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const TMenuItemNode& node = *nodeOf(index);
    const int column = index.column();
    if (column == 0 && (GetMenuItemFlags(m_menuKey, node) & kSeparator))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (column != 0 && node.shortcutFromActionData)
        return {};
    Qt::ItemFlags result = Qt::ItemIsSelectable;
    const int code = MenuItemCheckState(m_menuKey, node, column);
    if (code != 0)
        result |= Qt::ItemIsUserCheckable;
    if (!(code & 0x2))
        result |= Qt::ItemIsEnabled;
    return result;
}

QVariant TActionItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TMenuItemNode& node = *nodeOf(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == kColumnName) {
            if (!node.text.isEmpty())
                return node.text;
            if (node.isSeparator())
                return QStringLiteral("---------------------");
            return ActionText(node.key, false, node.registry);
        }
        if (column == kColumnKeySequence) {
            if (node.shortcutFromActionData) {
                const QAction* action = node.registry ? node.registry->action(node.key) : nullptr;
                return action ? action->data().toString() : QVariant();
            }
            return GetKeyShortcutText(node.key);
        }
        if (column == kColumnKeyword)
            return KeywordsText(node.key);
        if (column == kColumnMidiTrigger)
            return GetMidiShortcutText(node.key);
        return {};
    case Qt::DecorationRole: {
        if (column != kColumnName || IsHidingMenu(node.flags))
            return {};
        const TStandardCursors* standard = StandardCursors();
        QIcon icon;
        if (node.flags & kGeneratedSubMenu) {
            if (standard)
                icon = standard->folder;
            if (const auto& colorize = CommandTreeHooks().colorizeFolderIcon)
                icon = colorize(icon);
        } else if (!node.icon.isNull()) {
            if (node.iconIsFinal)
                return node.icon;
            icon = node.icon;
        } else if (!ActionIcon(node.key, icon, node.registry, 1) && standard) {
            icon = standard->empty;
        }
        if (const auto& themeAware = CommandTreeHooks().themeAwareIcon)
            icon = themeAware(icon, this, 2);
        return icon;
    }
    case Qt::FontRole:
        if (column == kColumnName && (node.flags & (kMenu | kSubMenu))) {
            if (const TFontRegistry* fonts = TFontRegistry::instance())
                return fonts->font(8, 1);
        }
        return {};
    case Qt::ForegroundRole: {
        bool editable = true;
        bool factory = false;
        if (column != kColumnKeySequence || !GetKeyShortcutFlags(node.key, &editable, &factory))
            return {};
        if (editable && factory)
            return {};
        const QColor color = CommandSchemeColor(editable ? 1 : 8);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::CheckStateRole: {
        const int code = MenuItemCheckState(m_menuKey, node, column);
        if (code == 0)
            return {};
        return (code == 4 || code == 6) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::UserRole:
        return column == 0 || column >= kColumnKeySequence;
    default:
        return {};
    }
}

bool TActionItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    TMenuItemNode& node = *nodeOf(index);
    const int column = index.column();
    const uint32_t f = GetMenuItemFlags(m_menuKey, node);

    if (role == Qt::CheckStateRole && column == kColumnMenu) {
        const bool shown = value.toInt() != 0;
        if (shown != bool(f & kHiddenInMenu))
            return true;
        uint32_t* option = MenuItemOption(m_menuKey, node, true);
        if (!option)
            return false;
        SetBit(*option, kHiddenInMenu, !shown);
        emit dataChanged(index, index);
        if (node.isGenerated() && (OwnerFlags(m_menuKey, node) & kShownInBar)) {
            const QModelIndex bar = index.siblingAtColumn(kColumnBar);
            emit dataChanged(bar, bar);
            m_barChanged = true;
        }
        if (IsHidingMenu(*option) && !node.children.isEmpty()) {
            const QModelIndex first = this->index(0, kColumnMenu, index.siblingAtColumn(0));
            const QModelIndex last = this->index(int(node.children.size()) - 1, kColumnMenu, index.siblingAtColumn(0));
            emit dataChanged(first, last);
        }
        m_menuChanged = true;
        return true;
    }
    if (role == Qt::CheckStateRole && column == kColumnBar) {
        const bool shown = value.toInt() == Qt::Checked;
        if (shown == bool(f & kShownInBar))
            return true;
        uint32_t* option = MenuItemOption(m_menuKey, node, true);
        if (!option)
            return false;
        SetBit(*option, kShownInBar, shown);
        emit dataChanged(index, index);
        if ((node.flags & (kMenu | kSubMenu)) && !node.children.isEmpty()) {
            const QModelIndex first = this->index(0, kColumnBar, index.siblingAtColumn(0));
            const QModelIndex last = this->index(int(node.children.size()) - 1, kColumnBar, index.siblingAtColumn(0));
            emit dataChanged(first, last);
        }
        m_barChanged = true;
        return true;
    }
    if (role == Qt::UserRole) {
        if (!node.key.isEmpty() && !(node.flags & (kSeparator | kMenu | kSubMenu))) {
            int sections = 0;
            if (m_kinds & 0x04)
                sections |= 1;
            if (m_kinds & 0x08)
                sections |= 2;
            if (m_kinds & 0x10)
                sections |= 4;
            if (m_kinds & 0x20)
                sections |= 8;
            int focus = 1;
            if (column == kColumnKeyword)
                focus = 2;
            else if (column == kColumnMidiTrigger)
                focus = 4;
            else if (column == kColumnMouseGesture)
                focus = 8;
            if (const auto& edit = CommandTreeHooks().editShortcuts) {
                m_changedShortcutKinds |= edit(qobject_cast<QWidget*>(m_owner), node.text, node.registry,
                                               m_strictConflicts, sections, focus, node.key, 0);
            }
            return true;
        }
        if (auto* dialog = qobject_cast<TCustomizeCommandDialog*>(m_owner)) {
            QTreeView* view = dialog->treeView();
            const QModelIndex row = index.siblingAtColumn(0);
            view->setExpanded(row, !view->isExpanded(row));
        }
        return false;
    }
    return false;
}

void TActionItemModel::applyChanges(const QByteArray* menu, bool accepted)
{
    if (accepted) {
        if (m_menuChanged || m_barChanged) {
            if (const auto& save = CommandTreeHooks().saveMenuItemOptions)
                save();
        }
        if (menu) {
            if (TGuiApplication* application = TheGuiApplication()) {
                if (m_menuChanged)
                    application->emitMenuCustomization(*menu);
                if (m_barChanged)
                    application->emitCommandBarCustomization(*menu, true);
            }
        }
    }
    // The shortcuts dialog has committed its changes already; they are kept
    // even when the customisation is cancelled.
    if (m_changedShortcutKinds)
        SaveChangedShortcuts(m_changedShortcutKinds & 0x07);
}

void TActionItemModel::rememberVisibility(const TMenuItemNode& tree)
{
    if (m_menuKey.isEmpty())
        return;
    if (!tree.key.isEmpty())
        m_visibilityAtOpening.append({&tree, GetMenuItemFlags(m_menuKey, tree) & kVisibilityBits});
    for (const TMenuItemNode* child : tree.children)
        rememberVisibility(*child);
}

bool TActionItemModel::restoreVisibility()
{
    bool changed = false;
    for (const auto& [node, bits] : m_visibilityAtOpening) {
        if ((GetMenuItemFlags(m_menuKey, *node) & kVisibilityBits) == bits)
            continue;
        if (uint32_t* option = MenuItemOption(m_menuKey, *node, true)) {
            *option = (*option & ~kVisibilityBits) | bits;
            changed = true;
        }
    }
    if (changed) {
        beginResetModel();
        endResetModel();
    }
    return changed;
}
