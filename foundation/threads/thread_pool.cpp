#include "foundation/threads/thread_pool.h"

#include "foundation/logging/log_categories.h"
#include "foundation/system/exception_text.h"
#include "foundation/tasks/task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Runs fn on the main thread, where the application object lives, once its
// event loop gets to it. Without an application object nothing can run there.
template <typename Fn>
bool PostToApplication(Fn fn)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    return QMetaObject::invokeMethod(application, std::move(fn), Qt::QueuedConnection);
}

// A task that lets an exception escape still counts as finished: the worker
// logs it and goes on, so that the pool can always be stopped and whoever
// waits for the task (a joinable set, a wait state) is still told.
void LogEscapedException(const QByteArray& poolName, const char* step)
{
    qCWarning(LogException).noquote() << QStringLiteral("Task %1 in thread pool \"%2\" let an exception escape: %3")
                                             .arg(QLatin1StringView(step), QString::fromUtf8(poolName),
                                                  CurrentExceptionText());
}

} // namespace

// ---------------------------------------------------------------- AThreadPool

AThreadPool::AThreadPool(QThread* ownerThread, TThreadPriority priority, const QByteArray& name,
                         TThreadStageHook stageHook)
    : m_ownerThread(ownerThread)
    , m_stageHook(std::move(stageHook))
    , m_priority(priority)
    , m_name(name)
{
}

AThreadPool::~AThreadPool()
{
    // Being destroyed already: stopping must not queue a second deletion.
    setAutoDelete(false);
    stopThreads();
}

void AThreadPool::beforeAddingThreads(int32_t newTotal)
{
    (void)newTotal;
}

void AThreadPool::afterThreadAdded() {}

void AThreadPool::setupThreads(TThreadCount count, BAWaitAllThreadsStarted wait)
{
    const int32_t target = ResolveThreadCount(count);
    const int32_t current = int32_t(m_threads.size());
    if (target <= current)
        return;

    m_threads.reserve(target);
    beforeAddingThreads(target);
    // m_startedCount already counts the workers of earlier calls that have
    // begun; each new worker adds itself.
    for (int32_t index = current; index < target; ++index) {
        QByteArray workerName = m_name;
        if (m_numberThreadNames)
            workerName += "-#" + QByteArray::number(index + 1);
        auto* worker = new TThread(workerName, m_stageHook);
        worker->setEntryFunction(m_ownerThread, [this, index] { runWorker(index); });
        m_threads.emplaceBack(worker);
        m_threadCount.store(int32_t(m_threads.size()), std::memory_order_release);
        afterThreadAdded();
        worker->startWithPriority(m_priority, 0);
    }
    if (wait)
        waitAllStarted();
}

void AThreadPool::runWorker(int32_t index)
{
    {
        std::lock_guard lock(m_startMutex);
        ++m_startedCount;
    }
    // Every waiter: setupThreads and a user waiting for the set-up may both wait.
    m_startedCondition.notify_all();

    // Counted however the body ends, so that stopThreads never waits forever.
    struct TFinishedCounter
    {
        std::atomic<int32_t>& count;
        ~TFinishedCounter() { count.fetch_add(1, std::memory_order_acq_rel); }
    } counter{m_finishedCount};
    workerBody(index);
}

void AThreadPool::waitAllStarted()
{
    std::unique_lock lock(m_startMutex);
    m_startedCondition.wait(lock, [this] { return m_startedCount >= threadCount(); });
}

void AThreadPool::stopThreads()
{
    while (m_finishedCount.load(std::memory_order_acquire) < int32_t(m_threads.size()))
        QThread::msleep(1);
    for (TThread* worker : m_threads) {
        JoinThread(worker);
        delete worker;
    }
    m_threads.clear();
    m_threadCount.store(0, std::memory_order_release);
    m_finishedCount.store(0, std::memory_order_release);
    {
        std::lock_guard lock(m_startMutex);
        m_startedCount = 0;
    }
    if (autoDelete()) {
        setAutoDelete(false);
        PostToApplication([this] { delete this; });
    }
}

// ---------------------------------------------------------------- TThreadPool

TThreadPool::TThreadPool(QThread* ownerThread, TThreadPriority priority, const QByteArray& name,
                         TThreadStageHook stageHook)
    : AThreadPool(ownerThread, priority, name, std::move(stageHook))
    // Room for ordinary loads, so that the queues do not grow while in use.
    , m_queues{TRingBuffer<ATask*>(4 * GetProcessorInfo().physicalCores, true),
               TRingBuffer<ATask*>(4 * GetProcessorInfo().physicalCores, true),
               TRingBuffer<ATask*>(4 * GetProcessorInfo().physicalCores, true)}
{
}

