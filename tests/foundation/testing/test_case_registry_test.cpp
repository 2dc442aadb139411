#include "foundation/testing/test_case_registry.h"

#include "foundation/events/event_type_id.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Names of the built-in tests that ran, in order.
std::vector<std::string> ran;
int failingLine = 0;
bool scopeSeenInsideRun = false;

bool IntegrationScopeActive()
{
    const int64_t id = GetEventTypeId(nullptr, typeid(kIntegrationTest_tag));
    return FindTaskScope(CurrentThreadContext().taskScopes, TaskScopeKey(id)) != nullptr;
}

} // namespace

static constexpr int kFirstPassLine = __LINE__ + 1;
W_TEST(RegistryPass, first)
{
    ran.push_back("RegistryPass.first");
    W_CHECK(1 + 1 == 2);
    W_CHECK(true);
}

W_TEST(RegistryPass, second)
{
    ran.push_back("RegistryPass.second");
    W_CHECK(ran.size() >= 1);
}

W_TEST(RegistryFail, firstCheckFails)
{
    ran.push_back("RegistryFail.firstCheckFails");
    failingLine = __LINE__ + 1;
    W_CHECK(false);
    W_CHECK(false); // never reached
}

W_TEST(RegistryThrow, standardException)
{
    ran.push_back("RegistryThrow.standardException");
    throw std::runtime_error("disk gone");
}

W_TEST(RegistryThrow, otherException)
{
    ran.push_back("RegistryThrow.otherException");
    throw 42;
}

W_TEST(RegistryMixed, elevenChecks)
{
    ran.push_back("RegistryMixed.elevenChecks");
    for (int i = 0; i < 11; ++i)
        W_CHECK(i >= 0);
}

W_TEST(RegistryMixed, fails)
{
    ran.push_back("RegistryMixed.fails");
    W_CHECK(ran.empty());
}

W_TEST(RegistryScope, marksThread)
{
    ran.push_back("RegistryScope.marksThread");
    scopeSeenInsideRun = IntegrationScopeActive();
    W_CHECK(scopeSeenInsideRun);
}

W_TEST_OF_KIND(RegistryBench, measure, kTestKindBenchmark)
{
    ran.push_back("RegistryBench.measure");
    W_CHECK(true);
}

W_TEST_OF_KIND(RegistryUi, window, kTestKindUi)
{
    ran.push_back("RegistryUi.window");
    W_CHECK(true);
}

namespace {

struct TRunResult
{
    int code;
    std::vector<QString> lines; // informational lines of the default category
};

TRunResult RunSelection(const QByteArray& kind, const QByteArray& pattern)
{
    ran.clear();
    TLogCapture capture;
    TestSupport::TTestCaseCollectionPriv collection(kind, pattern);
    const int code = RunTestCases(collection);
    TRunResult result{code, {}};
    for (const TCapturedMessage& message : capture.take()) {
        if (message.type == QtInfoMsg)
            result.lines.push_back(message.text);
    }
    return result;
}

struct TRegistrySelectionCase
{
    const char* kind;
    const char* pattern;
    std::vector<std::string> expectedRuns;
    const char* report;
};

TEST(TestCaseRegistryTest, KindAndPatternSelectTheTests)
{
    const TRegistrySelectionCase cases[] = {
        {"", "RegistryPass", {"RegistryPass.first", "RegistryPass.second"}, "All Tests OK (3 assertions in 2 test cases)"},
        {"NoUi", "registrypass", {"RegistryPass.first", "RegistryPass.second"}, "All Tests OK (3 assertions in 2 test cases)"},
        {"", "gistryPa", {"RegistryPass.first", "RegistryPass.second"}, "All Tests OK (3 assertions in 2 test cases)"},
        {"", "Registry?ass", {"RegistryPass.first", "RegistryPass.second"}, "All Tests OK (3 assertions in 2 test cases)"},
        {"BM", "*", {"RegistryBench.measure"}, "All Tests OK (1 assertions in 1 test cases)"},
        {"Ui", "", {"RegistryUi.window"}, "All Tests OK (1 assertions in 1 test cases)"},
        {"NoUi", "RegistryBench", {}, "All Tests OK (0 assertions in 0 test cases)"},
        {"", "NoSuchGroup", {}, "All Tests OK (0 assertions in 0 test cases)"},
        {"noui", "RegistryPass", {}, "All Tests OK (0 assertions in 0 test cases)"}, // kinds compare exactly
    };
    for (const TRegistrySelectionCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + c.pattern);
        const TRunResult result = RunSelection(c.kind, c.pattern);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(ran, c.expectedRuns);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_EQ(result.lines[0], QString::fromLatin1(c.report));
    }
}

TEST(TestCaseRegistryTest, EmptyKindAndPatternRunEveryTest)
{
    for (const char* pattern : {"", "*"}) {
        SCOPED_TRACE(pattern);
        const TRunResult result = RunSelection("", pattern);
        EXPECT_EQ(result.code, 1);
        const std::vector<std::string> expected = {
            "RegistryPass.first", "RegistryPass.second", "RegistryFail.firstCheckFails",
            "RegistryThrow.standardException", "RegistryThrow.otherException", "RegistryMixed.elevenChecks",
            "RegistryMixed.fails", "RegistryScope.marksThread", "RegistryBench.measure", "RegistryUi.window"};
        EXPECT_EQ(ran, expected);
    }
}

