// Cue-point detection over a 10 s stereo window, as the views ask for it on
// every cursor move, beside a plain float read of the same window; and the
// pitch of a one-second selection at 192 kHz (the largest transform,
// 262144 points), run on the main thread, against a 16 ms frame.

#include "source/audio_process/pitch_detection.h"
#include "source/audio_process/range_read_write.h"
#include "source/audio_process/transient_detection.h"
#include "source/wave/wave.h"
#include "source/wave/wave_model.h"

#include "foundation/files/memory_file.h"
#include "tests/support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Interleaved float frames: struck notes every 400 ms over a steady tone.
TRetainPtr<TWave> TransientBenchWave(int32_t rate, int32_t channels, int64_t frames)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * channels * 4));
    auto* out = reinterpret_cast<float*>(memory->bytes.data());
    const int64_t period = rate * 2 / 5;
    for (int64_t n = 0; n < frames; ++n) {
        const double t = double(n % period) / rate;
        const double hit = 0.8 * std::exp(-t / 0.05) * std::sin(2 * M_PI * 211.0 * t);
        const double tone = 0.05 * std::sin(2 * M_PI * 440.0 * double(n) / rate);
        for (int32_t c = 0; c < channels; ++c)
            out[n * channels + c] = float(hit + tone);
    }
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat32, channels, rate),
                                   BUntitledCopy(true));
}

TCuePointRequest TransientBenchRequest(int32_t rate)
{
    TCuePointRequest request;
    request.position = 5 * int64_t(rate); // the window is the whole 10 s
    request.channelMask = 0b11;
    request.count = 2;
    request.detectOnsets = true;
    request.detectEnds = true;
    return request;
}

void BM_TransientDetection10sStereo(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    const int32_t rate = int32_t(state.range(0));
    TRetainPtr<TWave> wave = TransientBenchWave(rate, 2, 10 * int64_t(rate));
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    const TCuePointRequest request = TransientBenchRequest(rate);
    size_t found = 0;
    for (auto _ : state) {
        const TCuePointResult result = DetectAudioCuePoints(version, request);
        found = result.onsets.size() + result.ends.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["cue_points"] = double(found);
}
BENCHMARK(BM_TransientDetection10sStereo)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_TransientWindowPlainRead10sStereo(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    const int32_t rate = int32_t(state.range(0));
    TRetainPtr<TWave> wave = TransientBenchWave(rate, 2, 10 * int64_t(rate));
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    const TCuePointRequest request = TransientBenchRequest(rate);
    TSampleBuffer<float> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadCuePointWindow(version, request, &buffer));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransientWindowPlainRead10sStereo)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_PitchDetectionLargestTransform(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    constexpr int32_t kRate = 192000;
    TRetainPtr<TWave> wave = TransientBenchWave(kRate, 2, kRate);
    float pitch = 0.0f;
    for (auto _ : state) {
        pitch = DetectPitch(*wave, {0, kRate - 1}, kStereoLeftRight);
        benchmark::DoNotOptimize(pitch);
    }
    state.counters["frame_budget_ms"] = 16.0;
    state.counters["hz"] = double(pitch);
}
BENCHMARK(BM_PitchDetectionLargestTransform)->Unit(benchmark::kMillisecond);

} // namespace
