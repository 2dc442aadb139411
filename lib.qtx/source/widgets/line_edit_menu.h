#pragma once

// The associated menu of a TLineEdit: a germ of sections that the owners of
// the field fill when it asks (dialogs, item delegates, rendering and
// preference dialogs), to which the field adds its history. Choosing an
// entry inserts, appends or replaces text, or invokes a method on a target.
// GetPopupMenuPosition places this menu and the other popups of the line-edit
// family. Main thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/Qt>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>

#include <memory>
#include <optional>

class AVariablesRegistry;
class QAction;
class QMenu;
class QWidget;

using AVariablesRegistryPtr = std::shared_ptr<AVariablesRegistry>;

// The word the field hands to the providers; the meaning of its bits
// belongs to them.
class FLineEditMenuParts
{
public:
    static constexpr int kPlain = 0x35;
    static constexpr int kWithVariables = 0x3F;

    constexpr FLineEditMenuParts(int bits = 0)
        : bits(bits)
    {
    }
    int bits;
};

// What an entry built from a section does, kept in the action's property
// "_cm_DropDownMenuAction".
enum class ELineEditMenuKind : int {
    Disabled = 0,
    InsertAtCursor = 1,
    AppendWithSemicolon = 2,
    ReplaceText = 3,
    InvokeMethod = 4,
};

class TLineEditMenuSection
{
public:
    explicit TLineEditMenuSection(int kind);

    // Adds the entries to the menu; nothing when labels and data differ in
    // length. Data ending in "(true)" or "(false)" makes a checkable entry;
    // "$$---$$" a separator.
    void fillMenu(QMenu* menu) const;

    QString title;
    QList<QString> labels;
    QList<QString> data;
    QList<QString> groupNames;
    QList<QIcon> icons;
    std::optional<QMap<QString, QKeySequence>> shortcuts;
    std::optional<QMap<QString, QString>> toolTips;
    int kind;
    QIcon sectionIcon;
    bool isInline = false;
    QList<QAction*> extraActions;
};

class TLineEditMenuGerm
{
public:
    QList<TLineEditMenuSection> sections;
    // A provider that sets present or clears wanted keeps the history out.
    bool historyPresent = false;
    bool historyWanted = true;
};

// Where a popup of the owner opens: below the anchor (right-aligned to it
// with AlignRight), or above it; pushed up when it would pass the bottom of
// the screen. An invalid anchor stands for the owner's bottom-left corner
// at the cursor's x.
QPoint GetPopupMenuPosition(QWidget* owner, const QRect& anchor, QMenu* menu, Qt::Alignment align, bool above);
