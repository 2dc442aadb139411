// Rebuilding the recent-files menu of one type with 1,000 entries, beside
// filling a plain QMenu with 1,000 actions of the same texts.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/document_ui/recent_file_menus.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

constexpr int kEntries = 1000;

void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_document_ui");
}

class TBenchType : public TMetaDocument
{
public:
    TBenchType()
        : TMetaDocument("BenchDoc", 0x8, "150")
    {
        m_openFilterText = QStringLiteral("{bnc}Bench File (*.bnc)|*.bnc|");
        m_defaultExtension = QStringLiteral("bnc");
        m_recentListName = "Recent Bench Files";
        m_openActionKey = "ActOpenBench";
        m_flags |= EFlag::PrimaryFileType | EFlag::MultipleSelection;
    }
};

// A manager whose history holds 1,000 closed files of the type.
struct TBenchWorld
{
    TBenchWorld()
    {
        EnsureApplication();
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TBenchType>();
        FileHistorySettings().lruMax = kEntries;
        FileHistorySettings().lruMaxEx = kEntries;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kEntries; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("take %1.bnc").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            manager->history().addRecentFile(path, "BenchDoc", now.addSecs(i), QDateTime(),
                                             TFilePathHistory::EContext::ClosingFile);
        }
        for (const TRecentFileEntry& entry : manager->history().recentFiles())
            texts.append(recentMenuText(entry.path, type.get()));
    }

    QTemporaryDir folder;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TBenchType> type;
    QStringList texts;
};

TBenchWorld& World()
{
    static TBenchWorld world;
    return world;
}

void BM_RecentFilesMenu1000(benchmark::State& state)
{
    TBenchWorld& world = World();
    TMenu menu(TMenu::PopupMenu, nullptr);
    int shown = 0;
    for (auto _ : state)
        shown = updateFileMenuForSingleDocType(world.manager->history(), nullptr, &menu, "BenchDoc",
                                               ESelectionCap::Multiple, false);
    if (shown != kEntries)
        state.SkipWithError("not every entry was listed");
}
BENCHMARK(BM_RecentFilesMenu1000)->Unit(benchmark::kMillisecond);

void BM_PlainMenu1000(benchmark::State& state)
{
    TBenchWorld& world = World();
    QMenu menu;
    for (auto _ : state) {
        menu.clear();
        for (const QString& text : std::as_const(world.texts)) {
            QAction* action = menu.addAction(text);
            action->setData(text);
        }
    }
}
BENCHMARK(BM_PlainMenu1000)->Unit(benchmark::kMillisecond);

} // namespace
