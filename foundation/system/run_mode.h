#pragma once

// Whether this process runs for a user or in a test mode without user
// interface. Anything that would show a window, wait for the user or write
// the user's state asks IsRegularRun first.

#include <QtCore/QStringView>

// False when the first command-line argument was "--testIntegration",
// "--testBenchmark" or "--unit_test"; true otherwise (also for
// "--testIntegrationUi"). Any thread.
bool IsRegularRun() noexcept;
bool IsHeadlessRun() noexcept;

// Set by the start-up from the first command-line argument, before other
// threads start.
void SetRunModeFromFirstArgument(QStringView firstArgument) noexcept;
