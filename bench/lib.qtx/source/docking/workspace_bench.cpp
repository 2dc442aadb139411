// Applying a workspace layout of 16 tool windows (two columns of two tab
// groups with four tabs each) to a shown workspace, from clearing its dock
// tree to the last tab; beside making the same 16 panels in four plain
// QTabWidgets in the same QSplitter tree, without any layout.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/workspace.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int kWorkspaceBenchGroups = 4;
constexpr int kWorkspaceBenchTabs = 4;
constexpr QSize kWorkspaceBenchWindow(1024, 720);

class TWorkspaceBenchPanel : public QWidget, public APanel
{
public:
    explicit TWorkspaceBenchPanel(const TContentId& id)
        : APanel(this, kDockFitsWide | kDockFitsTall, id)
    {
    }
    QString contentText(int) const override { return QString::fromLatin1(contentId().key); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return parentWidget() ? 1 : 0; }
    QSize minimumSizeHint() const override { return {60, 40}; }
    QSize sizeHint() const override { return {160, 120}; }
};

QByteArray WorkspaceBenchKey(int group, int tab)
{
    return QByteArray("Tool") + QByteArray::number(group) + '.' + QByteArray::number(tab);
}

void WorkspaceBenchHooks()
{
    EnsureOffscreenApplication("bench_qtx_docking");
    DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray&, QWidget* parent) {
        return new TTabGroup(parent, nullptr, false, key);
    };
    DockSpaceHooks().createPanel = [](const TContent& content, bool& pending) -> APanel* {
        pending = false;
        return new TWorkspaceBenchPanel(content.id);
    };
}

TWorkspaceLayout WorkspaceBenchLayout(const TWorkspace& workspace)
{
    TWorkspaceLayout layout = workspace.wk_captureLayout();
    TDockLayoutNode& root = layout.dockSiteLayout.dockSpace;
    root = TDockLayoutNode();
    root.type = 1;
    root.key = "{root}";
    root.relativeSize = kWorkspaceBenchWindow.width();
    root.absoluteSize = kWorkspaceBenchWindow.height();
    for (int column = 0; column < 2; ++column) {
        TDockLayoutNode split;
        split.type = 2;
        split.key = QByteArray("{column") + QByteArray::number(column) + '}';
        split.relativeSize = 0.5;
        for (int row = 0; row < 2; ++row) {
            const int group = column * 2 + row;
            TDockLayoutNode leaf;
            leaf.type = TDockLayoutNode::kTabGroupLeaf;
            leaf.key = QByteArray("{group") + QByteArray::number(group) + '}';
            leaf.relativeSize = 0.5;
            leaf.currentIndex = 0;
            for (int tab = 0; tab < kWorkspaceBenchTabs; ++tab)
                leaf.contents.append(TContent(QByteArray("Common"), WorkspaceBenchKey(group, tab)));
            split.children.append(leaf);
        }
        root.children.append(split);
    }
    return layout;
}

void BM_WorkspaceApplyLayout16ToolWindows(benchmark::State& state)
{
    WorkspaceBenchHooks();
    TWorkspace workspace(nullptr, QStringLiteral("Bench"), "BenchWorkspace", QByteArray(), 0, QByteArray(),
                         TWorkspace::kWindowOptionEdgeBars);
    workspace.resize(kWorkspaceBenchWindow);
    workspace.show();
    QCoreApplication::processEvents();
    const TWorkspaceLayout layout = WorkspaceBenchLayout(workspace);
    for (auto _ : state) {
        workspace.wk_clearDockLayout();
        workspace.wk_applyLayout(layout);
        benchmark::DoNotOptimize(workspace.dockSite()->dockSpace()->panels().size());
    }
    if (workspace.dockSite()->dockSpace()->panels().size() != kWorkspaceBenchGroups * kWorkspaceBenchTabs)
        state.SkipWithError("the layout did not make 16 panels");
    workspace.wk_clearDockLayout();
    DockSpaceHooks() = TDockSpaceHooks();
}
BENCHMARK(BM_WorkspaceApplyLayout16ToolWindows)->Unit(benchmark::kMicrosecond);

void BM_WorkspacePlainTabWidgets16Panels(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    host.resize(kWorkspaceBenchWindow);
    host.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        auto* root = new QSplitter(Qt::Horizontal, &host);
        for (int column = 0; column < 2; ++column) {
            auto* split = new QSplitter(Qt::Vertical, root);
            for (int row = 0; row < 2; ++row) {
                const int group = column * 2 + row;
                auto* tabs = new QTabWidget(split);
                for (int tab = 0; tab < kWorkspaceBenchTabs; ++tab) {
                    const QByteArray key = WorkspaceBenchKey(group, tab);
                    tabs->addTab(new TWorkspaceBenchPanel(TContentId(QByteArray("Common"), key)),
                                 QString::fromLatin1(key));
                }
            }
        }
        layout->addWidget(root);
        root->show();
        benchmark::DoNotOptimize(root->count());
        delete root;
    }
}
BENCHMARK(BM_WorkspacePlainTabWidgets16Panels)->Unit(benchmark::kMicrosecond);

} // namespace
