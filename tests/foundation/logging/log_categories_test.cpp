#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct CategoryCase
{
    const QLoggingCategory& (*getter)();
    const char* name;
    bool developer;
};

const CategoryCase kCategories[] = {
    {LogSystemInfo, "Log.SystemInfo", false},
    {LogWindowPos, "Log.WindowPos", false},
    {LogMemory, "Log.Memory", false},
    {LogProcess, "Log.Process", false},
    {LogStartup, "Log.Startup", false},
    {LogQuitting, "Log.Quitting", false},
    {LogEvents, "Log.Events", false},
    {LogCommandLine, "Log.CommandLine", false},
    {LogPaths, "Log.Paths", false},
    {LogFlow, "Log.Flow", false},
    {LogBenchmark, "Log.Benchmark", false},
    {LogAudioStreaming, "Log.AudioStreaming", false},
    {LogAudioConnections, "Log.AudioConnections", false},
    {LogSampleRate, "Log.SampleRate", false},
    {LogRendering, "Log.Rendering", false},
    {LogVst, "Log.Vst", false},
    {LogPluginScanning, "Log.PluginScanning", false},
    {LogPluginUi, "Log.PluginUi", false},
    {LogMidi, "Log.Midi", false},
    {LogCd, "Log.Cd", false},
    {LogWatchFolder, "Log.WatchFolder", false},
    {LogAudioFileFormat, "Log.AudioFileFormat", false},
    {LogExchange, "Log.Exchange", false},
    {LogAsioSharing, "Log.AsioSharing", false},
    {LogAudioQueue, "Log.AudioQueue", false},
    {LogAudioEngine, "Log.AudioEngine", false},
    {LogRecording, "Log.Recording", false},
    {LogRiff, "Log.Riff", false},
    {LogAra, "Log.Ara", false},
    {LogVideoAudioReplacement, "Log.VideoAudioReplacement", false},
    {LogAudioStreamingTiming, "Log.AudioStreamingTiming", true},
    {LogAudioStreamingState, "Log.AudioStreamingState", true},
    {LogAudioCounters, "Log.AudioCounters", true},
    {LogTemp, "Log.Temp", true},
    {LogThreading, "Log.Threading", true},
    {BenchGeneric, "Bench.Generic", true},
    {LogGuiTimers, "Log.GuiTimers", true},
    {LogFileSystem, "Log.FileSystem", true},
    {LogFileSystemRT, "Log.FileSystemRT", true},
    {LogToolTip, "Log.ToolTip", true},
    {LogNoGoZone, "Log.NoGoZone", true},
    {LogUnexpected, "Log.Unexpected", true},
    {LogException, "Log.Exception", true},
    {LogAssert, "Log.Assert", true},
};

TEST(LogCategories, GetterReturnsOneCategoryOfItsNameInItsList)
{
    const QStringList standard = LogCategoryNames(true, false);
    const QStringList developer = LogCategoryNames(false, true);
    for (const CategoryCase& c : kCategories) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.getter().categoryName(), c.name);
        EXPECT_EQ(&c.getter(), &c.getter());
        EXPECT_EQ(standard.count(QString::fromLatin1(c.name)), c.developer ? 0 : 1);
        EXPECT_EQ(developer.count(QString::fromLatin1(c.name)), c.developer ? 1 : 0);
    }
}

TEST(LogCategories, StartWithWarningSeverity)
{
    // No filter rules are set here: the category's own default applies.
    for (const CategoryCase& c : kCategories) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.getter().isDebugEnabled());
        EXPECT_FALSE(c.getter().isInfoEnabled());
        EXPECT_TRUE(c.getter().isWarningEnabled());
        EXPECT_TRUE(c.getter().isCriticalEnabled());
    }
}

TEST(LogCategories, NamesOfChosenListsAreSortedCaseSensitively)
{
    const QStringList all = LogCategoryNames(true, true);
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(all, sorted);
    // "Bench.Generic" sorts before every "Log." name.
    EXPECT_EQ(all.first(), QStringLiteral("Bench.Generic"));
    EXPECT_EQ(all.size(), LogCategoryNames(true, false).size() + LogCategoryNames(false, true).size());
    EXPECT_TRUE(LogCategoryNames(false, false).isEmpty());
}

const QLoggingCategory& LateCategory()
{
    static const QLoggingCategory category("Test.LateRegistered", QtWarningMsg);
    return category;
}

bool lateGetterCalled = false;

TEST(LogCategories, RegisteringStoresTheGetterWithoutCallingIt)
{
    bool& called = lateGetterCalled;
    called = false;
    // The list keeps the getter for the whole process: it captures nothing local.
    EXPECT_FALSE(RegisterLogCategoryApi(
        []() -> const QLoggingCategory& {
            lateGetterCalled = true;
            return LateCategory();
        },
        true));
    EXPECT_FALSE(called);
    EXPECT_TRUE(LogCategoryNames(false, true).contains(QStringLiteral("Test.LateRegistered")));
    EXPECT_TRUE(called);
    EXPECT_FALSE(LogCategoryNames(true, false).contains(QStringLiteral("Test.LateRegistered")));
}

TEST(LogCategories, EnabledNamesFollowTheInfoLevel)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Midi.info=true\nLog.Temp=true"));
    EXPECT_EQ(EnabledLogCategoryNames(true, false), QStringList{QStringLiteral("Log.Midi")});
    EXPECT_EQ(EnabledLogCategoryNames(true, true),
              (QStringList{QStringLiteral("Log.Midi"), QStringLiteral("Log.Temp")}));
    QLoggingCategory::setFilterRules(CurrentLogRulesText());
    EXPECT_TRUE(EnabledLogCategoryNames(true, true).isEmpty());
}

TEST(LogTexts, Table)
{
    struct Case
    {
        QByteArray actual;
        QByteArray expected;
    };
    const Case cases[] = {
        {MakeFunctionLineText("Save", 1669), "Save (1669)"},
        {MakeFunctionLineText("qstring_view", -2), "qstring_view (-2)"},
        {MakeFunctionLineText("", 0), " (0)"},
        {YesNoText("Crash Report", true), "Crash Report(YES)"},
        {YesNoText("Crash Report", false), "Crash Report(NO)"},
        {ContextText(QStringLiteral("Grüße")), "Context(Gr\xC3\xBC\xC3\x9F" "e)"},
        {ContextText(QString()), "Context()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

} // namespace
