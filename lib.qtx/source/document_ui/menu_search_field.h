#pragma once

// A "search" line edit at the top of a menu that filters the menu's entries
// as the user types, at its least until the program's menu class takes it
// over. While the filter is not empty, an entry shows when its text holds
// the filter (case ignored); entries marked "HiddenMenuEntry" and the
// group-level entries (whose data is in the given list) are hidden; a
// sub-menu shows while one of its entries matches. Main thread only.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidgetAction>

class QLineEdit;
class QMenu;

class TMenuSearchField : public QWidgetAction
{
    Q_OBJECT

public:
    TMenuSearchField(QMenu* menu, const QList<QVariant>& groupActionData);
    ~TMenuSearchField() override;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    void setFilter(const QString& text);
    void focus();

private:
    // Whether any entry of the menu is left visible.
    bool filterMenu(QMenu* menu, const QString& filter);
    bool isGroupEntry(const QAction* action) const;

    QMenu* m_menu;
    QLineEdit* m_lineEdit;
    QList<QVariant> m_groupActionData;
};

// Inserts the field before the menu's first entry; the field.
TMenuSearchField* AddMenuSearchField(QMenu* menu, const QList<QVariant>& groupActionData);
// The menu's search field, or null.
TMenuSearchField* MenuSearchField(const QMenu* menu);
