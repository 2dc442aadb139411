#include "lib.qtx/source/application/integration_test_runner.h"

#include "foundation/testing/test_case_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/test_mode.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>

#include <functional>
#include <set>
#include <string>

namespace {

std::set<std::string>& Ran()
{
    static std::set<std::string> ran;
    return ran;
}

} // namespace

// Sample tests of each category, one of them failing.
W_TEST(RunnerSamplePass, passes)
{
    Ran().insert("pass");
    W_CHECK(1 + 1 == 2);
}

W_TEST(RunnerSampleFail, fails)
{
    Ran().insert("fail");
    W_CHECK(1 + 1 == 3);
}

W_TEST_OF_KIND(RunnerSampleUi, drives, kTestKindUi)
{
    Ran().insert("ui");
}

W_TEST_OF_KIND(RunnerSampleBench, measures, kTestKindBenchmark)
{
    Ran().insert("bench");
}

namespace {

using TRanSet = std::set<std::string>;

// The run functions answer a modal dialog through this: called once the
// dialog is up, or never when none appears.
void AnswerNextDialog(std::function<void(QInputDialog&)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

class IntegrationTestRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ran().clear();
        m_savedPattern = SpecificTestPattern();
        SetSpecificTestPattern(QByteArray());
    }
    void TearDown() override
    {
        SetSpecificTestPattern(m_savedPattern);
        IntegrationTestName.clear();
    }

private:
    QByteArray m_savedPattern;
};

struct TSelectionCase
{
    const char* name;
    std::function<int()> run;
    TRanSet ran;
    int result;
};

TEST_F(IntegrationTestRunner, SelectsByCategoryAndPattern)
{
    const TSelectionCase cases[] = {
        {"no-ui without a pattern runs every no-ui test", [] { return RunNoUiTests(false, "ignored", false); },
         {"pass", "fail"}, 1},
        {"pattern ignores case", [] { return RunNoUiTests(true, "runnersamplepass", false); }, {"pass"}, 0},
        {"wildcards", [] { return RunNoUiTests(true, "Runner*Fail", false); }, {"fail"}, 1},
        {"nothing matches", [] { return RunNoUiTests(true, "NoSuchGroup", false); }, {}, 0},
        {"benchmarks", [] { return RunBenchmarks(false, QByteArray(), false); }, {"bench"}, 0},
        {"benchmarks by pattern", [] { return RunBenchmarks(true, "RunnerSampleB", false); }, {"bench"}, 0},
        {"all benchmarks", [] { return RunAllBenchmarks(); }, {"bench"}, 0},
        {"all ui tests", [] { return RunAllUiTests(); }, {"ui"}, 0},
        {"every category", [] { return RunRegisteredTests(QByteArray(), "RunnerSample", false); },
         {"pass", "fail", "ui", "bench"}, 1},
    };
    for (const TSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ran().clear();
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(Ran(), c.ran);
    }
}

TEST_F(IntegrationTestRunner, UiTestsOfTheCommandLineUseItsPattern)
{
    IntegrationTestName = "RunnerSampleUi";
    EXPECT_EQ(RunUiTestsOfCommandLine(), 0);
    EXPECT_EQ(Ran(), TRanSet{"ui"});
}

// Without a user interface the result box only writes its text to the log.
TEST_F(IntegrationTestRunner, TheResultBoxTellsTheOutcome)
{
    SetRunModeFromFirstArgument(u"--testIntegration");
    struct TCase
    {
        QByteArray pattern;
        int result;
        QString text;
    };
    const TCase cases[] = {
        {"RunnerSamplePass", 0, QStringLiteral("All Tests OK")},
        {"RunnerSampleFail", 1, QStringLiteral("Errors found, check console")},
    };
    for (const TCase& c : cases) {
        TLogCapture capture;
        EXPECT_EQ(RunNoUiTests(true, c.pattern, true), c.result);
        bool shown = false;
        for (const TCapturedMessage& message : capture.take())
            shown = shown || message.text.contains(c.text);
        EXPECT_TRUE(shown) << c.text.toStdString();
    }
    SetRunModeFromFirstArgument(u"");
}

TEST_F(IntegrationTestRunner, ASpecificTestWithoutPatternAndACancelledQuestionRunsNothing)
{
    AnswerNextDialog([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test Name (UI or not)"));
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Type the name (wildcards possible)"));
        dialog.setTextValue(QStringLiteral("RunnerSample"));
        dialog.reject();
    });
    EXPECT_EQ(RunSpecificTest(nullptr), -1);
    EXPECT_TRUE(Ran().empty());
    EXPECT_TRUE(SpecificTestPattern().isEmpty());
}

TEST_F(IntegrationTestRunner, AnEmptyAnswerKeepsTheStoredPattern)
{
    SetSpecificTestPattern("kept");
    AnswerNextDialog([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.textValue(), QStringLiteral("kept"));
        dialog.setTextValue(QString());
        dialog.accept();
    });
    EXPECT_FALSE(AskSpecificTest(nullptr));
    EXPECT_EQ(SpecificTestPattern(), QByteArray("kept"));
}

TEST_F(IntegrationTestRunner, AConfirmedAnswerIsStoredAsUtf8)
{
    AnswerNextDialog([](QInputDialog& dialog) {
        dialog.setTextValue(QStringLiteral("Runner\u00e9*"));
        dialog.accept();
    });
    EXPECT_TRUE(AskSpecificTest(nullptr));
    EXPECT_EQ(SpecificTestPattern(), QByteArray("Runner\xc3\xa9*"));
}

// A stored pattern runs at once over every category, with the result box.
TEST_F(IntegrationTestRunner, AStoredSpecificTestRunsWithoutAsking)
{
    SetRunModeFromFirstArgument(u"--testIntegration");
    SetSpecificTestPattern("runnersample");
    EXPECT_EQ(RunSpecificTest(nullptr), 1);
    EXPECT_EQ(Ran(), (TRanSet{"pass", "fail", "ui", "bench"}));
    SetRunModeFromFirstArgument(u"");
}

TEST_F(IntegrationTestRunner, TheSettingsGroupKeepsThePattern)
{
    TAutoSetting* group = nullptr;
    for (TAutoSetting* g = AutoSettingList()->head(); g; g = TFlexList<TAutoSetting>::next(g)) {
        if (g->name == "IntegrationTests")
            group = g;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->sortKey, 102);

    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        SetSpecificTestPattern("Runner*Ui");
        TArchiveSerializer writer(mode, "IntegrationTests");
        group->write(writer);
        SetSpecificTestPattern(QByteArray());
        TArchiveDeserializer reader(mode, writer.data(), false, true);
        group->read(reader);
        EXPECT_EQ(SpecificTestPattern(), QByteArray("Runner*Ui"));
    }
    // A section without the key keeps the pattern.
    TArchiveSerializer empty(0, "IntegrationTests");
    TArchiveDeserializer reader(0, empty.data(), false, true);
    group->read(reader);
    EXPECT_EQ(SpecificTestPattern(), QByteArray("Runner*Ui"));
}

} // namespace
