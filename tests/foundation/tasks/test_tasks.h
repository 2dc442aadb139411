#pragma once

// Small tasks for the pool tests: a task that runs a callable and deletes
// itself when done (optionally handing a next task to its worker), and a
// record of what ran, in order.

#include "foundation/tasks/task.h"

#include <QtCore/QString>
#include <QtCore/QThread>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class TFunctionTask : public ATask
{
public:
    explicit TFunctionTask(std::function<void()> fn, ATask* next = nullptr)
        : m_fn(std::move(fn))
        , m_next(next)
    {
    }
    void run() override { m_fn(); }
    ATask* done() override
    {
        ATask* next = m_next;
        delete this;
        return next;
    }

private:
    std::function<void()> m_fn;
    ATask* m_next;
};

// What ran, in order, and on which thread.
struct TRunRecord
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<QThread*> threads;

    void add(int entry)
    {
        std::lock_guard lock(mutex);
        order.push_back(entry);
        threads.push_back(QThread::currentThread());
    }
    std::vector<int> takenOrder()
    {
        std::lock_guard lock(mutex);
        return order;
    }
    std::vector<QThread*> takenThreads()
    {
        std::lock_guard lock(mutex);
        return threads;
    }
};
