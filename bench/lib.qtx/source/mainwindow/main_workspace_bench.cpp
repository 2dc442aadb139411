// The program's main window from construction to shown, with its edit
// area, dock site, menus and commands; beside a bare QMainWindow in the
// same process.

#include "tests/support/offscreen_application.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMainWindow>

#include <memory>

namespace {

void MainWorkspaceBenchSettle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_MainWorkspaceConstructedAndShown(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_mainwindow");
    if (!FindActionDescriptor(QByteArrayLiteral("ActOpenWave")))
        RegisterProgramCommandTables();
    if (!FindActionDescriptor(QByteArrayLiteral("ActSave")))
        RegisterActionDescriptors(kCommandTable6);
    SetRunModeFromFirstArgument(u"--unit_test");
    auto project = std::make_unique<TProject>(nullptr, false);
    auto manager = std::make_unique<TDocManager>(project.get(), false);
    project->start();
    auto windowManager = std::make_unique<TWindowManager>();
    for (auto _ : state) {
        auto* window = new TMainWorkspace;
        window->resize(1200, 800);
        window->show();
        MainWorkspaceBenchSettle();
        state.PauseTiming();
        delete window;
        MainWorkspaceBenchSettle();
        state.ResumeTiming();
    }
    windowManager.reset();
    project.reset();
    manager.reset();
}
BENCHMARK(BM_MainWorkspaceConstructedAndShown)->Unit(benchmark::kMillisecond);

void BM_MainWorkspaceBaselineMainWindow(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_mainwindow");
    for (auto _ : state) {
        auto* window = new QMainWindow;
        window->resize(1200, 800);
        window->show();
        MainWorkspaceBenchSettle();
        state.PauseTiming();
        delete window;
        MainWorkspaceBenchSettle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWorkspaceBaselineMainWindow)->Unit(benchmark::kMillisecond);

} // namespace
