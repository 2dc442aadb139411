// Meters and views format many values per second: each formatter per call,
// beside a plain Qt or printf baseline that builds a similar text.
#include "foundation/numbers/frequency_text.h"
#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/numbers/time_text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// Amplitudes that vary per call, as a meter's do.
double Amplitude(int64_t i)
{
    return 0.001 + double(i & 1023) / 1024.0;
}

void BM_LevelToString(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelToString(Amplitude(++i), 0x001, 0x1201, u"-"));
}
BENCHMARK(BM_LevelToString);

void BM_LevelToString8(benchmark::State& state)
{
    int64_t i = 0;
    QByteArray text;
    for (auto _ : state) {
        LevelToString(text, Amplitude(++i), 0x001, 0x1201, "-");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LevelToString8);

void BM_LevelBaselineQStringNumber(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(20.0 * std::log10(Amplitude(++i)), 'f', 1) + QStringLiteral(" dB"));
}
BENCHMARK(BM_LevelBaselineQStringNumber);

void BM_ByteSizeToString(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteSizeToString(double(1234567 + 4096 * (++i & 1023)), 0x802));
}
BENCHMARK(BM_ByteSizeToString);

void BM_ClockTime(benchmark::State& state)
{
    const TTimeFormatContext context(48000);
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeToString(double(178800000 + 4801 * (++i & 1023)), 0x3C1, context));
}
BENCHMARK(BM_ClockTime);

void BM_Timecode(benchmark::State& state)
{
    TTimeFormatContext context(48000);
    context.setOptions(TTimeFormatContext::kDropFrame);
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeToString(double(178800000 + 4801 * (++i & 1023)), 0x0C0002, context));
}
BENCHMARK(BM_Timecode);

void BM_TimecodeBaselinePrintf(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        const int64_t frames = (178800000 + 4801 * (++i & 1023)) / 1920;
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", int(frames / 90000),
                                         int(frames / 1500 % 60), int(frames / 25 % 60), int(frames % 25));
        benchmark::DoNotOptimize(QString::fromLatin1(text, length));
    }
}
BENCHMARK(BM_TimecodeBaselinePrintf);

void BM_FrequencyAsHertz(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FrequencyToString(20.0 + double(++i & 1023) * 19.5, 0x10, nullptr, 0x101, 440.0));
}
BENCHMARK(BM_FrequencyAsHertz);

void BM_FrequencyAsNote(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FrequencyToString(20.0 + double(++i & 1023) * 19.5, 0x20, nullptr, 0, 440.0));
}
BENCHMARK(BM_FrequencyAsNote);

} // namespace
