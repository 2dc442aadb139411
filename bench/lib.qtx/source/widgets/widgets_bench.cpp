// One cross-fade frame of a 1920 x 1080 widget beside QPainter drawing the
// old and the new image with opacity; and the numeric spin box's value ->
// text -> value round trip beside QDoubleSpinBox's own conversion.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"
#include "lib.qtx/source/widgets/widget_animation.h"

#include <benchmark/benchmark.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDoubleSpinBox>

namespace {

void EnsureApplication()
{
    EnsureOffscreenApplication("bench_qtx_widgets");
}

constexpr QSize kFrameSize(1920, 1080);

QImage Gradient(QColor from, QColor to)
{
    QImage image(kFrameSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kFrameSize.width(), kFrameSize.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

void BM_CrossFadeFrame(benchmark::State& state)
{
    EnsureApplication();
    TWidgetAnimation animation;
    animation.setFromImage(Gradient(Qt::black, Qt::blue));
    animation.setToImage(Gradient(Qt::white, Qt::red));
    QImage canvas(kFrameSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    float progress = 0.1f;
    for (auto _ : state) {
        animation.drawBlend(&painter, canvas.rect(), progress);
        progress = progress > 0.8f ? 0.1f : progress + 0.1f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameSize.width() * kFrameSize.height());
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);

// Baseline: the old image, then the new one over it with the opacity.
void BM_PainterOpacityFrame(benchmark::State& state)
{
    EnsureApplication();
    const QImage from = Gradient(Qt::black, Qt::blue);
    const QImage to = Gradient(Qt::white, Qt::red);
    QImage canvas(kFrameSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    double progress = 0.1;
    for (auto _ : state) {
        painter.setOpacity(1.0);
        painter.drawImage(0, 0, from);
        painter.setOpacity(progress);
        painter.drawImage(0, 0, to);
        progress = progress > 0.8 ? 0.1 : progress + 0.1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameSize.width() * kFrameSize.height());
}
BENCHMARK(BM_PainterOpacityFrame)->Unit(benchmark::kMillisecond);

constexpr double kValues[] = {0.0, 1.5, -12.25, 99.125, 1234.5, -0.001, 42.0, 7.875};

// The box reads the value back from its editor's text, as at a commit.
void BM_NumericSpinBoxRoundTrip(benchmark::State& state)
{
    EnsureApplication();
    TNumericSpinBox box;
    box.setRange(-10000.0, 10000.0);
    box.setNumDecimals(3);
    double sum = 0;
    size_t index = 0;
    for (auto _ : state) {
        const QString text = box.textFromValue(kValues[index]);
        box.fullTextLineEdit()->setText(text);
        sum += box.valueFromText();
        index = (index + 1) % std::size(kValues);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NumericSpinBoxRoundTrip);

// Baseline: QDoubleSpinBox's own conversion, through its editor as well.
struct TEditorDoubleSpinBox : QDoubleSpinBox
{
    using QDoubleSpinBox::lineEdit;
};

void BM_QDoubleSpinBoxRoundTrip(benchmark::State& state)
{
    EnsureApplication();
    TEditorDoubleSpinBox box;
    box.setRange(-10000.0, 10000.0);
    box.setDecimals(3);
    double sum = 0;
    size_t index = 0;
    for (auto _ : state) {
        const QString text = box.textFromValue(kValues[index]);
        box.lineEdit()->setText(text);
        sum += box.valueFromText(box.lineEdit()->text());
        index = (index + 1) % std::size(kValues);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_QDoubleSpinBoxRoundTrip);

} // namespace
