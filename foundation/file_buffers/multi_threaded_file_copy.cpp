#include "foundation/file_buffers/multi_threaded_file_copy.h"

#include "foundation/files/file_content.h"
#include "foundation/folders/file_operations.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/tasks/parallel_task_set.h"
#include "foundation/threads/thread_pool.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

// No retry over a read-only destination, no error raised.
bool CopyOne(const TPath& source, const TPath& destination, bool keepFileTimes)
{
    return CopyFileWithMessage(source, destination, keepFileTimes, 0, false);
}

} // namespace

QList<TPath> MultiThreadedFileCopy(const TPathMap& files, const TMultiThreadFileCopy& options)
{
    QList<TPath> copied;
    copied.reserve(qsizetype(files.size()));
    bool failed = false;

    if (files.size() < 2) {
        for (const auto& [source, destination] : files) {
            if (!CopyOne(source, destination, options.keepFileTimes)) {
                failed = true;
                break;
            }
            copied.append(destination);
        }
    } else {
        QMutex mutex; // guards failed, copied and the progress calls
        const double total = double(files.size());
        TParallelTaskSet set(true, true);
        for (const auto& entry : files) {
            const TPath* source = &entry.first;
            const TPath* destination = &entry.second;
            set.addFunction([&, source, destination] {
                {
                    QMutexLocker lock(&mutex);
                    if (failed)
                        return;
                    if (options.progress && options.progress->isCancelled()) {
                        failed = true;
                        return;
                    }
                }
                // Copied outside the lock, so that several copies run at once.
                const bool done = (PathExists(*destination, 0) && FilesEqual(*source, *destination))
                                  || CopyOne(*source, *destination, options.keepFileTimes);
                QMutexLocker lock(&mutex);
                if (!done) {
                    failed = true;
                    return;
                }
                copied.append(*destination);
                if (options.progress)
                    options.progress->setProgress(double(copied.size()) / total);
            });
        }
        if (TThreadPool* pool = BackgroundTasksThreadPool())
            set.run({pool, kNormalTaskPriority}, -1, false, options.progress ? options.progress->waitOptions() : nullptr);
        else
            set.runSequentially();
    }

    if (!failed || !options.rollbackOnFailure)
        return copied;
    for (const TPath& destination : copied)
        DeleteFileWithMessage(destination, false, 0);
    return {};
}
