#include "lib.qtx/source/dialogs/item_views/view_helper.h"

#include "lib.qtx/source/dialogs/item_views/filter_proxy_model.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/dialogs/item_views/tree_view.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

namespace {

// Stands in for the widget layer's TLineEdit: the same signals and the
// erase-button property.
class TFakeFilterField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool EraseButton MEMBER eraseButton)

public:
    using QWidget::QWidget;
    bool eraseButton = false;

    void type(const QString& text) { emit signalTextChanged(text); }
    void pressDown() { emit signalArrowDown(); }

signals:
    void signalTextChanged(const QString& text);
    void signalArrowDown();
    void signalTabKey();
};

// Name (searchable), kind (searchable), size.
constexpr TViewColumnInfo kFilterColumns[] = {
    {0, 1, 0, 0, TViewColumnInfo::Searchable, {}},
    {1, 1, 0, 0, TViewColumnInfo::Searchable, {}},
    {2, 0, 1, 0, 0, {}},
    {-1, 0, 0, 0, 0, {}},
};
constexpr TViewColumnInfo kNothingSearchable[] = {
    {0, 1, 3, 0, 0, {}},
    {-1, 0, 0, 0, 0, {}},
};

std::unique_ptr<QStandardItemModel> NamesModel(const QStringList& names)
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind"), QStringLiteral("Size")});
    for (const QString& name : names)
        model->appendRow({new QStandardItem(name), new QStandardItem(QStringLiteral("k-") + name),
                          new QStandardItem(QString::number(name.size()))});
    return model;
}

QStringList ShownNames(const QAbstractItemView& view)
{
    QStringList names;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

struct TFilteredTable
{
    explicit TFilteredTable(const QStringList& names, const TViewColumnInfo* columns = kFilterColumns)
        : model(NamesModel(names))
    {
        field = new TFakeFilterField(&view);
        helper()->setFilterField(field);
        helper()->setModel(model.get(), nullptr, columns);
    }
    TViewHelper* helper() const { return view.viewHelper(); }

    TTableView view;
    std::unique_ptr<QStandardItemModel> model;
    TFakeFilterField* field = nullptr;
};

} // namespace

