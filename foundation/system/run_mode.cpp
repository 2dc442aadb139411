#include "foundation/system/run_mode.h"

#include <atomic>

namespace {

std::atomic<bool> headless{false};

} // namespace

bool IsRegularRun() noexcept
{
    return !headless.load(std::memory_order_relaxed);
}

bool IsHeadlessRun() noexcept
{
    return headless.load(std::memory_order_relaxed);
}

void SetRunModeFromFirstArgument(QStringView firstArgument) noexcept
{
    // Exact switches only: "--testIntegrationUi" runs with its windows.
    const bool isHeadless = firstArgument == u"--testIntegration" || firstArgument == u"--testBenchmark"
        || firstArgument == u"--unit_test";
    headless.store(isHeadless, std::memory_order_relaxed);
}
