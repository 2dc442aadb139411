#include "lib.qtx/source/documents/thread_task.h"

#include <QtCore/QList>

class TThreadTaskQueue
{
public:
    static TThreadTaskQueue& instance()
    {
        static TThreadTaskQueue queue;
        return queue;
    }

    void add(TThreadTask* task)
    {
        m_waiting.append(task);
        startWaiting();
    }

    // A task that ended, or went before it ran, leaves its place.
    void ended(TThreadTask* task)
    {
        m_waiting.removeOne(task);
        if (m_running.removeOne(task))
            startWaiting();
    }

    int32_t queued() const { return int32_t(m_waiting.size() + m_running.size()); }
    int32_t running() const { return int32_t(m_running.size()); }

private:
    void startWaiting()
    {
        while (m_running.size() < TThreadTask::kMaxRunningTasks && !m_waiting.isEmpty()) {
            TThreadTask* task = m_waiting.takeFirst();
            m_running.append(task);
            task->launch();
        }
    }

    QList<TThreadTask*> m_waiting;
    QList<TThreadTask*> m_running;
};

TThreadTask::TThreadTask()
    : TThread(QByteArrayLiteral("Task Test"))
{
    setDeleteAfterRun(true);
    setEntryFunction(nullptr, [this] { work(); });
}

TThreadTask::~TThreadTask()
{
    // The object goes on the main thread after its work (or unstarted):
    // its place passes to the next task.
    TThreadTaskQueue::instance().ended(this);
}

void TThreadTask::startTask()
{
    TThreadTaskQueue::instance().add(this);
}

void TThreadTask::launch()
{
    m_controller = createController();
    startWithPriority(kNormalThreadPriority);
}

int32_t TThreadTask::queuedTaskCount()
{
    return TThreadTaskQueue::instance().queued();
}

int32_t TThreadTask::runningTaskCount()
{
    return TThreadTaskQueue::instance().running();
}
