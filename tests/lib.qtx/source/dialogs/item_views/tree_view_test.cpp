#include "lib.qtx/source/dialogs/item_views/tree_view.h"

#include "lib.qtx/source/dialogs/item_views/model_utilities.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// Two parents with two children each, two columns.
std::unique_ptr<QStandardItemModel> MakeTreeModel()
{
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    for (int parent = 0; parent < 2; ++parent) {
        QList<QStandardItem*> row{new QStandardItem(QStringLiteral("parent %1").arg(parent)),
                                  new QStandardItem(QStringLiteral("info %1").arg(parent))};
        for (QStandardItem* item : row)
            item->setEditable(false);
        for (int child = 0; child < 2; ++child)
            row[0]->appendRow({new QStandardItem(QStringLiteral("child %1").arg(child)), new QStandardItem()});
        model->appendRow(row);
    }
    return model;
}

TEST(TreeViewTest, NavigationKeysBeatApplicationShortcuts)
{
    auto model = MakeTreeModel();
    TTreeView view;
    view.setModel(model.get());
    QAction right(&view);
    right.setShortcut(Qt::Key_Right);
    right.setShortcutContext(Qt::WindowShortcut);
    QAction del(&view);
    del.setShortcut(Qt::Key_Delete);
    view.addAction(&right);
    view.addAction(&del);
    QSignalSpy rightTriggered(&right, &QAction::triggered);
    QSignalSpy deleteTriggered(&del, &QAction::triggered);
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setCurrentIndex(model->index(0, 0));

    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(rightTriggered.count(), 0);
    EXPECT_TRUE(view.isExpanded(model->index(0, 0)));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(deleteTriggered.count(), 1);
}

TEST(TreeViewTest, DoubleClickInOtherColumnTogglesTheRow)
{
    auto model = MakeTreeModel();
    TTreeView view;
    view.setModel(model.get());
    const QModelIndex parentInfo = model->index(0, 1);
    view._DoubleClicked(parentInfo);
    EXPECT_TRUE(view.isExpanded(model->index(0, 0)));
    view._DoubleClicked(parentInfo);
    EXPECT_FALSE(view.isExpanded(model->index(0, 0)));

    // Column 0 is the base view's business; a child row has nothing to open.
    view._DoubleClicked(model->index(0, 0));
    EXPECT_FALSE(view.isExpanded(model->index(0, 0)));
    const QModelIndex childInfo = model->index(0, 1, model->index(0, 0));
    view._DoubleClicked(childInfo);
    EXPECT_FALSE(view.isExpanded(model->index(0, 0, model->index(0, 0))));
}

TEST(TreeViewTest, ClickOnKeptRowKeepsTheSelection)
{
    auto model = MakeTreeModel();
    model->item(0)->setData(true, kKeepSelectedRole);
    TTreeView view;
    view.setModel(model.get());
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QItemSelectionModel* selection = view.selectionModel();
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(0, 0)).center());
    EXPECT_TRUE(selection->isRowSelected(0, {}));
    EXPECT_TRUE(selection->isRowSelected(1, {}));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(1, 0)).center());
    EXPECT_FALSE(selection->isRowSelected(0, {}));
    EXPECT_TRUE(selection->isRowSelected(1, {}));
}

TEST(TreeViewTest, ItemBuildersAndFindByData)
{
    TTreeWidget tree;
    QList<QTreeWidgetItem*> made;
    QTreeWidgetItem* top = NewTopLevelTreeItem(&tree, QStringLiteral("top"), 1, Qt::ItemIsEnabled, &made);
    QTreeWidgetItem* middle = NewChildTreeItem(top, QStringLiteral("middle"), QVariant(), Qt::ItemIsEnabled, &made);
    QTreeWidgetItem* leaf = NewChildTreeItem(middle, QStringLiteral("leaf"), QStringLiteral("deep"),
                                             Qt::ItemIsSelectable | Qt::ItemIsEnabled, nullptr);
    NewTopLevelTreeItem(&tree, QStringLiteral("second"), 2, Qt::ItemIsEnabled);

    EXPECT_EQ(made, (QList<QTreeWidgetItem*>{top, middle}));
    EXPECT_EQ(leaf->text(0), QStringLiteral("leaf"));
    EXPECT_EQ(leaf->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_FALSE(middle->data(0, Qt::UserRole).isValid());

    EXPECT_EQ(FindTreeItemByData(&tree, QStringLiteral("deep")), leaf);
    EXPECT_EQ(FindTreeItemByData(&tree, 2), tree.topLevelItem(1));
    EXPECT_EQ(FindTreeItemByData(&tree, 3), nullptr);
    EXPECT_EQ(FindTreeItemByData(&tree, QStringLiteral("Deep")), nullptr);
}

} // namespace
