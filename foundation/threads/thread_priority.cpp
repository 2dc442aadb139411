#include "foundation/threads/thread_priority.h"

QThread::Priority ToQtPriority(TThreadPriority priority) noexcept
{
    switch (priority) {
    case 0:
        return QThread::IdlePriority;
    case 1:
        return QThread::LowestPriority;
    case 2:
        return QThread::LowPriority;
    case 4:
        return QThread::HighPriority;
    case 5:
    case 6:
        return QThread::HighestPriority;
    case 7:
        return QThread::TimeCriticalPriority;
    default:
        return QThread::NormalPriority;
    }
}

TThreadPriority BackgroundTaskPriority(int mode) noexcept
{
    return mode == 1 ? kNormalThreadPriority : 0;
}
