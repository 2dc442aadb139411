#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>

namespace {

// The bits a stored option overrides in the entry flags.
constexpr uint32_t kStoredOptionBits = 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x2000000;

bool TextMatches(const QRegularExpression& expression, const QString& text)
{
    return !text.isEmpty() && expression.match(text).hasMatch();
}

bool AncestorMatches(const TMenuItemNode& node, const QRegularExpression& expression)
{
    for (const TMenuItemNode* ancestor = node.parent; ancestor; ancestor = ancestor->parent) {
        if (TextMatches(expression, ancestor->text))
            return true;
    }
    return false;
}

bool SubtreeMatches(const TMenuItemNode& node, const QRegularExpression& expression)
{
    if (TextMatches(expression, node.text))
        return true;
    return std::any_of(node.children.cbegin(), node.children.cend(),
                       [&](const TMenuItemNode* child) { return SubtreeMatches(*child, expression); });
}

// Sets one bit of the flags word to the value of the same bit in the
// factory flags; true when it changed.
bool ResetBit(uint32_t& word, uint32_t factory, uint32_t bit)
{
    const uint32_t wanted = (word & ~bit) | (factory & bit);
    if (wanted == word)
        return false;
    word = wanted;
    return true;
}

} // namespace

TMenuItemNode::TMenuItemNode(const TActionKey& key_, TMenuItemNode* parent_, uint32_t flags_, bool withText,
                             TActionRegistry* registry_, bool shortcutFromActionData_)
    : key(key_)
    , parent(parent_)
    , flags(flags_)
    , registry(registry_)
    , shortcutFromActionData(shortcutFromActionData_)
{
    if (registry) {
        if (const QAction* action = registry->action(key))
            sortKey = action->property("_cm_SortKey").toString();
    }
    if (withText)
        text = ActionText(key, false, registry);
}

TMenuItemNode::TMenuItemNode(const TMenuItemNode& other, TMenuItemNode* parent_)
    : key(other.key)
    , parent(parent_)
    , flags(other.flags)
    , generatedIndex(other.generatedIndex)
    , text(other.text)
    , icon(other.icon)
    , registry(other.registry)
    , shortcutFromActionData(other.shortcutFromActionData)
    , iconIsFinal(other.iconIsFinal)
{
    children.reserve(other.children.size());
    for (const TMenuItemNode* child : other.children)
        children.append(new TMenuItemNode(*child, this));
}

TMenuItemNode::~TMenuItemNode()
{
    qDeleteAll(children);
}

TMenuItemNode* TMenuItemNode::addChild(TMenuItemNode* child)
{
    if (!children.isEmpty() && child->isSeparator() && children.last()->isSeparator()) {
        delete child;
        return nullptr;
    }
    child->parent = this;
    children.append(child);
    return child;
}

bool TMenuItemNode::lessThan(const TMenuItemNode* a, const TMenuItemNode* b)
{
    if (!a->sortKey.isEmpty() && !b->sortKey.isEmpty())
        return a->sortKey.compare(b->sortKey, Qt::CaseInsensitive) < 0;
    if (!a->text.isEmpty() || !b->text.isEmpty())
        return a->text.compare(b->text, Qt::CaseInsensitive) < 0;
    return qstricmp(a->key.constData(), b->key.constData()) < 0;
}

void TMenuItemNode::sortChildren()
{
    std::sort(children.begin(), children.end(), &TMenuItemNode::lessThan);
}

int TMenuItemNode::row() const
{
    return parent ? int(parent->children.indexOf(const_cast<TMenuItemNode*>(this))) : 0;
}

TMenuItemNode* TMenuItemNode::filteredCopy(const QRegularExpression& expression, int mode) const
{
    constexpr int kSearchMenu = 2;
    if (!expression.isValid() || mode == kSearchMenu) {
        auto* copy = new TMenuItemNode(*this, nullptr);
        if (expression.isValid())
            copy->filter(expression, mode);
        return copy;
    }
    // Every keystroke copies the tree: copy only what stays, so that the
    // commands that do not match are never allocated.
    auto* copy = new TMenuItemNode(*this, nullptr, {});
    copyMatchingChildren(*this, copy, expression, mode);
    return copy;
}

TMenuItemNode::TMenuItemNode(const TMenuItemNode& other, TMenuItemNode* parent_, TWithoutChildren)
    : key(other.key)
    , parent(parent_)
    , flags(other.flags)
    , generatedIndex(other.generatedIndex)
    , text(other.text)
    , icon(other.icon)
    , registry(other.registry)
    , shortcutFromActionData(other.shortcutFromActionData)
    , iconIsFinal(other.iconIsFinal)
{
}

