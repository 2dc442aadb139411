// The project tree: which rows a selection gives, how the marks of groups
// and of "All Files" follow the file rows, clicks on text and box, what is
// chosen, and the OK button of the project files dialog.

#include "tests/lib.qtx/source/document_ui/document_ui_fixture.h"

#include "lib.qtx/source/document_ui/install_document_ui.h"
#include "lib.qtx/source/document_ui/project_files_dialog.h"
#include "lib.qtx/source/document_ui/project_tree_helper.h"
#include "tests/support/modal_script.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>

namespace {

class ProjectTreeTest : public DocumentUiTest
{
protected:
    void SetUp() override
    {
        DocumentUiTest::SetUp();
        first = groupWith({QStringLiteral("b.uid"), QStringLiteral("a.uid")});
        second = groupWith({QStringLiteral("c.uid")});
    }
    // Every item of the groups, checked as told.
    TFileItemSelection selectionOf(const QList<TFileGroup*>& groups, bool checked = false) const
    {
        TFileItemSelection selection;
        for (TFileGroup* group : groups) {
            TFileItemSelectionEntry entry;
            entry.fileGroupId = group->groupId();
            for (const TFileItem* item : group->items())
                entry.items.append({item->id, checked});
            selection.append(entry);
        }
        return selection;
    }
    QTreeWidgetItem* fileRow(const QString& text) const
    {
        const QList<QTreeWidgetItem*> rows = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return rows.isEmpty() ? nullptr : rows.first();
    }
    QTreeWidgetItem* groupRowOf(TFileGroup* group) const
    {
        QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree));
        for (; *it; ++it) {
            if (TProjectTreeHelper::fileGroupIdOf(*it) == group->groupId())
                return *it;
        }
        return nullptr;
    }
    void showTree()
    {
        tree.resize(400, 400);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    QTreeWidget tree;
    TFileGroup* first = nullptr;
    TFileGroup* second = nullptr;
};

TEST_F(ProjectTreeTest, RowsOfASelection)
{
    struct Case
    {
        const char* name;
        int mode;
        bool twoGroups;
        int topLevelRows;
        bool rootRow;
        bool checkable;
    };
    const QList<Case> cases = {
        {"check boxes, one group", TProjectTreeHelper::kCheckBoxes, false, 1, false, true},
        {"check boxes, two groups", TProjectTreeHelper::kCheckBoxes, true, 1, true, true},
        {"selection, two groups", TProjectTreeHelper::kSingleSelection, true, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidget view;
        TProjectTreeHelper helper(&view, c.mode, false);
        helper.fill(selectionOf(c.twoGroups ? QList<TFileGroup*>{first, second} : QList<TFileGroup*>{first}));
        ASSERT_EQ(view.topLevelItemCount(), c.topLevelRows);
        QTreeWidgetItem* top = view.topLevelItem(0);
        EXPECT_EQ(TProjectTreeHelper::isRootRow(top), c.rootRow);
        if (c.rootRow) {
            EXPECT_EQ(top->text(0), QStringLiteral("All Files"));
        }
        QTreeWidgetItem* group = c.rootRow ? top->child(0) : top;
        EXPECT_TRUE(TProjectTreeHelper::isFileGroupRow(group));
        EXPECT_EQ(group->text(0), TFileGroup::displayTitleOf(first));
        // Children sorted by name.
        ASSERT_EQ(group->childCount(), 2);
        EXPECT_EQ(group->child(0)->text(0), QStringLiteral("a.uid"));
        EXPECT_EQ(group->child(1)->text(0), QStringLiteral("b.uid"));
        EXPECT_TRUE(TProjectTreeHelper::isFileItemRow(group->child(0)));
        EXPECT_EQ(bool(group->child(0)->flags() & Qt::ItemIsUserCheckable), c.checkable);
        EXPECT_EQ(group->child(0)->data(0, Qt::CheckStateRole).isValid(), c.checkable);
        EXPECT_TRUE(group->isExpanded());
        EXPECT_EQ(view.selectionMode(), c.mode == TProjectTreeHelper::kSingleSelection
                                            ? QAbstractItemView::SingleSelection
                                            : QAbstractItemView::NoSelection);
    }
}

TEST_F(ProjectTreeTest, GoneGroupsAndItemsAreSkippedAndAnEmptyTreeHasNoRoot)
{
    TFileItemSelection selection = selectionOf({first, second});
    selection[0].items.append({TFileItemId(987654321), true});
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
    helper.fill(selection);
    EXPECT_EQ(helper.checkStateOfItems(), std::make_pair(TProjectTreeHelper::kNoneChecked, 0));
    EXPECT_EQ(groupRowOf(first)->childCount(), 2);

    TFileItemSelection gone;
    gone.append({TFileGroupId(111), {{TFileItemId(222), true}}});
    gone.append({first->groupId(), {{TFileItemId(333), true}}});
    helper.fill(gone);
    // The root row goes, and the group row below it with it.
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(helper.checkStateOfItems().first, TProjectTreeHelper::kNoRows);
}

TEST_F(ProjectTreeTest, GroupAndRootMarksFollowTheFileRows)
{
    // marks of a, b (first group) and c (second group) -> first group, second group, root
    struct Case
    {
        bool a, b, c;
        Qt::CheckState firstGroup, secondGroup, root;
        TProjectTreeHelper::EItemsCheckState state;
        int checked;
    };
    const QList<Case> cases = {
        {true, false, false, Qt::PartiallyChecked, Qt::Unchecked, Qt::PartiallyChecked,
         TProjectTreeHelper::kSomeChecked, 1},
        {true, true, false, Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked, TProjectTreeHelper::kSomeChecked, 2},
        {true, true, true, Qt::Checked, Qt::Checked, Qt::Checked, TProjectTreeHelper::kAllChecked, 3},
        {false, false, false, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, TProjectTreeHelper::kNoneChecked, 0},
    };
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
    helper.fill(selectionOf({first, second}));
    QSignalSpy spy(&helper, &TProjectTreeHelper::signalSomeCheckStateChange);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b << c.c);
        // Each change reacts like a change through the box.
        fileRow(QStringLiteral("a.uid"))->setCheckState(0, c.a ? Qt::Checked : Qt::Unchecked);
        fileRow(QStringLiteral("b.uid"))->setCheckState(0, c.b ? Qt::Checked : Qt::Unchecked);
        fileRow(QStringLiteral("c.uid"))->setCheckState(0, c.c ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(groupRowOf(first)->checkState(0), c.firstGroup);
        EXPECT_EQ(groupRowOf(second)->checkState(0), c.secondGroup);
        EXPECT_EQ(tree.topLevelItem(0)->checkState(0), c.root);
        EXPECT_EQ(helper.checkStateOfItems(), std::make_pair(c.state, c.checked));
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(spy.last().at(1).toInt(), c.checked);
    }
}

