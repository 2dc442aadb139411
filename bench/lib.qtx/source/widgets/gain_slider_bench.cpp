// Building the master section fader's gain table (the law sampled over the
// whole range, then the best gain chosen per position) beside evaluating the
// law once per position.

#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/widgets/audio_controls/gain_slider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// The master section's law over -96 to +10 dB.
double GainBenchMasterLaw(double db, int maximumDb, int minimumDb)
{
    double c = std::clamp(db, double(minimumDb), double(maximumDb));
    if (c > 0)
        c *= 3;
    if (c < 0)
        c = minimumDb * std::sqrt(c / minimumDb);
    else if (c > 0)
        c = 3 * maximumDb * std::sqrt(c / (3 * maximumDb));
    return (c - minimumDb) * 9999.0 / (3 * maximumDb - minimumDb);
}

void BM_BuildMasterGainTable(benchmark::State& state)
{
    for (auto _ : state) {
        TGainLawTable table = BuildGainLawTable(GainBenchMasterLaw, -96, 10);
        benchmark::DoNotOptimize(table.gains.constData());
    }
}
BENCHMARK(BM_BuildMasterGainTable)->Unit(benchmark::kMillisecond);

// Baseline: the law evaluated once per position, with that dB value's gain.
void BM_MasterLawOncePerPosition(benchmark::State& state)
{
    QList<double> positions(kGainSliderPositions);
    QList<double> gains(kGainSliderPositions);
    for (auto _ : state) {
        for (int i = 0; i < kGainSliderPositions; ++i) {
            const double db = -96.0 + i * 106.0 / (kGainSliderPositions - 1);
            positions[i] = GainBenchMasterLaw(db, 10, -96);
            gains[i] = DbToGain(db);
        }
        benchmark::DoNotOptimize(positions.constData());
        benchmark::DoNotOptimize(gains.constData());
    }
}
BENCHMARK(BM_MasterLawOncePerPosition)->Unit(benchmark::kMillisecond);

} // namespace