void TMenuItemNode::copyMatchingChildren(const TMenuItemNode& source, TMenuItemNode* copy,
                                         const QRegularExpression& expression, int mode)
{
    for (const TMenuItemNode* child : source.children) {
        if (child->children.isEmpty()) {
            if (child->matchesAsLeaf(expression, mode))
                copy->children.append(new TMenuItemNode(*child, copy, {}));
            continue;
        }
        auto* childCopy = new TMenuItemNode(*child, copy, {});
        copyMatchingChildren(*child, childCopy, expression, mode);
        // A menu whose commands all failed is matched on its own text.
        if (!childCopy->children.isEmpty() || childCopy->matchesAsLeaf(expression, mode))
            copy->children.append(childCopy);
        else
            delete childCopy;
    }
}

bool TMenuItemNode::filter(const QRegularExpression& expression, int mode)
{
    for (qsizetype i = 0; i < children.size();) {
        if (children[i]->filter(expression, mode)) {
            ++i;
        } else {
            delete children[i];
            children.removeAt(i);
        }
    }

    constexpr int kSearchMenu = 2;
    if (mode == kSearchMenu) {
        if (!children.isEmpty())
            return AncestorMatches(*this, expression) || SubtreeMatches(*this, expression);
        return !parent || AncestorMatches(*this, expression);
    }
    if (!children.isEmpty())
        return true;
    return matchesAsLeaf(expression, mode);
}

bool TMenuItemNode::matchesAsLeaf(const QRegularExpression& expression, int mode) const
{
    switch (mode) {
    case 3:
        return TextMatches(expression, GetKeyShortcutText(key));
    case 4:
        return TextMatches(expression, GetMidiShortcutText(key));
    case 5:
        return TextMatches(expression, KeywordsText(key));
    case 1:
        return TextMatches(expression, (isSeparator() ? QString() : text) + QLatin1Char(' ') + ActionHelpText(key));
    default:
        return !isSeparator() && TextMatches(expression, text);
    }
}

bool TMenuItemNode::resetToFactory(const QByteArray& menuKey, int mask)
{
    bool changed = false;
    if (!key.isEmpty()) {
        if (!menuKey.isEmpty() && (mask & 0x03)) {
            if (uint32_t* option = MenuItemOption(menuKey, *this, true)) {
                if (mask & 0x01)
                    changed |= ResetBit(*option, flags, MenuEntryFlag::kHiddenInMenu);
                if (mask & 0x02)
                    changed |= ResetBit(*option, flags, MenuEntryFlag::kShownInBar);
            }
        }
        if ((mask & 0x04) && ResetKeyShortcutToFactory(key)) {
            ApplyShortcutsEverywhere(key, registry, true);
            changed = true;
        }
        // MIDI triggers have no factory values: their factory state is none.
        if ((mask & 0x10) && RemoveMidiShortcut(key))
            changed = true;
        if (mask & 0x08) {
            const auto& hook = CommandTreeHooks().resetKeywordsToFactory;
            if (hook && hook(key))
                changed = true;
        }
    }
    for (TMenuItemNode* child : children)
        changed |= child->resetToFactory(menuKey, mask);
    return changed;
}

TMenuItemNode* AddMenuItemNode(TMenuItemNode* parent, const TActionKey& key, uint32_t flags, TActionRegistry* registry)
{
    return parent->addChild(new TMenuItemNode(key, parent, flags, true, registry, false));
}

uint32_t GetMenuItemFlags(const QByteArray& menuKey, const TMenuItemNode& node)
{
    if (menuKey.isEmpty() || node.key.isEmpty())
        return node.flags;
    uint32_t result = node.flags;
    if (const uint32_t* option = MenuItemOption(menuKey, node, false))
        result = (result & ~kStoredOptionBits) | (*option & kStoredOptionBits);
    if (!node.isSeparator() && !ActionHasIconNames(node.key))
        result |= MenuEntryFlag::kNoIcon;
    return result;
}

QString ShortcutSummaryText(const QObject* context, const TActionKey& key, int flags)
{
    QStringList parts;
    if (flags & 0x01)
        parts << GetKeyShortcutText(key);
    if (flags & 0x02)
        parts << KeywordsText(key);
    if (flags & 0x04)
        parts << GetMidiShortcutText(key);
    if ((flags & 0x10) && context && CustomActionSubgroup(key) >= 0)
        parts << QCoreApplication::translate("UI", "Button");
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" / "));
}
