// The dock space over 30 tab groups (five rows of six): the drop-size check
// that runs on every mouse move of a docking drag, beside the minimum size
// hint of the same tree of plain QSplitters and widgets; and restoring the
// tree from its layout node, beside building it from plain widgets.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int kBenchRows = 5;
constexpr int kBenchColumns = 6;
constexpr QSize kBenchPanelMinimum(40, 30);

class TBenchPanel : public QWidget, public APanel
{
public:
    explicit TBenchPanel(const QByteArray& key)
        : APanel(this, kDockFitsWide | kDockFitsTall, TContentId(QByteArray("Common"), key))
    {
    }
    QString contentText(int) const override { return {}; }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return 1; }
    QSize minimumSizeHint() const override { return kBenchPanelMinimum; }
    QSize sizeHint() const override { return kBenchPanelMinimum; }
};

// One panel per group is all the benchmark needs.
class TBenchGroup : public QWidget, public ATabGroup
{
public:
    TBenchGroup(const QByteArray& key, QWidget* parent)
        : QWidget(parent)
        , ATabGroup(this, key)
    {
    }
    ~TBenchGroup() override { markDestroying(); }

    int tg_insertTabContent(int, const TContent&, bool) override { return -1; }
    int tg_insertPanel(int, APanel* panel) override
    {
        m_panel = panel;
        panel->dockWidget()->setParent(this);
        return 0;
    }
    APanel* tg_removeTabAt(int) override
    {
        APanel* panel = m_panel;
        tg_removePanel(panel);
        return panel;
    }
    void tg_removePanel(APanel* panel) override
    {
        if (panel && panel == m_panel) {
            panel->dockWidget()->setParent(nullptr);
            m_panel = nullptr;
        }
    }
    void tg_setCurrentIndex(int) override {}
    int tg_currentIndex() const override { return m_panel ? 0 : -1; }
    QWidget* tg_tabBar() const override { return nullptr; }
    bool tg_isTabEnabled(int) const override { return true; }
    int tg_numTabs() const override { return m_panel ? 1 : 0; }
    int tg_indexOfPanel(APanel* panel) const override { return panel && panel == m_panel ? 0 : -1; }
    TContent tg_contentAt(int) const override { return m_panel ? m_panel->content() : TContent(); }
    TContentId tg_contentIdAt(int) const override { return m_panel ? m_panel->contentId() : TContentId(); }
    bool tg_isTabPending(int) const override { return false; }
    APanel* tg_panelAt(int index) const override { return index == 0 ? m_panel : nullptr; }
    APanel* tg_currentPanel() const override { return m_panel; }
    void tg_updateTab(int) override {}
    void tg_setTabEnabled(int, bool, bool) override {}
    void tg_setTabLabelHidden(int, bool) override {}
    QSize minimumSizeHint() const override
    {
        return adjustForPending(m_panel ? kBenchPanelMinimum : QSize(20, 20));
    }

private:
    APanel* m_panel = nullptr;
};

void BenchInstallHooks()
{
    EnsureOffscreenApplication("bench_qtx_docking");
    DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray&, QWidget* parent) {
        return new TBenchGroup(key, parent);
    };
    DockSpaceHooks().createPanel = [](const TContent& content, bool& pending) -> APanel* {
        pending = false;
        return new TBenchPanel(content.id.key);
    };
}

QByteArray BenchKey(int row, int column)
{
    return QByteArray("P") + QByteArray::number(row) + '.' + QByteArray::number(column);
}

// A shown window whose dock space holds five rows of six groups.
struct TBenchDockWindow
{
    TBenchDockWindow()
    {
        auto* layout = new QVBoxLayout(&site);
        layout->setContentsMargins(0, 0, 0, 0);
        space = new TDockSpace(&site, "Bench");
        layout->addWidget(space);
        site.resize(1600, 1000);
        site.show();
        for (int row = 0; row < kBenchRows; ++row) {
            auto* first = new TBenchPanel(BenchKey(row, 0));
            space->dock(first, TDockLocation(space, kDockBottom, -1));
            ATabGroup* left = first->hostGroup();
            for (int column = 1; column < kBenchColumns; ++column) {
                auto* panel = new TBenchPanel(BenchKey(row, column));
                space->dock(panel, TDockLocation(left, kDockRight, -1));
                left = panel->hostGroup();
            }
        }
        QCoreApplication::processEvents();
    }

    // The application and the factories come before any widget.
    struct TBenchSetUp
    {
        TBenchSetUp() { BenchInstallHooks(); }
    } setUp;
    QWidget site;
    TDockSpace* space = nullptr;
};

void BM_DockSpaceDropSizeCheck(benchmark::State& state)
{
    TBenchDockWindow window;
    TBenchPanel dragged("Dragged");
    const QList<ATabGroup*> groups = window.space->tabGroups();
    int next = 0;
    for (auto _ : state) {
        const bool fits = window.space->canDockBeside(&dragged, groups[next]);
        benchmark::DoNotOptimize(fits);
        next = (next + 1) % int(groups.size());
    }
    state.SetLabel(std::to_string(groups.size()) + " groups");
}
BENCHMARK(BM_DockSpaceDropSizeCheck);

// Baseline: the minimum size hint of the same tree of plain splitters.
void BM_PlainSplitterTreeMinimumSize(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    QSplitter root(Qt::Vertical);
    for (int row = 0; row < kBenchRows; ++row) {
        auto* line = new QSplitter(Qt::Horizontal);
        for (int column = 0; column < kBenchColumns; ++column) {
            auto* leaf = new QWidget;
            leaf->setMinimumSize(kBenchPanelMinimum);
            line->addWidget(leaf);
        }
        root.addWidget(line);
    }
    root.resize(1600, 1000);
    root.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(root.minimumSizeHint());
}
BENCHMARK(BM_PlainSplitterTreeMinimumSize);

void BM_DockSpaceRestoreLayout(benchmark::State& state)
{
    TBenchDockWindow window;
    TDockLayoutNode node;
    window.space->captureLayout(node);
    for (auto _ : state) {
        window.space->restoreLayout(node, false, false);
        benchmark::DoNotOptimize(window.space->topWidget());
    }
}
BENCHMARK(BM_DockSpaceRestoreLayout)->Unit(benchmark::kMicrosecond);

// Baseline: the same tree of splitters, groups and panels built and sized
// directly, then thrown away.
void BM_PlainSplitterTreeBuild(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    QWidget site;
    auto* layout = new QVBoxLayout(&site);
    layout->setContentsMargins(0, 0, 0, 0);
    site.resize(1600, 1000);
    site.show();
    const QList<int> rowSizes(kBenchRows, 1000 / kBenchRows);
    const QList<int> columnSizes(kBenchColumns, 1600 / kBenchColumns);
    for (auto _ : state) {
        auto* root = new QSplitter(Qt::Vertical, &site);
        root->resize(site.size());
        for (int row = 0; row < kBenchRows; ++row) {
            auto* line = new QSplitter(Qt::Horizontal, root);
            for (int column = 0; column < kBenchColumns; ++column) {
                auto* group = new QWidget(line);
                auto* panel = new QWidget(group);
                panel->setMinimumSize(kBenchPanelMinimum);
                line->addWidget(group);
            }
            line->setSizes(columnSizes);
            root->addWidget(line);
        }
        root->setSizes(rowSizes);
        layout->addWidget(root);
        root->show();
        benchmark::DoNotOptimize(root);
        delete root;
    }
}
BENCHMARK(BM_PlainSplitterTreeBuild)->Unit(benchmark::kMicrosecond);

} // namespace