TEST_F(ProjectTreeTest, TheRootAndGroupBoxesCheckAllUnlessAllAreChecked)
{
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
    helper.fill(selectionOf({first, second}, true));
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(root->checkState(0), Qt::Checked);

    // All checked: a change of the root's mark unchecks everything.
    root->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(helper.checkStateOfItems().first, TProjectTreeHelper::kNoneChecked);
    EXPECT_EQ(groupRowOf(first)->checkState(0), Qt::Unchecked);

    // Any other state: it checks everything, whatever mark the box got.
    fileRow(QStringLiteral("a.uid"))->setCheckState(0, Qt::Checked);
    root->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(helper.checkStateOfItems(), std::make_pair(TProjectTreeHelper::kAllChecked, 3));
    EXPECT_EQ(root->checkState(0), Qt::Checked);

    // A group's box works on its own children only.
    groupRowOf(first)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(helper.checkedFileItemIds(), QList<TFileItemId>{second->items().first()->id});
    groupRowOf(first)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(helper.checkStateOfItems().second, 3);
}

TEST_F(ProjectTreeTest, AClickOnTextOrBoxTogglesAFileRowOnce)
{
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
    helper.fill(selectionOf({first}));
    showTree();
    QTreeWidgetItem* row = fileRow(QStringLiteral("a.uid"));
    const QRect rect = tree.visualItemRect(row);

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);

    // The box: the style's indicator inside the row.
    const int indicator = tree.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &tree);
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const QPoint box(rect.left() + margin + indicator / 2, rect.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    QTest::qWait(1);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);

    // Group rows are not toggled by a click on their text.
    QTreeWidgetItem* group = groupRowOf(first);
    const Qt::CheckState before = group->checkState(0);
    const QRect groupRect = tree.visualItemRect(group);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(groupRect.right() - 10, groupRect.center().y()));
    EXPECT_EQ(group->checkState(0), before);
}

