#pragma once

// Filling and reading combo boxes the same way everywhere: values under
// Qt::UserRole (integers as 64-bit), separator, group title and caption rows
// painted by TListItemDelegate, selection by value with the box's signals
// optionally held, combo rows that mirror command actions, and per-row rich
// tool tips. They work on the combo box's own model and keep no state.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include <cstdint>

class QAction;
class QComboBox;
class QFont;

enum : int {
    ComboItemKindRole = Qt::UserRole + 100,
};

// Row kinds under ComboItemKindRole; rows without a kind are entries.
enum class EComboItemKind : int {
    Separator = 1,
    GroupTitle = 2,
    Caption = 3,
    Entry = 4,
};

using TComboBoxNamedValues = QList<QPair<QString, int64_t>>;

void InstallComboBoxListDelegate(QComboBox* combo);
void SetComboBoxItemEnabled(QComboBox* combo, int row, bool enabled);
void AddComboBoxSeparator(QComboBox* combo);
void AddComboBoxGroupTitle(QComboBox* combo, const QString& text, const QIcon& icon);
void AddComboBoxCaption(QComboBox* combo, const QString& text, const QIcon& icon);
// A null icon becomes the blank "nil 16" so entries stay aligned.
void AddComboBoxEntry(QComboBox* combo, const QString& text, const QVariant& value, const QIcon& icon);
void FillComboBox(QComboBox* combo, const TComboBoxNamedValues& items);
// Sorted by name, ignoring case.
void FillComboBoxSorted(QComboBox* combo, TComboBoxNamedValues items);

// Exact, case-sensitive match on Qt::UserRole; -1 when none.
int FindComboBoxData(const QComboBox* combo, const QVariant& value);
bool ComboBoxHasZeroData(const QComboBox* combo);
// A value no row has clears the current index and answers false.
bool SelectComboBoxItemByData(QComboBox* combo, const QVariant& value, bool holdSignals);
bool SelectComboBoxItemByDataOr(QComboBox* combo, const QVariant& value, const QVariant& fallback, bool holdSignals);
// Exact match, else a row starting with the text, else one containing it
// ignoring case; false and the selection kept when none matches.
bool SelectComboBoxItemByText(QComboBox* combo, const QString& text, bool holdSignals);

QVariant ComboBoxCurrentData(const QComboBox* combo, const QVariant& fallback);
// The fallback without a current row or when its value is not a number.
int32_t ComboBoxCurrentInt(const QComboBox* combo, int32_t fallback);
int64_t ComboBoxCurrentInt64(const QComboBox* combo, int64_t fallback);
QByteArray ComboBoxCurrentBytes(const QComboBox* combo, const QByteArray& fallback);
QByteArray ComboBoxCurrentTextUtf8(const QComboBox* combo);
void SetComboBoxItemFont(QComboBox* combo, const QVariant& value, const QFont& font);

// A row for a command action, keyed by the action's key bytes: it follows
// the action's enabled state and What's This, and triggering the action
// selects it (the combo announces the change).
void AddActionToComboBox(QComboBox* combo, QAction* action);

// Rich tool tips for successive rows; add one text per row in row order.
class TComboToolTipFiller
{
public:
    explicit TComboToolTipFiller(QComboBox* combo)
        : m_combo(combo)
    {
    }

    void add(const QString& text);

private:
    QComboBox* m_combo;
    int32_t m_row = -1;
};
