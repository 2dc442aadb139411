// Reading and writing a plug-in registry sized key file (a few thousand
// sections of a dozen values), beside splitting the same text into lines.
#include "foundation/archives/archive_key.h"
#include "foundation/settings/config.h"

#include <benchmark/benchmark.h>

#include <QtCore/QList>

namespace {

constexpr int kSections = 3000;

QByteArray RegistryText()
{
    TConfig config("PlugIns", 0);
    for (int s = 0; s < kSections; ++s) {
        config.openSection(TArchiveKey("Plugin", s));
        config.writeText("/usr/lib/vst3/Some Vendor/Some Effect.vst3", "Path");
        config.writeString(QStringLiteral("Some Effect %1").arg(s), "Name8");
        for (int v = 0; v < 10; ++v)
            config.writeInt(v * s, TArchiveKey("Value", v));
        const char state[32] = {1, 2, 3};
        config.writeData(state, sizeof state, "State");
        config.leaveSection();
    }
    return config.serialize();
}

void BM_ConfigParse(benchmark::State& state)
{
    const QByteArray text = RegistryText();
    TConfig config("PlugIns", 0);
    for (auto _ : state) {
        config.parse(text.constData(), text.size());
        benchmark::DoNotOptimize(config.root().children);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ConfigParse)->Unit(benchmark::kMillisecond);

void BM_ConfigSerialize(benchmark::State& state)
{
    const QByteArray text = RegistryText();
    TConfig config("PlugIns", 0);
    config.parse(text.constData(), text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(config.serialize());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ConfigSerialize)->Unit(benchmark::kMillisecond);

// Baseline: cutting the same text into trimmed lines and nothing more.
void BM_SplitLinesBaseline(benchmark::State& state)
{
    const QByteArray text = RegistryText();
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const QByteArray& line : text.split('\n'))
            lines += line.trimmed().isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_SplitLinesBaseline)->Unit(benchmark::kMillisecond);

} // namespace
