// A ribbon section of 12 panels (six tool buttons each) resized in 60 steps
// from 1800 down to 350 pixels and back, each step fitting the panels to the
// width (narrower forms, folding); beside a QHBoxLayout of the same panels
// resized through the same steps.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/docking/ribbon_panel.h"
#include "lib.qtx/source/docking/ribbon_section.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>

#include <memory>

namespace {

constexpr int kRibbonBenchPanels = 12;
constexpr int kRibbonBenchButtons = 6;
constexpr int kRibbonBenchSteps = 60;
constexpr int kRibbonBenchHeight = 100;

TRibbonPanel* MakeRibbonBenchPanel(int number, QWidget* parent)
{
    auto* panel = new TRibbonPanel(parent, QStringLiteral("Panel %1").arg(number), ARibbonPanel::ColumnFlow);
    for (int i = 0; i < kRibbonBenchButtons; ++i)
        panel->addAction(new QAction(QStringLiteral("Command %1").arg(i), panel));
    return panel;
}

// Down in 30 steps, up in 30.
int RibbonBenchWidth(int step)
{
    const int down = step < kRibbonBenchSteps / 2 ? step : kRibbonBenchSteps - 1 - step;
    return 1800 - down * 50;
}

void BM_RibbonSectionResize(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    // A child resizes at once; a top-level window waits for the platform.
    QWidget window;
    window.resize(1900, 200);
    auto* section = new TRibbonSection(&window, QByteArrayLiteral("Bench"), QStringLiteral("Bench"));
    for (int i = 0; i < kRibbonBenchPanels; ++i)
        section->addPanel(MakeRibbonBenchPanel(i, nullptr));
    section->resize(1800, kRibbonBenchHeight);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (int step = 0; step < kRibbonBenchSteps; ++step)
            section->resize(RibbonBenchWidth(step), kRibbonBenchHeight);
        benchmark::DoNotOptimize(section->placedWidth());
    }
    state.SetItemsProcessed(state.iterations() * kRibbonBenchSteps);
}
BENCHMARK(BM_RibbonSectionResize)->Unit(benchmark::kMicrosecond);

// Baseline: the same panels side by side in a QHBoxLayout.
void BM_RibbonPanelsInHBoxResize(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    QWidget window;
    window.resize(1900, 200);
    auto* row = new QWidget(&window);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < kRibbonBenchPanels; ++i)
        layout->addWidget(MakeRibbonBenchPanel(i, row));
    row->resize(1800, kRibbonBenchHeight);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (int step = 0; step < kRibbonBenchSteps; ++step)
            row->resize(RibbonBenchWidth(step), kRibbonBenchHeight);
        benchmark::DoNotOptimize(layout->geometry());
    }
    state.SetItemsProcessed(state.iterations() * kRibbonBenchSteps);
}
BENCHMARK(BM_RibbonPanelsInHBoxResize)->Unit(benchmark::kMicrosecond);

} // namespace
