// One keystroke of the command-tree search over every declared command
// (a category per table, a command per row), beside a QSortFilterProxyModel
// with the same pattern on the same tree held in a QStandardItemModel.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include <benchmark/benchmark.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>

#include <memory>

namespace {

const TCommandDescriptor* const kTables[] = {kCommandTable1, kCommandTable2, kCommandTable3,
                                             kCommandTable4, kCommandTable5, kCommandTable6};

std::unique_ptr<TMenuItemNode> AllCommandsTree()
{
    EnsureOffscreenApplication("bench_qtx_dialogs");
    static bool registered = false;
    if (!registered) {
        RegisterProgramCommandTables();
        RegisterActionDescriptors(kCommandTable6);
        registered = true;
    }
    auto root = std::make_unique<TMenuItemNode>();
    int table = 0;
    for (const TCommandDescriptor* rows : kTables) {
        auto* category = new TMenuItemNode({}, root.get(), 0x80, false, nullptr, false);
        category->text = QStringLiteral("Table %1").arg(++table);
        root->addChild(category);
        for (const TCommandDescriptor* row = rows; row->key; ++row)
            AddMenuItemNode(category, row->key, 0x01, nullptr);
    }
    return root;
}

// Typing "pla" then "y": each iteration is one keystroke, alternating
// between the two patterns so that the proxy cannot skip an unchanged one.
QRegularExpression Keystroke(int iteration)
{
    return QRegularExpression::fromWildcard(iteration % 2 ? QStringLiteral("play") : QStringLiteral("pla"),
                                            Qt::CaseInsensitive, QRegularExpression::UnanchoredWildcardConversion);
}

void BM_CommandTreeSearch(benchmark::State& state)
{
    const auto tree = AllCommandsTree();
    const QRegularExpression patterns[] = {Keystroke(0), Keystroke(1)};
    int iteration = 0;
    for (auto _ : state) {
        std::unique_ptr<TMenuItemNode> filtered(tree->filteredCopy(patterns[++iteration % 2], 0));
        benchmark::DoNotOptimize(filtered->children.size());
    }
}
BENCHMARK(BM_CommandTreeSearch)->Unit(benchmark::kMicrosecond);

void BM_SortFilterProxySearch(benchmark::State& state)
{
    const auto tree = AllCommandsTree();
    QStandardItemModel model;
    for (const TMenuItemNode* category : tree->children) {
        auto* item = new QStandardItem(category->text);
        for (const TMenuItemNode* command : category->children)
            item->appendRow(new QStandardItem(command->text));
        model.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setSourceModel(&model);
    const QRegularExpression patterns[] = {Keystroke(0), Keystroke(1)};
    int iteration = 0;
    for (auto _ : state) {
        proxy.setFilterRegularExpression(patterns[++iteration % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_SortFilterProxySearch)->Unit(benchmark::kMicrosecond);

} // namespace
