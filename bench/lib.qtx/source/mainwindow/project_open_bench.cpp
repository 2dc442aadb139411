// A project of 200 file items with tabs but no open documents, shown by the
// edit area: every item gets a tab, only the current one a document and a
// view (the "views" counter says how many exist; it must be 1). Beside a
// plain QTabBar of 200 tabs with one page in a QStackedWidget.

#include "tests/support/offscreen_application.h"
#include "foundation/paths/file_path_union.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_groups.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>

#include <memory>
#include <string>

namespace {

constexpr int kProjectOpenBenchItems = 200;

class TProjectOpenBenchDocument : public TDocument
{
public:
    using TDocument::TDocument;
};

class TProjectOpenBenchType : public TMetaDocument
{
public:
    TProjectOpenBenchType()
        : TMetaDocument("Wave", 0x1, "150")
    {
        m_displayName = QStringLiteral("Wave");
        m_openFilterText = QStringLiteral("{pob}Bench File (*.pob)|*.pob|");
        m_defaultExtension = QStringLiteral("pob");
        m_flags |= EFlag::PrimaryFileType;
    }

    TRetainPtr<TDocument> openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool, bool, bool,
                                       const TOpenContext&, bool*) override
    {
        ++opened;
        return TRetainPtr<TDocument>(new TProjectOpenBenchDocument(this, path));
    }

    IDocView* createView(QObject* parent, TDocument* document) override
    {
        return new TDocView(qobject_cast<QWidget*>(parent), document);
    }

    int opened = 0;
};

void ProjectOpenBenchSettle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The files the items name; empty, the type never reads them.
struct TProjectOpenBenchFiles
{
    TProjectOpenBenchFiles()
    {
        for (int i = 0; i < kProjectOpenBenchItems; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("item%1.pob").arg(i, 3, 10, QChar(u'0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                paths.append(path);
        }
    }

    QTemporaryDir folder;
    QStringList paths;
};

// A started project whose active file group holds the closed items, and an
// edit area that has not shown it yet.
struct TProjectOpenBenchScene
{
    explicit TProjectOpenBenchScene(const QStringList& paths)
    {
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TProjectOpenBenchType>();
        project->start();
        // As a loaded project has them: each item had a tab, no document is open.
        for (const QString& path : paths) {
            bool existed = false;
            const TFileItemId id = project->insertFileItemFromFilePathUnion(TFilePathUnion(path), false, &existed);
            if (TFileItem* item = project->findFileItem(id, TFileGroupId())) {
                item->setOpen(true);
                ++items;
            }
        }
        area = std::make_unique<TEditArea>();
        TEditArea* editArea = area.get();
        DockSpaceHooks().createTabGroup = [editArea](const QByteArray& key, const QByteArray& custom,
                                                     QWidget* parent) {
            auto* group = new TFileItemTabbedArea(parent, key, custom);
            QObject::connect(group, &TTabGroup::currentChanged, editArea, &TEditArea::_SelectedFileTab);
            return static_cast<ATabGroup*>(group);
        };
        DockSpaceHooks().isFileItemArea = [](ATabGroup* group) {
            return dynamic_cast<TFileItemTabbedArea*>(group) != nullptr;
        };
        DocumentUiHooks().chooseDockPlace = [editArea](TFileGroupId& group, bool, int hint) {
            return TDockPlace(editArea->FindHostTabGroupKey(EDocType(hint), true, &group), kPlaceEnd);
        };
        area->setupContent();
        area->resize(1200, 800);
        area->show();
    }

    ~TProjectOpenBenchScene()
    {
        area.reset();
        ProjectOpenBenchSettle();
        DefineActiveView(nullptr);
        project.reset();
        type.reset();
        manager.reset();
        DockSpaceHooks() = TDockSpaceHooks();
        DocumentUiHooks() = TDocumentUiHooks();
    }

    int tabCount() const
    {
        int count = 0;
        if (area->dockSite != nullptr) {
            for (ATabGroup* group : area->dockSite->dockSpace()->tabGroups()) {
                if (auto* files = dynamic_cast<TFileItemTabbedArea*>(group))
                    count += files->count();
            }
        }
        return count;
    }

    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TProjectOpenBenchType> type;
    std::unique_ptr<TEditArea> area;
    int items = 0;
};

void BM_ProjectOf200ItemsOpensOneView(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_mainwindow");
    SetRunModeFromFirstArgument(u"--unit_test");
    const TProjectOpenBenchFiles files;
    if (files.paths.size() != kProjectOpenBenchItems) {
        state.SkipWithError("the item files could not be made");
        return;
    }
    int views = 0;
    int tabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<TProjectOpenBenchScene>(files.paths);
        if (scene->items != kProjectOpenBenchItems) {
            state.SkipWithError("the project did not take every item");
            return;
        }
        state.ResumeTiming();
        scene->area->instantiateActiveProjectTabGroups(TFileItemId(), false);
        ProjectOpenBenchSettle();
        state.PauseTiming();
        views = int(scene->area->findChildren<TDocView*>().size());
        tabs = scene->tabCount();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["views"] = views;
    state.counters["tabs"] = tabs;
    if (views != 1 || tabs != kProjectOpenBenchItems) {
        static std::string failure;
        failure = "expected one view and a tab per item, got " + std::to_string(views) + " views and "
                  + std::to_string(tabs) + " tabs";
        state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_ProjectOf200ItemsOpensOneView)->Unit(benchmark::kMillisecond);

void BM_ProjectOf200ItemsBaselineTabBar(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_mainwindow");
    for (auto _ : state) {
        QWidget host;
        auto* tabs = new QTabBar(&host);
        auto* pages = new QStackedWidget(&host);
        for (int i = 0; i < kProjectOpenBenchItems; ++i)
            tabs->addTab(QStringLiteral("item%1.pob").arg(i, 3, 10, QChar(u'0')));
        pages->addWidget(new QWidget);
        tabs->setCurrentIndex(0);
        host.resize(1200, 800);
        pages->resize(1200, 760);
        host.show();
        ProjectOpenBenchSettle();
        benchmark::DoNotOptimize(tabs->count());
    }
}
BENCHMARK(BM_ProjectOf200ItemsBaselineTabBar)->Unit(benchmark::kMillisecond);

} // namespace
