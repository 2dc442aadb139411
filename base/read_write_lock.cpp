#include "base/read_write_lock.h"

#include "base/lock.h"
#include "base/object.h"
#include "base/thread_slot.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace Halvorn::Base::Thread {

namespace {

void defaultLockErrorHandler(int32 /*code*/)
{
    std::abort();
}

std::atomic<LockErrorHandler> gLockErrorHandler {defaultLockErrorHandler};

enum Mode : int32 { kShared = 1, kExclusive = 2 };

constexpr int32 kMaxLocksPerThread = 16;

struct LockEntry
{
    void* lock;
    int32 count; // recursion depth
    int32 mode;
};
static_assert(sizeof(LockEntry) == 16);

// The locks one thread holds, kept in its thread slot.
class LockRecordTable : public FUnknown
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (uidEquals(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<FUnknown*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return static_cast<uint32>(refCount.fetch_add(1) + 1); }
    uint32 release() override
    {
        const int32 remaining = refCount.fetch_sub(1) - 1;
        if (remaining == 0)
            delete this;
        return static_cast<uint32>(remaining);
    }
    virtual ~LockRecordTable()
    {
        if (top >= 0)
            raiseLockError(kLockMisuse);
    }

    int32 find(void* lock)
    {
        if (entries[cursor].lock == lock)
            return cursor;
        for (int32 i = top; i >= 0; --i) {
            if (entries[i].lock == lock) {
                cursor = i;
                return i;
            }
        }
        return -1;
    }

    std::atomic<int32> refCount {1};
    LockEntry entries[kMaxLocksPerThread] = {};
    int32 top = -1; // last used entry; -1 when empty
    int32 cursor = 0;
};

// The process-wide index of the slot that holds each thread's table.
struct TableSlot
{
    std::atomic<int32*> index {nullptr};
    FLock lock {"FLock"};
};

TableSlot& tableSlot()
{
    static TableSlot* holder = new TableSlot; // kept to process exit
    return *holder;
}

void setUpTableSlot()
{
    TableSlot& holder = tableSlot();
    if (holder.index.load())
        return;
    FGuard guard(holder.lock);
    if (holder.index.load())
        return;
    int32* index = ThreadSlot::allocate();
    int32* expected = nullptr;
    if (!index || !holder.index.compare_exchange_strong(expected, index)) {
        if (index) {
            ThreadSlot::free(index);
            delete index;
        }
        raiseLockError(kLockTableUnavailable);
    }
}

// The calling thread's table; made when asked to and missing.
LockRecordTable* threadTable(bool create)
{
    int32* index = tableSlot().index.load();
    if (!index)
        return nullptr;
    auto* table = static_cast<LockRecordTable*>(ThreadSlot::getValue(*index));
    if (table || !create)
        return table;
    table = new LockRecordTable;
    const bool stored = ThreadSlot::setValue(*index, table);
    table->release(); // the slot keeps the table
    return stored ? table : nullptr;
}

struct Acquisition
{
    int32 count; // recursion depth after the acquisition
    bool failed; // reported to the handler
};

Acquisition acquire(void* lock, int32 mode)
{
    LockRecordTable* table = threadTable(true);
    if (!table) {
        raiseLockError(kLockTableUnavailable);
        return {kLockTableUnavailable, true};
    }
    const int32 found = table->find(lock);
    if (found >= 0) {
        LockEntry& entry = table->entries[found];
        if (mode == kExclusive && entry.mode == kShared) {
            raiseLockError(kSharedToExclusive);
            return {kSharedToExclusive, true};
        }
        return {++entry.count, false};
    }
    if (table->top + 1 >= kMaxLocksPerThread) {
        raiseLockError(kTooManyLocks);
        return {kTooManyLocks, true};
    }
    ++table->top;
    table->entries[table->top] = {lock, 1, mode};
    return {1, false};
}

// The remaining depth; 0 means the system lock is to be released. Errors are
// reported and answered with their negative code.
int32 releaseRecord(void* lock, int32 mode)
{
    LockRecordTable* table = threadTable(false);
    if (!table) {
        raiseLockError(kLockTableUnavailable);
        return kLockTableUnavailable;
    }
    if (table->top < 0) {
        raiseLockError(kLockMisuse);
        return kLockMisuse;
    }
    const int32 found = table->find(lock);
    if (found < 0) {
        raiseLockError(kLockMisuse);
        return kLockMisuse;
    }
    LockEntry& entry = table->entries[found];
    if (entry.count <= 0)
        raiseLockError(kLockMisuse);
    if (--entry.count > 0)
        return entry.count;
    if (entry.mode != mode)
        raiseLockError(kLockMisuse);
    entry = {nullptr, 0, 0};
    if (table->cursor == found)
        table->cursor = 0;
    if (found == table->top) {
        while (table->top >= 0 && !table->entries[table->top].lock)
            --table->top;
    } else {
        raiseLockError(kLockMisuse); // released out of order
    }
    return 0;
}

bool holdsShared(void* lock)
{
    LockRecordTable* table = threadTable(false);
    if (!table)
        return false;
    const int32 found = table->find(lock);
    return found >= 0 && table->entries[found].mode == kShared;
}

} // namespace

