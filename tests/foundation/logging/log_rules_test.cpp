#include "foundation/logging/log_rules.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/log_switches.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/logging/log_switches_reset.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <map>

namespace {

class LogRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetLogSwitchesToDefaults();
        ResetLogRules(false);
        SetLogErrorHook({});
        SetLogTestHook({}, true);
        InstallLogWindowHook();
    }
    void TearDown() override
    {
        ResetLogSwitchesToDefaults();
        ResetLogRules(false);
    }

    TLogCapture m_quiet; // keeps the dumped rules out of the test output

    static QStringList DumpedLines(TLogCapture& capture)
    {
        QStringList lines;
        for (const TCapturedMessage& message : capture.take()) {
            if (message.category == "default" && message.type == QtInfoMsg)
                lines.append(message.text);
        }
        return lines;
    }
};

const QString kBaseRules = QStringLiteral("*.critical=true\n*.debug=false\n");
const QString kBaseRulesLogging = QStringLiteral("*.warning=true\n*.critical=true\n*.debug=false\n");

TEST_F(LogRulesTest, ResetGivesTheBaseRulesAndAnEmptyMap)
{
    EXPECT_EQ(CurrentLogRulesText(), kBaseRules);
    EXPECT_TRUE(CurrentLogRuleMap().isEmpty());
    ResetLogRules(true);
    EXPECT_EQ(CurrentLogRulesText(), kBaseRulesLogging);
    EXPECT_TRUE(CurrentLogRuleMap().isEmpty());
}

TEST_F(LogRulesTest, UpdateWithLoggingOffAndNoSwitchTextDumpsNothing)
{
    TLogCapture capture;
    UpdateLogRules();
    EXPECT_EQ(CurrentLogRulesText(), kBaseRules);
    EXPECT_TRUE(DumpedLines(capture).isEmpty());
}

TEST_F(LogRulesTest, UpdateAddsSystemInfoAndDumpsTheNewRules)
{
    LogSwitches().logging = true;
    LogRulesSwitchText() = "Log.Vst";
    TLogCapture capture;
    UpdateLogRules();

    const TLogRuleMap expectedMap{{"Log.SystemInfo", "true"}, {"Log.Vst", "true"}};
    EXPECT_EQ(CurrentLogRuleMap(), expectedMap);
    EXPECT_EQ(CurrentLogRulesText(),
              QStringLiteral("Log.SystemInfo=true\nLog.Vst=true\n") + kBaseRulesLogging);
    EXPECT_TRUE(LogVst().isInfoEnabled());
    EXPECT_FALSE(LogVst().isDebugEnabled());
    EXPECT_TRUE(LogSystemInfo().isInfoEnabled());
    EXPECT_FALSE(LogMidi().isInfoEnabled());
    EXPECT_TRUE(LogMidi().isWarningEnabled());

    const QStringList expectedDump{
        QStringLiteral("*** Logging Rules ***"), QStringLiteral("Log.SystemInfo=true"),
        QStringLiteral("Log.Vst=true"),          QStringLiteral("*.warning=true"),
        QStringLiteral("*.critical=true"),       QStringLiteral("*.debug=false")};
    EXPECT_EQ(DumpedLines(capture), expectedDump);

    // Unchanged switches: same rules, nothing dumped.
    UpdateLogRules();
    EXPECT_EQ(CurrentLogRulesText(),
              QStringLiteral("Log.SystemInfo=true\nLog.Vst=true\n") + kBaseRulesLogging);
    EXPECT_TRUE(DumpedLines(capture).isEmpty());

    // Every update starts from an empty map: dropped entries are gone.
    LogRulesSwitchText() = "Log.Midi";
    UpdateLogRules();
    const TLogRuleMap midiMap{{"Log.Midi", "true"}, {"Log.SystemInfo", "true"}};
    EXPECT_EQ(CurrentLogRuleMap(), midiMap);
    EXPECT_FALSE(LogVst().isInfoEnabled());
    EXPECT_TRUE(LogMidi().isInfoEnabled());
}

TEST_F(LogRulesTest, SwitchTextThatMentionsSystemInfoKeepsItsChoice)
{
    LogSwitches().logging = true;
    LogRulesSwitchText() = "Log.SystemInfo=false";
    UpdateLogRules();
    EXPECT_EQ(CurrentLogRuleMap(), (TLogRuleMap{{"Log.SystemInfo", "false"}}));
    EXPECT_FALSE(LogSystemInfo().isInfoEnabled());
    // Logging on keeps warnings on even for a category switched off.
    EXPECT_TRUE(LogSystemInfo().isWarningEnabled());
}

