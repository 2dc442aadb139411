// Reading a 20 s mono file after 1,000 splice edits, beside reading a file
// of the same length that was never edited: the segment lists must not make
// reading slower than a handful of extra seeks. And the 1,000 splices
// themselves, which cost by segments, not by frames.

#include "source/audio_process/paste_operations.h"
#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave/wave_model.h"

#include "foundation/files/memory_file.h"
#include "tests/support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kPasteBenchRate = 44100;
constexpr int64_t kPasteBenchClip = 441; // 10 ms
constexpr int32_t kPasteBenchEdits = 1000;

TRetainPtr<TWave> PasteBenchWave(int64_t frames, float level)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * 4));
    auto* out = reinterpret_cast<float*>(memory->bytes.data());
    for (int64_t n = 0; n < frames; ++n)
        out[n] = level * float(std::sin(double(n) * 0.01));
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat32, 1, kPasteBenchRate),
                                   BUntitledCopy(true));
}

// 1,000 inserts of the clip at positions spread over the file.
void PasteBenchSplice(TWave& wave, TWave& clip)
{
    for (int32_t i = 0; i < kPasteBenchEdits; ++i) {
        const int64_t position = (int64_t(i) * 7919 * 37) % wave.length();
        PasteAudioRange(wave, {}, clip, TAudioRange({0, kPasteBenchClip - 1}, 1), {position, 1}, {}, false);
    }
}

void BM_PasteReadAfterSplices(benchmark::State& state)
{
    const bool edited = state.range(0) != 0;
    const int64_t base = 20 * int64_t(kPasteBenchRate) - kPasteBenchEdits * kPasteBenchClip;
    const TRetainPtr<TWave> wave = PasteBenchWave(edited ? base : 20 * int64_t(kPasteBenchRate), 0.5f);
    if (edited) {
        const TRetainPtr<TWave> clip = PasteBenchWave(kPasteBenchClip, -0.25f);
        PasteBenchSplice(*wave, *clip);
    }
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    TSampleBuffer<double> buffer;
    for (auto _ : state) {
        ReadVersionRange(version, TAudioRange({0, version->length() - 1}, 1), &buffer, kStereoLeftRight);
        benchmark::DoNotOptimize(buffer.channel(0)[buffer.length() - 1]);
    }
    state.SetLabel(edited ? "after 1000 splices" : "unedited");
    state.SetItemsProcessed(state.iterations() * version->length());
}
BENCHMARK(BM_PasteReadAfterSplices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PasteThousandSplices(benchmark::State& state)
{
    const TRetainPtr<TWave> clip = PasteBenchWave(kPasteBenchClip, -0.25f);
    for (auto _ : state) {
        state.PauseTiming();
        const TRetainPtr<TWave> wave = PasteBenchWave(10 * int64_t(kPasteBenchRate), 0.5f);
        state.ResumeTiming();
        PasteBenchSplice(*wave, *clip);
        benchmark::DoNotOptimize(wave->length());
    }
}
BENCHMARK(BM_PasteThousandSplices)->Unit(benchmark::kMillisecond);

} // namespace
