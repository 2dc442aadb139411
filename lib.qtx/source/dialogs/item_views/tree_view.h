#pragma once

// TTreeView and TTreeWidget: the bases of the program's trees. Rows share
// one height, the keys that move through a tree reach it even where the
// application binds them as shortcuts, and an opened branch fits its column
// to the contents. TTreeView adds the view helper, rows that keep the
// selection when clicked (kKeepSelectedRole) and opening a branch by a double
// click in any column. The item builders serve QTreeWidget trees.
// Main thread only.

#include <QtCore/QVariant>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

class TViewHelper;

class TTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    TViewHelper* viewHelper() const { return m_helper; }

public slots:
    void _MakeIndexVisible(const QModelIndex& idx);
    void _MakeRowVisible(int row, bool resizeColumnsSmartly);
    virtual void _Collapsed(const QModelIndex& index);
    virtual void _Expanded(const QModelIndex& index);
    virtual void _DoubleClicked(const QModelIndex& index);
    void _FindCommand() const;

protected:
    bool event(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void editorDestroyed(QObject* editor) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    TViewHelper* m_helper;
    bool m_editing = false;
};

class TTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TTreeWidget(QWidget* parent = nullptr);
    ~TTreeWidget() override;

public slots:
    virtual void _Collapsed(const QModelIndex& index);
    virtual void _Expanded(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
};

// Depth first from the first top-level row; the first item whose
// Qt::UserRole data in column 0 equals the value, or null.
QTreeWidgetItem* FindTreeItemByData(const QTreeWidget* tree, const QVariant& value);
// Column-0 text and the flags; the value as column-0 user data when valid.
QTreeWidgetItem* SetupTreeItem(QTreeWidgetItem* item, const QString& text, const QVariant& value,
                               Qt::ItemFlags flags);
// A new item under the parent (appended to the list when one is given).
QTreeWidgetItem* NewChildTreeItem(QTreeWidgetItem* parent, const QString& text, const QVariant& value,
                                  Qt::ItemFlags flags, QList<QTreeWidgetItem*>* items = nullptr);
QTreeWidgetItem* NewTopLevelTreeItem(QTreeWidget* tree, const QString& text, const QVariant& value,
                                     Qt::ItemFlags flags, QList<QTreeWidgetItem*>* items = nullptr);