TEST(ViewHelper, TypedTextFiltersTheSearchColumnWithWildcards)
{
    struct TCase
    {
        const char* typed;
        QStringList shown;
    };
    const TCase cases[] = {
        {"ab", {"abc", "cab"}},
        {"a?c", {"abc", "xaxcx"}},
        {"A", {}}, // case-sensitive, as Qt's default
        {"x*x", {"xaxcx"}},
    };
    TFilteredTable table({"abc", "xaxcx", "ac", "cab"});
    for (const TCase& c : cases) {
        table.field->type(QString::fromLatin1(c.typed));
        EXPECT_EQ(table.helper()->pattern(), QStringLiteral("*%1*").arg(QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(table.view.model(), table.helper()->proxy()) << c.typed;
        EXPECT_EQ(ShownNames(table.view), c.shown) << c.typed;
        auto* proxy = dynamic_cast<TFilterProxyModel*>(table.helper()->proxy());
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->filterText(), table.helper()->pattern());
    }
}

TEST(ViewHelper, ClearingTheFieldRestoresTheSourceModelAndDropsTheSelection)
{
    TFilteredTable table({"abc", "xaxcx", "ac"});
    QItemSelectionModel* source = table.view.selectionModel();
    table.field->type(QStringLiteral("c"));
    table.view.selectionModel()->select(table.view.model()->index(1, 0), QItemSelectionModel::Select);
    QSignalSpy refresh(table.helper(), &TViewHelper::signalSelectionModelNeedsRefresh);
    table.field->type(QString());
    EXPECT_EQ(table.view.model(), table.model.get());
    EXPECT_EQ(table.view.selectionModel(), source);
    EXPECT_FALSE(source->hasSelection());
    EXPECT_TRUE(table.helper()->pattern().isEmpty());
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(ShownNames(table.view).size(), 3);
}

TEST(ViewHelper, SelectionChangesInTheFilteredViewReachTheSourceSelectionListeners)
{
    TFilteredTable table({"abc", "xaxcx", "ac"});
    QItemSelectionModel* source = table.view.selectionModel();
    QSignalSpy current(source, &QItemSelectionModel::currentChanged);
    QSignalSpy selected(source, &QItemSelectionModel::selectionChanged);
    table.field->type(QStringLiteral("x"));
    table.view.selectionModel()->setCurrentIndex(table.view.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(table.helper()->sourceIndexFromView(table.view.currentIndex()).row(), 1);
    EXPECT_EQ(table.helper()->viewRowToSource(0), 1);
    EXPECT_EQ(table.helper()->sourceRowToView(1), 0);
    EXPECT_EQ(table.helper()->sourceRowToView(0), -1);
    EXPECT_EQ(table.helper()->viewRowToSource(-1), -1);
}

TEST(ViewHelper, MappingIsIdentityWithoutFilter)
{
    TFilteredTable table({"abc", "xaxcx"});
    const QModelIndex index = table.model->index(1, 2);
    EXPECT_EQ(table.helper()->viewIndexFromSource(index), index);
    EXPECT_EQ(table.helper()->sourceIndexFromView(index), index);
    EXPECT_EQ(table.helper()->sourceRowToView(1), 1);
}

TEST(ViewHelper, ModelWithoutSearchableColumnGetsNoProxyAndNoWhatsThis)
{
    TFilteredTable table({"abc", "xaxcx"}, kNothingSearchable);
    EXPECT_EQ(table.helper()->proxy(), nullptr);
    EXPECT_EQ(table.helper()->searchColumn(), -1);
    EXPECT_TRUE(table.field->whatsThis().isEmpty());
    table.field->type(QStringLiteral("zzz"));
    EXPECT_EQ(table.view.model(), table.model.get());
    EXPECT_EQ(ShownNames(table.view).size(), 2);
}

TEST(ViewHelper, FilterFieldGetsItsEraseButtonAndWhatsThisNamingTheSearchedColumns)
{
    TFilteredTable table({"abc"});
    EXPECT_TRUE(table.field->eraseButton);
    const QString text = table.field->whatsThis();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<b>Filter</b><p>Click and type")));
    EXPECT_TRUE(text.contains(QStringLiteral("<br>The following columns can be searched: \"Name\", \"Kind\".")));
    EXPECT_TRUE(text.contains(QStringLiteral("$TIP$You can use wildcard characters * and ?")));

    QStandardItemModel one(1, 1);
    one.setHorizontalHeaderLabels({QStringLiteral("Title")});
    constexpr TViewColumnInfo kOne[] = {{0, 0, 0, 0, TViewColumnInfo::Searchable, {}}, {-1, 0, 0, 0, 0, {}}};
    TTableView view;
    auto* field = new TFakeFilterField(&view);
    view.viewHelper()->setFilterField(field);
    view.viewHelper()->setModel(&one, nullptr, kOne);
    EXPECT_TRUE(field->whatsThis().contains(QStringLiteral(" The search is performed in the column: \"Title\".<p>")));
}

TEST(ViewHelper, SortIndicatorChoosesTheSearchColumnAndRefilters)
{
    TFilteredTable table({"abc", "xaxcx", "ac"});
    table.model->item(2, 1)->setText(QStringLiteral("zz"));
    table.field->type(QStringLiteral("k-a"));
    EXPECT_EQ(ShownNames(table.view), QStringList());
    table.view.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(table.helper()->searchColumn(), 1);
    EXPECT_EQ(table.helper()->proxy()->filterKeyColumn(), 1);
    EXPECT_EQ(ShownNames(table.view), QStringList({"abc"}));
    // A column that is not searchable falls back to the first searchable one.
    table.view.horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
    EXPECT_EQ(table.helper()->searchColumn(), 0);
}

TEST(ViewHelper, FilterSurvivesAModelChange)
{
    TFilteredTable table({"abc", "xaxcx"});
    table.field->type(QStringLiteral("b"));
    const auto other = NamesModel({"bb", "cc", "ab"});
    table.helper()->setModel(other.get(), nullptr, kFilterColumns);
    EXPECT_EQ(table.helper()->pattern(), QStringLiteral("*b*"));
    EXPECT_EQ(ShownNames(table.view), QStringList({"bb", "ab"}));
    table.field->type(QString());
    EXPECT_EQ(table.view.model(), other.get());
}

TEST(ViewHelper, KeptFilterStaysAfterTheTextIsCleared)
{
    TFilteredTable table({"abc", "xaxcx", "ac"});
    QSortFilterProxyModel* proxy = table.helper()->proxy();
    table.helper()->beginKeptFilter();
    proxy->setFilterRegularExpression(QStringLiteral("^a"));
    table.helper()->endKeptFilter(true);
    EXPECT_TRUE(table.helper()->isFiltering());
    EXPECT_EQ(ShownNames(table.view), QStringList({"abc", "ac"}));
    table.field->type(QStringLiteral("x"));
    EXPECT_EQ(ShownNames(table.view), QStringList({"xaxcx"}));
    table.field->type(QString());
    EXPECT_EQ(table.view.model(), proxy);
    table.helper()->beginKeptFilter();
    table.helper()->endKeptFilter(false);
    EXPECT_EQ(table.view.model(), table.model.get());
    EXPECT_FALSE(table.helper()->isFiltering());
}

TEST(ViewHelper, DownKeyInTheFieldSelectsTheFirstRowAndFocusesTheList)
{
    TFilteredTable table({"abc", "xaxcx"});
    table.view.show();
    table.view.activateWindow();
    table.field->pressDown();
    EXPECT_EQ(table.view.currentIndex(), table.model->index(0, 0));
    EXPECT_TRUE(table.view.selectionModel()->isSelected(table.model->index(0, 0)));
}

TEST(ViewHelper, EditKeyOnAMarkedCellWritesTheKeyCodeInsteadOfEditing)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), true, k_roleEditKeyAction);
    TTableView view;
    view.setModel(&model);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    bool baseCalled = false;
    EXPECT_TRUE(view.viewHelper()->edit(model.index(0, 0), QAbstractItemView::EditKeyPressed, &f2, [&] {
        baseCalled = true;
        return true;
    }));
    EXPECT_FALSE(baseCalled);
    EXPECT_EQ(model.index(0, 0).data(k_roleEditKeyAction).toInt(), int(Qt::Key_F2));
    // Typing never opens an editor.
    EXPECT_FALSE(view.viewHelper()->edit(model.index(1, 0), QAbstractItemView::AnyKeyPressed, &f2, [&] {
        baseCalled = true;
        return true;
    }));
    EXPECT_FALSE(baseCalled);
}