TEST_F(ProjectTreeTest, AShownTreeIsRefilledAndStaysUsable)
{
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
    QSignalSpy spy(&helper, &TProjectTreeHelper::signalSomeCheckStateChange);
    helper.fill(selectionOf({first, second}));
    showTree();
    helper.fill(selectionOf({second}, true));
    helper.fill(selectionOf({first}));
    EXPECT_TRUE(spy.isEmpty()); // filling is no change of the user's
    QTreeWidgetItem* row = fileRow(QStringLiteral("b.uid"));
    ASSERT_NE(row, nullptr);
    const QRect rect = tree.visualItemRect(row);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(ProjectTreeTest, ChosenItemsAreTheCheckedOrSelectedOnesStillInTheProject)
{
    {
        TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, false);
        helper.fill(selectionOf({first, second}));
        const TFileItemId c = second->items().first()->id;
        const TFileItemId a = first->items().last()->id;
        helper.checkId(TFileItemId());
        EXPECT_TRUE(helper.checkedFileItemIds().isEmpty());
        helper.checkIds({c, a});
        const QList<TFileItem*> chosen = helper.chosenFileItems();
        ASSERT_EQ(chosen.size(), 2);
        EXPECT_TRUE(chosen.contains(first->item(a)));
        EXPECT_TRUE(chosen.contains(second->item(c)));

        second->deleteItem(second->item(c));
        EXPECT_EQ(helper.chosenFileItems(), QList<TFileItem*>{first->item(a)});
    }
    QTreeWidget view;
    TProjectTreeHelper single(&view, TProjectTreeHelper::kSingleSelection, false);
    single.fill(selectionOf({first}));
    const QList<QTreeWidgetItem*> rows = view.findItems(QStringLiteral("b.uid"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(rows.size(), 1);
    rows.first()->setSelected(true);
    ASSERT_EQ(single.chosenFileItems().size(), 1);
    EXPECT_EQ(single.chosenFileItems().first()->listName(), QStringLiteral("b.uid"));
    view.topLevelItem(0)->setSelected(true);
    rows.first()->setSelected(false);
    EXPECT_TRUE(single.chosenFileItems().isEmpty());
}

TEST_F(ProjectTreeTest, PathsGoInTheSecondColumn)
{
    tree.setColumnCount(2);
    TProjectTreeHelper helper(&tree, TProjectTreeHelper::kCheckBoxes, true);
    helper.fill(selectionOf({first}));
    QTreeWidgetItem* row = fileRow(QStringLiteral("a.uid"));
    EXPECT_EQ(row->text(1), TPath::nativeText(first->items().last()->filePaths().first()));
}

class ProjectFilesDialogTest : public ProjectTreeTest
{
};

TEST_F(ProjectFilesDialogTest, OkFollowsTheMarksInCheckBoxMode)
{
    TProjectFilesDialog dialog(nullptr, selectionOf({first, second}, true), TProjectTreeHelper::kCheckBoxes, false);
    QAbstractButton* ok = dialog.m_buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Project Files"));
    EXPECT_EQ(dialog.m_tree->headerItem()->text(0), QStringLiteral("Files"));
    // No selection in this mode, so OK starts disabled though rows are checked.
    EXPECT_FALSE(ok->isEnabled());
    dialog.treeHelper()->setAllChecked(Qt::Unchecked);
    EXPECT_FALSE(ok->isEnabled());
    QTreeWidgetItemIterator it(dialog.m_tree);
    for (; *it; ++it) {
        if (TProjectTreeHelper::isFileItemRow(*it)) {
            (*it)->setCheckState(0, Qt::Checked);
            break;
        }
    }
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(ProjectFilesDialogTest, SelectionModeOkAndDoubleClicks)
{
    TProjectFilesDialog dialog(nullptr, selectionOf({first}), TProjectTreeHelper::kSingleSelection, false);
    QAbstractButton* ok = dialog.m_buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    QTreeWidgetItem* group = dialog.m_tree->topLevelItem(0);
    group->child(0)->setSelected(true);
    EXPECT_TRUE(ok->isEnabled());

    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
    emit dialog.m_tree->itemDoubleClicked(group->child(0), 0);
    EXPECT_EQ(finished, 0);
    emit dialog.m_tree->itemDoubleClicked(group, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ProjectFilesDialogTest, ThePickHookGivesTheChosenItemsOrNone)
{
    InstallDocumentUi();
    const auto& pick = DocumentUiHooks().pickProjectFiles;
    ASSERT_TRUE(pick);
    {
        TModalScript script({[](QWidget* window) {
            auto* dialog = qobject_cast<TProjectFilesDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->treeHelper()->setAllChecked(Qt::Checked);
            dialog->m_buttonBox->button(QDialogButtonBox::Ok)->click();
        }});
        EXPECT_EQ(pick(nullptr, selectionOf({first}), TProjectTreeHelper::kCheckBoxes, false).size(), 2);
    }
    {
        TModalScript script({TModalScript::reject()});
        EXPECT_TRUE(pick(nullptr, selectionOf({first}, true), TProjectTreeHelper::kCheckBoxes, false).isEmpty());
    }
}

} // namespace
