#include "foundation/logging/log_message_handler.h"

#include "foundation/logging/debugger_linux.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/log_switches.h"
#include "tests/foundation/logging/log_switches_reset.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What reached each destination; the writers are plain functions.
struct TDestinations
{
    std::mutex mutex;
    std::vector<QString> debuggerPieces;
    std::vector<QByteArray> crashLog;
    std::vector<QByteArray> tracer;
};

TDestinations& Seen()
{
    static TDestinations destinations;
    return destinations;
}

void CaptureDebugger(const char16_t* text)
{
    std::lock_guard lock(Seen().mutex);
    Seen().debuggerPieces.push_back(QString::fromUtf16(text));
}

void CaptureCrashLog(const QByteArray& text)
{
    Seen().crashLog.push_back(text);
}

void CaptureTracer(const QByteArray& text)
{
    Seen().tracer.push_back(text);
}

class LogMessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Seen().debuggerPieces.clear();
        Seen().crashLog.clear();
        Seen().tracer.clear();
        m_previousWriter = SetDebuggerOutputWriter(CaptureDebugger);
        SetCrashReporterLogWriter(CaptureCrashLog);
        SetTracerWriter(CaptureTracer);
        SetLogErrorHook({});
        SetLogTestHook({}, true);
        SetLogWindowHook({});
        ResetLogSwitchesToDefaults();
        SetLogMessagePattern();
    }
    void TearDown() override
    {
        SetDebuggerOutputWriter(m_previousWriter);
        SetCrashReporterLogWriter(nullptr);
        SetTracerWriter(nullptr);
        SetLogErrorHook({});
        SetLogTestHook({}, true);
        InstallLogWindowHook();
        ResetLogSwitchesToDefaults();
    }

    DebuggerOutputWriter m_previousWriter = nullptr;
};

const QMessageLogContext kContext("file.cpp", 7, "function", "Log.Test");

