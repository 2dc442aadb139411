#include "lib.qtx/source/dialogs/item_views/item_models.h"

#include "lib.qtx/source/dialogs/item_views/model_utilities.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QItemSelectionModel>
#include <QtTest/QSignalSpy>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>

#include <memory>
#include <vector>

namespace {

// Rows of numbers; counts the data requests.
class TNumberModel : public TTableModel
{
public:
    explicit TNumberModel(int rows, int columns = 2)
        : m_rows(rows)
        , m_columns(columns)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++dataRequests;
        if (role == Qt::DisplayRole)
            return index.row() * 10 + index.column();
        return {};
    }
    mutable int dataRequests = 0;

private:
    int m_rows;
    int m_columns;
};

// A two-level tree whose nodes are the internal pointers.
struct TNode
{
    int value = 0;
    TNode* parent = nullptr;
    std::vector<std::unique_ptr<TNode>> children;
};

class TNodeModel : public TTreeModel
{
public:
    TNodeModel()
    {
        for (int i = 0; i < 3; ++i) {
            auto top = std::make_unique<TNode>();
            top->value = i;
            for (int j = 0; j < 2; ++j) {
                auto child = std::make_unique<TNode>();
                child->value = 10 * (i + 1) + j;
                child->parent = top.get();
                top->children.push_back(std::move(child));
            }
            root.children.push_back(std::move(top));
        }
    }
    const TNode* node(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<const TNode*>(index.internalPointer()) : &root;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        const TNode* owner = node(parent);
        if (row < 0 || row >= int(owner->children.size()) || column != 0)
            return {};
        return createIndex(row, column, owner->children[size_t(row)].get());
    }
    QModelIndex parent(const QModelIndex& index) const override
    {
        const TNode* item = node(index);
        if (!index.isValid() || item->parent == &root || !item->parent)
            return {};
        const TNode* up = item->parent;
        const TNode* grand = up->parent ? up->parent : &root;
        for (size_t i = 0; i < grand->children.size(); ++i) {
            if (grand->children[i].get() == up)
                return createIndex(int(i), 0, const_cast<TNode*>(up));
        }
        return {};
    }
    int rowCount(const QModelIndex& parent = {}) const override { return int(node(parent)->children.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(node(index)->value) : QVariant();
    }

    TNode root;
};

TEST(TableModelBase, NestedResetsReachTheViewsOnce)
{
    TNumberModel model(3);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.beginReset();
    model.beginReset();
    model.endReset();
    EXPECT_EQ(reset.count(), 0);
    model.endReset();
    model.endReset(); // unbalanced: ignored
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.resetDepth(), 0);
    model._reset();
    EXPECT_EQ(reset.count(), 2);
}

