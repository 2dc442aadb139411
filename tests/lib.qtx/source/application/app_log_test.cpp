#include "lib.qtx/source/application/app_log.h"

#include "foundation/system/run_mode.h"

#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include <thread>

namespace {

std::vector<std::pair<int, QString>>& ModelEntries()
{
    static std::vector<std::pair<int, QString>> entries;
    return entries;
}

class AppLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModelEntries().clear();
        SetLogModelSink([](int type, const QString& text) { ModelEntries().emplace_back(type, text); });
    }
    void TearDown() override
    {
        SetLogModelSink(nullptr);
        CloseAllLogs();
    }
};

TEST_F(AppLogTest, PlainLineJoinsLinesWithBlanks)
{
    const QString line = FormatPlainLogLine(kLogError, "a\r\n\r\nb\nc", QString());
    EXPECT_TRUE(line.endsWith(";Error;a b c;")) << line.toStdString();
    EXPECT_EQ(line.indexOf(';'), 19) << "ISO date and time to the second come first";
    EXPECT_TRUE(FormatPlainLogLine(kLogFurtherError, "m", "n").endsWith(";Info;m;n;"));
}

TEST_F(AppLogTest, CountsAndFiltersByType)
{
    TLogConfig config;
    config.outputs = TLogConfig::kOutputModel;
    config.logWarnings = false;
    TLogInstance log(config);
    int signalled = 0;
    QObject::connect(&log, &TLogInstance::signalErrorOrWarning, [&signalled] { ++signalled; });
    log.write(kLogWarning, "w", true);
    log.write(kLogError, "e", true);
    log.write(kLogFurtherError, "f", true);
    log.write(kLogInfo, "i", true);
    EXPECT_EQ(log.warningCount(), 1);
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_EQ(signalled, 3);
    // The filtered warning is counted and signalled, but reaches no model.
    const std::vector<std::pair<int, QString>> expected{{kLogError, "e"}, {kLogFurtherError, "f"}, {kLogInfo, "i"}};
    EXPECT_EQ(ModelEntries(), expected);
}

TEST_F(AppLogTest, ModelOnlyLogsExistOnlyInRegularRuns)
{
    TLogConfig config;
    config.outputs = TLogConfig::kOutputModel;
    SetRunModeFromFirstArgument(u"--testIntegration");
    EXPECT_EQ(OpenLog(config), 0);
    SetRunModeFromFirstArgument(u"");
    const int id = OpenLog(config);
    EXPECT_GT(id, 0);
    EXPECT_NE(FindLog(id), nullptr);
    EXPECT_EQ(FindLog(0), nullptr);
    CloseAllLogs();
    EXPECT_EQ(FindLog(id), nullptr);
}

// A writer that found its log keeps it through CloseAllLogs; the log goes
// once the writer lets it go, on the thread the log belongs to.
TEST_F(AppLogTest, ClosingTheLogsNeverFreesALogInUse)
{
    TLogConfig config;
    config.outputs = TLogConfig::kOutputModel;
    const int id = OpenLog(config);
    ASSERT_GT(id, 0);
    TLogInstancePtr held = FindLog(id);
    const QPointer<TLogInstance> guard(held.get());
    CloseAllLogs();
    EXPECT_EQ(FindLog(id), nullptr);
    ASSERT_FALSE(guard.isNull());

    std::thread writer([log = std::move(held)]() mutable {
        log->write(kLogError, "late", true);
        log.reset(); // the last share goes on this thread
    });
    writer.join();
    EXPECT_EQ(ModelEntries(), (std::vector<std::pair<int, QString>>{{kLogError, "late"}}));
    EXPECT_TRUE(PumpUntil([&guard] { return guard.isNull(); })) << "deleted on its own thread";
}

} // namespace
