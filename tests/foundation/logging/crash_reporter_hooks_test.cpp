// The crash reporter's entries: logs by handle, the filter and what a report
// carries.
#include "foundation/logging/crash_reporter_hooks.h"
#include "foundation/logging/crash_signal_handler_linux.h"
#include "tests/foundation/logging/crash_test_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

std::u16string U16(const QString& text)
{
    return text.toStdU16String();
}

class CrashReporterHooks : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        for (TCrashLogHandle handle : opened)
            BT_CloseLogFile(handle);
        BT_UninstallSehFilter();
    }

    TCrashLogHandle open(const QString& name)
    {
        const TCrashLogHandle handle = BT_OpenLogFile(U16(folder.filePath(name)).c_str(), 2);
        if (handle)
            opened.push_back(handle);
        return handle;
    }

    QTemporaryDir folder;
    std::vector<TCrashLogHandle> opened;
};

TEST_F(CrashReporterHooks, ALogTakesEntriesUntilItIsClosed)
{
    const QString path = folder.filePath("MainLog.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept until cleared\r\n");
    }
    const TCrashLogHandle log = open("MainLog.txt");
    ASSERT_NE(log, 0);
    ASSERT_NE(BT_GetLogFileName(log), nullptr);
    EXPECT_EQ(QString::fromUtf16(BT_GetLogFileName(log)), path);
    EXPECT_EQ(ReadAllOrEmpty(path), QByteArray("kept until cleared\r\n")); // opening appends
    EXPECT_TRUE(BT_ClearLog(log));
    EXPECT_TRUE(BT_SetLogFlags(log, 3));

    const struct
    {
        std::u16string entry;
        QByteArray stored;
    } cases[] = {
        {u"plain", "plain"},
        {u"", ""},
        {std::u16string(u"\u00C3\u00A9t\u00C3\u00A9"), "\xC3\xA9t\xC3\xA9"}, // one byte per unit
        {u"wide \u20AC", "wide ?"},
        {std::u16string(600, u'a'), QByteArray(500, 'a')},
    };
    QByteArray expected;
    for (const auto& c : cases) {
        EXPECT_TRUE(BT_AppLogEntry(log, 4, c.entry.c_str()));
        expected += c.stored + "\r\n";
    }
    EXPECT_FALSE(BT_AppLogEntry(log, 4, nullptr));
    EXPECT_TRUE(BT_FlushLogFile(log));
    EXPECT_EQ(ReadAllOrEmpty(path), expected);

    EXPECT_TRUE(BT_CloseLogFile(log));
    EXPECT_FALSE(BT_AppLogEntry(log, 4, u"after the end"));
    EXPECT_EQ(BT_GetLogFileName(log), nullptr);
    EXPECT_FALSE(BT_FlushLogFile(log));
    EXPECT_FALSE(BT_ClearLog(log));
    EXPECT_FALSE(BT_CloseLogFile(log));
    EXPECT_EQ(ReadAllOrEmpty(path), expected);
}

TEST_F(CrashReporterHooks, HandlesThatNameNoLogAreRefused)
{
    for (const TCrashLogHandle handle : {TCrashLogHandle(0), TCrashLogHandle(-1), TCrashLogHandle(5),
                                         TCrashLogHandle(1) << 40}) {
        EXPECT_FALSE(BT_AppLogEntry(handle, 4, u"x")) << handle;
        EXPECT_EQ(BT_GetLogFileName(handle), nullptr) << handle;
        EXPECT_FALSE(BT_ClearLog(handle)) << handle;
        EXPECT_FALSE(BT_SetLogFlags(handle, 3)) << handle;
        EXPECT_FALSE(BT_FlushLogFile(handle)) << handle;
        EXPECT_FALSE(BT_CloseLogFile(handle)) << handle;
    }
    EXPECT_EQ(BT_OpenLogFile(nullptr, 2), 0);
    EXPECT_EQ(BT_OpenLogFile(u"", 2), 0);
    EXPECT_EQ(BT_OpenLogFile(U16(folder.filePath("missing/MainLog.txt")).c_str(), 2), 0);
}

TEST_F(CrashReporterHooks, FourLogsAtOnceAndAClosedOneFreesItsPlace)
{
    std::vector<TCrashLogHandle> handles;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        handles.push_back(open(QString::fromLatin1(name)));
    for (const TCrashLogHandle handle : handles)
        EXPECT_NE(handle, 0);
    EXPECT_EQ(open("e.txt"), 0);
    ASSERT_TRUE(BT_CloseLogFile(handles[1]));
    const TCrashLogHandle again = open("e.txt");
    ASSERT_NE(again, 0);
    EXPECT_EQ(QString::fromUtf16(BT_GetLogFileName(again)), folder.filePath("e.txt"));
}