TEST(ModelUtilities, ChangeNotificationsCoverTheRightCells)
{
    TNumberModel model(4, 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (const int row : {-1, 4})
        NotifyRowChanged(&model, row);
    EXPECT_EQ(changed.count(), 0);
    NotifyRowChanged(&model, 2);
    NotifyColumnChanged(&model, 1);
    NotifyAllDataChanged(&model);
    model._notifyAllDataChanged();
    ASSERT_EQ(changed.count(), 4);
    const auto range = [&](int i) {
        return std::pair{changed[i][0].value<QModelIndex>(), changed[i][1].value<QModelIndex>()};
    };
    EXPECT_EQ(range(0).first, model.index(2, 0));
    EXPECT_EQ(range(0).second, model.index(2, 2));
    EXPECT_EQ(range(1).first, model.index(0, 1));
    EXPECT_EQ(range(1).second, model.index(3, 1));
    EXPECT_EQ(range(2).second, model.index(3, 2));
    EXPECT_EQ(range(3).second, model.index(3, 2));
}

TEST(ModelUtilities, SelectionThroughAProxy)
{
    TNumberModel model(5);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    QItemSelectionModel selection(&proxy);
    EXPECT_EQ(FirstSelectedRow(&selection), -1);
    SelectModelRow(&model, 1, &proxy, &selection);
    EXPECT_EQ(FirstSelectedRow(&selection), 3);
    EXPECT_EQ(MapIndexToSource(proxy.index(3, 0)), model.index(1, 0));
    EXPECT_EQ(SourceModelOf(&proxy), &model);
    EXPECT_EQ(SourceModelOf(&model), &model);
    SelectModelRow(&model, 9, &proxy, &selection);
    EXPECT_EQ(selection.selectedRows().size(), 1);
    SelectAllIndexes(&selection, QModelIndex());
    EXPECT_EQ(selection.selectedIndexes().size(), 10);
}

TEST(ModelUtilities, ActionOfAnInvalidIndexAsksNothing)
{
    TNumberModel model(2);
    EXPECT_EQ(ActionOfIndex(QModelIndex()), nullptr);
    EXPECT_EQ(model.dataRequests, 0);
    EXPECT_EQ(ActionOfIndex(model.index(0, 0)), nullptr);

    QStandardItemModel items;
    QAction action(QStringLiteral("Play"));
    auto* item = new QStandardItem(QStringLiteral("Play"));
    item->setData(QVariant::fromValue(&action), kActionRole);
    items.appendRow(item);
    EXPECT_EQ(ActionOfIndex(items.index(0, 0)), &action);
}

TEST(ModelUtilities, SearchAndWalkOfATree)
{
    TNodeModel model;
    const TNode* wanted = model.root.children[2]->children[1].get();
    const QModelIndex found = FindModelIndex(&model, model.index(0, 0), wanted);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.data().toInt(), 31);
    EXPECT_FALSE(FindModelIndex(&model, model.index(0, 0), &model.root).isValid());
    const QModelIndex byValue = FindModelIndex(
        &model, QModelIndex(),
        [](const QAbstractItemModel*, const QModelIndex& index, const QVariant& value) { return index.data() == value; },
        QVariant(20));
    EXPECT_EQ(byValue.data().toInt(), 20);
    // The search starts at the start row.
    EXPECT_FALSE(FindModelIndex(&model, model.index(2, 0), model.root.children[0]->children[0].get()).isValid());

    QList<int> order;
    ForEachModelIndex(
        &model, model.index(1, 0),
        [&order](const QAbstractItemModel*, const QModelIndex& index, QWidget*) { order.append(index.data().toInt()); },
        nullptr);
    EXPECT_EQ(order, QList<int>({1, 20, 21, 2, 30, 31}));
}

TEST(ModelUtilities, StandardItemsChildrenBeforeParents)
{
    QStandardItemModel model;
    auto* parent = new QStandardItem(QStringLiteral("p"));
    parent->appendRow({new QStandardItem(QStringLiteral("c0")), new QStandardItem(QStringLiteral("c0b"))});
    parent->appendRow(new QStandardItem(QStringLiteral("c1")));
    model.appendRow({parent, new QStandardItem(QStringLiteral("pb"))});
    model.appendRow(new QStandardItem(QStringLiteral("q")));
    QStringList all;
    ForEachStandardItem(&model, [&all](QStandardItem* item) { all.append(item->text()); }, -1, nullptr);
    EXPECT_EQ(all, QStringList({QStringLiteral("c0"), QStringLiteral("c0b"), QStringLiteral("c1"), QStringLiteral("p"),
                                QStringLiteral("pb"), QStringLiteral("q")}));
    QStringList firstColumn;
    ForEachStandardItem(&model, [&firstColumn](QStandardItem* item) { firstColumn.append(item->text()); }, 0, parent);
    EXPECT_EQ(firstColumn, QStringList({QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("p")}));
}

TEST(StyledFileSystemModel, WithoutWatchingLaterFilesStayUnseen)
{
    QTemporaryDir folder;
    QFile(folder.filePath(QStringLiteral("first.wav"))).open(QIODevice::WriteOnly);
    TStyledFileSystemModel model(nullptr, false);
    EXPECT_TRUE(model.testOption(QFileSystemModel::DontWatchForChanges));
    EXPECT_TRUE(model.testOption(QFileSystemModel::DontResolveSymlinks));
    EXPECT_TRUE(model.testOption(QFileSystemModel::DontUseCustomDirectoryIcons));
    const QModelIndex root = model.setRootPath(folder.path());
    ASSERT_TRUE(PumpUntil([&] { return model.rowCount(root) == 1; }));
    QFile(folder.filePath(QStringLiteral("second.wav"))).open(QIODevice::WriteOnly);
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(model.rowCount(root), 1);
    EXPECT_FALSE(TStyledFileSystemModel(nullptr, true).testOption(QFileSystemModel::DontWatchForChanges));
}

} // namespace
