// Roots and joins run on every path the program handles.
#include "foundation/paths/path.h"

#include <benchmark/benchmark.h>

namespace {

const QString kDrivePath = QStringLiteral("C:\\Users\\me\\Music\\Album\\take 12.wav");
const QString kLinuxPath = QStringLiteral("\\home\\me\\Music\\Album\\take 12.wav");
const QString kUncPath = QStringLiteral("\\\\server\\share\\Music\\Album\\take 12.wav");
const QString kRelativePath = QStringLiteral("Music\\Album\\take 12.wav");

const QString& PathOfKind(int64_t kind)
{
    switch (kind) {
    case 0:
        return kDrivePath;
    case 1:
        return kLinuxPath;
    case 2:
        return kUncPath;
    default:
        return kRelativePath;
    }
}

void BM_Root(benchmark::State& state)
{
    const QString& path = PathOfKind(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TPath::root(path, true));
}
BENCHMARK(BM_Root)->ArgName("drive|linux|unc|relative")->DenseRange(0, 3);

void BM_HasRoot(benchmark::State& state)
{
    const QString& path = PathOfKind(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TPath::hasRoot(path));
}
BENCHMARK(BM_HasRoot)->ArgName("drive|linux|unc|relative")->DenseRange(0, 3);

// Baseline for the joins: plain concatenation with one separator.
void BM_JoinBaselineConcat(benchmark::State& state)
{
    const QString folder = QStringLiteral("\\home\\me\\Music\\Album");
    const QString name = QStringLiteral("take 12.wav");
    for (auto _ : state)
        benchmark::DoNotOptimize(folder + u'\\' + name);
}
BENCHMARK(BM_JoinBaselineConcat);

void BM_JoinFolderAndName(benchmark::State& state)
{
    const QString folder = QStringLiteral("\\home\\me\\Music\\Album");
    const QString name = QStringLiteral("take 12.wav");
    for (auto _ : state)
        benchmark::DoNotOptimize(TPath(folder, name));
}
BENCHMARK(BM_JoinFolderAndName);

// A name with forward slashes makes the join convert them.
void BM_JoinNameWithSlashes(benchmark::State& state)
{
    const QString folder = QStringLiteral("/home/me/Music");
    const QString name = QStringLiteral("/Album/take 12.wav");
    for (auto _ : state)
        benchmark::DoNotOptimize(TPath(folder, name));
}
BENCHMARK(BM_JoinNameWithSlashes);

void BM_ParentPath(benchmark::State& state)
{
    const QString& path = PathOfKind(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TPath::parentPath(path));
}
BENCHMARK(BM_ParentPath)->ArgName("drive|linux|unc|relative")->DenseRange(0, 3);

} // namespace