LockErrorHandler setLockErrorHandler(LockErrorHandler handler)
{
    gLockErrorHandler.store(handler ? handler : defaultLockErrorHandler);
    return defaultLockErrorHandler;
}

void raiseLockError(int32 code)
{
    if (LockErrorHandler handler = gLockErrorHandler.load())
        handler(code);
}

// Readers hold the mutex only while they change the count; a writer waits for the
// mutex at a moment without readers and keeps it until it unlocks.
struct ReadWriteLock::Fallback
{
    virtual ~Fallback() = default;
    std::recursive_mutex mutex;
    std::condition_variable_any noReaders;
    int32 readers = 0;
};

ReadWriteLock::ReadWriteLock(bool useSystemLock)
{
    if (!useSystemLock) {
        fallback = new Fallback;
        return;
    }
    setUpTableSlot();
    systemLock = new pthread_rwlock_t;
    pthread_rwlock_init(systemLock, nullptr);
}

ReadWriteLock::~ReadWriteLock()
{
    if (systemLock) {
        pthread_rwlock_destroy(systemLock);
        delete systemLock;
    }
    delete fallback;
}

void ReadWriteLock::lockShared()
{
    if (systemLock) {
        const Acquisition acquired = acquire(systemLock, kShared);
        if (!acquired.failed && acquired.count == 1)
            pthread_rwlock_rdlock(systemLock);
        return;
    }
    if (fallback) {
        std::lock_guard<std::recursive_mutex> guard(fallback->mutex);
        ++fallback->readers;
    }
}

void ReadWriteLock::unlockShared()
{
    if (systemLock) {
        if (releaseRecord(systemLock, kShared) == 0)
            pthread_rwlock_unlock(systemLock);
        return;
    }
    if (fallback) {
        std::lock_guard<std::recursive_mutex> guard(fallback->mutex);
        if (fallback->readers > 0 && --fallback->readers == 0)
            fallback->noReaders.notify_all();
    }
}

void ReadWriteLock::lockExclusive()
{
    if (systemLock) {
        const Acquisition acquired = acquire(systemLock, kExclusive);
        // Without a per-thread table the lock is still taken, just not recursively.
        if ((acquired.failed && acquired.count == kLockTableUnavailable) || (!acquired.failed && acquired.count == 1))
            pthread_rwlock_wrlock(systemLock);
        return;
    }
    if (fallback) {
        fallback->mutex.lock();
        fallback->noReaders.wait(fallback->mutex, [this] { return fallback->readers == 0; });
    }
}

void ReadWriteLock::unlockExclusive()
{
    if (systemLock) {
        if (releaseRecord(systemLock, kExclusive) == 0)
            pthread_rwlock_unlock(systemLock);
        return;
    }
    if (fallback)
        fallback->mutex.unlock();
}

bool ReadWriteLock::tryLockShared()
{
    if (!systemLock)
        return false;
    const Acquisition acquired = acquire(systemLock, kShared);
    if (acquired.failed)
        return false;
    if (acquired.count > 1)
        return true;
    if (pthread_rwlock_tryrdlock(systemLock) == 0)
        return true;
    releaseRecord(systemLock, kShared);
    return false;
}

bool ReadWriteLock::tryLockExclusive()
{
    if (!systemLock || holdsShared(systemLock))
        return false;
    const Acquisition acquired = acquire(systemLock, kExclusive);
    if (acquired.failed)
        return false;
    if (acquired.count > 1)
        return true;
    if (pthread_rwlock_trywrlock(systemLock) == 0)
        return true;
    releaseRecord(systemLock, kExclusive);
    return false;
}

} // namespace Halvorn::Base::Thread
