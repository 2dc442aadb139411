#include "foundation/testing/unit_test_runner.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/logging/debugger_linux.h"
#include "foundation/logging/log_message_handler.h"

#include <QtCore/QString>

#include <fmt/chrono.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <iterator>

namespace UnitTest {

namespace {

const char* NullSafe(const char* text)
{
    return text ? text : "";
}

double SecondsSince(int64_t startNs)
{
    return double(ElapsedNanoseconds() - startNs) / 1e9;
}

// "*" any run of characters (the empty one too), "?" one character, every
// other character itself with its letter case; the whole name must match.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool NodePassesFilters(const TRegistrationNode& node, const std::vector<std::string>& filters)
{
    if (filters.empty())
        return true;
    const std::string suiteName = NullSafe(node.suiteName);
    const std::string fullName = suiteName + "." + NullSafe(node.testName);
    for (const std::string& filter : filters) {
        const bool withTest = filter.find('.') != std::string::npos;
        if (WildcardMatch(filter, withTest ? fullName : suiteName))
            return true;
    }
    return false;
}

// Names come from the test declarations; escaping keeps the report
// well-formed should one hold a markup character.
std::string EscapeXml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Without a debugger attached the signal ends the process, as a breakpoint
// instruction would.
void BreakIntoDebugger()
{
    std::raise(SIGTRAP);
}

void ReportFailure(const std::string& message)
{
    TRunner& runner = Runner();
    if (runner.currentCase)
        runner.currentCase->failed = true;
    LogFormatted("{0}", message);
    if (runner.breakOnFailure)
        BreakIntoDebugger();
}

// An exception out of a fixture fails its case; the run goes on.
template <typename Step>
bool RunGuarded(Step&& step)
{
    std::string what = "unknown exception";
    try {
        step();
        return true;
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
    }
    TRunner& runner = Runner();
    if (runner.currentCase)
        runner.currentCase->failed = true;
    LogFormatted("\nFAILED: exception {0}\n", what);
    return false;
}

} // namespace

void AFixture::setTag(const char* tag)
{
    if (tag && std::strcmp(tag, "benchmark") == 0)
        m_benchmark = true;
}

void TSuite::addCase(std::string caseName, std::unique_ptr<AFixture> fixture)
{
    TCase& added = cases.emplace_back();
    added.name = std::move(caseName);
    added.fixture = std::move(fixture);
}

void TSectionTracker::reset()
{
    visited.clear();
    openSections.clear();
    firstPassSections.clear();
    firstPass = true;
    currentIndex = 0;
}

void TSectionTracker::beginPass()
{
    leafCompleted = false;
    deepestLevel = 0;
}

TSection::TSection(std::string name)
    : m_name(std::move(name))
{
    TSectionTracker& tracker = Runner().sections;
    if (tracker.openSections.empty()) {
        if (tracker.firstPass)
            tracker.firstPassSections.push_back(m_name);
        const auto found = std::find(tracker.firstPassSections.begin(), tracker.firstPassSections.end(), m_name);
        if (found != tracker.firstPassSections.end())
            tracker.currentIndex = int32_t(found - tracker.firstPassSections.begin());
    }
    tracker.openSections.push_back(m_name);
    tracker.deepestLevel = std::max(tracker.deepestLevel, int32_t(tracker.openSections.size()));
    m_level = tracker.deepestLevel;
}

TSection::~TSection()
{
    TSectionTracker& tracker = Runner().sections;
    if (m_level == tracker.deepestLevel && !tracker.leafCompleted && !tracker.visited.contains(m_name)) {
        tracker.visited.insert(m_name);
        tracker.leafCompleted = true;
        if (tracker.openSections.size() == 1)
            ++tracker.currentIndex;
    }
    if (!tracker.openSections.empty())
        tracker.openSections.pop_back();
}

bool ShouldEnterSection(std::string_view name)
{
    const TSectionTracker& tracker = Runner().sections;
    if (tracker.leafCompleted)
        return false;
    return !tracker.visited.contains(std::string(name));
}

TRunner& Runner()
{
    // Never destroyed: static initialisers of any file register into it.
    static TRunner* const runner = new TRunner;
    return *runner;
}

void AddRegistrationNode(TRegistrationNode* node)
{
    TRunner& runner = Runner();
    node->next = nullptr;
    if (runner.lastNode)
        runner.lastNode->next = node;
    else
        runner.firstNode = node;
    runner.lastNode = node;
}

TSuite* FindSuite(const char* name, int32_t typeIndex, char kind)
{
    for (const std::unique_ptr<TSuite>& suite : Runner().suites) {
        if (suite->name == NullSafe(name) && suite->typeIndex == typeIndex && suite->kind == kind)
            return suite.get();
    }
    return nullptr;
}

TSuite* AddSuite(const char* name, char kind)
{
    auto suite = std::make_unique<TSuite>();
    suite->name = NullSafe(name);
    suite->kind = kind;
    return Runner().suites.emplace_back(std::move(suite)).get();
}

void RegisterTest(const char* suiteName, const char* caseName, SuiteFunction suiteSetUp, SuiteFunction suiteTearDown,
                  std::unique_ptr<AFixture> fixture, char kind)
{
    TSuite* suite = FindSuite(suiteName, -1, kind);
    if (!suite) {
        suite = AddSuite(suiteName, kind);
        suite->setUp = suiteSetUp;
        suite->tearDown = suiteTearDown;
    }
    suite->addCase(NullSafe(caseName), std::move(fixture));
}

void RegisterTypedTest(const char* suiteName, const char* caseName, int32_t typeIndex, const std::type_info& type,
                       std::unique_ptr<AFixture> fixture)
{
    TSuite* suite = FindSuite(suiteName, typeIndex, 0);
    if (!suite) {
        suite = AddSuite(suiteName, 0);
        suite->typeIndex = typeIndex;
        suite->typeIdentity = &type;
    }
    suite->addCase(NullSafe(caseName), std::move(fixture));
}

void RegisterTypeName(const std::type_info& type, std::string name)
{
    Runner().typeNames[&type] = std::move(name);
}

std::string TypeDisplayName(const std::type_info& type)
{
    const std::map<const std::type_info*, std::string>& names = Runner().typeNames;
    for (const auto& [registered, name] : names) {
        if (*registered == type)
            return name;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::string SuiteDisplayName(const TSuite& suite)
{
    if (!suite.isTyped())
        return suite.name;
    return suite.name + "::" + TypeDisplayName(*suite.typeIdentity);
}

std::string CaseDisplayName(const TSuite& suite, const TCase& testCase)
{
    std::string name = suite.name + "." + testCase.name;
    if (suite.isTyped())
        name += "::" + TypeDisplayName(*suite.typeIdentity);
    return name;
}

void CountCheck(int32_t line)
{
    if (TSuite* suite = Runner().currentSuite) {
        suite->currentLine = line;
        ++suite->checks;
    }
}

void ReportCheck(bool expected, bool actual, const char* text1, const char* text2, const char* text3)
{
    if (expected == actual)
        return;
    const TSuite* suite = Runner().currentSuite;
    ReportFailure(fmt::format("\nFAILED: {0} {1} {2} (line {3})\n", NullSafe(text1), NullSafe(text2), NullSafe(text3),
                              suite ? suite->currentLine : 0));
}

void ReportCheckShort(bool expected, bool actual, const char* text1, const char* text2)
{
    if (expected == actual)
        return;
    const TSuite* suite = Runner().currentSuite;
    ReportFailure(fmt::format("\nFAILED: {0} {1} (line {2})\n", NullSafe(text1), NullSafe(text2),
                              suite ? suite->currentLine : 0));
}

void CheckClose(double a, double b, const char* text1, const char* text2, const char* text3)
{
    ReportCheck(true, std::fabs(a - b) <= 0.001, text1, text2, text3);
}

void CheckCloseTolerance(double a, double b, double tolerance, const char* text1, const char* text2,
                         const char* text3)
{
    ReportCheck(true, std::fabs(a - b) <= tolerance, text1, text2, text3);
}

void PrintToConsoleAndDebugger(std::string_view text)
{
    if (!Runner().log)
        return;
    // Linux consoles take UTF-8 as it is: there are no code pages to set.
    // Debugger output goes to standard error here, so it is written only
    // when a debugger listens; otherwise every line would show twice.
    static const bool debuggerAttached = IsDebuggerAttached();
    if (debuggerAttached)
        WriteDebuggerOutput(QString::fromUtf8(text.data(), qsizetype(text.size())));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string FormatDuration(double seconds)
{
    if (seconds == 0.0)
        return "0 s"; // an empty run still names its unit
    if (seconds >= 60.0) {
        // Clamped so that the conversion stays defined for absurd values.
        const auto whole = int64_t(std::min(std::floor(seconds), 9.0e18));
        const int64_t minutes = whole / 60;
        const int64_t rest = whole % 60;
        return rest == 0 ? fmt::format("{} min", minutes) : fmt::format("{} min {} s", minutes, rest);
    }
    if (seconds >= 1.0)
        return fmt::format("{:.1f} s", seconds);
    if (seconds >= 0.001)
        return fmt::format("{:.1f} ms", seconds * 1e3);
    if (seconds >= 0.000001)
        return fmt::format("{:.1f} \u00b5s", seconds * 1e6);
    return fmt::format("{:.1f} ns", seconds * 1e9);
}

int TRunner::run(int argc, const char* const* argv)
{
    parseOptions(argc, argv);
    registerPendingTests();
    for (const std::unique_ptr<TSuite>& suite : suites) {
        runSuite(*suite);
        totals.executed += suite->executed;
        totals.checks += suite->checks;
        totals.passed += suite->passed;
        totals.failed += suite->failed;
        totals.ignored += suite->ignored;
        totals.duration += suite->duration;
    }
    printSummary();
    int result = totals.failed > 0 ? 1 : 0;
    if (!reportPath.empty() && !writeReport())
        result = -5;
    suites.clear();
    return result;
}

void TRunner::parseOptions(int argc, const char* const* argv)
{
    // Every run starts afresh: a process may run more than once (its tests do).
    suites.clear();
    totals = {};
    filters.clear();
    startedNames.clear();
    reportPath.clear();
    log = true;
    minimalVerbosity = false;
    runTests = true;
    runBenchmarks = false;
    breakOnFailure = false;

    constexpr std::string_view xmlOutput = "--gtest_output=xml:";
    bool filtersFollow = false;
    bool testsAsked = false;
    for (int i = 0; i < argc; ++i) {
        if (!argv || !argv[i])
            continue;
        const std::string_view argument = argv[i];
        if (argument == "--gtest_break_on_failure") {
            breakOnFailure = true;
        } else if (const size_t at = argument.find(xmlOutput); at != std::string_view::npos) {
            reportPath = std::string(argument.substr(at + xmlOutput.size()));
        } else if (argument == "--benchmarks") {
            runBenchmarks = true;
            if (!testsAsked)
                runTests = false;
        } else if (argument == "--tests") {
            runTests = true;
            testsAsked = true;
        } else if (argument == "--filter") {
            filtersFollow = true;
        } else if (argument == "--nolog") {
            log = false;
        } else if (argument == "--min_verbose") {
            minimalVerbosity = true;
        } else if (filtersFollow) {
            filters.emplace_back(argument);
        }
    }
}

void TRunner::registerPendingTests()
{
    for (TRegistrationNode* node = firstNode; node; node = node->next) {
        if (NodePassesFilters(*node, filters)) {
            if (node->callback)
                node->callback();
        } else {
            ++totals.ignored;
        }
    }
}

void TRunner::runSuite(TSuite& suite)
{
    suite.executed = 0;
    suite.checks = 0;
    suite.passed = 0;
    suite.failed = 0;
    suite.ignored = 0;
    suite.duration = 0.0;
    suite.skipped = false;

    int selected = 0;
    for (TCase& testCase : suite.cases) {
        const bool benchmark = testCase.fixture && testCase.fixture->isBenchmark();
        testCase.ignored = !(benchmark ? runBenchmarks : runTests);
        testCase.failed = false;
        testCase.duration = 0.0;
        if (!testCase.ignored)
            ++selected;
    }
    if (selected == 0) {
        suite.skipped = true;
        suite.ignored = int32_t(suite.cases.size());
        return;
    }

    currentSuite = &suite;
    const int64_t startNs = ElapsedNanoseconds();
    const std::string displayName = SuiteDisplayName(suite);
    if (startedNames.insert(displayName).second && !minimalVerbosity)
        LogFormatted("Starting {0}\n", displayName);
    // Cases of a suite whose set-up threw fail without running.
    const bool suiteReady = !suite.setUp || RunGuarded(suite.setUp);

    for (TCase& testCase : suite.cases) {
        if (testCase.ignored) {
            ++suite.ignored;
            continue;
        }
        if (suiteReady)
            runCase(suite, testCase);
        else
            testCase.failed = true;
        if (testCase.failed)
            ++suite.failed;
    }
    suite.executed = int32_t(suite.cases.size()) - suite.ignored;
    suite.passed = suite.executed - suite.failed;

    if (suiteReady && suite.tearDown)
        RunGuarded(suite.tearDown);
    suite.duration = SecondsSince(startNs);
    LogFormatted("{0} took {1}\n", displayName, FormatDuration(suite.duration));
    currentSuite = nullptr;
}

void TRunner::runCase(TSuite& suite, TCase& testCase)
{
    currentCase = &testCase;
    if (!minimalVerbosity) {
        if (suite.isTyped())
            LogFormatted("\tSetUp Test Case {0} for type: {1}", testCase.name, TypeDisplayName(*suite.typeIdentity));
        else
            LogFormatted("\tSetUp Test Case {0}", testCase.name);
    }
    AFixture& fixture = *testCase.fixture;
    const bool ready = RunGuarded([&] { fixture.setUp(); });
    const int64_t startNs = ElapsedNanoseconds();
    sections.reset();
    if (ready) {
        RunGuarded([&] {
            do {
                sections.beginPass();
                fixture.run();
                sections.endPass();
            } while (sections.wantsAnotherPass());
        });
    }
    testCase.duration = SecondsSince(startNs);
    if (ready)
        RunGuarded([&] { fixture.tearDown(); });
    if (!minimalVerbosity) {
        LogFormatted("\n\tOutcome: {0} (", testCase.failed ? "FAIL" : testCase.ignored ? "IGNORED" : "PASS");
        LogFormatted("{0})\n", FormatDuration(testCase.duration));
    }
    currentCase = nullptr;
}

void TRunner::printSummary()
{
    constexpr int kMaxFailureLines = 20;
    int failureLines = 0;
    for (const std::unique_ptr<TSuite>& suite : suites) {
        for (const TCase& testCase : suite->cases) {
            if (!testCase.failed || failureLines == kMaxFailureLines)
                continue;
            LogFormatted("{0} failed\n", CaseDisplayName(*suite, testCase));
            if (++failureLines == kMaxFailureLines)
                LogFormatted("too many failures\n");
        }
    }
    LogFormatted("\n{0} tests done, with {1} checks in {2}\n", totals.executed, totals.checks,
                 FormatDuration(totals.duration));
    if (totals.failed > 0)
        LogFormatted("{0} tests passed, {1} ignored and {2} tests FAILED\n\n", totals.passed, totals.ignored, totals.failed);
    else
        LogFormatted("{0} tests PASSED and {1} ignored\n\n", totals.passed, totals.ignored);
}

bool TRunner::writeReport() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return false;
    const std::string timestamp = fmt::format("{:%FT%T}", local);

    std::FILE* file = std::fopen(reportPath.c_str(), "wb");
    if (!file)
        return false;
    static constexpr size_t kBufferSize = 32768;
    std::setvbuf(file, nullptr, _IOFBF, kBufferSize);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    fmt::format_to(std::back_inserter(text),
                   "<testsuites tests=\"{}\" failures=\"{}\" disabled=\"{}\" errors=\"0\" time=\"{}\" timestamp=\"{}\" "
                   "name=\"AllTests\">\n",
                   totals.executed, totals.failed, totals.ignored, FormatDuration(totals.duration), timestamp);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    for (const std::unique_ptr<TSuite>& suite : suites) {
        text.clear();
        const std::string suiteName = EscapeXml(suite->name);
        fmt::format_to(std::back_inserter(text),
                       "  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" disabled=\"{}\" errors=\"0\" time=\"{}\" "
                       "timestamp=\"{}\">\n",
                       suiteName, suite->cases.size(), suite->failed, suite->ignored, FormatDuration(suite->duration),
                       timestamp);
        for (const TCase& testCase : suite->cases) {
            if (testCase.ignored)
                continue;
            fmt::format_to(std::back_inserter(text),
                           "    <testcase name=\"{}\" status=\"run\" result=\"completed\" time=\"{}\" timestamp=\"{}\" "
                           "classname=\"{}\" />\n",
                           EscapeXml(testCase.name), FormatDuration(testCase.duration), timestamp, suiteName);
        }
        text += "  </testsuite>\n";
        written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    }
    constexpr std::string_view end = "</testsuites>\n";
    written = written && std::fwrite(end.data(), 1, end.size(), file) == end.size();
    written = written && std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

} // namespace UnitTest

int RunUnitTests(int argc, const char* const* argv)
{
    return UnitTest::Runner().run(argc, argv);
}