TEST(TestCaseRegistryTest, FirstFailedCheckStopsTheTestAndCountsOnce)
{
    const TRunResult result = RunSelection("NoUi", "RegistryFail");
    EXPECT_EQ(result.code, 1);
    const std::vector<QString> expected = {
        QString(39, QLatin1Char('-')),
        QStringLiteral("ERROR in RegistryFail / firstCheckFails"),
        QStringLiteral("%1 : %2").arg(QString::fromUtf8(__FILE__)).arg(failingLine),
        QString(39, QLatin1Char('*')),
        QStringLiteral("Executed Test Cases: 1 : 0 OK / 1 ERROR"),
        QStringLiteral("Executed Assertions: 1 : 0 OK / 1 ERROR"),
    };
    EXPECT_EQ(result.lines, expected);
}

TEST(TestCaseRegistryTest, ExceptionsFailTheirTestAndTheRunGoesOn)
{
    const TRunResult result = RunSelection("", "RegistryThrow");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"RegistryThrow.standardException", "RegistryThrow.otherException"}));
    const std::vector<QString> expected = {
        QString(39, QLatin1Char('-')),
        QStringLiteral("ERROR in RegistryThrow / standardException"),
        QStringLiteral("Test case FAILED because of C++ exception: disk gone"),
        QString(39, QLatin1Char('-')),
        QStringLiteral("ERROR in RegistryThrow / otherException"),
        QStringLiteral("Test case FAILED (unknown exception)"),
        QString(39, QLatin1Char('*')),
        QStringLiteral("Executed Test Cases: 2 : 0 OK / 2 ERROR"),
        QStringLiteral("Executed Assertions: 0 : 0 OK / 2 ERROR"), // never a negative count
    };
    EXPECT_EQ(result.lines, expected);
}

TEST(TestCaseRegistryTest, ReportPadsNumbersOfOneColumnToTheSameWidth)
{
    const TRunResult result = RunSelection("", "RegistryMixed");
    EXPECT_EQ(result.code, 1);
    ASSERT_GE(result.lines.size(), 2u);
    const std::vector<QString> tail(result.lines.end() - 2, result.lines.end());
    EXPECT_EQ(tail, (std::vector<QString>{QStringLiteral("Executed Test Cases:  2 :  1 OK / 1 ERROR"),
                                          QStringLiteral("Executed Assertions: 12 : 11 OK / 1 ERROR")}));
}

TEST(TestCaseRegistryTest, RunMarksTheCallingThreadWhileTestsRun)
{
    scopeSeenInsideRun = false;
    const TRunResult result = RunSelection("", "RegistryScope");
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(scopeSeenInsideRun);
    EXPECT_FALSE(IntegrationScopeActive());
}

TEST(TestCaseRegistryTest, CheckCountsEveryAssertionAndThrowsOnFalse)
{
    int32_t count = 0;
    CheckTestAssertion(true, count, "a.cpp", 3);
    EXPECT_EQ(count, 1);
    try {
        CheckTestAssertion(false, count, "b.cpp", 9);
        FAIL() << "no exception";
    } catch (const TestSupport::TTestedExpression& failed) {
        EXPECT_STREQ(failed.file, "b.cpp");
        EXPECT_EQ(failed.line, 9);
    }
    EXPECT_EQ(count, 2);
}

void NeverRuns(TestSupport::TTestCaseCollectionPriv&)
{
    ran.push_back("never");
}

TEST(TestCaseRegistryTest, RepeatedDeclarationStopsRegistrationsAndFailsEveryRun)
{
    ExpectInFreshProcess([]() -> std::string {
        if (RegisterTestCase(&NeverRuns, "RegistryPass", "first", kTestKindNoUi, "other.cpp", 7))
            return "the repetition was registered";
        if (RegisterTestCase(&NeverRuns, "RegistryLate", "fresh", kTestKindNoUi, "late.cpp", 1))
            return "a registration after the repetition was accepted";
        for (const char* pattern : {"", "RegistryPass", "RegistryLate"}) {
            const TRunResult result = RunSelection("", pattern);
            if (result.code != -1)
                return "run result " + std::to_string(result.code);
            if (!ran.empty())
                return "a test ran";
            const std::vector<QString> expected = {
                QStringLiteral("ERROR: W_TEST( RegistryPass , first ) defined in several places."),
                QStringLiteral("Found here: %1 : %2").arg(QString::fromUtf8(__FILE__)).arg(kFirstPassLine),
                QStringLiteral("And there: other.cpp : 7"),
            };
            if (result.lines != expected)
                return "lines: " + QStringList(result.lines.begin(), result.lines.end()).join(u'|').toStdString();
        }
        return {};
    });
}

} // namespace
