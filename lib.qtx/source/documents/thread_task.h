#pragma once

// TThreadTask: work on a thread of its own that waits its turn: started
// tasks join one process-wide queue and at most three run at once, in the
// order they were started. When a task leaves the queue its controller is
// made (the background-task list shows it) and its thread starts with
// normal priority; the task object deletes itself after its work.
//
// The queue lives on the main thread: tasks are started there, and a
// finished thread hands its slot on there.

#include "foundation/threads/thread.h"
#include "lib.qtx/source/application/background_tasks.h"

#include <cstdint>

class TThreadTask : public TThread
{
public:
    static constexpr int32_t kMaxRunningTasks = 3;

    TThreadTask();
    ~TThreadTask() override;

    // Joins the queue, or starts at once while fewer than three run. Main thread.
    void startTask();
    const ABackgroundTaskControllerPtr& controller() const { return m_controller; }

    // Tasks started and not yet ended, and those of them that run.
    static int32_t queuedTaskCount();
    static int32_t runningTaskCount();

protected:
    // The work, on the task's thread.
    virtual void work() = 0;
    // The controller the background-task list shows; made on the main
    // thread when the task leaves the queue.
    virtual ABackgroundTaskControllerPtr createController() = 0;

private:
    friend class TThreadTaskQueue;
    void launch();

    ABackgroundTaskControllerPtr m_controller;
};
