#pragma once

// TActionItemModel: a command tree as an item model of seven columns
// (name, menu and bar visibility, key sequence, keyword, MIDI trigger,
// mouse gesture). Visibility clicks go straight into the menu item option
// store; the visibility found when the model was made can be put back when
// the user cancels. Main thread only.

#include <QtCore/QAbstractItemModel>
#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <utility>

struct TMenuItemNode;

// The check box of a cell: 0 none; 1 unchecked, 3 unchecked fixed; 4
// checked, 6 checked fixed. Bit 0x2 marks a box that cannot be edited.
int MenuItemCheckState(const QByteArray& menuKey, const TMenuItemNode& node, int column);

class TActionItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum EColumn : int {
        kColumnName = 0,
        kColumnMenu = 1,
        kColumnBar = 2,
        kColumnKeySequence = 3,
        kColumnKeyword = 4,
        kColumnMidiTrigger = 5,
        kColumnMouseGesture = 6,
    };

    // The root is not owned.
    TActionItemModel(QObject* owner, const QByteArray& menuKey, TMenuItemNode* root, int kinds);
    ~TActionItemModel() override;

    void setRoot(TMenuItemNode* root);
    TMenuItemNode* root() const { return m_root; }
    TMenuItemNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TMenuItemNode* node, int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Once when the dialog ends: saves and announces what changed when
    // accepted; saves the changed shortcut kinds in any case.
    void applyChanges(const QByteArray* menu, bool accepted);
    // Remembers the menu and bar visibility of every entry of the tree,
    // which must outlive the model; restoreVisibility puts it back and
    // tells whether anything changed.
    void rememberVisibility(const TMenuItemNode& tree);
    bool restoreVisibility();

    void markMenuChanged() { m_menuChanged = true; }
    void markBarChanged() { m_barChanged = true; }
    void markShortcutKinds(int kinds) { m_changedShortcutKinds |= kinds; }
    bool menuChanged() const { return m_menuChanged; }
    bool barChanged() const { return m_barChanged; }
    int changedShortcutKinds() const { return m_changedShortcutKinds; }

private:

    QByteArray m_menuKey;
    TMenuItemNode* m_root;
    int m_columnCount = 7;
    bool m_menuChanged = false;
    bool m_barChanged = false;
    int m_strictConflicts = 1;
    int m_kinds;
    QObject* m_owner;
    int m_changedShortcutKinds = 0;
    // The visibility bits of each entry when the dialog opened.
    QList<std::pair<const TMenuItemNode*, uint32_t>> m_visibilityAtOpening;
};
