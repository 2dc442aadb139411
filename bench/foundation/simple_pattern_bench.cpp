// The pattern matcher over long lines: first match, anchored and all
// matches for typical patterns, beside a plain QString search as baseline.

#include "foundation/patterns/simple_pattern.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <string>

namespace {

// A cue-sheet-like line of words and quoted names, repeated to the length.
std::u16string MakeLine(int length)
{
    const std::u16string unit = u"TRACK 01 AUDIO TITLE \"Take five (live)\" INDEX 01 00:00:00 128 kbps ";
    std::u16string line;
    while (int(line.size()) < length)
        line += unit;
    line.resize(std::size_t(length));
    return line;
}

void RunPattern(benchmark::State& state, const char16_t* pattern, int mode)
{
    const std::u16string line = MakeLine(int(state.range(0)));
    TSimplePatternHandle handle;
    CompilePattern(handle, pattern, 1);
    int count = 0;
    const auto counter = [](int, int, int, const char16_t*, void* userData) { ++*static_cast<int*>(userData); };
    for (auto _ : state) {
        count = 0;
        benchmark::DoNotOptimize(MatchPattern(handle, nullptr, line.c_str(), mode, counter, &count));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(line.size()) * 2);
    state.counters["matches"] = count;
}

// No match anywhere: the whole line is scanned once.
void BM_FirstMatchAbsent(benchmark::State& state)
{
    RunPattern(state, u"Quality [0-9]+", PatternFirstMatch);
}

// Every start scans to the end in a per-start matcher.
void BM_FirstMatchDotStar(benchmark::State& state)
{
    RunPattern(state, u"TRACK.*zz", PatternFirstMatch);
}

void BM_FirstMatchCapture(benchmark::State& state)
{
    RunPattern(state, u"/{{.+}/}", PatternFirstMatch);
}

void BM_AllTokens(benchmark::State& state)
{
    RunPattern(state, u"\"[^\"]*\"|[^ /t]+", PatternAllMatches);
}

void BM_AllBitRates(benchmark::State& state)
{
    RunPattern(state, u"[0-9]+ kbps", PatternAllMatches);
}

void BM_AllCapturedNumbers(benchmark::State& state)
{
    RunPattern(state, u"{[0-9]+}:{[0-9]+}", PatternAllMatches);
}

// Baseline: Qt's plain substring search for a text that is absent.
void BM_BaselineQStringIndexOf(benchmark::State& state)
{
    const std::u16string line = MakeLine(int(state.range(0)));
    const QStringView view(line.data(), qsizetype(line.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.indexOf(u"Quality 1"));
    state.SetBytesProcessed(state.iterations() * std::int64_t(line.size()) * 2);
}

constexpr int kKilobyte = 1 << 10;
constexpr int kMegabyte = 1 << 20;

BENCHMARK(BM_FirstMatchAbsent)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_FirstMatchDotStar)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_FirstMatchCapture)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_AllTokens)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_AllBitRates)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_AllCapturedNumbers)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);
BENCHMARK(BM_BaselineQStringIndexOf)->Arg(kKilobyte)->Arg(64 * kKilobyte)->Arg(kMegabyte);

} // namespace
