#pragma once

// The test mode of this process, read once from the command line by the
// start-up before any other thread starts, then only read.

#include <QtCore/QByteArray>
#include <QtCore/QString>

enum ETestMode : int {
    kNoTestMode = 0,
    kIntegrationTestMode = 1,   // "--testIntegration"
    kIntegrationUiTestMode = 2, // "--testIntegrationUi" with a test name
    kBenchmarkTestMode = 3,     // "--testBenchmark"
    kUnitTestMode = 4,          // "--unit_test"
};

extern int TestMode;
// Modes 1, 3 and 4: no user interface.
extern bool HeadlessRun;
// The test name pattern given after "--testIntegrationUi".
extern QByteArray IntegrationTestName;
// The text after "--tester=".
extern QString TesterName;
// An argument contains "--profilerContext".
extern bool ProfilerContext;
