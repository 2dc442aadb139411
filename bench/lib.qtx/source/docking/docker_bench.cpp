// One rebuild of the docking controller's stickers as the pointer enters
// another tab group: the main window with 30 groups (five rows of six) and
// four control windows with a group each, all taking part. A rebuild must
// fit in one frame of 16 ms.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr QSize kDockerBenchPanelMinimum(40, 30);

class TDockerBenchPanel : public QWidget, public APanel
{
public:
    explicit TDockerBenchPanel(const QByteArray& key)
        : APanel(this, kDockFitsWide | kDockFitsTall, TContentId(QByteArray("Common"), key))
    {
    }
    QString contentText(int) const override { return QString::fromLatin1(contentId().key); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return parentWidget() ? 1 : 0; }
    QSize minimumSizeHint() const override { return kDockerBenchPanelMinimum; }
    QSize sizeHint() const override { return kDockerBenchPanelMinimum; }
};

QByteArray DockerBenchKey(int row, int column)
{
    return QByteArray("D") + QByteArray::number(row) + '.' + QByteArray::number(column);
}

void BM_DockerStickerRebuild(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_docking");
    DockSpaceHooks() = TDockSpaceHooks();
    InstallDockSiteHooks();
    DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray& custom, QWidget* parent) {
        return TTabGroupFactory().create(parent, key, custom);
    };
    WindowManagerHooks() = TWindowManagerHooks();

    auto manager = std::make_unique<TWindowManager>();
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* site = new TDockSite(window.get(), true, "Main");
    layout->addWidget(site);
    site->acceptTag("Common", true);
    manager->SetMainWindow(window.get(), site);
    manager->RegisterDockSpace(site->dockSpace());
    window->setGeometry(0, 0, 1600, 1000);
    window->show();

    // The groups own the docked panels; what is left goes at the end.
    QList<QPointer<TDockerBenchPanel>> panels;
    const auto makePanel = [&panels](const QByteArray& key) {
        auto* panel = new TDockerBenchPanel(key);
        panels.append(panel);
        return panel;
    };
    TDockSpace* space = site->dockSpace();
    for (int row = 0; row < 5; ++row) {
        TDockerBenchPanel* first = makePanel(DockerBenchKey(row, 0));
        space->dock(first, TDockLocation(space, kDockBottom, -1));
        ATabGroup* left = first->hostGroup();
        for (int column = 1; column < 6; ++column) {
            TDockerBenchPanel* panel = makePanel(DockerBenchKey(row, column));
            space->dock(panel, TDockLocation(left, kDockRight, -1));
            left = panel->hostGroup();
        }
    }
    for (int index = 0; index < TWindowManager::kControlWindowCount; ++index) {
        TControlWindow* control = manager->ShowControlWindow(index);
        control->setGeometry(index * 400, 1050, 380, 300);
        TDockSpace* controlSpace = control->findChild<TDockSite*>()->dockSpace();
        controlSpace->dock(makePanel("DockerBenchControl" + QByteArray::number(index)),
                           TDockLocation(controlSpace, kDockIntoGroup, -1));
    }
    QCoreApplication::processEvents();

    TDockerBenchPanel dragged("DockerBenchDragged");
    const QList<ATabGroup*> groups = space->tabGroups();
    {
        TDocker docker(nullptr, space, &dragged, kDockingAnywhere, kPickByClick, nullptr);
        docker.Start(manager->VisibleDockSpaces());
        int next = 0;
        for (auto _ : state) {
            QWidget* group = groups[next]->areaWidget();
            const bool rebuilt = docker.TrackCursor(group->mapToGlobal(group->rect().center()), true);
            benchmark::DoNotOptimize(rebuilt);
            next = (next + 1) % int(groups.size());
        }
        state.SetLabel(std::to_string(groups.size()) + " groups, " + std::to_string(docker.spaces().size())
                       + " spaces; frame 16 ms");
    }
    for (int index = 0; index < TWindowManager::kControlWindowCount; ++index)
        delete manager->existingControlWindow(index);
    window.reset();
    for (const QPointer<TDockerBenchPanel>& panel : std::as_const(panels))
        delete panel.data();
    manager.reset();
    DockSpaceHooks() = TDockSpaceHooks();
}
BENCHMARK(BM_DockerStickerRebuild)->Unit(benchmark::kMillisecond);

} // namespace
