#include "lib.qtx/source/application/script_base.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/app_log.h"
#include "lib.qtx/source/application/log_model.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtQml/QJSEngine>

namespace {

class ScriptBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { TheLogModel().clear(); }
    void TearDown() override
    {
        TheLogModel().clear();
        SetCopyScriptLogToLogList(false);
        SetScriptResponsiveUi(true);
        SetRunModeFromFirstArgument(u"");
    }

    static QList<TLogModelEntry> entries() { return TheLogModel().allEntries(); }

    TScriptable scriptable;
};

TEST_F(ScriptBaseTest, LogWindowMethodsWriteTheirLevels)
{
    ASSERT_TRUE(scriptable.runScript(QStringLiteral("logWindow.printInfo('i');"
                                                    "logWindow.printWarning('x');"
                                                    "logWindow.printError('e');"),
                                     true));
    EXPECT_EQ(entries(), (QList<TLogModelEntry>{{kLogInfo, "i"}, {kLogWarning, "x"}, {kLogError, "e"}}));
    ASSERT_TRUE(scriptable.runScript(QStringLiteral("logWindow.clear();"), true));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ScriptBaseTest, GlobalsAreSetBeforeTheScriptRuns)
{
    QMap<QString, QJSValue> globals;
    globals.insert(QStringLiteral("answer"), QJSValue(42));
    ASSERT_TRUE(scriptable.runScript(QStringLiteral("logWindow.printInfo('a' + answer);"), true, globals));
    EXPECT_EQ(entries(), (QList<TLogModelEntry>{{kLogInfo, "a42"}}));
    EXPECT_FALSE(scriptable.isRunningScript());
}

// A failing script reports its line: quietly in the log, otherwise in a box
// (a run without user interface logs the box's text instead of showing it).
TEST_F(ScriptBaseTest, ErrorsNameTheirLine)
{
    const QString script = QStringLiteral("var a = 1;\nvar b = 2;\nvar c = ;\n");
    for (const bool quiet : {true, false}) {
        SetRunModeFromFirstArgument(u"--testIntegration");
        QLoggingCategory::setFilterRules(QStringLiteral("Log.Testing.warning=true"));
        TLogCapture capture;
        EXPECT_FALSE(scriptable.runScript(script, quiet));
        bool found = false;
        for (const TCapturedMessage& message : capture.take()) {
            if (message.text.contains(QStringLiteral("Error at line 3: SyntaxError"))) {
                found = true;
                EXPECT_EQ(message.category, quiet ? QByteArray("Log.Scripting") : QByteArray("Log.Testing"));
            }
        }
        EXPECT_TRUE(found) << (quiet ? "quiet" : "box");
        QLoggingCategory::setFilterRules(QString());
    }
}

TEST_F(ScriptBaseTest, RefusedContextStopsTheScript)
{
    struct TRefusing : TScriptable
    {
        bool initScriptContext(QJSEngine*) override { return false; }
    } refusing;
    TLogCapture capture;
    EXPECT_FALSE(refusing.runScript(QStringLiteral("logWindow.printInfo('never');"), true));
    EXPECT_TRUE(entries().isEmpty());
    const auto texts = capture.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Fail Script initScriptContext")), texts.end());
}

TEST_F(ScriptBaseTest, InvalidArgumentsReachTheLogListOnlyWithTheSetting)
{
    {
        TLogCapture capture;
        ReportInvalidArgument();
        const auto messages = capture.take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].category, QByteArray("Log.Scripting"));
        EXPECT_EQ(messages[0].type, QtWarningMsg);
        EXPECT_EQ(messages[0].text, QStringLiteral("Invalid argument!"));
    }
    EXPECT_TRUE(entries().isEmpty());
    SetCopyScriptLogToLogList(true);
    ReportInvalidArgument();
    EXPECT_EQ(entries(), (QList<TLogModelEntry>{{kLogWarning, "Invalid argument!"}}));
}

// Log calls of a script let pending events run only while the user
// interface is kept responsive.
TEST_F(ScriptBaseTest, ResponsiveUiDecidesWhetherEventsRun)
{
    for (const bool responsive : {false, true}) {
        SetScriptResponsiveUi(responsive);
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(scriptable.runScript(QStringLiteral("logWindow.printInfo('x');"), true));
        EXPECT_EQ(ran, responsive);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

} // namespace
