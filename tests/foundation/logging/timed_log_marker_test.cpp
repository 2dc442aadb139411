#include "foundation/logging/timed_log_marker.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

class TimedLogMarkerTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplyLogRules(TLogRuleMap(), "Log.Flow", false); }
    void TearDown() override { ResetLogRules(false); }
};

// "After build 12 ms" -> 12
qint64 StepMilliseconds(const QString& line, const QString& text)
{
    EXPECT_TRUE(line.startsWith(text + ' ')) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" ms"))) << line.toStdString();
    return line.mid(text.size() + 1, line.size() - text.size() - 4).toLongLong();
}

TEST_F(TimedLogMarkerTest, StepsLogTheTimeSinceThePreviousStep)
{
    TLogCapture capture;
    double first = 0;
    double second = 0;
    {
        TTimedLogMarker marker(LogFlow(), "ActivateFile");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        marker.step("After DefineActiveView");
        first = marker.lastStepMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        marker.step("After SetLogoPixmap");
        second = marker.lastStepMs();
    }
    const std::vector<TCapturedMessage> messages = capture.take();
    ASSERT_EQ(messages.size(), 4u);
    for (const TCapturedMessage& m : messages) {
        EXPECT_EQ(m.type, QtInfoMsg);
        EXPECT_EQ(m.category, "Log.Flow");
    }
    EXPECT_EQ(messages[0].text, QStringLiteral("Start of ActivateFile"));
    EXPECT_EQ(messages[3].text, QStringLiteral("End of ActivateFile"));

    // The first step counts from construction, the second from the first.
    const qint64 firstLogged = StepMilliseconds(messages[1].text, QStringLiteral("After DefineActiveView"));
    const qint64 secondLogged = StepMilliseconds(messages[2].text, QStringLiteral("After SetLogoPixmap"));
    EXPECT_GE(first, 20.0);
    EXPECT_GE(second - first, 30.0);
    EXPECT_EQ(firstLogged, std::llround(first));
    EXPECT_EQ(secondLogged, std::llround(second - first));
}

TEST_F(TimedLogMarkerTest, SilentWithoutInfoOutput)
{
    ApplyLogRules(TLogRuleMap(), "Log.Flow=false", false);
    TLogCapture capture;
    {
        TTimedLogMarker marker(LogFlow(), "Configure");
        marker.step("After ConfigureSectionGroup");
        EXPECT_GE(marker.lastStepMs(), 0.0);
    }
    EXPECT_TRUE(capture.take().empty());
}

} // namespace
