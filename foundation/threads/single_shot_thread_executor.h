#pragma once

// TSingleShotThreadExecutor: an executor that gives every task a thread of
// its own, a one-worker pool that deletes itself (on the main thread) when
// its task has finished. The executor keeps no record of them, so deleting
// it neither waits for nor stops what it started.
//
// The program's one instance, "DefaultNewThreadExecutor", lives from the
// start of the thread services to their stop; the external FFmpeg runner
// hands its waitable work to it.

#include "foundation/tasks/executor.h"
#include "foundation/threads/thread_priority.h"

#include <QtCore/QByteArray>

class TSingleShotThreadExecutor final : public AExecutor
{
public:
    explicit TSingleShotThreadExecutor(const QByteArray& name);
    ~TSingleShotThreadExecutor() = default;

    // Starts a thread for the task and returns once it has begun. The thread
    // is named after the executor with "-#1".
    void execute(ATask* task, uint8_t priorityClass) override;
    // One thread per task, in order.
    void executeAll(std::span<ATask* const> tasks, uint8_t priorityClass) override;

    const QByteArray& name() const { return m_name; }

    // The thread priority of a class: 4 for class 0, 2 for class 2, else 3.
    static TThreadPriority priorityForClass(uint8_t priorityClass);

private:
    const QByteArray m_name;
};

// Start-up and shut-down of the global instance, on the main thread.
// Creating twice keeps the first.
void CreateDefaultExecutor();
void DestroyDefaultExecutor();
// Null before CreateDefaultExecutor and after DestroyDefaultExecutor.
TSingleShotThreadExecutor* DefaultNewThreadExecutor();

// The names under which the application's start-up sequence calls them.
inline void StartDefaultNewThreadExecutor() { CreateDefaultExecutor(); }
inline void StopDefaultNewThreadExecutor() { DestroyDefaultExecutor(); }
