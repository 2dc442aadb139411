// The component base's text is read by plug-in parameters and the class registry
// many times: conversion, natural order and formatting, each beside the plain
// library call that does the same job.
#include "base/string.h"

#include <QtCore/QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace Halvorn;

namespace {

const char* const kNames[] = {"Take_07.wav", "Take_10.wav", "Take_2.wav", "Mix Bus 12", "Mix Bus 3", "Ambience"};

void BM_StringNarrowToWide(benchmark::State& state)
{
    for (auto _ : state) {
        String text("Gr\xc3\xbc\xc3\x9f" "e aus dem Studio", kCodePageUtf8, -1, true);
        benchmark::DoNotOptimize(text.wideText());
    }
}
BENCHMARK(BM_StringNarrowToWide);

void BM_QStringFromUtf8Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        QString text = QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e aus dem Studio");
        benchmark::DoNotOptimize(text.utf16());
    }
}
BENCHMARK(BM_QStringFromUtf8Baseline);

void BM_StringRepeatedWideRead(benchmark::State& state)
{
    String text("converted once", -1, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.wideText());
}
BENCHMARK(BM_StringRepeatedWideRead);

void BM_CompareNatural(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compareNatural(kNames[i % 6], kNames[(i + 1) % 6], false));
        ++i;
    }
}
BENCHMARK(BM_CompareNatural);

void BM_StrcmpBaseline(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strcmp(kNames[i % 6], kNames[(i + 1) % 6]));
        ++i;
    }
}
BENCHMARK(BM_StrcmpBaseline);

void BM_StringFormat(benchmark::State& state)
{
    String text;
    int i = 0;
    for (auto _ : state) {
        text.format("%s %d: %.2f dB", "Gain", ++i, -3.25);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_StringFormat);

void BM_SnprintfBaseline(benchmark::State& state)
{
    char text[64];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(text, sizeof(text), "%s %d: %.2f dB", "Gain", ++i, -3.25);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SnprintfBaseline);

} // namespace
