// Posting a log line to the file-logging thread, beside the plain baseline
// of a locked append to a vector.

#include "platform/ipc/file_logging_thread.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <mutex>
#include <vector>

namespace {

void BM_PostLine(benchmark::State& state)
{
    QTemporaryDir dir;
    TFileLoggingThread logger;
    logger.startLogging(dir.filePath(QStringLiteral("Log/MainLog.txt")));
    const QString line = QStringLiteral("[12:00:00.000 Log.Flow] a typical line of the main log");
    for (auto _ : state)
        logger.postLine(QString(line));
    logger.stopLogging();
}
BENCHMARK(BM_PostLine);

void BM_LockedAppendBaseline(benchmark::State& state)
{
    std::mutex mutex;
    std::vector<QString> lines;
    const QString line = QStringLiteral("[12:00:00.000 Log.Flow] a typical line of the main log");
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        if (lines.size() == 100)
            lines.clear();
    }
}
BENCHMARK(BM_LockedAppendBaseline);

} // namespace
