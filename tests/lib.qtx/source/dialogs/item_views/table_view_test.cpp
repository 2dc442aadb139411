#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/item_views/item_models.h"
#include "lib.qtx/source/dialogs/item_views/model_utilities.h"
#include "lib.qtx/source/dialogs/item_views/table_view_memento.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// 10,000 rows: a number, its text and its parity.
class TRowsModel : public TTableModel
{
public:
    explicit TRowsModel(int rows)
        : m_rows(rows)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // A fixed scramble, so that sorting has work to do.
        const int value = int((uint32_t(index.row()) * 7919u) % uint32_t(m_rows));
        switch (index.column()) {
        case 0:
            return value;
        case 1:
            return QStringLiteral("item %1").arg(value);
        default:
            return value % 2 == 0 ? QStringLiteral("even") : QStringLiteral("odd");
        }
    }

private:
    int m_rows;
};

class TFixedWidthDelegate : public QStyledItemDelegate
{
public:
    explicit TFixedWidthDelegate(int width)
        : m_width(width)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {m_width, 10}; }

private:
    int m_width;
};

TEST(TableView, SortsAndFiltersTenThousandRows)
{
    TRowsModel model(10000);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    TTableView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    view.resize(400, 300);
    view.show();

    view.sortByColumn(0, Qt::DescendingOrder);
    ASSERT_EQ(proxy.rowCount(), 10000);
    EXPECT_EQ(proxy.index(0, 0).data().toInt(), 9999);
    EXPECT_EQ(proxy.index(9999, 0).data().toInt(), 0);
    for (int row = 1; row < 10000; row += 97)
        ASSERT_GT(proxy.index(row - 1, 0).data().toInt(), proxy.index(row, 0).data().toInt());

    proxy.setFilterKeyColumn(2);
    proxy.setFilterFixedString(QStringLiteral("odd"));
    ASSERT_EQ(proxy.rowCount(), 5000);
    EXPECT_EQ(proxy.index(0, 0).data().toInt(), 9999);
    EXPECT_EQ(proxy.index(4999, 0).data().toInt(), 1);

    proxy.setFilterKeyColumn(1);
    proxy.setFilterRegularExpression(QStringLiteral("^item 99\\d\\d$"));
    EXPECT_EQ(proxy.rowCount(), 100);
    view._MakeRowVisible(99, true);
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(proxy.index(99, 0))));
}

TEST(TableView, ShortcutOverrideClaimsEditingKeysWithoutAltOrMeta)
{
    TTableView view;
    EXPECT_TRUE(SendShortcutOverride(&view, Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(SendShortcutOverride(&view, Qt::Key_PageDown, Qt::ShiftModifier));
    EXPECT_FALSE(SendShortcutOverride(&view, Qt::Key_Return, Qt::AltModifier));
    EXPECT_FALSE(SendShortcutOverride(&view, Qt::Key_Home, Qt::MetaModifier));
    EXPECT_FALSE(SendShortcutOverride(&view, Qt::Key_F2, Qt::NoModifier));
}

class TReturnTaker : public QWidget
{
    Q_OBJECT

public:
    int presses = 0;

public slots:
    void _bp_userHasPressedReturn() { ++presses; }
};

TEST(TableView, ReturnOnAReadOnlyRowGoesToTheNearestTaker)
{
    TReturnTaker taker;
    auto* layout = new QVBoxLayout(&taker);
    auto* view = new TTableView(&taker);
    layout->addWidget(view);
    QStandardItemModel model(2, 1);
    for (int row = 0; row < 2; ++row) {
        auto* item = new QStandardItem(QStringLiteral("fixed"));
        item->setEditable(row == 1);
        model.setItem(row, 0, item);
    }
    view->setModel(&model);
    taker.show();
    view->setCurrentIndex(model.index(0, 0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(taker.presses, 1);

    // An editable row opens its editor instead.
    view->setCurrentIndex(model.index(1, 0));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &again);
    EXPECT_EQ(taker.presses, 1);
    EXPECT_NE(view->indexWidget(model.index(1, 0)), nullptr);
}

TEST(TableView, ColumnWidthFactorRoundsHalfAwayFromZero)
{
    QStandardItemModel model(3, 2);
    TTableView view;
    view.setModel(&model);
    view.setShowGrid(false);
    view.setItemDelegateForColumn(0, new TFixedWidthDelegate(100));
    view.setItemDelegateForColumn(1, new TFixedWidthDelegate(3));
    EXPECT_EQ(view.sizeHintForColumn(0), 100);
    view.setColumnWidthFactor(1.05f);
    EXPECT_EQ(view.sizeHintForColumn(0), 105);
    view.setColumnWidthFactor(1.5f);
    EXPECT_EQ(view.sizeHintForColumn(1), 5);
}

TEST(TableView, SelectionVetoAndItemsThatStaySelected)
{
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row)
        model.setItem(row, 0, new QStandardItem(QStringLiteral("row %1").arg(row)));
    model.item(1, 0)->setData(true, kKeepSelectedRole);
    TTableView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    view.resize(300, 200);
    view.show();
    const auto click = [&](int row) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(row, 0)).center());
    };
    click(1);
    ASSERT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
    click(1);
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
    click(0);
    ASSERT_TRUE(view.selectionModel()->isSelected(model.index(0, 0)));
    click(0);
    EXPECT_FALSE(view.selectionModel()->isSelected(model.index(0, 0)));

    QObject::connect(&view, &TTableView::signalSelectionCommand, [](QModelIndex, bool& canSelect) { canSelect = false; });
    click(2);
    EXPECT_FALSE(view.selectionModel()->isSelected(model.index(2, 0)));
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
}

