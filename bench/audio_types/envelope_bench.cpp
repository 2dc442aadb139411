// Rendering an envelope into a block of audio, beside the plain constant
// scale of the same block that it must come close to.

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_application.h"
#include "audio_types/envelope/envelope_registry.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "audio_types/envelope/envelope_snapshot.h"
#include "dsp/vector/vector_scale.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBlock = 2048;

struct TFixture
{
    TFixture()
    {
        TEnvelope e;
        e.typeKey.code = kVolume;
        e.resetVolume(441000, 44100, nullptr, false);
        e.points[0].flags |= 0x00100000; // a sinus fade-in: 99 rendered points
        e.insertPoint(200000, 0.5f, 0);
        envelope = TRetainPtr<TEnvelope>(new TEnvelope(e));
        envelope->render(cache);
        snapshot.insert(envelope->uid, cache.stateOf(envelope->uid).rendered);
        pair.first = envelope;
        pair.second = envelope;
        pair.count = 1;
        for (auto& c : samples)
            c.assign(kBlock, 0.5);
        buffers[0] = samples[0].data();
        buffers[1] = samples[1].data();
    }

    TEnvelopeRenderCache cache;
    TEnvelopeSnapshot snapshot;
    TRetainPtr<TEnvelope> envelope;
    TEnvelopePair pair;
    std::vector<double> samples[2];
    double* buffers[2];
};

void BM_ConstantScaleBaseline(benchmark::State& state)
{
    TFixture f;
    for (auto _ : state) {
        VectorScaleInPlace(0.999, f.buffers[0], kBlock);
        VectorScaleInPlace(0.999, f.buffers[1], kBlock);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(BM_ConstantScaleBaseline);

// The block at position range(0): inside the curved fade-in, or in the sustain ramp.
void BM_ApplyEnvelopeToBlock(benchmark::State& state)
{
    TFixture f;
    const int64_t position = state.range(0);
    for (auto _ : state) {
        applyEnvelopes(f.pair, &f.snapshot, 441001, f.buffers, 2, position, kBlock, 1.0, kPanLawNone);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(BM_ApplyEnvelopeToBlock)->Arg(10000)->Arg(150000);

void BM_RenderCurvedEnvelope(benchmark::State& state)
{
    TFixture f;
    for (auto _ : state) {
        f.envelope->render(f.cache);
        benchmark::DoNotOptimize(f.cache.stateOf(f.envelope->uid).rendered.constData());
    }
}
BENCHMARK(BM_RenderCurvedEnvelope);

} // namespace
