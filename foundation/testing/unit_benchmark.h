#pragma once

// Measurement inside benchmark fixtures of the unit-test runner: the body
// runs under the micro-benchmark library until its timing is stable.
//
//   UNIT_BENCHMARK(Paths, joinSpeed)
//   {
//       UnitTest::Measure("join", [&] { UnitTest::KeepValue(Join(a, b)); });
//   }

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace UnitTest {

struct TMeasurement
{
    double secondsPerIteration = 0.0; // wall-clock time
    int64_t iterations = 0;
    bool measured = false; // false when the library reported an error
};

// The library's name of the next measurement; unique in the process.
std::string NextMeasurementName();
// Runs the benchmark registered under the name, prints
// "<title>: <time> per iteration (<n> iterations)" and drops the registration.
TMeasurement RunMeasurement(const char* title, const std::string& registeredName);

template <typename Body>
TMeasurement Measure(const char* title, Body&& body)
{
    const std::string registeredName = NextMeasurementName();
    benchmark::RegisterBenchmark(registeredName.c_str(), [&body](benchmark::State& state) {
        for ([[maybe_unused]] auto iteration : state)
            body();
    });
    return RunMeasurement(title, registeredName);
}

// Keeps the optimiser from dropping a computed value.
template <typename T>
inline void KeepValue(T&& value)
{
    benchmark::DoNotOptimize(value);
}

} // namespace UnitTest
