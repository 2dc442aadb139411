#include "foundation/logging/log_categories.h"

#include <vector>

namespace {

// Created on first use: static initialisers of other files may announce
// their categories before this file's own statics are constructed.
std::vector<LogCategoryGetter>& CategoryList(bool developer)
{
    static std::vector<LogCategoryGetter> standardList;
    static std::vector<LogCategoryGetter> developerList;
    return developer ? developerList : standardList;
}

template <typename Accept>
QStringList CollectNames(bool standard, bool developer, Accept accept)
{
    QStringList names;
    for (const bool list : {false, true}) {
        if (list ? !developer : !standard)
            continue;
        for (const LogCategoryGetter& getter : CategoryList(list)) {
            const QLoggingCategory& category = getter();
            if (accept(category))
                names.append(QString::fromUtf8(category.categoryName()));
        }
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

} // namespace

bool RegisterLogCategoryApi(LogCategoryGetter getter, bool developerOnly)
{
    CategoryList(developerOnly).push_back(std::move(getter));
    return false;
}

QStringList LogCategoryNames(bool standard, bool developer)
{
    return CollectNames(standard, developer, [](const QLoggingCategory&) { return true; });
}

QStringList EnabledLogCategoryNames(bool standard, bool developer)
{
    return CollectNames(standard, developer,
                        [](const QLoggingCategory& category) { return category.isInfoEnabled(); });
}

QByteArray MakeFunctionLineText(QByteArrayView function, int line)
{
    QByteArray text = function.toByteArray();
    text += " (";
    text += QByteArray::number(line);
    text += ')';
    return text;
}

QByteArray YesNoText(QByteArrayView name, bool flag)
{
    return name.toByteArray() + (flag ? "(YES)" : "(NO)");
}

QByteArray ContextText(const QString& value)
{
    return "Context(" + value.toUtf8() + ')';
}

// Each category is a function-local static of its getter (thread-safe
// creation on first call) and is announced once here.
#define KZ_LOG_CATEGORY(getter, name, developerOnly)              \
    Q_LOGGING_CATEGORY(getter, name, QtWarningMsg)                \
    namespace {                                                   \
    const bool getter##Announced = RegisterLogCategoryApi(getter, developerOnly); \
    }

KZ_LOG_CATEGORY(LogSystemInfo, "Log.SystemInfo", false)
KZ_LOG_CATEGORY(LogWindowPos, "Log.WindowPos", false)
KZ_LOG_CATEGORY(LogMemory, "Log.Memory", false)
KZ_LOG_CATEGORY(LogProcess, "Log.Process", false)
KZ_LOG_CATEGORY(LogStartup, "Log.Startup", false)
KZ_LOG_CATEGORY(LogQuitting, "Log.Quitting", false)
KZ_LOG_CATEGORY(LogEvents, "Log.Events", false)
KZ_LOG_CATEGORY(LogCommandLine, "Log.CommandLine", false)
KZ_LOG_CATEGORY(LogPaths, "Log.Paths", false)
KZ_LOG_CATEGORY(LogFlow, "Log.Flow", false)
KZ_LOG_CATEGORY(LogBenchmark, "Log.Benchmark", false)
KZ_LOG_CATEGORY(LogAudioStreaming, "Log.AudioStreaming", false)
KZ_LOG_CATEGORY(LogAudioConnections, "Log.AudioConnections", false)
KZ_LOG_CATEGORY(LogSampleRate, "Log.SampleRate", false)
KZ_LOG_CATEGORY(LogRendering, "Log.Rendering", false)
KZ_LOG_CATEGORY(LogVst, "Log.Vst", false)
KZ_LOG_CATEGORY(LogPluginScanning, "Log.PluginScanning", false)
KZ_LOG_CATEGORY(LogPluginUi, "Log.PluginUi", false)
KZ_LOG_CATEGORY(LogMidi, "Log.Midi", false)
KZ_LOG_CATEGORY(LogCd, "Log.Cd", false)
KZ_LOG_CATEGORY(LogWatchFolder, "Log.WatchFolder", false)
KZ_LOG_CATEGORY(LogAudioFileFormat, "Log.AudioFileFormat", false)
KZ_LOG_CATEGORY(LogExchange, "Log.Exchange", false)
KZ_LOG_CATEGORY(LogAsioSharing, "Log.AsioSharing", false)
KZ_LOG_CATEGORY(LogAudioQueue, "Log.AudioQueue", false)
KZ_LOG_CATEGORY(LogAudioEngine, "Log.AudioEngine", false)
KZ_LOG_CATEGORY(LogRecording, "Log.Recording", false)
KZ_LOG_CATEGORY(LogRiff, "Log.Riff", false)
KZ_LOG_CATEGORY(LogAra, "Log.Ara", false)
KZ_LOG_CATEGORY(LogVideoAudioReplacement, "Log.VideoAudioReplacement", false)

KZ_LOG_CATEGORY(LogAudioStreamingTiming, "Log.AudioStreamingTiming", true)
KZ_LOG_CATEGORY(LogAudioStreamingState, "Log.AudioStreamingState", true)
KZ_LOG_CATEGORY(LogAudioCounters, "Log.AudioCounters", true)
KZ_LOG_CATEGORY(LogTemp, "Log.Temp", true)
KZ_LOG_CATEGORY(LogThreading, "Log.Threading", true)
KZ_LOG_CATEGORY(BenchGeneric, "Bench.Generic", true)
KZ_LOG_CATEGORY(LogGuiTimers, "Log.GuiTimers", true)
KZ_LOG_CATEGORY(LogFileSystem, "Log.FileSystem", true)
KZ_LOG_CATEGORY(LogFileSystemRT, "Log.FileSystemRT", true)
KZ_LOG_CATEGORY(LogToolTip, "Log.ToolTip", true)
KZ_LOG_CATEGORY(LogNoGoZone, "Log.NoGoZone", true)
KZ_LOG_CATEGORY(LogUnexpected, "Log.Unexpected", true)
KZ_LOG_CATEGORY(LogException, "Log.Exception", true)
KZ_LOG_CATEGORY(LogAssert, "Log.Assert", true)

#undef KZ_LOG_CATEGORY
