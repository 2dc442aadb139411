// Relayout of a ribbon section of eight panels for one resize step over a
// sweep of widths, beside a QToolBar holding the same actions; rebuilding
// the themed icons after a scheme switch, beside loading the same images
// into QIcons.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_layouts.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/themed_icons.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolBar>

#include <memory>

namespace {

constexpr int kPanels = 8;
constexpr int kActionsPerPanel = 6;
constexpr int kNarrowest = 400;
constexpr int kWidest = 1600;
constexpr int kStep = 40;

// Widgets need the application object; it stays to the end of the run.
void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_ribbon");
}

class TBenchPanel : public ARibbonPanel
{
public:
    int panelKind() const override { return ColumnFlow; }
    bool isFolded() const override { return false; }
    QString title() const override { return QStringLiteral("Panel"); }
    int titleWidth() const override { return 0; }
};

QList<QAction*> MakeActions(QObject* owner)
{
    QList<QAction*> actions;
    for (int i = 0; i < kPanels * kActionsPerPanel; ++i)
        actions.append(new QAction(QStringLiteral("Command %1").arg(i), owner));
    return actions;
}

int NextWidth(int width)
{
    width += kStep;
    return width > kWidest ? kNarrowest : width;
}

void BM_RibbonPanelsRelayout(benchmark::State& state)
{
    EnsureApplication();
    QWidget host;
    const QList<QAction*> actions = MakeActions(&host);
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int p = 0; p < kPanels; ++p) {
        auto* panel = new TBenchPanel;
        auto* layout = new TColumnFlowLayout(panel);
        for (int a = 0; a < kActionsPerPanel; ++a)
            layout->insertAction(a, actions.at(p * kActionsPerPanel + a));
        row->addWidget(panel);
    }
    host.show();
    int width = kNarrowest;
    for (auto _ : state) {
        host.resize(width, 90);
        row->activate();
        width = NextWidth(width);
    }
}
BENCHMARK(BM_RibbonPanelsRelayout);

void BM_ToolBarRelayout(benchmark::State& state)
{
    EnsureApplication();
    QToolBar toolBar;
    const QList<QAction*> actions = MakeActions(&toolBar);
    toolBar.addActions(actions);
    toolBar.show();
    int width = kNarrowest;
    for (auto _ : state) {
        toolBar.resize(width, 90);
        toolBar.layout()->activate();
        width = NextWidth(width);
    }
}
BENCHMARK(BM_ToolBarRelayout);

// One 16-pixel image per image name of the themed table, in a folder that
// lives to the end of the run.
const QStringList& IconImagePaths()
{
    static QTemporaryDir folder;
    static const QStringList paths = [] {
        BuildThemedIconTable();
        QStringList written;
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(255, 255, 255, 200));
        for (const QString& name : ThemedIconNames()) {
            const QString path = folder.filePath(ThemedIconTable()->value(name).image + QStringLiteral(".png"));
            if (!written.contains(path) && image.save(path))
                written.append(path);
        }
        SetThemedIconImageFolder(folder.path());
        return written;
    }();
    return paths;
}

void BM_ThemedIconsAfterSchemeSwitch(benchmark::State& state)
{
    EnsureApplication();
    IconImagePaths();
    int scheme = 0;
    RibbonHooks().colorScheme = [&scheme] { return scheme; };
    RibbonHooks().namedColor = [&scheme](const QString&, const QString&) {
        return scheme == 0 ? QColor(40, 40, 200) : QColor(200, 200, 240);
    };
    const QStringList names = ThemedIconNames();
    for (auto _ : state) {
        scheme = 2 - scheme;
        for (const QString& name : names) {
            QIcon icon = GetThemedIcon(name);
            benchmark::DoNotOptimize(icon.pixmap(QSize(16, 16)).cacheKey());
        }
    }
    RibbonHooks() = TRibbonHooks();
}
BENCHMARK(BM_ThemedIconsAfterSchemeSwitch);

void BM_PlainIconLoading(benchmark::State& state)
{
    EnsureApplication();
    const QStringList& paths = IconImagePaths();
    const QStringList names = ThemedIconNames();
    for (auto _ : state) {
        // As many icons as the table has names, from the same files.
        for (qsizetype i = 0; i < names.size(); ++i) {
            QIcon icon(paths.at(i % paths.size()));
            benchmark::DoNotOptimize(icon.pixmap(QSize(16, 16)).cacheKey());
        }
    }
}
BENCHMARK(BM_PlainIconLoading);

} // namespace
