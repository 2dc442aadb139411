#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/test_mode.h"
#include "source/app/korvane_application.h"
#include "source/app/korvane_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TSwitchCase
{
    const char* name;
    std::vector<std::string> arguments; // program path included
    int testMode;
    bool headless;
    int remaining;
    std::vector<std::string> runnerArguments;
    const char* integrationTestName;
    const char* testerName;
    bool profiler;
};

void PrintTo(const TSwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupTestSwitches : public ::testing::TestWithParam<TSwitchCase>
{
protected:
    void TearDown() override
    {
        TestMode = kNoTestMode;
        HeadlessRun = false;
        IntegrationTestName.clear();
        TesterName.clear();
        ProfilerContext = false;
        SetRunModeFromFirstArgument(u"");
    }
};

TEST_P(StartupTestSwitches, ReadFromTheFirstArgument)
{
    const TSwitchCase& c = GetParam();
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    TKorvaneMain startup(int(storage.size()), argv.data());
    startup.parseTestSwitches();
    EXPECT_EQ(TestMode, c.testMode);
    EXPECT_EQ(HeadlessRun, c.headless);
    EXPECT_EQ(startup.remainingArgumentCount(), c.remaining);
    std::vector<std::string> runner;
    for (const char* argument : startup.testRunnerArguments())
        runner.emplace_back(argument);
    EXPECT_EQ(runner, c.runnerArguments);
    EXPECT_EQ(IntegrationTestName.toStdString(), c.integrationTestName);
    EXPECT_EQ(TesterName.toStdString(), c.testerName);
    EXPECT_EQ(ProfilerContext, c.profiler);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTestSwitches,
    ::testing::Values(
        TSwitchCase{"NoArguments", {"kz"}, 0, false, 0, {}, "", "", false},
        TSwitchCase{"AFileOnly", {"kz", "a.wav"}, 0, false, 1, {}, "", "", false},
        TSwitchCase{"Integration", {"kz", "--testIntegration", "Paths*", "x"}, 1, true, 2, {"Paths*", "x"}, "", "",
                    false},
        TSwitchCase{"IntegrationUiWithName", {"kz", "--testIntegrationUi", "Dock*"}, 2, false, 1, {"Dock*"}, "Dock*",
                    "", false},
        TSwitchCase{"IntegrationUiAlone", {"kz", "--testIntegrationUi"}, 0, false, 0, {}, "", "", false},
        TSwitchCase{"IntegrationUiWithEmptyName", {"kz", "--testIntegrationUi", ""}, 0, false, 1, {}, "", "", false},
        TSwitchCase{"Benchmarks", {"kz", "--testBenchmark"}, 3, true, 0, {}, "", "", false},
        TSwitchCase{"UnitTests", {"kz", "--unit_test", "--filter", "A"}, 4, true, 3, {}, "", "", false},
        TSwitchCase{"UnitTestsByPrefix", {"kz", "--unit_tests"}, 4, true, 1, {}, "", "", false},
        TSwitchCase{"SwitchesAreExact", {"kz", "--testIntegrationX"}, 0, false, 1, {}, "", "", false},
        TSwitchCase{"OnlyTheFirstArgumentCounts", {"kz", "a.wav", "--unit_test"}, 0, false, 2, {}, "", "", false},
        TSwitchCase{"Tester", {"kz", "--tester=abc"}, 0, false, 1, {}, "", "abc", false},
        TSwitchCase{"TesterSecondIsIgnored", {"kz", "a.wav", "--tester=abc"}, 0, false, 2, {}, "", "", false},
        TSwitchCase{"ProfilerInsideALongerText", {"kz", "a.wav", "x--profilerContextY"}, 0, false, 2, {}, "", "",
                    true},
        TSwitchCase{"ProfilerInTheProgramPath", {"/opt/--profilerContext/kz"}, 0, false, 0, {}, "", "", true}),
    [](const ::testing::TestParamInfo<TSwitchCase>& info) { return std::string(info.param.name); });

// The message to a running instance carries the list as it is: quotes,
// spaces and dashes inside an argument stay inside it.
TEST(ArgumentMessage, RoundTripKeepsEveryArgumentWhole)
{
    const QStringList cases[] = {
        {},
        {QStringLiteral("a.wav")},
        {QStringLiteral("my \"file\" --quit.wav"), QStringLiteral("--layout=x y"), QStringLiteral("\u00e9\u4e2d")},
        {QStringLiteral("\" --quit \""), QStringLiteral("\\\\")},
    };
    for (const QStringList& arguments : cases) {
        const QString message = TKorvaneApplication::EncodeArgumentMessage(arguments);
        EXPECT_EQ(TKorvaneApplication::DecodeArgumentMessage(message), arguments) << message.toStdString();
    }
}

TEST(ArgumentMessage, OtherMessagesGiveNoArguments)
{
    const QString damaged[] = {
        QString(),
        QStringLiteral("\"a.wav\" \"--quit\""),
        QStringLiteral("KZ-ARGS:"),
        QStringLiteral("KZ-ARGS:[\"a\""),
        QStringLiteral("KZ-ARGS:{\"a\":1}"),
        QStringLiteral("KZ-ARGS:[\"a\",1]"),
        QStringLiteral("KZ-ARGS:[[\"a\"]]"),
    };
    for (const QString& message : damaged)
        EXPECT_TRUE(TKorvaneApplication::DecodeArgumentMessage(message).isEmpty()) << message.toStdString();
}

} // namespace
