#include "foundation/threads/thread_synchronizer.h"

#include <QtCore/QRecursiveMutex>

bool ReleaseSynchronizer(TThreadSynchronizer* synchronizer, int side, int value, QRecursiveMutex* mutex)
{
    bool deleted = false;
    mutex->lock();
    if (side == 0) {
        synchronizer->sideAGone = value;
        if (synchronizer->sideBGone != 0) {
            delete synchronizer;
            deleted = true;
        }
    } else {
        const int32_t aGone = synchronizer->sideAGone;
        synchronizer->sideBGone = value;
        if (aGone != 0) {
            delete synchronizer;
            deleted = true;
        }
    }
    mutex->unlock();
    if (deleted)
        delete mutex;
    return deleted;
}

void TReadWriteSynchronizer::wakeAll()
{
    spaceFree.set();
    dataReady.set();
}

void TReadWriteSynchronizer::stop()
{
    state.store((state.load() & ~kFinished) | kStopped);
    wakeAll();
}

void TReadWriteSynchronizer::finish()
{
    state.store((state.load() & ~kStopped) | kFinished);
    wakeAll();
}
