#include "foundation/threads/thread.h"

#include "foundation/containers/object_id.h"
#include "foundation/containers/any.h"
#include "foundation/threads/thread_context.h"
#include "source/shared/rich_hash_map.h"

#include <QtCore/QHash>

#include <mutex>

#include <unistd.h>

namespace {

struct TThreadRegistry
{
    std::mutex mutex;
    TRichHashMap<TThreadSessionId, TThread*> threads;
    QHash<uint64_t, QByteArray> names;
};

// Never destroyed: threads and contexts that end during exit still leave it.
TThreadRegistry& ThreadRegistry()
{
    static TThreadRegistry* const registry = new TThreadRegistry;
    return *registry;
}

// gettid() is a system call; each thread asks once.
thread_local uint64_t cachedNativeThreadId = 0;

} // namespace

TThread::TThread(const QByteArray& name, TThreadStageHook stageHook)
    : m_id(NewUniqueId())
    , m_name(name)
    , m_stageHook(std::move(stageHook))
{
    if (!m_name.isEmpty())
        setObjectName(QString::fromUtf8(m_name));
}

TThread::~TThread()
{
    if (m_waitOnDestroy)
        wait();
    TThreadRegistry& registry = ThreadRegistry();
    std::lock_guard lock(registry.mutex);
    registry.threads.erase(m_id);
}

void TThread::setEntryFunction(QThread* moveTo, std::function<void()> fn)
{
    if (!fn)
        return;
    m_entry = std::make_unique<std::function<void()>>(std::move(fn));
    if (moveTo)
        moveToThread(moveTo);
}

void TThread::startWithPriority(TThreadPriority priority, uint32_t stackSize)
{
    if (stackSize != 0)
        setStackSize(stackSize);
    m_priority = priority;
    start(ToQtPriority(m_priority));
}

void TThread::waitUntilStarted()
{
    while (!isStarted())
        QThread::msleep(1);
}

void TThread::postCommand(TAny command)
{
    (void)command;
}

int TThread::execLoop()
{
    if (!m_entry)
        return exec();
    (*m_entry)();
    return 0;
}

void TThread::adoptMainThread()
{
    m_name = QByteArrayLiteral("MainThread");
    setObjectName(QStringLiteral("MainThread"));
    m_waitOnDestroy = false;
    onStarted();
}

void TThread::run()
{
    onStarted();
    if (m_priority == kProAudioThreadPriority)
        RegisterProAudioThread();
    if (m_stageHook)
        m_stageHook(*this, EThreadStage::BodyStarting);
    try {
        execLoop();
    } catch (...) {
        // A thread body never takes the process down; the body reports its
        // own errors before they get here.
    }
    if (m_stageHook)
        m_stageHook(*this, EThreadStage::BodyEnded);
    if (m_deleteAfterRun)
        deleteLater();
}

void TThread::onStarted()
{
    m_nativeId.store(CurrentNativeThreadId(), std::memory_order_release);
    TThreadContext& threadContext = CurrentThreadContext();
    if (!m_name.isEmpty())
        threadContext.name = m_name;
    m_context.store(&threadContext, std::memory_order_release);
    // An unnamed thread keeps the entry its context made ("Unknown Thread").
    if (!threadContext.name.isEmpty())
        RegisterThreadName(threadContext.threadId, threadContext.name);
    {
        TThreadRegistry& registry = ThreadRegistry();
        std::lock_guard lock(registry.mutex);
        registry.threads.try_emplace(m_id, this);
    }
    // Last, so that a waiter sees the thread fully registered.
    m_started.store(true, std::memory_order_release);
}

TThread* FindThreadById(TThreadSessionId id)
{
    TThreadRegistry& registry = ThreadRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.threads.value(id, nullptr);
}

TThreadSessionId CurrentThreadId()
{
    QThread* current = QThread::currentThread();
    if (current == MainQThread())
        return MainThreadObject()->id();
    if (auto* thread = dynamic_cast<TThread*>(current))
        return thread->id();
    return TThreadSessionId();
}

bool WaitForThread(TThread* thread, unsigned long milliseconds)
{
    return thread->wait(QDeadlineTimer(qint64(milliseconds)));
}

void JoinThread(TThread* thread)
{
    thread->wait();
}

void YieldCurrentThread()
{
    QThread::yieldCurrentThread();
}

uint64_t CurrentNativeThreadId() noexcept
{
    if (cachedNativeThreadId == 0)
        cachedNativeThreadId = uint64_t(gettid());
    return cachedNativeThreadId;
}

void RegisterThreadName(uint64_t nativeId, const QByteArray& name)
{
    TThreadRegistry& registry = ThreadRegistry();
    std::lock_guard lock(registry.mutex);
    registry.names.insert(nativeId, name);
}

void UnregisterThreadName(uint64_t nativeId)
{
    TThreadRegistry& registry = ThreadRegistry();
    std::lock_guard lock(registry.mutex);
    registry.names.remove(nativeId);
}

QByteArray ThreadNameFor(uint64_t nativeId)
{
    TThreadRegistry& registry = ThreadRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.names.value(nativeId);
}
