// Listing a folder of 10,000 files (half of them matching) for file-name
// completion beside QDir::entryList with the same name filters.

#include "tests/support/offscreen_application.h"
#include "foundation/paths/file_dialog_filter.h"
#include "lib.qtx/source/widgets/folder_completion.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

constexpr int kFileCount = 10000;

// Made once below the program's folder, removed at exit.
const QString& FolderOfFiles()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QString path;
    if (!folder) {
        EnsureOffscreenApplication("bench_qtx_widgets");
        folder = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath()
                                                 + QStringLiteral("/completion-bench-XXXXXX"));
        path = folder->path();
        for (int i = 0; i < kFileCount; ++i) {
            QFile file(path + QStringLiteral("/take %1.%2").arg(i).arg(i % 2 ? QStringLiteral("wav")
                                                                              : QStringLiteral("txt")));
            (void)file.open(QIODevice::WriteOnly);
        }
    }
    return path;
}

void BM_FolderContentsModel(benchmark::State& state)
{
    const QString& folder = FolderOfFiles();
    const TFileDialogFilter filters(QStringLiteral("Wave|*.wav;*.wave"), QString(), QString(), true);
    for (auto _ : state) {
        TFolderContentsModel model(nullptr);
        model.setFolder(folder, filters);
        benchmark::DoNotOptimize(model.fileNames().size());
    }
}
BENCHMARK(BM_FolderContentsModel)->Unit(benchmark::kMillisecond);

void BM_QDirEntryList(benchmark::State& state)
{
    const QString& folder = FolderOfFiles();
    for (auto _ : state) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.wav"), QStringLiteral("*.wave")},
                                                         QDir::Files, QDir::Name | QDir::IgnoreCase);
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_QDirEntryList)->Unit(benchmark::kMillisecond);

} // namespace
