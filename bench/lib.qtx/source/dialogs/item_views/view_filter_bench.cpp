// One keystroke of the view filter over 100,000 rows: the view helper's
// search (proxy, selection forwarding and all) beside a bare
// QSortFilterProxyModel given the same wildcard.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"

#include <benchmark/benchmark.h>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringList>

namespace {

constexpr int k_viewFilterBenchRows = 100000;

class TViewFilterBenchModel : public QAbstractTableModel
{
public:
    TViewFilterBenchModel()
    {
        m_names.reserve(k_viewFilterBenchRows);
        for (int row = 0; row < k_viewFilterBenchRows; ++row)
            m_names << QStringLiteral("Take %1 of marker %2").arg(row).arg((row * 7919) % 1000);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_names.at(index.row())) : QVariant();
    }

private:
    QStringList m_names;
};

constexpr TViewColumnInfo kViewFilterBenchColumns[] = {
    {0, 0, 0, 0, TViewColumnInfo::Searchable, {}},
    {-1, 0, 0, 0, 0, {}},
};

// Typing "marker 12" then "marker 123", alternating so that no keystroke
// repeats the previous pattern.
const QString kViewFilterBenchTyped[] = {QStringLiteral("marker 12"), QStringLiteral("marker 123")};

void BM_ViewHelperFilterKeystroke(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_dialogs");
    TViewFilterBenchModel model;
    TTableView view;
    view.viewHelper()->setModel(&model, nullptr, kViewFilterBenchColumns);
    int iteration = 0;
    for (auto _ : state) {
        view.viewHelper()->_Searched(kViewFilterBenchTyped[++iteration % 2]);
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}
BENCHMARK(BM_ViewHelperFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_SortFilterProxyWildcardKeystroke(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_dialogs");
    TViewFilterBenchModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    int iteration = 0;
    for (auto _ : state) {
        proxy.setFilterWildcard(QLatin1Char('*') + kViewFilterBenchTyped[++iteration % 2] + QLatin1Char('*'));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_SortFilterProxyWildcardKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