TEST(TableView, SelectAllCanBeReplacedAndLastRowIsSelectedOnAnEmptyPress)
{
    QStandardItemModel model(4, 1);
    TTableView view;
    view.setModel(&model);
    int replaced = 0;
    view.setSelectAllFunction([&replaced] { ++replaced; });
    view.selectAll();
    EXPECT_EQ(replaced, 1);
    EXPECT_FALSE(view.selectionModel()->hasSelection());

    view.setSelectLastRow(true);
    view.resize(300, 400);
    view.show();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.viewport()->height() - 2));
    EXPECT_TRUE(view.selectionModel()->isRowSelected(3, QModelIndex()));
}

// The clip list's columns, shortened.
constexpr TViewColumnInfo kColumns[] = {
    {0, 0, 3, 32, 0, {}},
    {1, 1, 3, 0, 0, {}},
    {2, 1, 0, 0, 1, {}},
    {-1, 0, 0, 0, 0, {}},
};
constexpr TViewColumnInfo kNothingSorts[] = {
    {0, 0, 0, 0, 0, {}},
    {1, 0, 1, 0, 0, {}},
    {-1, 0, 0, 0, 0, {}},
};

TEST(ViewHeader, OnlySortableColumnsSortAndAnyOtherButtonFits)
{
    QStandardItemModel model(3, 3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QString::number((row * 7 + column) % 5)));
    TTableView view;
    auto* header = new TViewHorizontalHeader(&view, kNothingSorts);
    EXPECT_FALSE(header->isSortIndicatorShown());
    view.setHorizontalHeader(header);
    view.setModel(&model);
    view.setSortingEnabled(true);
    view.resize(500, 300);
    view.show();
    const QStringList before = {model.item(0, 1)->text(), model.item(1, 1)->text(), model.item(2, 1)->text()};
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(QStringList({model.item(0, 1)->text(), model.item(1, 1)->text(), model.item(2, 1)->text()}), before);

    header->resizeSection(1, 300);
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, second);
    EXPECT_LT(header->sectionSize(1), 300);

    header->setColumns(kColumns);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sectionSizeHint(0), 32);
    header->contentWidths().insert(2, 77);
    EXPECT_EQ(header->sectionSizeHint(2), 77);
    header->setColumns(kColumns);
    EXPECT_NE(header->sectionSizeHint(2), 77);
}

TEST(ViewHeader, SortableColumnSortsOnClick)
{
    QStandardItemModel model(3, 3);
    const int values[] = {2, 0, 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QString::number(values[row])));
    TTableView view;
    auto* header = new TViewHorizontalHeader(&view, kColumns);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::DescendingOrder);
    view.resize(500, 300);
    view.show();
    const QPoint first(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_FALSE(header->sectionsClickable());
}

TEST(ViewHelper, ColumnModesReachTheHeader)
{
    QStandardItemModel model(1, 3);
    TTableView view;
    view.setModel(&model);
    view.viewHelper()->setColumnInfos(kColumns);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
    EXPECT_FALSE(view.horizontalHeader()->stretchLastSection());
    view.viewHelper()->setColumnInfos(kNothingSorts);
    EXPECT_TRUE(view.horizontalHeader()->stretchLastSection());
}

// ---- Scroll memory.

class TFakeDocument : public QObject
{
};

TEST(TableViewMemento, RowsPerDocumentAndForgottenWithTheDocument)
{
    TRowsModel model(500);
    TTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    TTableViewMementoMap map;
    auto first = std::make_unique<TFakeDocument>();
    TFakeDocument second;
    EXPECT_EQ(map.topRow(first.get()), -1);
    map.restore(first.get(), &model, &view);
    EXPECT_EQ(view.indexAt(QPoint(0, 0)).row(), 0);

    ScrollToRow(&view, 200);
    view.scrollTo(model.index(200, 0), QAbstractItemView::PositionAtTop);
    map.save(first.get(), &view);
    view.scrollTo(model.index(300, 0), QAbstractItemView::PositionAtTop);
    map.save(first.get(), &view);
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(map.topRow(first.get()), 300);

    view.scrollToTop();
    map.save(&second, &view);
    map.restore(first.get(), &model, &view);
    EXPECT_EQ(view.indexAt(QPoint(0, 0)).row(), 300);
    map.restore(&second, &model, &view);
    EXPECT_EQ(view.indexAt(QPoint(0, 0)).row(), 0);

    first.reset();
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(map.topRow(&second), 0);
}

TEST(TableViewMemento, DocumentIdHash)
{
    EXPECT_EQ(HashDocumentId(0), 0u);
    EXPECT_NE(HashDocumentId(1), HashDocumentId(2));
    const TTableViewMemento a(5, 1);
    const TTableViewMemento b(5, 9);
    const TTableViewMemento c(6, 1);
    EXPECT_TRUE(a.obj_isEqual(b, 0));
    EXPECT_FALSE(a.obj_isEqual(c, 0));
    EXPECT_EQ(a.obj_getHashedValue(), b.obj_getHashedValue());
}

TEST(TableViewHeight, EmptyTableKeepsItsHeightAndRowsFitAboveTheLimit)
{
    QStandardItemModel model;
    TTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    FitTableHeightAbove(&view, 10000, 500, 0);
    EXPECT_EQ(view.height(), 200);

    model.setRowCount(20);
    model.setColumnCount(1);
    const int top = view.mapToGlobal(QPoint(0, 0)).y();
    FitTableHeightAbove(&view, top + 90, 500, 0);
    EXPECT_LE(view.height(), 90 - 10 + 3);
    EXPECT_EQ(view.minimumHeight(), view.maximumHeight());
}

} // namespace

#include "table_view_test.moc"
