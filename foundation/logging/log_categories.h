#pragma once

// The program's logging categories and the two lists that announce them.
// Every category starts with the default severity warning: debug and info
// messages stay off until a filter rule switches them on. Callers test the
// level before building a message: qCInfo(LogStartup()) << ...

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include <functional>

// Standard list: shown to every user.
Q_DECLARE_LOGGING_CATEGORY(LogSystemInfo)
Q_DECLARE_LOGGING_CATEGORY(LogWindowPos)
Q_DECLARE_LOGGING_CATEGORY(LogMemory)
Q_DECLARE_LOGGING_CATEGORY(LogProcess)
Q_DECLARE_LOGGING_CATEGORY(LogStartup)
Q_DECLARE_LOGGING_CATEGORY(LogQuitting)
Q_DECLARE_LOGGING_CATEGORY(LogEvents)
Q_DECLARE_LOGGING_CATEGORY(LogCommandLine)
Q_DECLARE_LOGGING_CATEGORY(LogPaths)
Q_DECLARE_LOGGING_CATEGORY(LogFlow)
Q_DECLARE_LOGGING_CATEGORY(LogBenchmark)
Q_DECLARE_LOGGING_CATEGORY(LogAudioStreaming)
Q_DECLARE_LOGGING_CATEGORY(LogAudioConnections)
Q_DECLARE_LOGGING_CATEGORY(LogSampleRate)
Q_DECLARE_LOGGING_CATEGORY(LogRendering)
Q_DECLARE_LOGGING_CATEGORY(LogVst)
Q_DECLARE_LOGGING_CATEGORY(LogPluginScanning)
Q_DECLARE_LOGGING_CATEGORY(LogPluginUi)
Q_DECLARE_LOGGING_CATEGORY(LogMidi)
Q_DECLARE_LOGGING_CATEGORY(LogCd)
Q_DECLARE_LOGGING_CATEGORY(LogWatchFolder)
Q_DECLARE_LOGGING_CATEGORY(LogAudioFileFormat)
Q_DECLARE_LOGGING_CATEGORY(LogExchange)
Q_DECLARE_LOGGING_CATEGORY(LogAsioSharing)
Q_DECLARE_LOGGING_CATEGORY(LogAudioQueue)
Q_DECLARE_LOGGING_CATEGORY(LogAudioEngine)
Q_DECLARE_LOGGING_CATEGORY(LogRecording)
Q_DECLARE_LOGGING_CATEGORY(LogRiff)
Q_DECLARE_LOGGING_CATEGORY(LogAra)
Q_DECLARE_LOGGING_CATEGORY(LogVideoAudioReplacement)

// Developer list: shown only when the start-up setting "DeveloperUi" is on.
Q_DECLARE_LOGGING_CATEGORY(LogAudioStreamingTiming)
Q_DECLARE_LOGGING_CATEGORY(LogAudioStreamingState)
Q_DECLARE_LOGGING_CATEGORY(LogAudioCounters)
Q_DECLARE_LOGGING_CATEGORY(LogTemp)
Q_DECLARE_LOGGING_CATEGORY(LogThreading)
Q_DECLARE_LOGGING_CATEGORY(BenchGeneric)
Q_DECLARE_LOGGING_CATEGORY(LogGuiTimers)
Q_DECLARE_LOGGING_CATEGORY(LogFileSystem)
Q_DECLARE_LOGGING_CATEGORY(LogFileSystemRT)
Q_DECLARE_LOGGING_CATEGORY(LogToolTip)
Q_DECLARE_LOGGING_CATEGORY(LogNoGoZone)
Q_DECLARE_LOGGING_CATEGORY(LogUnexpected)
Q_DECLARE_LOGGING_CATEGORY(LogException)
Q_DECLARE_LOGGING_CATEGORY(LogAssert)

using LogCategoryGetter = std::function<const QLoggingCategory&()>;

// Announces a category getter in the developer list (developerOnly) or in
// the standard list. Only static initialisers call it, through a file-scope
// constant: const bool kAnnounced = RegisterLogCategoryApi(LogDocking, false);
// Does not call the getter. Always returns false.
bool RegisterLogCategoryApi(LogCategoryGetter getter, bool developerOnly);

// Names of the categories of the chosen lists, sorted case-sensitively.
// Calls each getter, which creates its category.
QStringList LogCategoryNames(bool standard, bool developer);
// The same, restricted to categories whose info level is on.
QStringList EnabledLogCategoryNames(bool standard, bool developer);

// "function (line)": the body of the once-per-process warnings in "Log.NoGoZone".
QByteArray MakeFunctionLineText(QByteArrayView function, int line);
// name followed by "(YES)" or "(NO)".
QByteArray YesNoText(QByteArrayView name, bool flag);
// "Context(" + value in UTF-8 + ")".
QByteArray ContextText(const QString& value);