TEST_F(LogRulesTest, SwitchTextParsingTable)
{
    struct Case
    {
        const char* text;
        TLogRuleMap expected;
    };
    const Case cases[] = {
        {"Log.Vst", {{"Log.Vst", "true"}}},
        {"  Log.Vst  =  false  ", {{"Log.Vst", "false"}}},
        {"Log.Vst=true;Log.Midi=false", {{"Log.Midi", "false"}, {"Log.Vst", "true"}}},
        {"Log.Vst\r\nLog.Midi\nLog.Cd", {{"Log.Cd", "true"}, {"Log.Midi", "true"}, {"Log.Vst", "true"}}},
        {"Log.Vst=TRUE", {}},
        {"Log.Vst=yes", {}},
        {"Log.Vst=", {}},
        {"Log.Vst=true=false", {}},
        {";;\n \n;", {}},
        {"Log.*=true", {{"Log.*", "true"}}},
        {"Log.Vst.debug=true", {{"Log.Vst.debug", "true"}}},
        // A later entry for the same key wins.
        {"Log.Vst=true;Log.Vst=false", {{"Log.Vst", "false"}}},
        // A lone ">" carries no raw rules.
        {">", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ApplyLogRules(TLogRuleMap(), c.text, false);
        EXPECT_EQ(CurrentLogRuleMap(), c.expected);
    }
}

QLoggingCategory::CategoryFilter previousFilter = nullptr;
int filterRuns = 0;

// Installing a filter runs it at once, before installFilter returns the previous one.
void CountingFilter(QLoggingCategory* category)
{
    ++filterRuns;
    if (previousFilter)
        previousFilter(category);
}

TEST_F(LogRulesTest, EqualRulesAreNotSetAgain)
{
    LogMidi(); // at least one category for the filter to run on
    ApplyLogRules(TLogRuleMap(), "Log.Vst", false);
    previousFilter = QLoggingCategory::installFilter(CountingFilter);
    filterRuns = 0;
    ApplyLogRules(TLogRuleMap(), "Log.Vst", false);
    ApplyLogRules(TLogRuleMap{{"Log.Vst", "true"}}, "", false);
    EXPECT_EQ(filterRuns, 0);
    ApplyLogRules(TLogRuleMap(), "Log.Midi", false);
    EXPECT_GT(filterRuns, 0);
    QLoggingCategory::installFilter(previousFilter);
}

TEST_F(LogRulesTest, IgnoredLineKeepsWhatTheMapHeld)
{
    ApplyLogRules(TLogRuleMap{{"Log.Vst", "true"}}, "Log.Vst=False;Log.Vst=on", false);
    EXPECT_EQ(CurrentLogRuleMap(), (TLogRuleMap{{"Log.Vst", "true"}}));
}

TEST_F(LogRulesTest, AddLogRulesExtendsTheCurrentMap)
{
    AddLogRules("Log.Vst");
    AddLogRules("Log.Midi=false");
    EXPECT_EQ(CurrentLogRuleMap(), (TLogRuleMap{{"Log.Midi", "false"}, {"Log.Vst", "true"}}));
    const QString before = CurrentLogRulesText();
    AddLogRules("");
    EXPECT_EQ(CurrentLogRulesText(), before);
}

TEST_F(LogRulesTest, RawRulesSwitchEverythingOnUntilTheNextUpdate)
{
    LogSwitches().logging = true;
    LogSwitches().diagExtreme = true;
    UpdateLogRules();
    const TLogRuleMap mapBefore = CurrentLogRuleMap();
    EXPECT_FALSE(LogAudioCounters().isDebugEnabled());

    AddLogRules(">*=true");
    EXPECT_EQ(CurrentLogRulesText(), QStringLiteral("*=true"));
    EXPECT_EQ(CurrentLogRuleMap(), mapBefore);
    EXPECT_TRUE(LogAudioCounters().isDebugEnabled());
    EXPECT_TRUE(LogAudioCounters().isInfoEnabled());
    EXPECT_TRUE(BenchGeneric().isDebugEnabled());

    UpdateLogRules();
    EXPECT_FALSE(LogAudioCounters().isDebugEnabled());
    EXPECT_FALSE(LogAudioCounters().isInfoEnabled());
}

TEST_F(LogRulesTest, RawRulesTakeSemicolonsAsLineEnds)
{
    ApplyLogRules(TLogRuleMap(), ">Log.Cd.info=true;Log.Ara=true", false);
    EXPECT_EQ(CurrentLogRulesText(), QStringLiteral("Log.Cd.info=true\nLog.Ara=true"));
    EXPECT_TRUE(LogCd().isInfoEnabled());
    EXPECT_FALSE(LogCd().isDebugEnabled());
    EXPECT_TRUE(LogAra().isDebugEnabled());
}

struct ObservedCall
{
    QByteArray name;
    bool on;
};

std::vector<ObservedCall>& ObservedCalls()
{
    static std::vector<ObservedCall> calls;
    return calls;
}

TEST_F(LogRulesTest, ObserversHearEveryChangeByExactNameInNameOrder)
{
    ObservedCalls().clear();
    ObserveLogCategory(LogRiff(), [](bool on) { ObservedCalls().push_back({"Log.Riff", on}); });
    ObserveLogCategory(LogCd(), [](bool on) { ObservedCalls().push_back({"first", on}); });
    // A second callback for the same name replaces the first.
    ObserveLogCategory(LogCd(), [](bool on) { ObservedCalls().push_back({"Log.Cd", on}); });
    EXPECT_TRUE(ObservedCalls().empty());

    ApplyLogRules(TLogRuleMap(), "Log.Riff;Log.Cd=false", false);
    ASSERT_EQ(ObservedCalls().size(), 2u);
    EXPECT_EQ(ObservedCalls()[0].name, "Log.Cd");
    EXPECT_FALSE(ObservedCalls()[0].on);
    EXPECT_EQ(ObservedCalls()[1].name, "Log.Riff");
    EXPECT_TRUE(ObservedCalls()[1].on);

    // Patterns are not matched against observed names.
    ObservedCalls().clear();
    ApplyLogRules(TLogRuleMap(), "Log.*", false);
    ASSERT_EQ(ObservedCalls().size(), 2u);
    EXPECT_FALSE(ObservedCalls()[0].on);
    EXPECT_FALSE(ObservedCalls()[1].on);
}

std::vector<std::pair<int, QString>>& WindowEntries()
{
    static std::vector<std::pair<int, QString>> entries;
    return entries;
}

int refreshCount = 0;

void DiscardDebuggerOutput(const char16_t*) {}

TEST_F(LogRulesTest, UpdateFeedsTheLogWindowAndRefreshesTheChannels)
{
    WindowEntries().clear();
    SetLogWindowModelEntry([](int level, const QString& text) { WindowEntries().emplace_back(level, text); });
    SetLogChannelsRefresher([] { ++refreshCount; });
    const DebuggerOutputWriter previousWriter = SetDebuggerOutputWriter(DiscardDebuggerOutput);
    refreshCount = 0;
    LogSwitches().logging = true;
    UpdateLogRules();
    EXPECT_EQ(refreshCount, 1);

    const QMessageLogContext context("file.cpp", 1, "function", "Log.Vst");
    LogMessageHandler(QtWarningMsg, context, QStringLiteral("careful"));
    LogMessageHandler(QtCriticalMsg, context, QStringLiteral("broken"));
    ASSERT_EQ(WindowEntries().size(), 2u);
    EXPECT_EQ(WindowEntries()[0].first, 1);
    EXPECT_TRUE(WindowEntries()[0].second.endsWith(QLatin1String("W Log.Vst] careful")));
    EXPECT_EQ(WindowEntries()[1].first, 2);

    // Without a log window the hook drops messages.
    SetLogWindowModelEntry(nullptr);
    LogMessageHandler(QtWarningMsg, context, QStringLiteral("dropped"));
    EXPECT_EQ(WindowEntries().size(), 2u);

    SetDebuggerOutputWriter(previousWriter);
    SetLogChannelsRefresher(nullptr);
}

TEST(LogWindowLevel, Table)
{
    EXPECT_EQ(LogWindowLevel(QtDebugMsg), 0);
    EXPECT_EQ(LogWindowLevel(QtInfoMsg), 0);
    EXPECT_EQ(LogWindowLevel(QtWarningMsg), 1);
    EXPECT_EQ(LogWindowLevel(QtCriticalMsg), 2);
    EXPECT_EQ(LogWindowLevel(QtFatalMsg), 2);
}

TEST_F(LogRulesTest, MessagePatternMarksTypeAndCategory)
{
    SetLogMessagePattern();
    const QMessageLogContext context("file.cpp", 12, "function", "Log.Vst");
    struct Case
    {
        QtMsgType type;
        const char* tail;
    };
    const Case cases[] = {
        {QtDebugMsg, " D Log.Vst] hello"},
        {QtInfoMsg, " I Log.Vst] hello"},
        {QtWarningMsg, " W Log.Vst] hello"},
        {QtCriticalMsg, " C Log.Vst] hello"},
        {QtFatalMsg, " F Log.Vst] hello"},
    };
    for (const Case& c : cases) {
        const QString formatted = qFormatLogMessage(c.type, context, QStringLiteral("hello"));
        SCOPED_TRACE(formatted.toStdString());
        EXPECT_TRUE(formatted.startsWith(QLatin1Char('[')));
        EXPECT_TRUE(formatted.contains(QStringLiteral(" / ")));
        EXPECT_TRUE(formatted.endsWith(QLatin1String(c.tail)));
    }
}

} // namespace
