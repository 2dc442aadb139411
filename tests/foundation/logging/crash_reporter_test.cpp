#include "foundation/logging/crash_reporter.h"
#include "foundation/logging/crash_signal_handler_linux.h"
#include "foundation/logging/log_message_handler.h"
#include "tests/foundation/logging/crash_test_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <ostream>
#include <cstdlib>
#include <string>

namespace {

bool OurHandlerIsOn(int signal)
{
    struct sigaction current{};
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction != nullptr;
}

bool Logged(TLogCapture& capture, const char* category, const char* text)
{
    for (const TCapturedMessage& m : capture.take()) {
        if (m.type == QtInfoMsg && m.category == category && m.text == QLatin1String(text))
            return true;
    }
    return false;
}

class CrashReporter : public testing::Test
{
protected:
    void SetUp() override
    {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the address sanitizer owns the fatal signals";
#endif
        // The two messages of start and stop are information messages.
        QLoggingCategory::setFilterRules("Log.Startup.info=true\nLog.Quitting.info=true");
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("Log"));
        logPath = folder.filePath("Log/MainLog.txt");
    }
    void TearDown() override
    {
        StopCrashReporter();
        QLoggingCategory::setFilterRules(QString());
    }

    QTemporaryDir folder;
    QString logPath;
};

TEST_F(CrashReporter, StartClearsTheLogAndStopRemovesEverything)
{
    {
        QFile old(logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("last run\r\n");
    }
    ASSERT_FALSE(CrashSignalHandlersInstalled());
    TLogCapture capture;
    StartCrashReporter("Korvane Zentho", "1.2", logPath);
    EXPECT_TRUE(Logged(capture, "Log.Startup", "Starting crash reporter."));
    EXPECT_TRUE(CrashSignalHandlersInstalled());
    EXPECT_TRUE(OurHandlerIsOn(SIGSEGV));
    EXPECT_TRUE(ReadAllOrEmpty(logPath).isEmpty());
    EXPECT_EQ(CrashReporterLogFileName(), logPath);
    EXPECT_EQ(QFileInfo(CrashReportFilePath()).absolutePath(), QFileInfo(logPath).absolutePath());
    EXPECT_TRUE(QFileInfo(CrashReportFilePath()).fileName().startsWith("CrashReport-"));

    CrashReporterLogLine("first");
    TraceToExternal("through the handler"); // the message handler's last step
    FlushCrashReporterLog();
    EXPECT_EQ(ReadAllOrEmpty(logPath), QByteArray("first\r\nthrough the handler\r\n"));

    StopCrashReporter();
    EXPECT_TRUE(Logged(capture, "Log.Quitting", "Exiting crash reporter."));
    EXPECT_FALSE(CrashSignalHandlersInstalled());
    EXPECT_FALSE(OurHandlerIsOn(SIGSEGV));
    EXPECT_TRUE(CrashReporterLogFileName().isNull());
    CrashReporterLogLine("after the end");
    TraceToExternal("after the end");
    EXPECT_FALSE(ReadAllOrEmpty(logPath).contains("after the end"));
    StopCrashReporter(); // stopped: nothing
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(CrashReporter, LinesAreCutTo500Bytes)
{
    StartCrashReporter("Korvane Zentho", "1.2", logPath);
    struct TCase
    {
        std::string text;
        QByteArray stored;
    };
    const TCase cases[] = {
        {std::string(600, 'a'), QByteArray(500, 'a')},
        {std::string(500, 'b'), QByteArray(500, 'b')},
        {"", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, // bytes kept as they are
    };
    QByteArray expected;
    for (const TCase& c : cases) {
        CrashReporterLogLine(c.text.c_str());
        expected += c.stored + "\r\n";
    }
    CrashReporterLogLine(nullptr);
    EXPECT_EQ(ReadAllOrEmpty(logPath), expected);
}

TEST_F(CrashReporter, WithoutALogTheHandlersStillComeAndGo)
{
    StartCrashReporter("Korvane Zentho", "1.2", folder.filePath("missing/MainLog.txt"));
    EXPECT_TRUE(CrashSignalHandlersInstalled());
    EXPECT_TRUE(CrashReporterLogFileName().isNull());
    CrashReporterLogLine("nowhere");
    StopCrashReporter();
    EXPECT_FALSE(CrashSignalHandlersInstalled());
    EXPECT_FALSE(OurHandlerIsOn(SIGSEGV));
}

TEST_F(CrashReporter, NotStartedMeansNoHandlerAndNoLog)
{
    EXPECT_FALSE(CrashSignalHandlersInstalled());
    EXPECT_FALSE(OurHandlerIsOn(SIGSEGV));
    EXPECT_TRUE(CrashReporterLogFileName().isNull());
    EXPECT_TRUE(CrashReportFilePath().isEmpty());
    CrashReporterLogLine("ignored");
    EXPECT_FALSE(QFile::exists(logPath));
}

// A process that crashes on purpose writes a report beside the log and
// still ends with the signal it got.
struct TCrashCase
{
    const char* name;
    int signal;
    void (*crash)();
};

void PrintTo(const TCrashCase& c, std::ostream* os)
{
    *os << c.name;
}

void WriteThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 42;
}

void Abort()
{
    std::abort();
}

void StartAndCrash(const QString& logPath, void (*crash)())
{
    SuppressCoreFiles();
    StartCrashReporter("Korvane Zentho", "9.8.7", logPath);
    CrashReporterLogLine("the last line before the crash");
    crash();
}

class CrashReport : public testing::TestWithParam<TCrashCase>
{
};

TEST_P(CrashReport, WrittenBesideTheLogWithBacktraceAndLogTail)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer owns the fatal signals";
#endif
    const TCrashTestFolder crashFolder("KZ_CRASH_TEST_FOLDER");
    ASSERT_FALSE(crashFolder.path().isEmpty());
    const QString folder = crashFolder.path();
    const QString logPath = folder + "/Log/MainLog.txt";

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAndCrash(logPath, GetParam().crash), testing::KilledBySignal(GetParam().signal), "");
    if (!crashFolder.isParent())
        return;

    const QStringList reports = QDir(folder + "/Log").entryList({"CrashReport-*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QByteArray report = ReadAllOrEmpty(folder + "/Log/" + reports[0]);
    EXPECT_TRUE(report.startsWith("A crash has been detected.\n")) << report.constData();
    EXPECT_TRUE(report.contains("Application: Korvane Zentho 9.8.7\n"));
    EXPECT_TRUE(report.contains("Log file: " + logPath.toUtf8() + "\n"));
    EXPECT_TRUE(report.contains("Signal: " + QByteArray::number(GetParam().signal) + " SIG"));
    EXPECT_TRUE(report.contains("\nBacktrace:\n"));
    EXPECT_GT(report.count("[0x"), 2) << report.constData(); // frames with addresses
    EXPECT_TRUE(report.contains("the last line before the crash\r\n"));
    EXPECT_EQ(ReadAllOrEmpty(logPath), QByteArray("the last line before the crash\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashReport,
                         testing::Values(TCrashCase{"null_write", SIGSEGV, &WriteThroughNull},
                                         TCrashCase{"abort", SIGABRT, &Abort}),
                         [](const testing::TestParamInfo<TCrashCase>& info) { return info.param.name; });

} // namespace
