// Cache hits of named icons, style images and coloured icons, each beside a
// plain QPixmapCache::find of a ready key; and a colour scheme switch over
// 2,000 widgets beside re-setting the application palette under stock
// fusion; a 40-button tool bar and a 1,000-row tree view painted under the
// program's style beside stock fusion (the style images read per paint are
// counted: none once the first paint loaded them).

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_resources.h"
#include "lib.qtx/source/style/tool_button_panel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleFactory>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    EnsureOffscreenApplication("bench_qtx_style");
    InitStyleResources();
    SetColorScheme(kLightColorScheme);
}

void BM_PixmapCacheFindBaseline(benchmark::State& state)
{
    EnsureApplication();
    QPixmap pixmap(16, 16);
    const QString key = QStringLiteral(":/modernstyle/controls/frame/inner_shadow.pngsz0c00000000c000000");
    QPixmapCache::insert(key, pixmap);
    for (auto _ : state) {
        QPixmap found;
        benchmark::DoNotOptimize(QPixmapCache::find(key, &found));
    }
}
BENCHMARK(BM_PixmapCacheFindBaseline);

void BM_NamedIconHit(benchmark::State& state)
{
    EnsureApplication();
    (void)GetNamedIcon("check 16");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetNamedIcon("check 16").cacheKey());
}
BENCHMARK(BM_NamedIconHit);

void BM_StyleImageHit(benchmark::State& state)
{
    EnsureApplication();
    (void)GetStyleImage("controls/frame/inner_shadow");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetStyleImage("controls/frame/inner_shadow").cacheKey());
}
BENCHMARK(BM_StyleImageHit);

void BM_StyleImageSliceHit(benchmark::State& state)
{
    EnsureApplication();
    const QString name = QStringLiteral("tab/close_icon");
    (void)GetStyleImageSlice(name, 0x30002, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetStyleImageSlice(name, 0x30002, false).cacheKey());
}
BENCHMARK(BM_StyleImageSliceHit);

void BM_ColoredIconHit(benchmark::State& state)
{
    EnsureApplication();
    OpenColoredIconCache();
    const QIcon icon = GetNamedIcon("check 16");
    (void)ColorizeIcon(icon, QColor(Qt::red));
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorizeIcon(icon, QColor(Qt::red)).cacheKey());
}
BENCHMARK(BM_ColoredIconHit);

