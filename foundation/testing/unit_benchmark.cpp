#include "foundation/testing/unit_benchmark.h"

#include "foundation/testing/unit_test_runner.h"

#include <vector>

namespace UnitTest {

namespace {

// Collects the runs in place of the library's console output; the runner
// prints the result itself.
class TCollectingReporter final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& report) override
    {
        runs.insert(runs.end(), report.begin(), report.end());
    }

    std::vector<Run> runs;
};

} // namespace

std::string NextMeasurementName()
{
    static int64_t counter = 0;
    return "UnitMeasurement" + std::to_string(++counter);
}

TMeasurement RunMeasurement(const char* title, const std::string& registeredName)
{
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, "^" + registeredName + "$");
    // The library offers no removal of one benchmark; measurements are the
    // only registrations in a process that runs unit tests.
    benchmark::ClearRegisteredBenchmarks();

    TMeasurement measurement;
    for (const benchmark::BenchmarkReporter::Run& run : reporter.runs) {
        if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
            continue;
        if (run.error_occurred) {
            LogFormatted("{0}: not measured: {1}\n", title ? title : "", run.error_message);
            return measurement;
        }
        if (run.iterations > 0) {
            measurement.iterations = run.iterations;
            measurement.secondsPerIteration = run.real_accumulated_time / double(run.iterations);
            measurement.measured = true;
        }
    }
    if (measurement.measured) {
        LogFormatted("{0}: {1} per iteration ({2} iterations)\n", title ? title : "",
                     FormatDuration(measurement.secondsPerIteration), measurement.iterations);
    } else {
        LogFormatted("{0}: not measured\n", title ? title : "");
    }
    return measurement;
}

} // namespace UnitTest
