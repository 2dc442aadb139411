#pragma once

// TMenuItemNode: one entry of a command tree (a menu, submenu, separator,
// command or category), built from a menu definition or from the command
// categories and shown by the customisation dialog. Nodes are owned by
// their parent. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>

class QObject;
class TActionRegistry;

// Entry flags read by the command tree.
namespace MenuEntryFlag {
constexpr uint32_t kShortcutEditable = 0x01;
constexpr uint32_t kCannotHide = 0x02;
constexpr uint32_t kNoIcon = 0x08;
constexpr uint32_t kMenu = 0x80;
constexpr uint32_t kSubMenu = 0x100;
constexpr uint32_t kSeparator = 0x200;
constexpr uint32_t kGeneratedSubMenu = 0x10000;
constexpr uint32_t kHiddenInMenu = 0x20000;
constexpr uint32_t kShownInBar = 0x2000000;
} // namespace MenuEntryFlag

struct TMenuItemNode
{
    TMenuItemNode() = default;
    TMenuItemNode(const TActionKey& key, TMenuItemNode* parent, uint32_t flags, bool withText,
                  TActionRegistry* registry, bool shortcutFromActionData);
    // A copy of the node and its children below a new parent.
    TMenuItemNode(const TMenuItemNode& other, TMenuItemNode* parent);
    ~TMenuItemNode();
    TMenuItemNode(const TMenuItemNode&) = delete;
    TMenuItemNode& operator=(const TMenuItemNode&) = delete;

    // Takes the child, or deletes it and returns null when it would be a
    // second separator in a row.
    TMenuItemNode* addChild(TMenuItemNode* child);
    void sortChildren();
    static bool lessThan(const TMenuItemNode* a, const TMenuItemNode* b);

    // A copy of the whole tree, filtered when the expression is valid.
    TMenuItemNode* filteredCopy(const QRegularExpression& expression, int mode) const;
    // Whether the node stays; drops the children that do not.
    bool filter(const QRegularExpression& expression, int mode);
    // For the node and its descendants; true when anything changed.
    bool resetToFactory(const QByteArray& menuKey, int mask);

    bool isSeparator() const { return flags & MenuEntryFlag::kSeparator; }
    bool isMenu() const { return flags & (MenuEntryFlag::kMenu | MenuEntryFlag::kSubMenu); }
    bool isGenerated() const { return generatedIndex > 0 || (flags & MenuEntryFlag::kGeneratedSubMenu); }
    int row() const;

private:
    struct TWithoutChildren
    {
    };
    TMenuItemNode(const TMenuItemNode& other, TMenuItemNode* parent, TWithoutChildren);
    static void copyMatchingChildren(const TMenuItemNode& source, TMenuItemNode* copy,
                                     const QRegularExpression& expression, int mode);
    // The match of a node without children, outside the menu search.
    bool matchesAsLeaf(const QRegularExpression& expression, int mode) const;

public:
    TActionKey key;
    TMenuItemNode* parent = nullptr;
    uint32_t flags = 0;
    QList<TMenuItemNode*> children;
    int generatedIndex = 0;
    QString text;
    QIcon icon;
    TActionRegistry* registry = nullptr;
    QString sortKey;
    bool shortcutFromActionData = false;
    bool iconIsFinal = false;
};

// Creates a node with its text and hands it to the parent's addChild.
TMenuItemNode* AddMenuItemNode(TMenuItemNode* parent, const TActionKey& key, uint32_t flags,
                               TActionRegistry* registry);

// The entry flags with the user's stored visibility bits, plus kNoIcon for
// a command without icon names.
uint32_t GetMenuItemFlags(const QByteArray& menuKey, const TMenuItemNode& node);

// The shortcuts of a command in one text, parts joined by " / ": 0x01 key
// shortcut, 0x02 keywords, 0x04 MIDI trigger, 0x10 "Button" for a custom
// command with a subgroup (only with a context).
QString ShortcutSummaryText(const QObject* context, const TActionKey& key, int flags);