// 2,000 widgets of common kinds in one shown window.
std::unique_ptr<QWidget> ManyWidgets()
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    for (int i = 0; i < 500; ++i) {
        layout->addWidget(new QLabel(QStringLiteral("label")));
        layout->addWidget(new QPushButton(QStringLiteral("button")));
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QCheckBox(QStringLiteral("check")));
    }
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void BM_PaletteResetUnderFusion(benchmark::State& state)
{
    EnsureApplication();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    const std::unique_ptr<QWidget> window = ManyWidgets();
    QPalette palettes[2] = {QApplication::style()->standardPalette(), QPalette(QColor(60, 60, 60))};
    int turn = 0;
    for (auto _ : state) {
        QApplication::setPalette(palettes[turn ^= 1]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PaletteResetUnderFusion)->Unit(benchmark::kMillisecond);

void BM_SchemeSwitch(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir settings;
    SetPaletteSettingsFolder(settings.path());
    QApplication::setStyle(new TModernStyle);
    QApplication::setPalette(CurrentStyleColors()->basePalette);
    const std::unique_ptr<QWidget> window = ManyWidgets();
    int turn = 0;
    for (auto _ : state) {
        SetColorScheme((turn ^= 1) ? kDarkColorScheme : kLightColorScheme);
        RefreshColorScheme();
        QCoreApplication::processEvents();
    }
    SetPaletteSettingsFolder(QString());
}
BENCHMARK(BM_SchemeSwitch)->Unit(benchmark::kMillisecond);

// 40 tool buttons, every other one checked so that panels are drawn.
std::unique_ptr<QToolBar> FortyButtonToolBar()
{
    auto bar = std::make_unique<QToolBar>();
    for (int i = 0; i < 40; ++i) {
        QAction* action = bar->addAction(GetNamedIcon("check 16"), QStringLiteral("tool"));
        action->setCheckable(true);
        action->setChecked(i % 2 == 0);
    }
    bar->resize(bar->sizeHint());
    bar->show();
    QCoreApplication::processEvents();
    return bar;
}

void PaintToolBar(benchmark::State& state)
{
    const std::unique_ptr<QToolBar> bar = FortyButtonToolBar();
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    bar->render(&image);
    const int64_t readsBefore = ImageFileReadCount();
    for (auto _ : state) {
        image.fill(Qt::white);
        bar->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["imageReadsPerPaint"] =
        benchmark::Counter(double(ImageFileReadCount() - readsBefore), benchmark::Counter::kAvgIterations);
}

void BM_ToolBarPaintUnderFusion(benchmark::State& state)
{
    EnsureApplication();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    PaintToolBar(state);
}
BENCHMARK(BM_ToolBarPaintUnderFusion)->Unit(benchmark::kMicrosecond);

void BM_ToolBarPaintUnderModernStyle(benchmark::State& state)
{
    EnsureApplication();
    // The panel strip the buttons draw, in the cache where the style finds it.
    QImage strip(24, 120, QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(30, 110, 210));
    const TImageResource resource(
        ResourceFilePath(QStringLiteral(":/modernstyle/"), BuildGroupButtonImagePath(TStyleOptionGroupButton())),
        false);
    if (resource.pixmap.isNull())
        QPixmapCache::insert(resource.key(), QPixmap::fromImage(strip));
    QApplication::setStyle(new TModernStyle);
    QApplication::setPalette(CurrentStyleColors()->basePalette);
    PaintToolBar(state);
}
BENCHMARK(BM_ToolBarPaintUnderModernStyle)->Unit(benchmark::kMicrosecond);

// 100 checkable rows of 9 checkable children each, all expanded: 1,000 rows
// with branch arrows and check indicators.
std::unique_ptr<QTreeView> ThousandRowTreeView(QStandardItemModel& model)
{
    for (int row = 0; row < 100; ++row) {
        auto* parent = new QStandardItem(QStringLiteral("folder %1").arg(row));
        parent->setCheckable(true);
        for (int child = 0; child < 9; ++child) {
            auto* item = new QStandardItem(QStringLiteral("item %1").arg(child));
            item->setCheckable(true);
            item->setCheckState(child % 2 ? Qt::Checked : Qt::Unchecked);
            parent->appendRow(item);
        }
        model.appendRow(parent);
    }
    auto view = std::make_unique<QTreeView>();
    view->setModel(&model);
    view->expandAll();
    view->resize(400, 600);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void PaintTreeView(benchmark::State& state)
{
    QStandardItemModel model;
    const std::unique_ptr<QTreeView> view = ThousandRowTreeView(model);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&image); // loads what the first paint needs
    const int64_t readsBefore = ImageFileReadCount();
    int scroll = 0;
    for (auto _ : state) {
        // A different stretch of rows each time.
        view->verticalScrollBar()->setValue((scroll += 7) % view->verticalScrollBar()->maximum());
        image.fill(Qt::white);
        view->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["imageReadsPerPaint"] =
        benchmark::Counter(double(ImageFileReadCount() - readsBefore), benchmark::Counter::kAvgIterations);
}

void BM_TreeViewPaintUnderFusion(benchmark::State& state)
{
    EnsureApplication();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    PaintTreeView(state);
}
BENCHMARK(BM_TreeViewPaintUnderFusion)->Unit(benchmark::kMicrosecond);

void BM_TreeViewPaintUnderModernStyle(benchmark::State& state)
{
    EnsureApplication();
    QApplication::setStyle(new TModernStyle);
    QApplication::setPalette(CurrentStyleColors()->basePalette);
    PaintTreeView(state);
}
BENCHMARK(BM_TreeViewPaintUnderModernStyle)->Unit(benchmark::kMicrosecond);

} // namespace