TEST(ViewHelper, SlowSecondClickIsReportedAndADoubleClickBlocksIt)
{
    QStandardItemModel model(2, 2);
    TTableView view;
    view.setModel(&model);
    TViewHelper* helper = view.viewHelper();
    QSignalSpy clicks(helper, &TViewHelper::signalSelectedClick);
    const auto noEditor = [] { return false; };
    EXPECT_FALSE(helper->edit(model.index(1, 1), QAbstractItemView::SelectedClicked, nullptr, noEditor));
    ASSERT_TRUE(PumpUntil([&] { return clicks.count() == 1; }));
    EXPECT_EQ(clicks.first().first().value<QModelIndex>(), model.index(1, 1));

    EXPECT_FALSE(helper->edit(model.index(0, 1), QAbstractItemView::SelectedClicked, nullptr, noEditor));
    emit view.doubleClicked(model.index(0, 1));
    EXPECT_FALSE(helper->edit(model.index(0, 1), QAbstractItemView::SelectedClicked, nullptr, noEditor));
    PumpFor(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ViewHelper, ColumnsGrowWithContentsButShrinkOnlyAfterAModelChange)
{
    constexpr TViewColumnInfo kColumns[] = {{0, 0, 0, 0, TViewColumnInfo::Searchable, {}}, {-1, 0, 0, 0, 0, {}}};
    auto model = NamesModel({"a"});
    TTableView view;
    view.resize(600, 300);
    view.show();
    view.viewHelper()->setModel(model.get(), nullptr, kColumns);
    QHeaderView* header = view.horizontalHeader();
    header->resizeSection(0, 400);
    ASSERT_TRUE(PumpUntil([&] { return header->sectionSize(0) < 400; }));
    header->resizeSection(0, 400);
    view.viewHelper()->_ResizeOneColumnSmartly(0);
    EXPECT_EQ(header->sectionSize(0), 400);
    model->item(0, 0)->setText(QString(200, QLatin1Char('w')));
    view.viewHelper()->_ResizeOneColumnSmartly(0);
    EXPECT_GT(header->sectionSize(0), 400);

    const auto narrow = NamesModel({"b"});
    view.viewHelper()->setModel(narrow.get(), nullptr, kColumns);
    header->resizeSection(0, 400);
    EXPECT_TRUE(PumpUntil([&] { return header->sectionSize(0) < 400; }));
}

TEST(ViewHelper, TreeViewFilterExpandsRows)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Name")});
    auto* parent = new QStandardItem(QStringLiteral("group"));
    parent->appendRow(new QStandardItem(QStringLiteral("gleaf")));
    model.appendRow(parent);
    constexpr TViewColumnInfo kColumns[] = {{0, 0, 0, 0, TViewColumnInfo::Searchable, {}}, {-1, 0, 0, 0, 0, {}}};
    TTreeView tree;
    auto* field = new TFakeFilterField(&tree);
    tree.viewHelper()->setFilterField(field);
    tree.viewHelper()->setModel(&model, nullptr, kColumns);
    field->type(QStringLiteral("g"));
    ASSERT_EQ(tree.model()->rowCount(), 1);
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0)));
}

#include "view_helper_test.moc"