TEST_F(LogMessageHandlerTest, RoutingTable)
{
    struct Case
    {
        const char* name;
        QtMsgType type;
        const char* message;
        bool errorHook;
        bool testHook;
        bool testPassOn;
        bool windowHook;
        bool logging;
        bool logWindow;
        bool logExternal;
        int errors, tests, windows, debuggerLines, external;
    };
    const Case cases[] = {
        {"plain warning", QtWarningMsg, "w", false, false, true, false, false, true, false, 0, 0, 0, 1, 1},
        {"info stays quiet", QtInfoMsg, "i", false, false, true, false, false, true, false, 0, 0, 0, 0, 0},
        {"info with logExternal", QtInfoMsg, "i", false, false, true, false, false, true, true, 0, 0, 0, 1, 1},
        {"debug goes out", QtDebugMsg, "d", false, false, true, false, false, true, false, 0, 0, 0, 1, 1},
        {"warning to error hook", QtWarningMsg, "w", true, false, true, false, false, true, false, 1, 0, 0, 1, 1},
        {"critical to error hook", QtCriticalMsg, "c", true, false, true, false, false, true, false, 1, 0, 0, 1, 1},
        {"info skips error hook", QtInfoMsg, "i", true, false, true, false, false, true, true, 0, 0, 0, 1, 1},
        {"ignored warning with error hook", QtWarningMsg, "x QNSView mouseDragged", true, true, true, true, true,
         true, true, 0, 0, 0, 0, 0},
        {"ignored warning without error hook", QtWarningMsg, "x QNSView mouseDragged", false, false, true, false,
         false, true, false, 0, 0, 0, 1, 1},
        {"ignored critical still handled", QtCriticalMsg, "QNSView mouseDragged", true, false, true, false, false,
         true, false, 1, 0, 0, 1, 1},
        {"test hook keeps", QtWarningMsg, "w", false, true, false, false, false, true, false, 0, 1, 0, 0, 0},
        {"test hook passes on", QtInfoMsg, "i", false, true, true, false, false, true, true, 0, 1, 0, 1, 1},
        {"test hook drops geometry", QtWarningMsg, "Unable to set geometry 1x1", false, true, true, false, false,
         true, false, 0, 0, 0, 0, 0},
        {"window with logging", QtWarningMsg, "w", false, false, true, true, true, true, false, 0, 0, 1, 1, 1},
        {"window without logging", QtWarningMsg, "w", false, false, true, true, false, true, false, 0, 0, 0, 1, 1},
        {"window switched off", QtWarningMsg, "w", false, false, true, true, true, false, false, 0, 0, 0, 1, 1},
        {"test hook ends before window", QtWarningMsg, "w", false, true, false, true, true, true, false, 0, 1, 0, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int errors = 0, tests = 0, windows = 0;
        SetLogErrorHook(c.errorHook ? LogErrorHook([&](const QString&) { ++errors; }) : LogErrorHook());
        // The window hook sets the pass-on flag, so the test hook comes after it.
        SetLogWindowHook(c.windowHook ? LogWindowHook([&](QtMsgType, const QString&) { ++windows; }) : LogWindowHook());
        SetLogTestHook(c.testHook ? LogTestHook([&](QtMsgType, const QString&) { ++tests; }) : LogTestHook(),
                       c.testPassOn);
        LogSwitches().logging = c.logging;
        LogSwitches().logWindow = c.logWindow;
        LogSwitches().logExternal = c.logExternal;

        LogMessageHandler(c.type, kContext, QString::fromLatin1(c.message));

        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(tests, c.tests);
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(int(Seen().debuggerPieces.size()), c.debuggerLines);
        if (!IsDebuggerAttached()) {
            EXPECT_EQ(int(Seen().crashLog.size()), c.external);
            EXPECT_EQ(int(Seen().tracer.size()), c.external);
        }
    }
}

TEST_F(LogMessageHandlerTest, DestinationsGetTheFormattedMessage)
{
    QString errorText;
    QtMsgType testType = QtDebugMsg;
    QString testText;
    SetLogErrorHook([&](const QString& text) { errorText = text; });
    SetLogTestHook(
        [&](QtMsgType type, const QString& text) {
            testType = type;
            testText = text;
        },
        true);
    LogMessageHandler(QtCriticalMsg, kContext, QStringLiteral("disk gone \u00fc"));

    const QString tail = QStringLiteral(" C Log.Test] disk gone \u00fc");
    EXPECT_TRUE(errorText.endsWith(tail)) << errorText.toStdString();
    EXPECT_EQ(testText, errorText);
    EXPECT_EQ(testType, QtCriticalMsg);
    ASSERT_EQ(Seen().debuggerPieces.size(), 1u);
    EXPECT_EQ(Seen().debuggerPieces[0], errorText + QLatin1Char('\n'));
    if (!IsDebuggerAttached()) {
        ASSERT_EQ(Seen().crashLog.size(), 1u);
        EXPECT_EQ(Seen().crashLog[0], errorText.toUtf8());
        ASSERT_EQ(Seen().tracer.size(), 1u);
        EXPECT_EQ(Seen().tracer[0], errorText.toUtf8());
    }
}

// A mute keeps its own thread's messages off standard error only: the log
// files still get them, and other threads still write there.
TEST_F(LogMessageHandlerTest, MutedThreadSkipsOnlyTheDebuggerOutput)
{
    int errors = 0;
    SetLogErrorHook([&](const QString&) { ++errors; });
    {
        const TDebuggerOutputMute outer;
        {
            const TDebuggerOutputMute inner;
            LogMessageHandler(QtWarningMsg, kContext, QStringLiteral("nested"));
        }
        LogMessageHandler(QtWarningMsg, kContext, QStringLiteral("muted"));
        std::thread other([] { LogMessageHandler(QtCriticalMsg, kContext, QStringLiteral("other thread")); });
        other.join();
    }
    LogMessageHandler(QtWarningMsg, kContext, QStringLiteral("after"));

    EXPECT_EQ(errors, 4);
    ASSERT_EQ(Seen().debuggerPieces.size(), 2u);
    EXPECT_TRUE(Seen().debuggerPieces[0].endsWith(QStringLiteral("other thread\n")));
    EXPECT_TRUE(Seen().debuggerPieces[1].endsWith(QStringLiteral("after\n")));
    if (!IsDebuggerAttached()) {
        EXPECT_EQ(Seen().crashLog.size(), 4u);
    }
}

TEST_F(LogMessageHandlerTest, IgnoredWarningTable)
{
    struct Case
    {
        const char* text;
        int errorLogging;
        bool ignored;
    };
    const Case cases[] = {
        {"QWidget::setGeometry: Unable to set geometry 10x10", -1, true},
        {"QNSView mouseDragged: no window", -1, true},
        {"QWidget::requestActivate() called for a window", -1, true},
        {"edit: editing failed", -1, true},
        {"data: invalid display value column 3", -1, true},
        {"Front buffer too small to preserve", -1, true},
        {"QSystemTrayIcon::showMessage: Wrong icon size", -1, true},
        {"unable to set geometry", -1, false},
        {"Something else", -1, false},
        {"", -1, false},
        {"Unable to open default EUDC font", -1, false},
        {"Unable to open default EUDC font", 1, false},
        {"Unable to open default EUDC font", 2, true},
        {"Unable to open default EUDC font", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogSwitches().errorLogging = c.errorLogging;
        EXPECT_EQ(IsIgnoredQtWarning(QString::fromLatin1(c.text)), c.ignored);
    }
}

TEST_F(LogMessageHandlerTest, DebuggerOutputPieceTable)
{
    struct Case
    {
        qsizetype length;
        std::vector<qsizetype> pieces;
    };
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {32766, {32766}},
        {32767, {32766, 1}},
        {65532, {32766, 32766}},
        {70000, {32766, 32766, 4468}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Seen().debuggerPieces.clear();
        QString text;
        for (qsizetype i = 0; i < c.length; ++i)
            text.append(QChar(u'a' + char16_t(i % 26)));
        WriteDebuggerOutput(text);
        ASSERT_EQ(Seen().debuggerPieces.size(), c.pieces.size());
        QString joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(Seen().debuggerPieces[i].size(), c.pieces[i]);
            joined += Seen().debuggerPieces[i];
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(LogMessageHandlerTest, ConcurrentDebuggerOutputKeepsPiecesWhole)
{
    const QString a(40000, QLatin1Char('a'));
    const QString b(40000, QLatin1Char('b'));
    std::thread first([&] {
        for (int i = 0; i < 20; ++i)
            WriteDebuggerOutput(a);
    });
    std::thread second([&] {
        for (int i = 0; i < 20; ++i)
            WriteDebuggerOutput(b);
    });
    first.join();
    second.join();
    ASSERT_EQ(Seen().debuggerPieces.size(), 80u);
    for (const QString& piece : Seen().debuggerPieces) {
        const QChar c = piece.front();
        EXPECT_EQ(piece.count(c), piece.size());
    }
}

TEST_F(LogMessageHandlerTest, HooksMayBeReplacedWhileOtherThreadsLog)
{
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!stop)
            LogMessageHandler(QtWarningMsg, kContext, QStringLiteral("busy"));
    });
    for (int i = 0; i < 200; ++i) {
        SetLogErrorHook([](const QString&) {});
        SetLogErrorHook({});
    }
    stop = true;
    logger.join();
    SUCCEED();
}

} // namespace
