#include "foundation/logging/log_switches.h"

#include "foundation/logging/log_message_handler.h"
#include "tests/foundation/logging/log_switches_reset.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LogSwitchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Startup.ini"));
        m_savedHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(m_savedHandler);
        ResetLogSwitchesToDefaults();
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_savedHandler);
        ResetLogSwitchesToDefaults();
    }

    // A new file each time: QSettings caches a file whose size and time look unchanged.
    void WriteIni(const QByteArray& content)
    {
        m_path = m_dir.filePath(QStringLiteral("Startup%1.ini").arg(++m_fileCount));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    void Read()
    {
        QSettings settings(m_path, QSettings::IniFormat);
        ReadLogSwitches(settings, [this](QtMessageHandler previous) { m_previousSeen = previous; });
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_fileCount = 0;
    QtMessageHandler m_savedHandler = nullptr;
    QtMessageHandler m_previousSeen = nullptr;
};

TEST_F(LogSwitchesTest, AbsentKeysGiveTheDefaults)
{
    LogSwitches().logging = true;
    LogSwitches().logRules = "stale";
    WriteIni("");
    Read();
    const TLogSwitches& switches = LogSwitches();
    EXPECT_FALSE(switches.logging);
    EXPECT_TRUE(switches.logWindow);
    EXPECT_FALSE(switches.logExternal);
    EXPECT_TRUE(switches.logRules.isEmpty());
    EXPECT_FALSE(switches.diagExtreme);
    EXPECT_TRUE(switches.diagCode1.isEmpty());
    EXPECT_TRUE(switches.diagCode2.isEmpty());
    EXPECT_EQ(switches.errorLogging, -1);
}

TEST_F(LogSwitchesTest, ReadsEveryKey)
{
    WriteIni("logging=true\nlogWindow=false\nlogExternal=true\nLogRules=\"Log.Vst;Log.Midi=false\"\n"
             "diagExtreme=true\ndiagCode1=AB-12\ndiagCode2=x\nerrorLogging=3\n");
    Read();
    const TLogSwitches& switches = LogSwitches();
    EXPECT_TRUE(switches.logging);
    EXPECT_FALSE(switches.logWindow);
    EXPECT_TRUE(switches.logExternal);
    EXPECT_EQ(switches.logRules, QByteArray("Log.Vst;Log.Midi=false"));
    EXPECT_TRUE(switches.diagExtreme);
    EXPECT_EQ(switches.diagCode1, QStringLiteral("AB-12"));
    EXPECT_EQ(switches.diagCode2, QStringLiteral("x"));
    EXPECT_EQ(switches.errorLogging, 3);
}

TEST_F(LogSwitchesTest, ExtremeDiagnosticsNeedLogging)
{
    WriteIni("logging=false\ndiagExtreme=true\n");
    Read();
    EXPECT_FALSE(LogSwitches().diagExtreme);
}

TEST_F(LogSwitchesTest, ErrorLoggingTable)
{
    struct Case
    {
        const char* line;
        int before;
        int expected;
    };
    const Case cases[] = {
        {"errorLogging=true\n", -1, 1},
        {"errorLogging=abc\n", 5, -1},
        {"errorLogging=0\n", 5, -1},
        {"errorLogging=2\n", -1, 2},
        {"errorLogging=-4\n", -1, -4},
        {"errorLogging=\n", 5, -1},
        // A missing key leaves the value as it was.
        {"", -1, -1},
        {"", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogSwitches().errorLogging = c.before;
        WriteIni(c.line);
        Read();
        EXPECT_EQ(LogSwitches().errorLogging, c.expected);
    }
}

TEST_F(LogSwitchesTest, InstallsTheHandlerAndHandsOverThePreviousOne)
{
    WriteIni("");
    auto marker = [](QtMsgType, const QMessageLogContext&, const QString&) {};
    qInstallMessageHandler(marker);
    Read();
    EXPECT_EQ(m_previousSeen, static_cast<QtMessageHandler>(marker));
    const QtMessageHandler current = qInstallMessageHandler(m_savedHandler);
    EXPECT_EQ(current, &LogMessageHandler);
}

TEST_F(LogSwitchesTest, WrittenSwitchesReadBack)
{
    TLogSwitches& switches = LogSwitches();
    switches.logging = true;
    switches.logWindow = false;
    switches.logExternal = true;
    switches.logRules = "Log.Vst; Log.Midi=false\nLog.Cd, Log.Ara \xC3\xBC";
    switches.diagExtreme = true;
    {
        QSettings settings(m_path, QSettings::IniFormat);
        WriteLogSwitches(settings);
    }
    ResetLogSwitchesToDefaults();
    Read();
    EXPECT_TRUE(switches.logging);
    EXPECT_FALSE(switches.logWindow);
    EXPECT_TRUE(switches.logExternal);
    EXPECT_EQ(switches.logRules, QByteArray("Log.Vst; Log.Midi=false\nLog.Cd, Log.Ara \xC3\xBC"));
    EXPECT_TRUE(switches.diagExtreme);
}

TEST_F(LogSwitchesTest, WriteLeavesOtherKeysAlone)
{
    WriteIni("crashReport=true\ndiagCode1=keep\n");
    LogSwitches().diagCode1 = QStringLiteral("changed");
    {
        QSettings settings(m_path, QSettings::IniFormat);
        WriteLogSwitches(settings);
    }
    QSettings settings(m_path, QSettings::IniFormat);
    EXPECT_TRUE(settings.value(QStringLiteral("crashReport")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("diagCode1")).toString(), QStringLiteral("keep"));
    EXPECT_TRUE(settings.contains(QStringLiteral("logging")));
}

TEST_F(LogSwitchesTest, ByteArrayFormOfTheRulesReads)
{
    WriteIni("LogRules=\"@ByteArray(Log.Vst;Log.Cd)\"\n");
    Read();
    EXPECT_EQ(LogSwitches().logRules, QByteArray("Log.Vst;Log.Cd"));
}

} // namespace
