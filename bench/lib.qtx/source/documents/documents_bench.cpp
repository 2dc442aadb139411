// The document framework's bookkeeping: opening files of a small document
// type through the manager (type look-up, reuse check, document, project
// item), and inserting items into a file group, each beside the plain
// containers and objects it must stay close to.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_documents");
}

class TBenchDocument : public TDocument
{
public:
    using TDocument::TDocument;
};

class TBenchType : public TMetaDocument
{
public:
    TBenchType()
        : TMetaDocument("BenchDoc", 0x8, "150")
    {
        m_openFilterText = QStringLiteral("{bnc}Bench File (*.bnc)|*.bnc|");
        m_defaultExtension = QStringLiteral("bnc");
        m_flags |= EFlag::PrimaryFileType | EFlag::ProjectTracked;
    }
    TRetainPtr<TDocument> openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool, bool, bool,
                                       const TOpenContext&, bool*) override
    {
        return TRetainPtr<TDocument>(new TBenchDocument(this, path));
    }
};

// 500 files of the type in a folder kept for the whole run.
const QStringList& BenchFiles()
{
    static QTemporaryDir folder;
    static const QStringList paths = [] {
        QStringList list;
        for (int i = 0; i < 500; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("file%1.bnc").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            list.append(path);
        }
        return list;
    }();
    return paths;
}

void BM_OpenFiles(benchmark::State& state)
{
    EnsureApplication();
    const QStringList& paths = BenchFiles();
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<TProject>(nullptr, false);
        auto manager = std::make_unique<TDocManager>(project.get(), false);
        auto type = std::make_unique<TBenchType>();
        project->start();
        QList<TRetainPtr<TDocument>> documents;
        documents.reserve(paths.size());
        state.ResumeTiming();
        for (const QString& path : paths)
            documents.append(manager->openFile(nullptr, type.get(), path, TDocManager::kInsertAndActivate, true,
                                               false, TDocManager::kOpenPlain, TOpenContext(),
                                               TDocViewPlacement::makeDefault()));
        state.PauseTiming();
        benchmark::DoNotOptimize(documents.size());
        project.reset();
        documents.clear();
        type.reset();
        manager.reset();
        QCoreApplication::removePostedEvents(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_OpenFiles)->Unit(benchmark::kMillisecond);

// The least an open must do: ask the file system and make an object.
void BM_OpenFilesBaseline(benchmark::State& state)
{
    EnsureApplication();
    const QStringList& paths = BenchFiles();
    for (auto _ : state) {
        std::vector<std::unique_ptr<QObject>> objects;
        objects.reserve(size_t(paths.size()));
        for (const QString& path : paths) {
            if (QFileInfo(path).isFile())
                objects.push_back(std::make_unique<QObject>());
        }
        benchmark::DoNotOptimize(objects.size());
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}
BENCHMARK(BM_OpenFilesBaseline)->Unit(benchmark::kMillisecond);

void BM_InsertItemsIntoGroup(benchmark::State& state)
{
    EnsureApplication();
    auto project = std::make_unique<TProject>(nullptr, false);
    auto manager = std::make_unique<TDocManager>(project.get(), false);
    TBenchType type;
    const QStringList& paths = BenchFiles();
    for (auto _ : state) {
        state.PauseTiming();
        TFileGroup* group = project->createFileGroup(2, TFileGroupId(), true);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            auto* item = new TFileItem(&type);
            item->paths = TFilePathUnion(paths[i % paths.size()]);
            group->addItem(item);
        }
        state.PauseTiming();
        project->closeFileGroup(group->groupId(), TProject::kCloseSilently);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InsertItemsIntoGroup)->Unit(benchmark::kMicrosecond);

// The containers a group keeps its items in, without the bookkeeping.
void BM_InsertItemsBaseline(benchmark::State& state)
{
    const QStringList& paths = BenchFiles();
    for (auto _ : state) {
        QList<TFilePathUnion*> list;
        QHash<int64_t, TFilePathUnion*> index;
        for (int i = 0; i < 1000; ++i) {
            auto* item = new TFilePathUnion(paths[i % paths.size()]);
            list.append(item);
            index.insert(i, item);
        }
        benchmark::DoNotOptimize(index.size());
        qDeleteAll(list);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InsertItemsBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
