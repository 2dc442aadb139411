#pragma once

// Runs the program's built-in integration tests and benchmarks, chosen from
// the test registry by category and name pattern, inside the started
// application: from the start-up's test modes and from the workspace's test
// commands. Every function returns 0 when all selected tests passed, 1 when
// one failed and -1 when nothing ran (the registry holds a test twice, or no
// specific test is defined). Main thread; the tests run synchronously.
//
// Categories: "NoUi", "Ui", "BM"; an empty category selects all of them.
// Patterns are wildcard texts in UTF-8, matched anywhere in a test's name
// regardless of letter case; "*" selects every test.

#include <QtCore/QByteArray>

class QWidget;

// With showResult, "All Tests OK" or "Errors found, check console" follows
// in a message box.
int RunRegisteredTests(const QByteArray& category, const QByteArray& pattern, bool showResult);
// Without a pattern every test of the category runs.
int RunNoUiTests(bool patternGiven, const QByteArray& pattern, bool showResult);
int RunBenchmarks(bool patternGiven, const QByteArray& pattern, bool showResult);
int RunAllUiTests();
int RunAllBenchmarks();

// Asks for the pattern of the specific test, prefilled with the stored one.
// A confirmed non-empty answer is stored and gives true; otherwise the
// stored pattern stays and the answer is false.
bool AskSpecificTest(QWidget* parent);
// Runs the stored pattern over every category with the result box, asking
// for it first when none is stored.
int RunSpecificTest(QWidget* parent);
// The user-interface tests named after "--testIntegrationUi".
int RunUiTestsOfCommandLine();

// The stored pattern, setting "specificTest" of the group "IntegrationTests".
QByteArray SpecificTestPattern();
void SetSpecificTestPattern(const QByteArray& pattern);
