#pragma once

// Copies a set of files in parallel on "BackgroundTasksThreadPool" (montage
// cloning, imports into a montage's data folder). A destination that
// already holds the same bytes as its source counts as copied. Never raises
// a file error: a failed copy or a cancellation shows as a shorter result
// (with rollback, an empty one), so the caller compares the result's size
// with the map's.

#include "foundation/paths/path.h"
#include "source/shared/rich_hash_map.h"

#include <QtCore/QList>

struct TJoinWaitOptions;

// Implemented by the caller; called from the copying threads under the
// copy's lock.
class ITaskProgress
{
public:
    virtual ~ITaskProgress() = default;
    // The fraction of the files done, 0 to 1.
    virtual void setProgress(double fraction) = 0;
    virtual bool isCancelled() = 0;
    // What the calling thread does while it waits, or null.
    virtual const TJoinWaitOptions* waitOptions() = 0;
};

struct TMultiThreadFileCopy
{
    ITaskProgress* progress = nullptr;
    // After a failure or a cancellation, delete what was copied.
    bool rollbackOnFailure = false;
    bool keepFileTimes = false;
};

struct TPathHash
{
    size_t operator()(const TPath& path) const noexcept { return qHash(path); }
};
using TPathMap = TRichHashMap<TPath, TPath, TPathHash>;

// Source to destination. Returns the destinations in place when it returns.
// A single entry is copied on the calling thread, without progress or
// cancellation. Without the background pool the copies run one after the
// other on the calling thread.
QList<TPath> MultiThreadedFileCopy(const TPathMap& files, const TMultiThreadFileCopy& options);