// Lines of several threads stay whole: each reaches the file in one piece.
TEST_F(CrashReporterHooks, EntriesOfSeveralThreadsDoNotInterleave)
{
    const TCrashLogHandle log = open("threads.txt");
    ASSERT_NE(log, 0);
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([log, t] {
            const std::u16string line(400, char16_t(u'a' + t));
            for (int i = 0; i < kLines; ++i)
                BT_AppLogEntry(log, 4, line.c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QList<QByteArray> lines = ReadAllOrEmpty(folder.filePath("threads.txt")).split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        ASSERT_EQ(line.size(), 401) << i;
        ASSERT_EQ(line.count(line.front()), 400) << i;
    }
}

TEST_F(CrashReporterHooks, TheFilterWritesItsReportBesideTheFirstAttachedLog)
{
    EXPECT_TRUE(CrashHookReportPath().isEmpty());
    BT_InstallSehFilter();
    EXPECT_TRUE(CrashSignalHandlersInstalled());
    ASSERT_TRUE(QDir(folder.path()).mkdir("Log"));
    const QString log = folder.filePath("Log/MainLog.txt");
    EXPECT_TRUE(BT_AddLogFile(U16(log).c_str()));
    EXPECT_TRUE(BT_AddLogFile(U16(log).c_str())); // once is enough
    EXPECT_TRUE(BT_AddLogFile(U16(folder.filePath("second.txt")).c_str()));
    EXPECT_FALSE(BT_AddLogFile(u""));
    const QString report = CrashHookReportPath();
    EXPECT_EQ(QFileInfo(report).absolutePath(), QFileInfo(log).absolutePath());
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith("CrashReport-"));
    EXPECT_TRUE(BT_SetAppName(u"Korvane Zentho"));
    EXPECT_EQ(CrashHookReportPath(), report); // the name stays what callers were told
    EXPECT_FALSE(BT_SetDialogMessage(3, u"no such text"));

    BT_UninstallSehFilter();
    EXPECT_FALSE(CrashSignalHandlersInstalled());
    EXPECT_TRUE(CrashHookReportPath().isEmpty());
}

void InstallAndCrash(const QString& folder)
{
    SuppressCoreFiles();
    BT_InstallSehFilter();
    BT_SetAppName(u"Korvane Zentho");
    BT_SetAppVersion(u"1.2");
    BT_SetDialogMessage(1, u"A crash has been detected.");
    for (const char* name : {"Log/MainLog.txt", "Log/Other.txt"}) {
        const QString path = folder + u'/' + QString::fromLatin1(name);
        const TCrashLogHandle log = BT_OpenLogFile(path.toStdU16String().c_str(), 2);
        BT_AppLogEntry(log, 4, (u"last line of " + QString::fromLatin1(name).toStdU16String()).c_str());
        BT_AddLogFile(BT_GetLogFileName(log));
    }
    std::raise(SIGSEGV);
}

// Every attached log travels with the report.
TEST(CrashReporterHooksReport, CarriesTheEndOfEveryAttachedLog)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer owns the fatal signals";
#endif
    const TCrashTestFolder crashFolder("KZ_CRASH_HOOKS_TEST_FOLDER");
    ASSERT_FALSE(crashFolder.path().isEmpty());
    const QString folder = crashFolder.path();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InstallAndCrash(folder), testing::KilledBySignal(SIGSEGV), "");
    if (!crashFolder.isParent())
        return;

    const QStringList reports = QDir(folder + "/Log").entryList({"CrashReport-*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QByteArray report = ReadAllOrEmpty(folder + "/Log/" + reports[0]);
    EXPECT_TRUE(report.startsWith("A crash has been detected.\n")) << report.constData();
    EXPECT_TRUE(report.contains("Application: Korvane Zentho 1.2\n")) << report.constData();
    for (const char* name : {"Log/MainLog.txt", "Log/Other.txt"}) {
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        EXPECT_TRUE(report.contains("Log file: " + path + "\n")) << name;
        EXPECT_TRUE(report.contains("End of the log file " + path + ":\nlast line of " + name + "\r\n")) << name;
    }
}

} // namespace
