// Switching among 50 open files in one file tab group of the edit area:
// the project makes the next file item current and the edit area runs its
// activation sequence (tab, view, active document, ribbon, visited views);
// beside QTabWidget::setCurrentIndex over 50 plain pages.

#include "tests/support/offscreen_application.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_groups.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QTabWidget>

#include <memory>
#include <vector>

namespace {

constexpr int kEditAreaBenchFiles = 50;

class TEditAreaBenchDocument : public TDocument
{
public:
    using TDocument::TDocument;
};

class TEditAreaBenchType : public TMetaDocument
{
public:
    TEditAreaBenchType()
        : TMetaDocument("Wave", 0x1, "150")
    {
        m_displayName = QStringLiteral("Wave");
        m_flags |= EFlag::PrimaryFileType;
    }

    IDocView* createView(QObject* parent, TDocument* document) override
    {
        return new TDocView(qobject_cast<QWidget*>(parent), document);
    }
};

void EditAreaBenchSettle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// The project, its documents and the edit area with every file's view made.
struct TEditAreaBenchScene
{
    TEditAreaBenchScene()
    {
        EnsureOffscreenApplication("bench_qtx_mainwindow");
        SetRunModeFromFirstArgument(u"--unit_test");
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TEditAreaBenchType>();
        project->start();
        area = std::make_unique<TEditArea>();
        DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray& custom, QWidget* parent) {
            return static_cast<ATabGroup*>(new TFileItemTabbedArea(parent, key, custom));
        };
        TEditArea* editArea = area.get();
        DocumentUiHooks().chooseDockPlace = [editArea](TFileGroupId& group, bool, int hint) {
            TDockPlace place;
            place.code = kPlaceEnd;
            place.area = editArea->FindHostTabGroupKey(EDocType(hint), true, &group);
            return place;
        };
        area->setupContent();
        area->resize(1200, 800);
        area->show();
        area->instantiateActiveProjectTabGroups(TFileItemId(), false);
        for (int i = 0; i < kEditAreaBenchFiles; ++i) {
            documents.emplace_back(new TEditAreaBenchDocument(type.get(), QString()));
            items.push_back(project->insertDoc(documents.back(), EVisibility::Persistent,
                                               TDocViewPlacement::makeDefault(), EExecution::Asynchronous));
            EditAreaBenchSettle();
        }
    }

    ~TEditAreaBenchScene()
    {
        area.reset();
        documents.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineActiveView(nullptr);
        project.reset();
        type.reset();
        manager.reset();
        DockSpaceHooks() = TDockSpaceHooks();
        DocumentUiHooks() = TDocumentUiHooks();
    }

    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TEditAreaBenchType> type;
    std::unique_ptr<TEditArea> area;
    std::vector<TRetainPtr<TDocument>> documents;
    std::vector<TFileItemId> items;
};

void BM_EditAreaSwitchAmongOpenFiles(benchmark::State& state)
{
    TEditAreaBenchScene scene;
    if (scene.area->liveVisitedViews().size() < kEditAreaBenchFiles / 2) {
        state.SkipWithError("the files did not get their views");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        scene.project->activateFileItem(scene.items[next], false, BTakeFocus(false));
        next = (next + 7) % scene.items.size();
    }
    benchmark::DoNotOptimize(scene.area->activeDocument.data());
}
BENCHMARK(BM_EditAreaSwitchAmongOpenFiles);

void BM_EditAreaBaselineTabWidget(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_mainwindow");
    QTabWidget tabs;
    for (int i = 0; i < kEditAreaBenchFiles; ++i)
        tabs.addTab(new QWidget(), QString::number(i));
    tabs.resize(1200, 800);
    tabs.show();
    int next = 0;
    for (auto _ : state) {
        tabs.setCurrentIndex(next);
        next = (next + 7) % kEditAreaBenchFiles;
    }
    benchmark::DoNotOptimize(tabs.currentIndex());
}
BENCHMARK(BM_EditAreaBaselineTabWidget);

} // namespace
