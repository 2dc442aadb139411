#pragma once

// ATask: one unit of work handed to a thread pool or another executor.
// Whoever runs a task calls run() and then, on the same thread, done().
// Each family of tasks decides in done() what becomes of the task (a
// joinable task signals its set, a reusable one goes back to its pool, a
// fire-and-forget one deletes itself), so done() is always called, even
// when run() failed.

class ATask
{
public:
    virtual ~ATask() = default;

    // Does the work.
    virtual void run() = 0;
    // Right after run(), on the thread that ran it. Returns the next task to
    // run on that same thread (a chain that skips the queues), or null.
    virtual ATask* done() = 0;

protected:
    ATask() = default;
    ATask(const ATask&) = default;
    ATask& operator=(const ATask&) = default;
};