TThreadPool::~TThreadPool()
{
    setAutoDelete(false);
    shutdown();
}

size_t TThreadPool::queueFor(uint8_t priorityClass) const
{
    if (priorityClass < kQueueCount)
        return priorityClass;
    // Callers pass 0, 1 or 2; anything else is a caller's fault, and the
    // task still runs rather than being lost.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(LogUnexpected, "TThreadPool: priority class %d of pool \"%s\" is out of range; using the low queue",
                  int(priorityClass), name().constData());
    return kQueueCount - 1;
}

void TThreadPool::execute(ATask* task, uint8_t priorityClass)
{
    if (!task)
        return;
    const size_t queue = queueFor(priorityClass);
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_queues[queue].push(task);
        wake = m_activeWorkers < threadCount();
    }
    if (wake)
        m_workCondition.notify_one();
}

void TThreadPool::executeAll(std::span<ATask* const> tasks, uint8_t priorityClass)
{
    const size_t queue = queueFor(priorityClass);
    int64_t queued = 0;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        for (ATask* task : tasks) {
            if (task) {
                m_queues[queue].push(task);
                ++queued;
            }
        }
        wake = queued > 0 && m_activeWorkers < threadCount();
    }
    if (!wake)
        return;
    if (queued >= threadCount()) {
        m_workCondition.notify_all();
    } else {
        for (int64_t i = 0; i < queued; ++i)
            m_workCondition.notify_one();
    }
}

void TThreadPool::runOnDemand(ATask* task, bool autoDelete)
{
    {
        std::lock_guard lock(m_mutex);
        if (task)
            m_queues[0].push(task);
        m_exitWhenIdle = true;
        m_onDemandStarting = true;
    }
    if (autoDelete)
        setAutoDelete(true);
    setupThreads(TThreadCount{1, 1}, BAWaitAllThreadsStarted(true));
    // Only now may the worker leave: once it has, the main thread may stop
    // and delete the pool, and this caller must be done with it. Woken under
    // the lock, so that nothing of the pool is touched after the unlock.
    std::lock_guard lock(m_mutex);
    m_onDemandStarting = false;
    m_workCondition.notify_all();
}

void TThreadPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_state = EState::Stopping;
    }
    m_workCondition.notify_all();
    stopThreads();
}

void TThreadPool::wakeIfWorkPending()
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_activeWorkers == 0)
            wake = std::any_of(std::begin(m_queues), std::end(m_queues),
                               [](const TRingBuffer<ATask*>& queue) { return !queue.isEmpty(); });
    }
    if (wake)
        m_workCondition.notify_one();
}

ATask* TThreadPool::takeNextTask()
{
    for (TRingBuffer<ATask*>& queue : m_queues) {
        if (!queue.isEmpty())
            return queue.pop();
    }
    return nullptr;
}

void TThreadPool::runTaskChain(ATask* task)
{
    while (task) {
        try {
            task->run();
        } catch (...) {
            LogEscapedException(name(), "run");
        }
        ATask* next = nullptr;
        try {
            next = task->done();
        } catch (...) {
            LogEscapedException(name(), "done");
        }
        task = next;
    }
}

void TThreadPool::workerBody(int32_t index)
{
    (void)index;
    bool leftIdle = false;
    {
        std::unique_lock lock(m_mutex);
        ++m_activeWorkers;
        for (;;) {
            if (ATask* task = takeNextTask()) {
                lock.unlock();
                runTaskChain(task);
                lock.lock();
                continue;
            }
            --m_activeWorkers;
            if (m_exitWhenIdle && !m_onDemandStarting) {
                leftIdle = true;
                break;
            }
            if (m_state == EState::Stopping)
                break;
            m_workCondition.wait(lock);
            ++m_activeWorkers;
        }
    }
    // A pool that ends by itself is stopped from the main thread: a worker
    // cannot join itself.
    if (leftIdle && autoDelete())
        PostToApplication([this] { shutdown(); });
}

int32_t TaskCountForItems(int32_t threads, int64_t items)
{
    if (items <= 0 || threads <= 0)
        return 0;
    const int64_t tasks = (items + 9) / 10;
    return int32_t(std::min<int64_t>(threads, tasks));
}
