// What the document framework does on every save question and at every
// exit: comparing the project with its saved state (50 groups of 100
// items) beside a plain QDataStream write of the same paths, and writing
// and reading the recent-file caches (1,000 entries) beside QFile on the
// same bytes.

#include "tests/support/offscreen_application.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

void EnsurePersistenceBenchApplication()
{
    EnsureOffscreenApplication("bench_qtx_documents");
}

class TPersistenceBenchType : public TMetaDocument
{
public:
    TPersistenceBenchType()
        : TMetaDocument("PersistBench", 0x10, "151")
    {
        m_openFilterText = QStringLiteral("{pbn}Bench File (*.pbn)|*.pbn|");
        m_defaultExtension = QStringLiteral("pbn");
        m_flags |= EFlag::PrimaryFileType | EFlag::ProjectTracked;
    }
};

constexpr int kGroups = 50;
constexpr int kItemsPerGroup = 100;
constexpr int kCacheEntries = 1000;

QString BenchPath(int group, int item)
{
    return QStringLiteral("\\home\\user\\Music\\Session %1\\take %2.pbn").arg(group).arg(item);
}

// A named project of 50 groups of 100 items, saved once so that it has a
// saved state to compare with.
struct TBenchProject
{
    TBenchProject()
    {
        EnsurePersistenceBenchApplication();
        DocumentUiHooks().projectsEnabled = [] { return true; };
        // Persistent, so that the save takes the saved state; it writes only
        // below the temporary folder.
        project = std::make_unique<TProject>(nullptr, true);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TPersistenceBenchType>();
        project->start();
        for (int g = 0; g < kGroups; ++g) {
            TFileGroup* group =
                g == 0 ? project->fileGroups().first() : project->createFileGroup(0, TFileGroupId(), true);
            for (int i = 0; i < kItemsPerGroup; ++i) {
                auto* item = new TFileItem(type.get());
                item->paths = TFilePathUnion(BenchPath(g, i));
                group->addItem(item);
            }
        }
        const QString file = TPath(TPath(folder.path()).text(), QStringLiteral("bench.zpj")).text();
        saved = project->saveAsExplicit(file);
    }

    QTemporaryDir folder;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TPersistenceBenchType> type;
    bool saved = false;
};

TBenchProject& BenchProject()
{
    static TBenchProject bench;
    return bench;
}

void BM_IsProjectModified(benchmark::State& state)
{
    TBenchProject& bench = BenchProject();
    if (!bench.saved) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    if (bench.project->isProjectModified()) {
        state.SkipWithError("the saved project counts as modified");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.project->isProjectModified());
    state.SetItemsProcessed(state.iterations() * kGroups * kItemsPerGroup);
}
BENCHMARK(BM_IsProjectModified)->Unit(benchmark::kMicrosecond);

// The least the comparison must do: stream every path once.
void BM_IsProjectModifiedBaseline(benchmark::State& state)
{
    QStringList paths;
    for (int g = 0; g < kGroups; ++g) {
        for (int i = 0; i < kItemsPerGroup; ++i)
            paths.append(BenchPath(g, i));
    }
    for (auto _ : state) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        for (const QString& path : std::as_const(paths))
            stream << path;
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kItemsPerGroup);
}
BENCHMARK(BM_IsProjectModifiedBaseline)->Unit(benchmark::kMicrosecond);

struct TBenchCache
{
    TBenchCache()
    {
        EnsurePersistenceBenchApplication();
        const QDateTime base = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
        for (int i = 0; i < kCacheEntries; ++i)
            records.append({BenchPath(i / 100, i), QByteArrayLiteral("Wave"), base.addSecs(i), base.addSecs(2 * i)});
        path = TPath(TPath(folder.path()).text(), QStringLiteral("lru_file_paths.dat")).text();
        written = TFilePathHistory::writeCacheFile(path, records);
        QFile file(TPath(path).toSystemPath());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        plainPath = TPath(folder.path()).toSystemPath() + QStringLiteral("/plain.dat");
    }

    QTemporaryDir folder;
    QList<TRecentFileRecord> records;
    QString path;
    QString plainPath;
    QByteArray bytes;
    bool written = false;
};

TBenchCache& BenchCache()
{
    static TBenchCache cache;
    return cache;
}

void BM_SaveRecentCache(benchmark::State& state)
{
    TBenchCache& cache = BenchCache();
    for (auto _ : state)
        benchmark::DoNotOptimize(TFilePathHistory::writeCacheFile(cache.path, cache.records));
    state.SetBytesProcessed(state.iterations() * cache.bytes.size());
}
BENCHMARK(BM_SaveRecentCache)->Unit(benchmark::kMicrosecond);

void BM_SaveRecentCacheBaseline(benchmark::State& state)
{
    TBenchCache& cache = BenchCache();
    for (auto _ : state) {
        QFile file(cache.plainPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write");
            break;
        }
        benchmark::DoNotOptimize(file.write(cache.bytes));
    }
    state.SetBytesProcessed(state.iterations() * cache.bytes.size());
}
BENCHMARK(BM_SaveRecentCacheBaseline)->Unit(benchmark::kMicrosecond);

void BM_LoadRecentCache(benchmark::State& state)
{
    TBenchCache& cache = BenchCache();
    if (!cache.written) {
        state.SkipWithError("the cache could not be written");
        return;
    }
    for (auto _ : state) {
        const QList<TRecentFileRecord> records = TFilePathHistory::readCacheFile(cache.path);
        if (records.size() != kCacheEntries) {
            state.SkipWithError("the cache did not read back");
            break;
        }
        benchmark::DoNotOptimize(records.constData());
    }
    state.SetBytesProcessed(state.iterations() * cache.bytes.size());
}
BENCHMARK(BM_LoadRecentCache)->Unit(benchmark::kMicrosecond);

void BM_LoadRecentCacheBaseline(benchmark::State& state)
{
    TBenchCache& cache = BenchCache();
    for (auto _ : state) {
        QFile file(TPath(cache.path).toSystemPath());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(file.readAll().constData());
    }
    state.SetBytesProcessed(state.iterations() * cache.bytes.size());
}
BENCHMARK(BM_LoadRecentCacheBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
